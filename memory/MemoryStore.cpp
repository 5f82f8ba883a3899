// What every store can answer through the others.
#include "memory/MemoryStore.h"

#include <set>

namespace verbalis
{

std::vector<std::string> MemoryStore::files(const LanguagePair &languages)
{
    std::set<std::string> found;
    forEachUnit(languages.source, languages.target,
                [&found](const MemoryUnit &unit) { found.insert(unit.file); });
    return {found.begin(), found.end()};
}

} // namespace verbalis
