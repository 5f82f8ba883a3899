// Filling the translation grid from the three line lists of a document.
#pragma once

#include "GridColors.h"
#include "TStrGridW.h"

#include "document/TranslationRules.h"

#include <cstddef>
#include <string_view>

namespace verbalis
{

class LineList;

// Rebuilds every row: one per source line with text (every line when showEmptyLines), showing the
// line index, the comment line whole and the visible texts of the source and destination lines.
// dest and comment must hold at least as many lines as source.
void FillGrid(TStrGridW &grid, const LineList &source, const LineList &dest,
              const LineList &comment, bool showEmptyLines);

// FillGrid over any list with count() and line(i) giving UTF-16 text.
template <typename Lines>
void FillGridFrom(TStrGridW &grid, const Lines &source, const Lines &dest, const Lines &comment,
                  bool showEmptyLines)
{
    grid.ClearRows();
    // Closed however the loop ends, so the rows added so far show and the cursor comes back.
    GridUpdateBracket bracket(grid);

    const int count = source.count();
    std::size_t textUnits = 0;
    for (int i = 0; i < count; ++i) {
        textUnits += std::u16string_view(source.line(i)).size() +
                     std::u16string_view(dest.line(i)).size() +
                     std::u16string_view(comment.line(i)).size() + 8;
    }
    grid.Reserve(std::size_t(count), textUnits);

    int row = 0;
    for (int i = 0; i < count; ++i) {
        const std::u16string_view sourceLine = source.line(i);
        if (!showEmptyLines && !hasText(sourceLine))
            continue;
        const std::u16string_view destLine = dest.line(i);
        grid.AppendRow(i, comment.line(i), visibleText(sourceLine), visibleText(destLine));
        if (const auto color = rowColor(i, sourceLine, destLine))
            grid.SetRowColor(row, *color);
        ++row;
    }
}

} // namespace verbalis
