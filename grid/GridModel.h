// The grid's table model: every cell text in one UTF-16 arena, a small record per row.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>

#include "document/PodBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace verbalis
{

class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 4;
    static constexpr int EditableColumn = 3;

    // An edit that changed a cell's text, as setData saw it.
    struct CellEdit {
        int column = -1;
        int row = -1;
        QString oldValue;
    };

    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &text, int role = Qt::EditRole) override;

    // Rows held, whether views see them yet or not.
    int storedRowCount() const { return static_cast<int>(m_rows.size()); }
    bool isShown(int row) const { return row >= 0 && row < m_shownRows; }

    void clear();
    void reserve(std::size_t rows, std::size_t textUnits);
    // Stores a row; views see it at once only when show is true, else at the next publish().
    void appendRow(int index, std::u16string_view comment, std::u16string_view source,
                   std::u16string_view dest, bool show);
    // Lets views see every stored row and repaints the rows they already had.
    void publish();

    // Unchecked: 0 <= column < ColumnCount, 0 <= row < storedRowCount().
    std::u16string_view cellView(int column, int row) const;
    bool hasColor(int row) const { return m_rows[row].hasColor; }
    std::uint32_t color(int row) const { return m_rows[row].color; }
    // Returns whether anything changed; notify repaints the row at once.
    bool setRowColor(int row, std::uint32_t color, bool notify);
    std::uint64_t rowRevision(int row) const { return m_rows[row].revision; }

    void setCurrentRow(int row);
    void setFontColor(const QColor &color) { m_fontColor = color; }
    QColor fontColor() const { return m_fontColor; }
    // The font of coloured rows: the grid's font without its style.
    void setRegularFont(const QFont &font) { m_regularFont = font; }

    // The last edit that changed a cell since the previous call, if any.
    std::optional<CellEdit> takeEdit();

private:
    struct Row {
        std::uint32_t start[ColumnCount];
        std::uint32_t length[ColumnCount];
        std::uint64_t revision;
        std::uint32_t color;
        bool hasColor;
    };

    std::uint32_t store(std::u16string_view text);
    QString cellString(int column, int row) const;

    PodBuffer<char16_t> m_arena;
    PodBuffer<Row> m_rows;
    int m_shownRows = 0;
    // Grid-wide, never reset: a stamp is never handed out twice.
    std::uint64_t m_revisionCounter = 0;
    int m_currentRow = -1;
    QColor m_fontColor = Qt::black;
    QFont m_regularFont;
    QIcon m_arrow;
    std::optional<CellEdit> m_edit;
};

} // namespace verbalis
