// Texts that are not valid Unicode, and noncharacters, that the memory's stores must keep unit
// for unit. Two differ only in a lone surrogate; one looks like what the team memory writes for
// another.
#pragma once

#include "memory/MemoryUnit.h"

#include <string>
#include <vector>

namespace verbalis::test
{

inline const std::u16string OddTexts[] = {
    u"Open \xD800",                   // a lone high surrogate at the end
    u"Open \xD800 file",              // before a space
    u"Open \xD800\xD83D\xDE00 file",  // before another high surrogate, of a pair
    u"Open \xDC00 file",              // a lone low surrogate
    u"\xDC00Open file",               // at the start
    u"Open \xFFFE file \xFFFF",       // the noncharacters U+FFFE and U+FFFF
    u"Open \xFDD0\xE000 file \xFDD0", // U+FDD0 before a private-use character, and at the end
    u"Open \xFDD0\xFDD0\xD800 file",  // U+FDD0 twice, then a lone surrogate
    u"Größe ändern \U0001F600 file",  // and ordinary text beyond ASCII
};

// A German unit of each text, its translation holding it too, each added a second later.
inline std::vector<MemoryUnit> oddTextUnits()
{
    std::vector<MemoryUnit> units;
    for (const std::u16string &text : OddTexts)
        units.push_back({"en", "de", text, u"Übersetzt: " + text, "de.kvl",
                         static_cast<int>(units.size()), 100 + std::int64_t(units.size()),
                         100 + std::int64_t(units.size())});
    return units;
}

} // namespace verbalis::test
