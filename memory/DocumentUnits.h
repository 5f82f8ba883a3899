// The units a document's translated entries make for the memory.
#pragma once

#include "document/LineList.h"
#include "memory/MemoryStore.h"
#include "memory/UnitFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
// The same for entry index of source and destination lines read on their own.
bool translatedUnit(int index, std::u16string_view sourceLine, std::u16string_view destLine,
                    const UnitOrigin &origin, MemoryUnit &unit);

// Hands the unit of each translated entry of the saved files to visit, in the entries' order,
// reading the files a piece at a time (LineStream), so that a document of any size takes little
// memory. Throws Error when a file cannot be read.
void forEachTranslatedUnit(const std::string &sourcePath, const std::string &destPath, int codePage,
                           const UnitOrigin &origin,
                           const std::function<void(const MemoryUnit &)> &visit);

// Every translated entry of the saved files added to store in one transaction, as an import
// adds its units (UnitBatches.h): all of them or, when it throws, none.
AddCounts addSavedDocument(MemoryStore &store, const std::string &sourcePath,
                           const std::string &destPath, int codePage, const UnitOrigin &origin);

} // namespace verbalis
