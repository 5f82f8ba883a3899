// One unit of the translation memory: a source text and its translation in one pair of
// languages, where it came from and when it was added and last used.
#pragma once

#include <cstdint>
#include <string>

namespace verbalis
{

struct MemoryUnit {
    std::string sourceLanguage; // a language tag, such as "en" or "de-DE"
    std::string targetLanguage;
    std::u16string source;
    std::u16string translation;
    std::string file;          // the file it came from (UnitFile.h); empty when not known
    int index = -1;            // its entry index in that file; -1 when not known
    std::int64_t added = 0;    // seconds since the epoch (UTC); 0 when not known
    std::int64_t lastUsed = 0; // seconds since the epoch (UTC); 0 when not known

    bool operator==(const MemoryUnit &) const = default;
};

} // namespace verbalis
