// The translation grid: a table view over GridModel, with an indicator and auto-size columns.
#pragma once

#include "document/GridColumn.h"
#include "grid/AppendedRows.h"
#include "grid/SpellingMarks.h"

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace verbalis
{

class GridDelegate;
class GridModel;
class GridRows;

class TStrGridW : public QTableView
{
    Q_OBJECT

public:
    static constexpr int DataColumnCount = GridColumnCount;
    static constexpr int IndicatorWidth = 16;
    static constexpr int RowHeight = 20;

    // Set width and auto-size flag of one data column.
    class Column
    {
    public:
        int Width() const { return m_width; }
        // Sets the set width and the shown width; a negative width is taken as 0.
        void SetWidth(int width);
        bool AutoSize() const { return m_autoSize; }
        // Every change shares the grid's width out anew.
        void SetAutoSize(bool autoSize);

    private:
        friend class TStrGridW;
        TStrGridW *m_grid = nullptr; // not owned
        int m_index = 0;
        int m_width = 0;
        bool m_autoSize = false;
    };

    explicit TStrGridW(QWidget *parent = nullptr);
    ~TStrGridW() override;

    void ClearRows();
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }

    // Appends a row with texts of its own, which the grid keeps until ClearRows; not after
    // ShowRows. Throws std::logic_error after ShowRows.
    void AppendRow(int index, std::u16string_view comment, std::u16string_view source,
                   std::u16string_view dest);
    // Shows one row for each of the entries, in order, read from rows (not owned) whenever a
    // cell is drawn or read. Rows must outlive the grid or its next ClearRows.
    void ShowRows(GridRows &rows, std::vector<int> entries);
    int DataRowCount() const;

    // Cell access throws Error outside the data rows and columns.
    QString CellText(int column, int row) const;
    // Valid until the grid next changes.
    std::u16string_view CellView(int column, int row) const;
    // Throws Error when the text is not a decimal integer. The Index column is not read as
    // text: it is the entry's line index.
    int CellInt(int column, int row) const;
    // The first row whose Index is at least line, -1 when there is none. Rows filled from a
    // document are in ascending Index, so this is a binary search.
    int RowOfLine(int line) const;

    std::uint32_t RowColor(int row) const;
    void SetRowColor(int row, std::uint32_t color);
    // Draws the colour over one row (-1: none) without touching the row's own colour.
    void SetFlash(int row, std::uint32_t color);
    // Draws the row anew from its entry, which changed outside an edit of the grid; the row
    // takes the colour its lines give.
    void RefreshRow(int row);
    std::uint64_t RowRevision(int row) const;
    // The row that shows the entry whose Index is line, inserted in Index order when the grid
    // shows none. Only for rows read from a GridRows (ShowRows).
    int ShowLine(int line, int entry);

    int CurrentDataRow() const;
    void SelectDataRow(int row);
    void EndEdit();
    bool IsEditing() const;
    using QTableView::edit; // edit(index) stays public beside the override below

    Column &Columns(int dataColumn);
    const Column &Columns(int dataColumn) const;
    // Grid column 0 is the indicator; data column c is grid column c + 1.
    int ColWidths(int gridColumn) const;
    void SetColWidths(int gridColumn, int width);

    // The text colour of rows without a colour of their own.
    void SetFontColor(const QColor &color);
    QColor FontColor() const;

    // Bumped by every ClearRows, so that work spread over events can tell the rows were rebuilt.
    std::uint64_t Generation() const { return m_generation; }

    GridModel *gridModel() const { return m_model; }

    // What marks misspelled words in the Destination Language cells and their editor (not
    // owned; it must outlive the grid or the next call); nullptr: nothing is marked.
    void SetSpellingMarks(SpellingMarks *marks);
    SpellingMarks *spellingMarks() const;
    // What is misspelled has changed (verdicts came, a word was ignored or added): the cells
    // and an open editor show their marks anew.
    void SpellingChanged();
    // The same for one row: it is drawn anew, and an editor open on it shows its marks anew.
    void SpellingChangedInRow(int row);
    // The marks the Destination Language cell of the row shows.
    std::vector<MarkedWord> SpellingMarksOfRow(int row) const;

signals:
    // An edit ended in the grid's editor changed the cell's text.
    void OnChange(int x, int y, const QString &oldValue);
    void OnColumnClick(int x);
    // The grid's editor opened or closed: IsEditing() has changed.
    void OnEditingChanged();
    // An edit ended in the grid's editor could not be stored (text: the rows' error); the cell
    // and the rows keep the text they had.
    void OnEditFailed(const QString &text);
    // Add to Dictionary failed (text: the reason); the marks are as they were.
    void OnSpellingFailed(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    // Only the current cell shows whether the grid has the focus: these repaint it (and the
    // selected cell) alone, so that an edit ending, which hands the focus back from the editor,
    // repaints its own row and not every row in view.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // Typing in a read-only cell does nothing: it neither edits nor jumps to another row.
    void keyboardSearch(const QString &search) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // A right click on a marked word offers its suggestions; a chosen one is stored as an edit
    // of the cell.
    void contextMenuEvent(QContextMenuEvent *event) override;

protected slots:
    void commitData(QWidget *editor) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class Column;

    void shareOutWidth();
    void applyFont();
    void setIndicatorWidth(int width);
    void checkCell(int column, int row) const;
    void checkRow(int row) const;
    // Repaints the current and the selected cells.
    void updateFocusedCells();
    QString sourceOfEditedRow() const;

    GridModel *m_model;       // owned by this view
    GridDelegate *m_delegate; // a child
    // The rows of AppendRow; the model shows them until ShowRows or ClearRows.
    AppendedRows m_appended;
    std::array<Column, DataColumnCount> m_columns;
    int m_indicatorWidth = IndicatorWidth;
    int m_updateDepth = 0;
    std::uint64_t m_generation = 0;
    QPointer<QWidget> m_editor;
    bool m_discardingEdit = false;
    // While the editor's text is written back: the model's reports of that are the grid's.
    bool m_committing = false;
    bool m_shown = false;
};

// Keeps an update bracket of the grid open for its lifetime.
class GridUpdateBracket
{
public:
    explicit GridUpdateBracket(TStrGridW &grid) : m_grid(grid) { m_grid.BeginUpdate(); }
    ~GridUpdateBracket() { m_grid.EndUpdate(); }
    GridUpdateBracket(const GridUpdateBracket &) = delete;
    GridUpdateBracket &operator=(const GridUpdateBracket &) = delete;

private:
    TStrGridW &m_grid;
};

} // namespace verbalis
