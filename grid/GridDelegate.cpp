// Drawing the grid's cells with spelling marks, and making its editors.
#include "grid/GridDelegate.h"

#include "document/GridColumn.h"
#include "document/TranslationRules.h"
#include "grid/GridModel.h"
#include "grid/SpellLineEdit.h"
#include "grid/SpellingPaint.h"
#include "qttext/QtText.h"

#include <QPainter>

namespace verbalis
{

// Lets the base class draw each cell, then adds wavy lines under the marked words of the
// destination column, whose cells are edited in a SpellLineEdit. Painting and markAt take their
// positions from the same steps, initStyleOption, cellTextLine and markExtents, so the word found
// under the mouse is the one drawn there; change them together. Editors share the delegate's
// marks, and their spelling signals are passed on as its own.
GridDelegate::GridDelegate(GridModel &model, std::function<void(QWidget *)> onCreated,
                           QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_onCreated(std::move(onCreated))
{
}

std::vector<MarkedWord> GridDelegate::marksOfRow(int row) const
{
    // Header lines are never checked.
    if (!m_marks || !m_model.isShown(row) || isHeaderLine(m_model.lineIndex(row)))
        return {};
    return m_marks->misspelled(m_model.cellView(DestinationColumn, row),
                               m_model.cellView(SourceColumn, row));
}

const MarkedWord *GridDelegate::markAt(QStyleOptionViewItem option, const QModelIndex &index,
                                       const std::vector<MarkedWord> &marks, int x) const
{
    // The option is a copy, filled here with the cell's text and font, which the measuring below
    // needs.
    initStyleOption(&option, index);
    const CellTextLine line = cellTextLine(option);
    for (const MarkExtent &extent :
         markExtents(QFontMetrics(option.font), option.text, marks, line.left)) {
        // The left edge belongs to the word and the right edge does not. QRect::right() is the
        // last pixel inside, hence the 1: in a rectangle from 0 with width 100 it is 99, so a word
        // ending at 100 can be hit and one ending at 101 cannot.
        if (x >= extent.left && x < extent.right && extent.right <= line.rect.right() + 1)
            return extent.word;
    }
    return nullptr;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // The base drawing comes first, since its background would cover the marks.
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_marks || index.column() != DestinationColumn)
        return;
    const std::vector<MarkedWord> marks = marksOfRow(index.row());
    if (marks.empty())
        return;
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const CellTextLine line = cellTextLine(cell);
    painter->save();
    // The 3 extra pixels below leave room for the wave, and intersecting keeps whatever clip the
    // painter already had.
    painter->setClipRect(line.rect.adjusted(0, 0, 0, 3), Qt::IntersectClip);
    for (const MarkExtent &extent :
         markExtents(QFontMetrics(cell.font), cell.text, marks, line.left))
        drawWavyLine(*painter, extent.left, extent.right, line.baseline);
    painter->restore();
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    if (index.column() == DestinationColumn) {
        auto *line = new SpellLineEdit(parent);
        line->setFrame(
            line->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, line));
        connect(line, &SpellLineEdit::spellingFailed, this, &GridDelegate::spellingFailed);
        connect(line, &SpellLineEdit::spellingChanged, this, &GridDelegate::spellingChanged);
        editor = line;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Called for both kinds of editor, so the callback given to the constructor must not be empty.
    m_onCreated(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The base class fills in the text before the spelling is set. A row no longer shown gives an
    // empty source text.
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto *line = qobject_cast<SpellLineEdit *>(editor)) {
        line->setSpelling(m_marks, m_model.isShown(index.row())
                                       ? toQString(m_model.cellView(SourceColumn, index.row()))
                                       : QString());
    }
}

} // namespace verbalis
