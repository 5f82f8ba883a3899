// A document's entries as memory units.
#include "memory/DocumentUnits.h"

#include "document/LineStream.h"
#include "document/TranslationRules.h"
#include "memory/UnitBatches.h"

namespace verbalis
{

// Turns pairs of source and destination lines into memory units and adds those of saved files to a
// store. Lines from loaded lists and lines from streams go through the same overload, which
// decides what counts as translated and fills the unit. The pass over files hands its units to a
// callback, which for a store collects them in batches inside a transaction.
bool translatedUnit(const LineList &source, const LineList &dest, int index,
                    const UnitOrigin &origin, MemoryUnit &unit)
{
    if (index < 0 || index >= source.count() || index >= dest.count())
        return false;
    return translatedUnit(index, source.line(index), dest.line(index), origin, unit);
}

bool translatedUnit(int index, std::u16string_view sourceLine, std::u16string_view destLine,
                    const UnitOrigin &origin, MemoryUnit &unit)
{
    if (!hasText(sourceLine) || !isTranslated(index, sourceLine, destLine))
        return false;
    unit.sourceLanguage = origin.languages.source;
    unit.targetLanguage = origin.languages.target;
    unit.source.assign(visibleText(sourceLine));
    unit.translation.assign(visibleText(destLine));
    unit.file = origin.file;
    unit.index = index;
    unit.added = origin.when;
    unit.lastUsed = origin.when;
    return true;
}

void forEachTranslatedUnit(const std::string &sourcePath, const std::string &destPath, int codePage,
                           const UnitOrigin &origin,
                           const std::function<void(const MemoryUnit &)> &visit)
{
    LineStream source(sourcePath, codePage), dest(destPath, codePage);
    std::u16string_view sourceLine, destLine;
    // One unit is refilled for each translated entry, so visit has to copy what it wants to keep
    // after its call returns.
    MemoryUnit unit;
    // An entry past the destination's last line has no translation.
    for (int index = 0; source.next(sourceLine) && dest.next(destLine); ++index) {
        if (translatedUnit(index, sourceLine, destLine, origin, unit))
            visit(unit);
    }
}

AddCounts addSavedDocument(MemoryStore &store, const std::string &sourcePath,
                           const std::string &destPath, int codePage, const UnitOrigin &origin)
{
    // A transaction that lost a conflict with another program's reads the files again.
    return inTransaction(store, [&] {
        // Made inside the body, so that a repeated attempt starts without counts or units from the
        // one that threw.
        UnitBatches batches(store);
        forEachTranslatedUnit(sourcePath, destPath, codePage, origin,
                              [&](const MemoryUnit &unit) { batches.add(unit); });
        return batches.finish();
    });
}

} // namespace verbalis
