// The grid's table model: the row map, the roles of its cells for the view, and cell edits.
#include "GridModel.h"

#include "GridColors.h"

#include "document/Error.h"
#include "qttext/QtText.h"

#include <QApplication>
#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

#include <charconv>
#include <stdexcept>

namespace verbalis
{

namespace
{

// Indexed by column; headerData checks the section's range before it reads here.
const char *const Captions[GridModel::ColumnCount] = {"Index", "Comment", "Source Language",
                                                      "Destination Language"};

// Draws a right-pointing triangle with corners (0,0), (5,4) and (0,8). A pixmap needs the running
// application, so headerData builds the icon when it is first asked for.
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

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

// Counts only the rows views have been told of. Rows stored during an update stay out of it until
// publish(), since a view must not see a count that no insertion or reset announced.
int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The range check also guards m_rows: rows are shown only while it is set, so everything below may
// use it unchecked.
QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isShown(index.row()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellString(index.column(), index.row());
    case Qt::BackgroundRole:
        if (const auto rowColor = color(index.row()))
            return QBrush(toQColor(*rowColor));
        return {};
    // A coloured row takes the application's text colour and the regular font, whatever style and
    // colour the grid's own font has; other rows take m_fontColor and the view's font.
    case Qt::ForegroundRole:
        if (color(index.row()))
            return QBrush(QGuiApplication::palette().color(QPalette::WindowText));
        return QBrush(m_fontColor);
    case Qt::FontRole:
        if (color(index.row()))
            return m_regularFont;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::DecorationRole:
        // The Index cell of a row whose translation has problems carries a warning sign.
        if (index.column() == IndexColumn && m_rows->hasProblems(entryOf(index.row()))) {
            // Fetched from the style once and kept, because this role is asked for at every paint.
            if (m_warning.isNull())
                m_warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return m_warning;
        }
        return {};
    case Qt::ToolTipRole:
        if (index.column() == IndexColumn && m_rows->hasProblems(entryOf(index.row())))
            return QString::fromStdString(m_rows->problemDescription(entryOf(index.row())));
        return {};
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
    // An empty text, not the row number the base class would give: the vertical header shows just
    // the arrow of the current row.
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
    if (index.column() == DestinationColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

// Takes edits from the editor and from code alike. Returns true when the cell already holds the
// text or it was stored without an exception; only a stored change emits cellEdited.
bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != DestinationColumn ||
        !isShown(index.row()))
        return false;
    const QString edited = value.toString();
    std::u16string_view text = u16View(edited);
    // One line end at the end is dropped before comparing, so "abc\r\n" over a stored "abc" counts
    // as no change.
    if (text.ends_with(u"\r\n"))
        text.remove_suffix(2);
    const int column = index.column();
    const int row = index.row();
    if (text == cellView(column, row))
        return true;
    // A copy, since the view that cellView returns may not outlive the change to the entry.
    const QString oldValue = cellString(column, row);
    // Asks for the row's own colour, not color(): during a flash the flash colour would otherwise
    // be kept as the row's.
    const std::optional<std::uint32_t> colorBefore = ownColor(row);
    // The rows may throw after storing the text (a part that follows them failed): the row then
    // shows what they hold.
    const auto failed = [&](const QString &why) {
        if (cellString(column, row) != oldValue)
            emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
        emit editFailed(why);
        return false;
    };
    try {
        m_rows->setDestinationText(entryOf(row), text);
    } catch (...) {
        return failed(QString::fromStdString(exceptionText(std::current_exception())));
    }
    // An edit never takes a row's colour away: an emptied row keeps it until the next rebuild.
    if (colorBefore && !ownColor(row))
        m_setColors[row] = *colorBefore;
    // The whole row, because its colour, font and warning sign can change with the destination
    // text.
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit cellEdited(column, row, oldValue);
    return true;
}

// Everything kept by row number goes with the rows, as the numbers mean nothing afterwards. The
// font and text colour stay.
void GridModel::clear()
{
    beginResetModel();
    m_rowMap.clear();
    m_rows = nullptr;
    m_shownRows = 0;
    m_setColors.clear();
    m_flashRow = -1;
    m_currentRow = -1;
    endResetModel();
}

// Rows of an earlier call are cleared first, so the insertion always starts at row 0. An empty
// list announces nothing, since its last row would be -1.
void GridModel::setRows(GridRows &rows, std::vector<int> entries, bool show)
{
    if (m_rows)
        clear();
    if (show && !entries.empty())
        beginInsertRows({}, 0, int(entries.size()) - 1);
    m_rows = &rows;
    m_rowMap = std::move(entries);
    if (show && !m_rowMap.empty()) {
        m_shownRows = storedRowCount();
        endInsertRows();
    }
}

void GridModel::appendEntry(int entry, bool show)
{
    const int newRow = storedRowCount();
    // Shown rows must stay an unbroken run from the top. With 5 rows stored and 3 shown, a new row
    // 5 waits for publish().
    const bool showNow = show && m_shownRows == newRow;
    if (showNow)
        beginInsertRows({}, newRow, newRow);
    m_rowMap.push_back(entry);
    if (showNow) {
        m_shownRows = newRow + 1;
        endInsertRows();
    }
}

// Precondition: 0 <= row <= storedRowCount().
void GridModel::insertRow(int row, int entry)
{
    const bool showNow = row <= m_shownRows;
    if (showNow)
        beginInsertRows({}, row, row);
    m_rowMap.insert(m_rowMap.begin() + row, entry);
    // What is kept by row moves down with the rows below.
    std::unordered_map<int, std::uint32_t> colors;
    // Inserting at row 3 moves a colour of row 3 to row 4 and leaves that of row 2. The map is
    // built anew because shifting keys in place could run into keys not yet moved.
    for (const auto &[colored, color] : m_setColors)
        colors.emplace(colored >= row ? colored + 1 : colored, color);
    m_setColors = std::move(colors);
    if (m_flashRow >= row)
        ++m_flashRow;
    if (m_currentRow >= row)
        ++m_currentRow;
    if (showNow) {
        ++m_shownRows;
        endInsertRows();
    }
}

void GridModel::publish()
{
    const int oldShown = m_shownRows;
    if (oldShown == 0 && storedRowCount() > 0) {
        // A view that had no rows takes them all in one reset: far cheaper for the headers
        // than an insertion of a million rows.
        beginResetModel();
        m_shownRows = storedRowCount();
        endResetModel();
        return;
    }
    // With 3 rows shown and 5 stored, rows 0 to 2 are repainted, as they may have changed silently
    // during the update, and rows 3 and 4 are then inserted.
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
    const int entry = entryOf(row);
    if (column != IndexColumn)
        return m_rows->cellText(GridColumn(column), entry);
    // Sixteen characters hold any 32-bit int, sign included. to_chars writes no terminator, so the
    // end comes from its result.
    char digits[16];
    const auto converted = std::to_chars(digits, digits + sizeof digits, m_rows->lineIndex(entry));
    m_indexText.assign(digits, converted.ptr);
    return m_indexText;
}

std::optional<std::uint32_t> GridModel::color(int row) const
{
    if (row == m_flashRow)
        return m_flashColor;
    return ownColor(row);
}

// Compares with the colour the row has beneath a flash. A colour equal to the one its texts give
// is not stored, so the row goes on following its texts.
bool GridModel::setRowColor(int row, std::uint32_t color, bool notify)
{
    if (ownColor(row) == color)
        return false;
    m_setColors[row] = color;
    if (notify)
        repaintRow(row);
    return true;
}

void GridModel::refreshRow(int row)
{
    m_setColors.erase(row);
    repaintRow(row);
}

// Both rows are repainted, the old one to get its own colour back. Row -1 ends the flash;
// repaintRow skips it.
void GridModel::setFlash(int row, std::uint32_t color)
{
    const int old = m_flashRow;
    m_flashRow = row;
    m_flashColor = color;
    repaintRow(old);
    if (row != old)
        repaintRow(row);
}

// Only the two header sections are announced, since the arrow is all that depends on the current
// row.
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

void GridModel::setFontColor(const QColor &color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    if (m_shownRows > 0)
        emit dataChanged(index(0, 0), index(m_shownRows - 1, ColumnCount - 1),
                         {Qt::ForegroundRole});
}

// A set colour wins over the one from the texts. Drawing one cell asks several times, so the
// lookup is skipped while no colour is set.
std::optional<std::uint32_t> GridModel::ownColor(int row) const
{
    if (!m_setColors.empty()) {
        if (const auto found = m_setColors.find(row); found != m_setColors.end())
            return found->second;
    }
    return m_rows->rowColor(entryOf(row));
}

// Returns a copy that stays valid when the entry or m_indexText changes.
QString GridModel::cellString(int column, int row) const
{
    return toQString(cellView(column, row));
}

void GridModel::repaintRow(int row)
{
    if (isShown(row))
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

} // namespace verbalis
