// The grid's table model: a row map over the entries of a GridRows, which keeps the texts.
#pragma once

#include "grid/GridRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verbalis
{

class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = GridColumnCount;

    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the text through the rows' own write-back; the cell then reads what was stored.
    bool setData(const QModelIndex &index, const QVariant &text, int role = Qt::EditRole) override;

    // Rows held, whether views see them yet or not.
    int storedRowCount() const { return static_cast<int>(m_rowMap.size()); }
    bool isShown(int row) const { return row >= 0 && row < m_shownRows; }

    // Drops every row and colour and lets go of the rows.
    void clear();
    // Shows the given entries of rows (not owned; it must outlive them or the next clear()).
    // Views see them at once only when show is true, else at the next publish().
    void setRows(GridRows &rows, std::vector<int> entries, bool show);
    // The rows given to setRows, nullptr after clear().
    const GridRows *rows() const { return m_rows; }
    // Appends a row for one more entry of the rows given to setRows; views see it at once only
    // when show is true and they see every row before it.
    void appendEntry(int entry, bool show);
    // Lets views see every stored row and repaints the rows they already had.
    void publish();

    // Unchecked: 0 <= row < storedRowCount().
    int entryOf(int row) const { return m_rowMap[std::size_t(row)]; }
    int lineIndex(int row) const { return m_rows->lineIndex(entryOf(row)); }
    // Unchecked: 0 <= column < ColumnCount, 0 <= row < storedRowCount(). The Index column's
    // text is made when asked and stays valid only until the next call.
    std::u16string_view cellView(int column, int row) const;
    // The row's colour: the flash over it, else one set for it, else the one its texts give.
    std::optional<std::uint32_t> color(int row) const;
    // Sets a colour of the row's own until the rows are next replaced. Returns whether the
    // colour changed; notify repaints the row at once.
    bool setRowColor(int row, std::uint32_t color, bool notify);
    // The row the flash colour is drawn over, -1 for none. It hides the row's colour without
    // replacing it.
    void setFlash(int row, std::uint32_t color);
    // Draws the row anew from its entry after the entry changed outside an edit of the grid
    // (undo, redo): texts, problem sign and the colour its lines give, a colour set for it
    // dropped.
    void refreshRow(int row);
    std::uint64_t rowRevision(int row) const { return m_rows->revision(entryOf(row)); }
    // Inserts a row showing entry before row (storedRowCount() appends); views see it at once
    // when they see the rows around it.
    void insertRow(int row, int entry);

    void setCurrentRow(int row);
    // The text colour of rows without a colour; the grid keeps it nowhere else.
    void setFontColor(const QColor &color);
    QColor fontColor() const { return m_fontColor; }
    // The font of coloured rows: the grid's font without its style.
    void setRegularFont(const QFont &font) { m_regularFont = font; }

signals:
    // setData stored a changed text; oldValue is the text the cell had.
    void cellEdited(int column, int row, const QString &oldValue);
    // setData could not store the text: the rows threw, and nothing changed; or the rows
    // stored it and then threw, and the row shows what they hold.
    void editFailed(const QString &text);

private:
    std::optional<std::uint32_t> ownColor(int row) const;
    QString cellString(int column, int row) const;
    void repaintRow(int row);

    GridRows *m_rows = nullptr; // not owned
    std::vector<int> m_rowMap;  // grid row -> entry
    int m_shownRows = 0;
    // Colours set by SetRowColor, and the colours edits keep, by row: few against the rows.
    std::unordered_map<int, std::uint32_t> m_setColors;
    int m_flashRow = -1;
    std::uint32_t m_flashColor = 0;
    mutable std::u16string m_indexText;
    int m_currentRow = -1;
    QColor m_fontColor = Qt::black;
    QFont m_regularFont;
    QIcon m_arrow;
    mutable QIcon m_warning;
};

} // namespace verbalis
