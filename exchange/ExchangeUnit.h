// What the exchange formats carry per entry, on the way out and on the way back in.
#pragma once

#include "document/LineBreaks.h"
#include "document/LineList.h"
#include "document/TranslationRules.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace verbalis
{

// The first code units of an entry's source and destination lines, kept so that an unchanged
// entry comes back exactly. No destination marker: the destination line was empty (length 0).
struct EntryMarkers {
    char16_t source = 0;
    std::optional<char16_t> destination;

    bool operator==(const EntryMarkers &) const = default;
};

// Whether an exchange file's marker can be a line's first code unit: anything but a line break
// and U+0000, which would end the line. A surrogate can, as it does in a line that begins with a
// character beyond the BMP.
inline bool canStartLine(char16_t marker)
{
    return !endsLineOrText(marker);
}

// One entry with source text, as an export writes it. The views point into the line lists.
struct ExportEntry {
    int index = 0;
    std::u16string_view source;      // visible source text, never empty
    std::u16string_view destination; // visible destination text, may be empty
    std::u16string_view note;        // the whole comment line, may be empty
    EntryMarkers markers;
    bool translated = false; // counts as translated in the editor
};

// The three lists an export reads; comments may be empty when the comment file is missing.
struct ExportLists {
    const LineList &source;
    const LineList &destination;
    const LineList *comments = nullptr;
};

// Calls visit(const ExportEntry &) for every entry whose source line has text, in entry order.
template <typename Visit> void forEachExportEntry(const ExportLists &lists, Visit &&visit)
{
    const int destCount = lists.destination.count();
    const int commentCount = lists.comments ? lists.comments->count() : 0;
    ExportEntry entry;
    for (int i = 0; i < lists.source.count(); ++i) {
        std::u16string_view sourceLine = lists.source.line(i);
        if (!hasText(sourceLine))
            continue;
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
        visit(std::as_const(entry));
    }
}

// One unit read back from an exchange file.
struct ImportedUnit {
    std::string id;    // the unit's id as written in the file (UTF-8)
    long fileLine = 0; // where the unit starts in the file, for messages
    std::u16string source;
    std::u16string destination;
    std::optional<EntryMarkers> markers;
    // The file's own verdict where it gives one: true for a finished translation, false for one
    // that needs review; nullopt when the file says nothing (no target text, no state or one of a
    // tool's own).
    std::optional<bool> approved;

    // Empties the unit, keeping its buffers.
    void clear()
    {
        id.clear();
        fileLine = 0;
        source.clear();
        destination.clear();
        markers.reset();
        approved.reset();
    }
};

// Reads an exchange file unit by unit; throws Error "FILE:LINE: message" on malformed input.
// The unit is only valid during the call: readers reuse its buffers for the next one.
using UnitSink = std::function<void(const ImportedUnit &)>;

} // namespace verbalis
