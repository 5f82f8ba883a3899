// The sample of texts the memory benchmarks look up, as tools/memory_corpus.py writes it to
// queries.tsv: kind<TAB>text a line.
#pragma once

#include "document/Utf8.h"

#include <fstream>
#include <string>
#include <vector>

namespace verbalis::bench
{

struct MemoryQuery {
    std::string kind; // exact, real, variation or none
    std::u16string text;
};

// The queries of the file at path; lines that are not kind<TAB>UTF-8 text are left out.
inline std::vector<MemoryQuery> readMemoryQueries(const std::string &path)
{
    std::vector<MemoryQuery> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        MemoryQuery query{line.substr(0, tab), {}};
        if (tab == std::string::npos || !appendUtf16(query.text, line.substr(tab + 1)))
            continue;
        list.push_back(std::move(query));
    }
    return list;
}

} // namespace verbalis::bench
