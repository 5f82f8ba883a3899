// The translation grid: view configuration, row operations, edits, header clicks and auto-size.
#include "TStrGridW.h"

#include "GridColors.h"
#include "GridDelegate.h"
#include "GridModel.h"
#include "SpellLineEdit.h"
#include "SpellingMenu.h"

#include "document/Error.h"
#include "document/IntegerText.h"
#include "qttext/QtText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace verbalis
{

// Keeps the width in m_width too, which the share-out reads. A negative width becomes 0.
void TStrGridW::Column::SetWidth(int width)
{
    m_width = std::max(0, width);
    m_grid->setColumnWidth(m_index, m_width);
}

void TStrGridW::Column::SetAutoSize(bool autoSize)
{
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    m_grid->shareOutWidth();
}

// The model and the delegate are children of the grid and go with it. The delegate reports each
// editor it makes, which is how m_editor gets set.
TStrGridW::TStrGridW(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    m_delegate = new GridDelegate(
        *m_model, [this](QWidget *editor) { m_editor = editor; }, this);
    setItemDelegate(m_delegate);
    connect(m_delegate, &GridDelegate::spellingFailed, this, &TStrGridW::OnSpellingFailed);
    connect(m_delegate, &GridDelegate::spellingChanged, this, &TStrGridW::SpellingChanged);
    // Only what the editor's commit does is reported: a setData from code reports nothing.
    connect(m_model, &GridModel::cellEdited, this, [this](int column, int row, const QString &old) {
        if (m_committing)
            emit OnChange(column, row, old);
    });
    connect(m_model, &GridModel::editFailed, this, [this](const QString &text) {
        if (m_committing)
            emit OnEditFailed(text);
    });

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);

    QPalette whiteBase = palette();
    // Rows without a colour are drawn on this base, so they are white under any system palette.
    whiteBase.setColor(QPalette::Base, Qt::white);
    setPalette(whiteBase);

    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    // Lets a column shrink to nothing, as SetWidth(0) and a share-out without room ask for.
    header->setMinimumSectionSize(0);
    header->setFixedHeight(RowHeight);
    // The header reports a click only for a press and release on the same section that did not
    // start a border drag.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (DataRowCount() > 0)
            emit OnColumnClick(section);
    });

    // The vertical header serves as the indicator column: fixed in width, not clickable, and
    // showing the model's arrow at the current row.
    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(0);
    indicator->setDefaultSectionSize(RowHeight);
    indicator->setSectionsClickable(false);
    indicator->setHighlightSections(false);
    indicator->setDefaultAlignment(Qt::AlignCenter);
    indicator->setFixedWidth(IndicatorWidth);

    const int designWidths[DataColumnCount] = {50, 273, 400, 385};
    for (int column = 0; column < DataColumnCount; ++column) {
        // SetWidth reaches the view through m_grid and m_index, so both must be set before it is
        // called.
        m_columns[column].m_grid = this;
        m_columns[column].m_index = column;
        m_columns[column].SetWidth(designWidths[column]);
    }
    applyFont();
}

// The override cursor belongs to the whole application and would outlast a grid destroyed within
// an update. It was set once however deep the nesting, so one restore is enough.
TStrGridW::~TStrGridW()
{
    if (m_updateDepth > 0)
        QApplication::restoreOverrideCursor();
}

// Throws an open edit away instead of committing it, then drops the rows. The editor goes first,
// while its row still exists.
void TStrGridW::ClearRows()
{
    if (m_editor) {
        // Closing an editor can itself lead to a commit; commitData ignores it while this is set.
        m_discardingEdit = true;
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
        m_discardingEdit = false;
    }
    m_editor = nullptr;
    m_model->clear();
    // Emptied only after the model has let go of it, as the model may have been reading from it.
    m_appended.clear();
    // Tells a running FlashRow that its row number no longer holds.
    ++m_generation;
}

// Calls nest, and only the outermost one sets the cursor. Until the matching EndUpdate, added rows
// are stored but views do not see them.
void TStrGridW::BeginUpdate()
{
    if (m_updateDepth++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TStrGridW::EndUpdate()
{
    // A call without a matching BeginUpdate does nothing, so the depth cannot go below zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth > 0)
        return;
    // The wait cursor stays until the views have taken in the rows.
    m_model->publish();
    QApplication::restoreOverrideCursor();
}

// Stores the texts in m_appended, the grid's own rows, and adds a row for the new entry. Rows of a
// document must be cleared first, since the model reads from one GridRows at a time.
void TStrGridW::AppendRow(int index, std::u16string_view comment, std::u16string_view source,
                          std::u16string_view dest)
{
    if (m_model->rows() != &m_appended) {
        if (m_model->rows())
            throw std::logic_error("rows of their own cannot follow the rows of a document");
        m_model->setRows(m_appended, {}, false);
    }
    m_model->appendEntry(m_appended.append(index, comment, source, dest), m_updateDepth == 0);
}

// Inside an update the rows appear at the last EndUpdate. Neither ends an edit nor advances
// m_generation; FillGrid calls ClearRows first for that.
void TStrGridW::ShowRows(GridRows &rows, std::vector<int> entries)
{
    m_model->setRows(rows, std::move(entries), m_updateDepth == 0);
    m_appended.clear();
}

// Includes rows stored in an update and not yet shown, so the cell and row checks accept these
// too.
int TStrGridW::DataRowCount() const
{
    return m_model->storedRowCount();
}

QString TStrGridW::CellText(int column, int row) const
{
    return toQString(CellView(column, row));
}

std::u16string_view TStrGridW::CellView(int column, int row) const
{
    checkCell(column, row);
    return m_model->cellView(column, row);
}

int TStrGridW::CellInt(int column, int row) const
{
    checkCell(column, row);
    // Read straight from the rows, with no detour through the cell's text.
    if (column == IndexColumn)
        return m_model->lineIndex(row);
    const std::u16string_view text = CellView(column, row);
    if (const auto value = parseInteger(text))
        return *value;
    throw Error(invalidIntegerText(toQString(text).toStdString()));
}

int TStrGridW::RowOfLine(int line) const
{
    int first = 0;
    int count = DataRowCount();
    while (count > 0) {
        const int half = count / 2;
        if (m_model->lineIndex(first + half) < line) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first < DataRowCount() ? first : -1;
}

// While a row flashes this is the flash colour. A row without a colour reports the application's
// base colour.
std::uint32_t TStrGridW::RowColor(int row) const
{
    checkRow(row);
    if (const auto color = m_model->color(row))
        return *color;
    return toWinColor(QGuiApplication::palette().color(QPalette::Base));
}

void TStrGridW::SetFlash(int row, std::uint32_t color)
{
    m_model->setFlash(row, color);
}

int TStrGridW::ShowLine(int line, int entry)
{
    int row = RowOfLine(line);
    if (row < 0)
        row = DataRowCount();
    if (row < DataRowCount() && m_model->lineIndex(row) == line)
        return row;
    m_model->insertRow(row, entry);
    ++m_generation; // rows moved: a blink in progress stops
    return row;
}

void TStrGridW::RefreshRow(int row)
{
    checkRow(row);
    m_model->refreshRow(row);
}

void TStrGridW::SetRowColor(int row, std::uint32_t color)
{
    checkRow(row);
    // Within an update the repaint is left to publish(), which redraws every row already shown.
    m_model->setRowColor(row, color, m_updateDepth == 0);
}

std::uint64_t TStrGridW::RowRevision(int row) const
{
    checkRow(row);
    return m_model->rowRevision(row);
}

int TStrGridW::CurrentDataRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Keeps the current column, or takes column 1 when no cell is current. A row that is out of range,
// not shown yet or already current is ignored, so an edit in the current row stays open.
void TStrGridW::SelectDataRow(int row)
{
    if (row < 0 || row >= DataRowCount() || !m_model->isShown(row) || row == CurrentDataRow())
        return;
    const QModelIndex current = currentIndex();
    const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 1);
    // Moving the current cell ends an open edit through currentChanged, committing it.
    setCurrentIndex(target);
    scrollTo(target);
}

// Commits, then closes. The pointer is copied because closeEditor clears m_editor.
void TStrGridW::EndEdit()
{
    if (!IsEditing())
        return;
    QWidget *editor = m_editor;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}

// Both must hold: m_editor is cleared while the view may still be in its editing state, and edit()
// and closeEditor() compare this before and after to report changes.
bool TStrGridW::IsEditing() const
{
    return m_editor && state() == QAbstractItemView::EditingState;
}

TStrGridW::Column &TStrGridW::Columns(int dataColumn)
{
    if (dataColumn < 0 || dataColumn >= DataColumnCount)
        throw Error("Grid column " + std::to_string(dataColumn) + " does not exist");
    return m_columns[dataColumn];
}

const TStrGridW::Column &TStrGridW::Columns(int dataColumn) const
{
    // Shares the range check; nothing is modified through the cast.
    return const_cast<TStrGridW *>(this)->Columns(dataColumn);
}

// Counts the indicator as column 0, so data column n is grid column n + 1: grid column 3 is data
// column 2, Source Language.
int TStrGridW::ColWidths(int gridColumn) const
{
    if (gridColumn == 0)
        return m_indicatorWidth;
    // Called only for its range check, which throws for a column that does not exist.
    Columns(gridColumn - 1);
    return columnWidth(gridColumn - 1);
}

// Changes the view's width but not m_width, so the next share-out that finds an auto-size column
// puts the old width back.
void TStrGridW::SetColWidths(int gridColumn, int width)
{
    width = std::max(0, width);
    if (gridColumn == 0) {
        setIndicatorWidth(width);
        return;
    }
    Columns(gridColumn - 1);
    setColumnWidth(gridColumn - 1, width);
}

void TStrGridW::SetFontColor(const QColor &color)
{
    m_model->setFontColor(color);
}

QColor TStrGridW::FontColor() const
{
    return m_model->fontColor();
}

void TStrGridW::SetSpellingMarks(SpellingMarks *marks)
{
    m_delegate->setSpellingMarks(marks);
    SpellingChanged();
}

SpellingMarks *TStrGridW::spellingMarks() const
{
    return m_delegate->spellingMarks();
}

// Cells ask for their marks anew when repainted. An open editor keeps marks of its own, so it is
// given the marks object again.
void TStrGridW::SpellingChanged()
{
    viewport()->update();
    if (auto *line = qobject_cast<SpellLineEdit *>(m_editor.data()); line && IsEditing())
        line->setSpelling(spellingMarks(), sourceOfEditedRow());
}

// Like SpellingChanged, but repaints just the strip of one row and leaves an editor in another row
// alone.
void TStrGridW::SpellingChangedInRow(int row)
{
    checkRow(row);
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
    auto *line = qobject_cast<SpellLineEdit *>(m_editor.data());
    if (line && IsEditing() && currentIndex().row() == row)
        line->setSpelling(spellingMarks(), sourceOfEditedRow());
}

// The edited cell is the current one, so its row gives the source text.
QString TStrGridW::sourceOfEditedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? CellText(SourceColumn, current.row()) : QString();
}

std::vector<MarkedWord> TStrGridW::SpellingMarksOfRow(int row) const
{
    return m_delegate->marksOfRow(row);
}

// Offers spelling entries for a marked word of the Destination Language column and leaves every
// other case to the base class. The menu key has no position within the text, so it takes the
// cell's first marked word.
void TStrGridW::contextMenuEvent(QContextMenuEvent *event)
{
    // A click's position is the viewport's; the menu key's menu is for the current cell.
    const bool byKey = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = byKey ? currentIndex() : indexAt(event->pos());
    SpellingMarks *marks = spellingMarks();
    if (!marks || !index.isValid() || index.column() != DestinationColumn) {
        QTableView::contextMenuEvent(event);
        return;
    }
    const std::vector<MarkedWord> words = m_delegate->marksOfRow(index.row());
    // markAt works out where the text lies from the same option the view would draw the cell with,
    // so the rectangle must be the cell's.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const MarkedWord *mark = byKey ? (words.empty() ? nullptr : &words.front())
                                   : m_delegate->markAt(option, index, words, event->pos().x());
    if (!mark) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // popup() returns while the menu is open, so the entries must own what they use: mark points
    // into a local vector. The persistent index follows its row when others are inserted above and
    // turns invalid when the rows are cleared.
    const MarkedWord word = *mark;
    const QPersistentModelIndex cell = index;
    const QString text = CellText(DestinationColumn, index.row());
    auto *menu = new QMenu(this);
    menu->setObjectName("SpellingMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addSpellingEntries(*menu, *marks, text.mid(word.start, word.length),
                       {[this, cell, text, word](const QString &suggestion) {
                            if (!cell.isValid() || CellText(DestinationColumn, cell.row()) != text)
                                return; // the cell changed while the menu was open
                            EndEdit();
                            // Reported as an edit of the grid's: a failure reaches the user.
                            const QScopedValueRollback<bool> committing(m_committing, true);
                            // The word is replaced by position: in "see teh cat", start 4 and
                            // length 3 with "the" give "see the cat". Other occurrences of the
                            // word stay.
                            m_model->setData(
                                cell, QString(text).replace(word.start, word.length, suggestion));
                        },
                        [this] { SpellingChanged(); },
                        [this](const QString &error) { emit OnSpellingFailed(error); }});
    // Makes the clicked cell current, which also ends an edit open in another cell.
    setCurrentIndex(index);
    menu->popup(byKey ? viewport()->mapToGlobal(option.rect.bottomLeft()) : event->globalPos());
    event->accept();
}

// With a cell already current, the item view's own handler is bypassed: only the input method
// setting is renewed and the cells that look different with focus are repainted.
void TStrGridW::focusInEvent(QFocusEvent *event)
{
    if (!currentIndex().isValid()) {
        QTableView::focusInEvent(event); // which may make a cell current
        return;
    }
    QAbstractScrollArea::focusInEvent(event);
    setAttribute(Qt::WA_InputMethodEnabled, (currentIndex().flags() & Qt::ItemIsEditable) != 0);
    updateFocusedCells();
}

void TStrGridW::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateFocusedCells();
}

void TStrGridW::updateFocusedCells()
{
    if (const QModelIndex current = currentIndex(); current.isValid())
        viewport()->update(visualRect(current));
    for (const QModelIndex &selected : selectionModel()->selectedIndexes())
        viewport()->update(visualRect(selected));
}

// The regular font is derived from the grid's font, so it is made again whenever that changes.
void TStrGridW::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyFont();
}

void TStrGridW::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Only a real change of the grid's width shares it out again, so that widths set after the
    // window is shown hold until the user resizes it.
    if (event->size().width() != event->oldSize().width())
        shareOutWidth();
}

// The first showing shares out the width; later ones leave the widths as they are.
void TStrGridW::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        shareOutWidth();
    }
}

// Moves the indicator's arrow along with the current cell, or removes it when no cell is current.
void TStrGridW::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    m_model->setCurrentRow(current.isValid() ? current.row() : -1);
    // The current cell is always drawn highlighted, also when focus alone made it current.
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

// Deliberately empty: typed characters never make the grid jump to a matching cell.
void TStrGridW::keyboardSearch(const QString &)
{
}

// m_committing is set for the length of the commit, so the model's cellEdited and editFailed are
// passed on as OnChange and OnEditFailed. The rollback restores the former value even if the
// commit throws.
void TStrGridW::commitData(QWidget *editor)
{
    if (m_discardingEdit)
        return;
    const QScopedValueRollback<bool> committing(m_committing, true);
    QTableView::commitData(editor);
}

// The base call creates the editor, and the delegate's callback sets m_editor during it. Comparing
// before and after reports an opened editor once and a refused edit not at all.
bool TStrGridW::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wasEditing = IsEditing();
    const bool handled = QTableView::edit(index, trigger, event);
    if (!wasEditing && IsEditing())
        emit OnEditingChanged();
    return handled;
}

void TStrGridW::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool wasEditing = IsEditing();
    // Cleared before the base call, because a hint such as EditNextItem can open the next cell's
    // editor within it; clearing afterwards would lose that one.
    if (editor == m_editor)
        m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
    if (wasEditing && !IsEditing())
        emit OnEditingChanged();
}

// Gives the width left by the fixed columns to the auto-size columns in equal shares. With only
// the last column auto-sized, fixed widths 50, 273 and 400, and viewportWidth 1114, free starts at
// 1108 and the last column gets 385.
void TStrGridW::shareOutWidth()
{
    // The client width less the indicator at its own width (which the share-out restores) is
    // the viewport's width; the grid lines are counted as one pixel per grid column plus one.
    const int viewportWidth = viewport()->width() + viewportMargins().left() - IndicatorWidth;
    int free = viewportWidth - (DataColumnCount + 2);
    // When the grid is scrolled sideways, columns wholly off to the left take no part.
    const int first = horizontalHeader()->offset() > 0 ? std::max(0, columnAt(0)) : 0;
    int noted[DataColumnCount];
    int count = 0;
    for (int column = first; column < DataColumnCount; ++column) {
        const Column &settings = m_columns[column];
        if (settings.m_autoSize) {
            noted[count++] = column;
            continue;
        }
        // A fixed column that would use up the rest ends the search; auto-size columns after it
        // keep their width.
        if (free - settings.m_width <= 0)
            break;
        free -= settings.m_width;
    }
    if (count == 0)
        return;
    // The first column takes what does not divide: 401 pixels over three columns give 135, 133 and
    // 133. Too narrow a grid makes the share negative, which becomes 0.
    const int share = free / count;
    const int remainder = free % count;
    for (int i = 0; i < count; ++i)
        m_columns[noted[i]].m_width = std::max(0, share + (i == 0 ? remainder : 0));
    // Sets all columns from m_width, so widths dragged by the user or set through SetColWidths are
    // replaced as well.
    for (int column = 0; column < DataColumnCount; ++column)
        setColumnWidth(column, m_columns[column].m_width);
    setIndicatorWidth(IndicatorWidth);
}

// Coloured rows use the grid's family and size without its style. The row height is set again so
// that it stays RowHeight with any font.
void TStrGridW::applyFont()
{
    QFont regular = font();
    regular.setBold(false);
    regular.setItalic(false);
    regular.setUnderline(false);
    regular.setStrikeOut(false);
    regular.setOverline(false);
    m_model->setRegularFont(regular);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    viewport()->update();
}

// Kept in a member as well, since ColWidths(0) answers from it.
void TStrGridW::setIndicatorWidth(int width)
{
    m_indicatorWidth = width;
    verticalHeader()->setFixedWidth(width);
}

void TStrGridW::checkCell(int column, int row) const
{
    if (column < 0 || column >= DataColumnCount || row < 0 || row >= DataRowCount())
        throw Error("Grid cell (" + std::to_string(column) + ", " + std::to_string(row) +
                    ") does not exist");
}

void TStrGridW::checkRow(int row) const
{
    if (row < 0 || row >= DataRowCount())
        throw Error("Grid row " + std::to_string(row) + " does not exist");
}

} // namespace verbalis
