// The units a document's translated entries make for the memory.
#pragma once

#include "document/LineList.h"
#include "memory/MemoryStore.h"
#include "memory/UnitFile.h"

#include <cstdint>
#include <string>

namespace verbalis
{

// Where the units come from and when: the same for every unit of one add.
struct UnitOrigin {
    LanguagePair languages;
    std::string file;      // the destination file's full path (unitFilePath)
    std::int64_t when = 0; // added and last used
};

// The unit of entry index when it counts as translated (not a header line, source and
// translation have text, not marked as needing review); false, leaving unit alone, when not.
bool translatedUnit(const LineList &source, const LineList &dest, int index,
                    const UnitOrigin &origin, MemoryUnit &unit);

} // namespace verbalis
