// The grid's item delegate: the default drawing and editor, with spelling marks in the
// Destination Language column.
#pragma once

#include "grid/SpellingMarks.h"

#include <QStyledItemDelegate>

#include <functional>

namespace verbalis
{

class GridModel;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // onCreated hears of each editor made, so that the grid can end that edit itself.
    GridDelegate(GridModel &model, std::function<void(QWidget *)> onCreated, QObject *parent);

    // The marks to draw and to give the editors (not owned); nullptr: none.
    void setSpellingMarks(SpellingMarks *marks) { m_marks = marks; }
    SpellingMarks *spellingMarks() const { return m_marks; }

    // The misspelled words of a row's Destination Language cell.
    std::vector<MarkedWord> marksOfRow(int row) const;
    // The marked word of the cell at index under x, or nullptr; option: the view's for it.
    const MarkedWord *markAt(QStyleOptionViewItem option, const QModelIndex &index,
                             const std::vector<MarkedWord> &marks, int x) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

signals:
    // An editor's Add to Dictionary failed.
    void spellingFailed(const QString &text);
    // An editor's Ignore or Add to Dictionary changed what is marked.
    void spellingChanged();

private:
    GridModel &m_model;
    std::function<void(QWidget *)> m_onCreated;
    SpellingMarks *m_marks = nullptr; // not owned
};

} // namespace verbalis
