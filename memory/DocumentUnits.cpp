// A document's entries as memory units.
#include "memory/DocumentUnits.h"

#include "document/TranslationRules.h"

namespace verbalis
{

bool translatedUnit(const LineList &source, const LineList &dest, int index,
                    const UnitOrigin &origin, MemoryUnit &unit)
{
    if (index < 0 || index >= source.count() || index >= dest.count())
        return false;
    const std::u16string_view sourceLine = source.line(index);
    const std::u16string_view destLine = dest.line(index);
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

} // namespace verbalis
