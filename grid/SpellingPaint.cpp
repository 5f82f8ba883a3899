// Drawing spelling marks over a cell the item delegate has drawn.
#include "grid/SpellingPaint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace verbalis
{

// Works out where a cell's text lies and draws the wavy lines under its marked words. cellTextLine
// gives the text's left edge and baseline, markExtents turns unit positions into x ranges from
// that left edge, and drawWavyLine draws one such range below the baseline.
CellTextLine cellTextLine(const QStyleOptionViewItem &option)
{
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The styles draw an item's text this far inside its rectangle, vertically centred.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    rect.adjust(margin, 0, -margin, 0);
    const QFontMetrics metrics(option.font);
    const int top = rect.top() + (rect.height() - metrics.height()) / 2;
    return {rect, rect.left(), top + metrics.ascent()};
}

// Walks the text once, measuring the gap before each mark and then the mark itself, so marks must
// come in ascending order. Each extent points into marks, which must outlive the result unchanged.
std::vector<MarkExtent> markExtents(const QFontMetrics &metrics, const QString &text,
                                    const std::vector<MarkedWord> &marks, int left)
{
    std::vector<MarkExtent> extents;
    extents.reserve(marks.size());
    int measured = 0; // the text up to here is measured: x is its right end
    int x = left;
    for (const MarkedWord &mark : marks) {
        // Skips a mark that overlaps the one before or runs past the text, as marks made for a
        // longer text can.
        if (mark.start < measured || mark.start + mark.length > text.size())
            continue;
        x += metrics.horizontalAdvance(text.mid(measured, mark.start - measured));
        const int width = metrics.horizontalAdvance(text.mid(mark.start, mark.length));
        extents.push_back({x, x + width, &mark});
        x += width;
        measured = mark.start + mark.length;
    }
    return extents;
}

void drawWavyLine(QPainter &painter, int x1, int x2, int baseline)
{
    if (x2 <= x1)
        return;
    constexpr qreal HalfWave = 2;
    constexpr qreal Amplitude = 1;
    const qreal middle = baseline + 2;
    QPainterPath path;
    path.moveTo(x1, middle);
    bool up = true;
    for (qreal x = x1; x < x2; x += HalfWave, up = !up) {
        // The last half wave is cut at x2: from 10 to 13 the pieces are 10-12 and 12-13.
        const qreal end = std::min<qreal>(x + HalfWave, x2);
        // A quadratic curve reaches only half way to its control point, so twice the amplitude
        // gives a wave one unit high.
        path.quadTo((x + end) / 2, middle + (up ? -Amplitude * 2 : Amplitude * 2), end, middle);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgb(SpellingMarkColor), 1));
    painter.drawPath(path);
    painter.restore();
}

} // namespace verbalis
