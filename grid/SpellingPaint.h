// Drawing spelling marks: where a cell's text lies and the red wavy line under a word.
#pragma once

#include "grid/SpellingMarks.h"

#include <QRect>
#include <QString>

#include <vector>

class QFontMetrics;
class QPainter;
class QStyleOptionViewItem;

namespace verbalis
{

// The colour of the line under a misspelled word.
inline constexpr unsigned SpellingMarkColor = 0xE00000; // 0xRRGGBB

// The horizontal extent of a marked word, in the coordinates of the text's line.
struct MarkExtent {
    int left = 0;
    int right = 0;
    const MarkedWord *word = nullptr;
};

// Where the item delegate draws a cell's text: the text's rectangle and its baseline, for the
// option of a cell with its style initialised (initStyleOption).
struct CellTextLine {
    QRect rect;
    int left = 0;     // x of the text's first unit
    int baseline = 0; // y of the baseline
};
CellTextLine cellTextLine(const QStyleOptionViewItem &option);

// The extents of the marks in a single-line text that starts at x = left.
std::vector<MarkExtent> markExtents(const QFontMetrics &metrics, const QString &text,
                                    const std::vector<MarkedWord> &marks, int left);

// A wavy line from x1 to x2 just under the baseline y; the painter's state is kept.
void drawWavyLine(QPainter &painter, int x1, int x2, int baseline);

} // namespace verbalis
