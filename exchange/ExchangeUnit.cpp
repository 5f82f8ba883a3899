// Walking the entries of a document for an export.
#include "exchange/ExchangeUnit.h"

#include "document/TranslationRules.h"

namespace verbalis
{

// Walks the source lines by index and gives visit an entry for each one that has text; the
// destination and comment lists are read at the same index. One entry is refilled for every call,
// so a visitor that wants to keep it must copy it.
void forEachExportEntry(const ExportLists &lists,
                        const std::function<void(const ExportEntry &)> &visit)
{
    const int destCount = lists.destination.count();
    const int commentCount = lists.comments ? lists.comments->count() : 0;
    ExportEntry entry;
    for (int i = 0; i < lists.source.count(); ++i) {
        std::u16string_view sourceLine = lists.source.line(i);
        if (!hasText(sourceLine))
            continue;
        // With three destination lines, index 3 gets an empty view and so no destination marker.
        std::u16string_view destLine =
            i < destCount ? lists.destination.line(i) : std::u16string_view();
        entry.index = i;
        entry.source = visibleText(sourceLine);
        entry.destination = visibleText(destLine);
        entry.note = i < commentCount ? lists.comments->line(i) : std::u16string_view();
        entry.markers.source = sourceLine.front();
        entry.markers.destination =
            destLine.empty() ? std::nullopt : std::optional<char16_t>(destLine.front());
        entry.translated = isTranslated(i, sourceLine, destLine);
        visit(entry);
    }
}

} // namespace verbalis
