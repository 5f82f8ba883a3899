// The grid's table model: storage of the rows, their roles for the view, and cell edits.
#include "GridModel.h"

#include "GridColors.h"

#include "document/Error.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <charconv>
#include <limits>

namespace verbalis
{

namespace
{

const char *const Captions[GridModel::ColumnCount] = {"Index", "Comment", "Source Language",
                                                      "Destination Language"};

QIcon currentRowArrow()
{
    QPixmap pixmap(6, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPoint points[3] = {QPoint(0, 0), QPoint(5, 4), QPoint(0, 8)};
    painter.drawPolygon(points, 3);
    return QIcon(pixmap);
}

std::u16string_view toView(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isShown(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellString(index.column(), index.row());
    case Qt::BackgroundRole:
        if (row.hasColor)
            return QBrush(toQColor(row.color));
        return {};
    case Qt::ForegroundRole:
        if (row.hasColor)
            return QBrush(QGuiApplication::palette().color(QPalette::WindowText));
        return QBrush(m_fontColor);
    case Qt::FontRole:
        if (row.hasColor)
            return m_regularFont;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= ColumnCount)
            return {};
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(Captions[section]);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole)
        return QString();
    if (role == Qt::DecorationRole && section == m_currentRow) {
        if (m_arrow.isNull())
            const_cast<GridModel *>(this)->m_arrow = currentRowArrow();
        return m_arrow;
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == EditableColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != EditableColumn ||
        !isShown(index.row()))
        return false;
    const QString edited = value.toString();
    std::u16string_view text = toView(edited);
    if (text.ends_with(u"\r\n"))
        text.remove_suffix(2);
    const int column = index.column();
    const int row = index.row();
    if (text == cellView(column, row))
        return true;
    CellEdit edit{column, row, cellString(column, row)};
    const std::uint32_t start = store(text);
    Row &record = m_rows[row];
    record.start[column] = start;
    record.length[column] = static_cast<std::uint32_t>(text.size());
    record.revision = ++m_revisionCounter;
    m_edit = std::move(edit);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void GridModel::clear()
{
    beginResetModel();
    // The capacity stays: a rebuild of the same document then writes into memory already mapped.
    m_rows.clear();
    m_arena.clear();
    m_shownRows = 0;
    m_currentRow = -1;
    m_edit.reset();
    endResetModel();
}

void GridModel::reserve(std::size_t rows, std::size_t textUnits)
{
    m_rows.reserve(m_rows.size() + rows);
    m_arena.reserve(m_arena.size() + textUnits);
}

void GridModel::appendRow(int index, std::u16string_view comment, std::u16string_view source,
                          std::u16string_view dest, bool show)
{
    char digits[16];
    const auto converted = std::to_chars(digits, digits + sizeof digits, index);
    char16_t indexText[16];
    const std::size_t indexLength = std::size_t(converted.ptr - digits);
    for (std::size_t i = 0; i < indexLength; ++i)
        indexText[i] = char16_t(digits[i]);

    Row row{};
    const std::u16string_view texts[ColumnCount] = {
        {indexText, indexLength}, comment, source, dest};
    for (int column = 0; column < ColumnCount; ++column) {
        row.start[column] = store(texts[column]);
        row.length[column] = static_cast<std::uint32_t>(texts[column].size());
    }
    row.revision = ++m_revisionCounter;

    const int newRow = storedRowCount();
    const bool showNow = show && m_shownRows == newRow;
    if (showNow)
        beginInsertRows({}, newRow, newRow);
    m_rows.push_back(row);
    if (showNow) {
        m_shownRows = newRow + 1;
        endInsertRows();
    }
}

void GridModel::publish()
{
    const int oldShown = m_shownRows;
    if (oldShown > 0)
        emit dataChanged(index(0, 0), index(oldShown - 1, ColumnCount - 1));
    if (storedRowCount() > oldShown) {
        beginInsertRows({}, oldShown, storedRowCount() - 1);
        m_shownRows = storedRowCount();
        endInsertRows();
    }
}

std::u16string_view GridModel::cellView(int column, int row) const
{
    const Row &record = m_rows[row];
    return {m_arena.data() + record.start[column], record.length[column]};
}

bool GridModel::setRowColor(int row, std::uint32_t color, bool notify)
{
    Row &record = m_rows[row];
    if (record.hasColor && record.color == color)
        return false;
    record.hasColor = true;
    record.color = color;
    if (notify && isShown(row))
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

void GridModel::setCurrentRow(int row)
{
    if (row == m_currentRow)
        return;
    const int old = m_currentRow;
    m_currentRow = row;
    if (isShown(old))
        emit headerDataChanged(Qt::Vertical, old, old);
    if (isShown(row))
        emit headerDataChanged(Qt::Vertical, row, row);
}

std::optional<GridModel::CellEdit> GridModel::takeEdit()
{
    std::optional<CellEdit> edit = std::move(m_edit);
    m_edit.reset();
    return edit;
}

std::uint32_t GridModel::store(std::u16string_view text)
{
    // Offsets are 32-bit to keep the per-row record small.
    if (m_arena.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        throw Error("The grid cannot hold more text");
    const auto start = static_cast<std::uint32_t>(m_arena.size());
    m_arena.append(text.data(), text.size());
    return start;
}

QString GridModel::cellString(int column, int row) const
{
    const std::u16string_view text = cellView(column, row);
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

} // namespace verbalis
