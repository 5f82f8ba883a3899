// kvl check: the problems of every entry, and with --spelling its misspelled words, judged as the
// editor's background pass judges them.
#pragma once

#include "spelling/DocumentSpelling.h"
#include "spelling/PersonalDictionary.h"

#include <cstdio>
#include <memory>
#include <string>

namespace verbalis
{

class LineList;

// The dictionary for the destination: the one named (a name such as "de_DE", or a language
// tag), else the one for the language of the destination's header line 2 or file name, with the
// user's personal dictionary. Throws Error naming the language when none is installed.
std::unique_ptr<DocumentSpelling>
openDocumentSpelling(const LineList &dest, const std::string &destPath,
                     const std::string &dictionaryName,
                     std::unique_ptr<PersonalDictionary> &personal);

// Writes to out a line "INDEX<TAB>check<TAB>detail" for each problem of each entry (dest padded
// to source's count), the checks' first and then, with spelling (may be null), the misspelled
// words; then "problems: N". Returns N. The checks are worked out while the dictionary judges
// the words.
long long writeProblems(const LineList &source, const LineList &dest, DocumentSpelling *spelling,
                        std::FILE *out);

} // namespace verbalis
