// The translation grid as a window: layout, column widths, auto-size, header clicks, current row.
#include "grid/TStrGridW.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace verbalis;

namespace
{

// Each row's Index equals its row number while the three texts repeat, so a test can tell rows
// apart by CellInt(0, row) alone.
void appendRows(TStrGridW &grid, int count)
{
    for (int i = 0; i < count; ++i)
        grid.AppendRow(i, u"comment", u"source", u"dest");
}

// The point is in header viewport coordinates, with horizontal scrolling taken into account. The
// middle of a section lies away from its borders, where a press would start a resize instead of a
// click.
QPoint sectionCentre(QHeaderView *header, int section)
{
    return {header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->height() / 2};
}

// sendEvent delivers the event before it returns, so the caller can check the outcome at once. The
// held buttons are passed separately because a header treats a move as a drag only while a button
// is down, and at a release the button no longer counts as held.
void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT

private slots:
    void headerShowsCaptionsAndDesignWidths();
    void onlyDestinationColumnIsEditable();
    void rowsStayTwentyPixelsWithABigFont();
    void indicatorShowsArrowOnCurrentRowOnly();
    void colWidthsCountTheIndicatorAsColumnZero();
    void shareOutGivesFreeWidthToAutoSizeColumns_data();
    void shareOutGivesFreeWidthToAutoSizeColumns();
    void draggedBorderHoldsUntilNextShareOut();
    void headerClickReportsDataColumnOnlyWithRows();
    void selectDataRowMovesCurrentCellInItsColumn();
    void selectDataRowScrollsIntoView();
};

void TestGridView::headerShowsCaptionsAndDesignWidths()
{
    TStrGridW grid;
    const QStringList captions = {"Index", "Comment", "Source Language", "Destination Language"};
    const int widths[] = {50, 273, 400, 385};
    // The model and Columns() count data columns from 0, while ColWidths() gives 0 to the
    // indicator. Data column 2, 400 wide, is therefore ColWidths(3).
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(grid.model()->headerData(column, Qt::Horizontal).toString(), captions[column]);
        const auto alignment =
            grid.model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
        // The role's value can also carry a vertical alignment, so only its horizontal bits are
        // compared.
        QCOMPARE(alignment.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(grid.Columns(column).Width(), widths[column]);
        QCOMPARE(grid.ColWidths(column + 1), widths[column]);
        QVERIFY(!grid.Columns(column).AutoSize());
    }
    QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!grid.isSortingEnabled());
    QVERIFY(grid.showGrid());
    QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(!grid.verticalHeader()->sectionsClickable());
}

void TestGridView::onlyDestinationColumnIsEditable()
{
    TStrGridW grid;
    appendRows(grid, 1);
    QAbstractItemModel *model = grid.model();
    for (int column = 0; column < 4; ++column) {
        const bool editable = model->flags(model->index(0, column)) & Qt::ItemIsEditable;
        QCOMPARE(editable, column == 3);
        // Clearing the editable flag stops only the editor. The model itself must also refuse a
        // write to columns 0 to 2 and report that by returning false.
        QCOMPARE(model->setData(model->index(0, column), QStringLiteral("changed")), column == 3);
    }
    // A refused write must leave the old text in place, not merely return false.
    QCOMPARE(grid.CellText(2, 0), QStringLiteral("source"));
}

void TestGridView::rowsStayTwentyPixelsWithABigFont()
{
    TStrGridW grid;
    appendRows(grid, 3);
    grid.resize(600, 300);
    // The font is changed once before the window is shown and once after, because either change
    // could make the headers and rows recompute their sizes from the font.
    grid.setFont(QFont("Sans", 48));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFont(QFont("Serif", 60));
    QCoreApplication::processEvents();
    for (int row = 0; row < 3; ++row)
        QCOMPARE(grid.rowHeight(row), 20);
    // Two rows of 20 pixels lie above row 2, so its top is at 40. Any extra spacing between rows
    // would show up here.
    QCOMPARE(grid.visualRect(grid.model()->index(2, 1)).top(), 40);
    QCOMPARE(grid.horizontalHeader()->height(), 20);
    QCOMPARE(grid.verticalHeader()->width(), 16);
}

void TestGridView::indicatorShowsArrowOnCurrentRowOnly()
{
    TStrGridW grid;
    appendRows(grid, 3);
    QAbstractItemModel *model = grid.model();
    const auto hasArrow = [&](int row) {
        return model->headerData(row, Qt::Vertical, Qt::DecorationRole).isValid();
    };
    // Appending rows does not make one of them current, so no arrow shows until the first
    // selection.
    QCOMPARE(grid.CurrentDataRow(), -1);
    QVERIFY(!hasArrow(0) && !hasArrow(1) && !hasArrow(2));

    QSignalSpy headerChanged(model, &QAbstractItemModel::headerDataChanged);
    grid.SelectDataRow(1);
    QVERIFY(!hasArrow(0) && hasArrow(1) && !hasArrow(2));
    grid.SelectDataRow(2);
    QVERIFY(!hasArrow(0) && !hasArrow(1) && hasArrow(2));
    // Row 1 gains the arrow, then loses it as row 2 gains it: three changes, each of which the
    // view must hear of to repaint. More signals than that are allowed.
    QVERIFY(headerChanged.count() >= 3);
    // The vertical header would show row numbers by default. The model gives an empty text, even
    // for the current row.
    QCOMPARE(model->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QString());
}

void TestGridView::colWidthsCountTheIndicatorAsColumnZero()
{
    TStrGridW grid;
    QCOMPARE(grid.ColWidths(0), 16);
    grid.Columns(3).SetWidth(123);
    QCOMPARE(grid.ColWidths(4), 123);
    QCOMPARE(grid.columnWidth(3), 123);

    // A negative width is stored as 0, which hides the column, and both ways of reading the width
    // agree on it.
    grid.Columns(1).SetWidth(-5);
    QCOMPARE(grid.Columns(1).Width(), 0);
    QCOMPARE(grid.ColWidths(2), 0);

    // The shown width alone: the set width stays for the next share-out.
    grid.SetColWidths(3, 77);
    QCOMPARE(grid.columnWidth(2), 77);
    QCOMPARE(grid.Columns(2).Width(), 400);
}

// Each row gives the set widths, the auto-size flags and the widths after the share-out. The
// share-out walks the columns from the left, subtracts fixed widths from the free width and notes
// auto-size columns, which then split the rest. For the first row, 800 - 16 - 6 leaves 778, less
// 50 and 120 leaves 608, so each of the two gets 304.
void TestGridView::shareOutGivesFreeWidthToAutoSizeColumns_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<QList<int>>("setWidths");
    QTest::addColumn<QList<bool>>("autoSize");
    QTest::addColumn<QList<int>>("expected");

    // free = client width (gridWidth) - 16 for the indicator - 6 grid lines
    QTest::newRow("even split after index and comment")
        << 800 << QList<int>{50, 120, 300, 300} << QList<bool>{false, false, true, true}
        << QList<int>{50, 120, 304, 304};
    // 801 leaves 609 for two columns: 304 each, and the remaining pixel goes to the first one
    // noted.
    QTest::newRow("odd pixel goes to the first")
        << 801 << QList<int>{50, 120, 300, 300} << QList<bool>{false, false, true, true}
        << QList<int>{50, 120, 305, 304};
    // A column of width 0 takes nothing from the free width, and the allowance for grid lines
    // stays at 6: 778 - 120 = 658, or 329 each.
    QTest::newRow("hidden index column")
        << 800 << QList<int>{0, 120, 300, 300} << QList<bool>{false, false, true, true}
        << QList<int>{0, 120, 329, 329};
    QTest::newRow("one auto-size column after a fixed one")
        << 800 << QList<int>{50, 120, 300, 10} << QList<bool>{false, false, false, true}
        << QList<int>{50, 120, 300, 308};
    // After the Index column 728 is left, and column 1 is noted. Column 2 wants 2000, which ends
    // the walk, so column 1 gets the whole 728 and column 3 keeps its 10 although it is auto-size.
    QTest::newRow("walk ends at a column wider than what is left")
        << 800 << QList<int>{50, 100, 2000, 10} << QList<bool>{false, true, false, true}
        << QList<int>{50, 728, 2000, 10};
    // Column 1 wants 800 of the 728 left, so the walk ends before it reaches an auto-size column
    // and no width changes.
    QTest::newRow("nothing noted before the walk ends")
        << 800 << QList<int>{50, 800, 300, 300} << QList<bool>{false, false, true, true}
        << QList<int>{50, 800, 300, 300};
    QTest::newRow("no auto-size column")
        << 800 << QList<int>{50, 120, 300, 300} << QList<bool>{false, false, false, false}
        << QList<int>{50, 120, 300, 300};
    // 20 - 16 - 6 is -2, so the three auto-size columns are set to 0 rather than to a negative
    // width. Column 3 is fixed and keeps its 300.
    QTest::newRow("negative share counts as zero")
        << 20 << QList<int>{50, 120, 300, 300} << QList<bool>{true, true, true, false}
        << QList<int>{0, 0, 0, 300};
}

void TestGridView::shareOutGivesFreeWidthToAutoSizeColumns()
{
    QFETCH(int, gridWidth);
    QFETCH(QList<int>, setWidths);
    QFETCH(QList<bool>, autoSize);
    QFETCH(QList<int>, expected);

    // Set up at another size, so that the resize to gridWidth does the share-out checked here.
    TStrGridW grid;
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    for (int column = 0; column < 4; ++column)
        grid.Columns(column).SetWidth(setWidths[column]);
    // Turning auto-size on already shares out the width, so it waits until all four set widths are
    // in place. Otherwise a share-out could work with design widths.
    for (int column = 0; column < 4; ++column)
        grid.Columns(column).SetAutoSize(autoSize[column]);
    // 30 is a marker: if the indicator is 16 afterwards, the share-out has reset it. The free
    // width is still reckoned with 16, since 30 would give 297 instead of 304 in the first data
    // row.
    grid.SetColWidths(0, 30);
    grid.resize(gridWidth, 300);
    QCoreApplication::processEvents();
    // The viewport takes all the width beside the indicator, so neither a frame nor a scroll bar
    // reduces the client width on which the expected numbers rest.
    QCOMPARE(grid.viewport()->width(), gridWidth - grid.ColWidths(0));

    // A share-out writes the set width as well as the shown one, so both must agree, unlike after
    // SetColWidths().
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(grid.Columns(column).Width(), expected[column]);
        QCOMPARE(grid.ColWidths(column + 1), expected[column]);
    }
    // The indicator is set back to 16 only by a share-out that noted a column.
    QCOMPARE(grid.ColWidths(0), autoSize.contains(true) && expected != setWidths ? 16 : 30);
}

void TestGridView::draggedBorderHoldsUntilNextShareOut()
{
    TStrGridW grid;
    appendRows(grid, 2);
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.Columns(1).SetWidth(120);
    grid.Columns(2).SetAutoSize(true);
    grid.Columns(3).SetAutoSize(true);
    // No resize is needed here: switching auto-size on has already shared out the 608 free pixels.
    QCOMPARE(grid.ColWidths(3), 304);
    QSignalSpy clicks(&grid, &TStrGridW::OnColumnClick);

    QHeaderView *header = grid.horizontalHeader();
    QWidget *target = header->viewport();
    // The last pixel of section 2 lies within the grip of its right border, so a press there
    // starts a resize.
    const int border = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    const int y = header->height() / 2;
    sendMouse(target, QEvent::MouseButtonPress, {border, y}, Qt::LeftButton);
    sendMouse(target, QEvent::MouseMove, {border - 40, y}, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, {border - 40, y}, Qt::NoButton);

    QCOMPARE(grid.ColWidths(3), 264);
    // The drag changed the shown width from 304 to 264, while the set width stayed as it was.
    QCOMPARE(grid.Columns(2).Width(), 304);
    QCOMPARE(clicks.count(), 0);

    grid.resize(900, 300);
    QCoreApplication::processEvents();
    // 900 - 16 - 6 - 50 - 120 leaves 708, or 354 each. The dragged 264 has no influence on the
    // split.
    QCOMPARE(grid.ColWidths(3), 354);
    QCOMPARE(grid.ColWidths(4), 354);
}

void TestGridView::headerClickReportsDataColumnOnlyWithRows()
{
    TStrGridW grid;
    grid.resize(800, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy clicks(&grid, &TStrGridW::OnColumnClick);
    QHeaderView *header = grid.horizontalHeader();

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(header, 1));
    QCOMPARE(clicks.count(), 0);

    appendRows(grid, 2);
    // Row 1 is made current so that a click which moved the current cell to the top row would be
    // noticed below.
    grid.SelectDataRow(1);
    for (int column = 0; column < 4; ++column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(header, column));
        QCOMPARE(clicks.count(), column + 1);
        QCOMPARE(clicks.last().at(0).toInt(), column);
    }
    // Other buttons, the indicator column and a press released elsewhere are no clicks.
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, sectionCentre(header, 1));
    // This point is the middle of the indicator cell of row 0, which is 16 wide and 20 high.
    QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::LeftButton, {}, {8, 10});
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, sectionCentre(header, 1));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, sectionCentre(header, 2));
    QCOMPARE(clicks.count(), 4);
    // A header click neither sorts nor moves the current cell.
    QCOMPARE(grid.CurrentDataRow(), 1);
    // A descending sort would have put Index 1 in the top row.
    QCOMPARE(grid.CellInt(0, 0), 0);
}

void TestGridView::selectDataRowMovesCurrentCellInItsColumn()
{
    TStrGridW grid;
    appendRows(grid, 5);

    grid.SelectDataRow(2);
    QCOMPARE(grid.CurrentDataRow(), 2);
    // With no current cell beforehand, the selection goes to column 1, not to the Index column.
    QCOMPARE(grid.currentIndex().column(), 1);
    QVERIFY(grid.selectionModel()->isSelected(grid.currentIndex()));

    grid.setCurrentIndex(grid.model()->index(2, 3));
    grid.SelectDataRow(4);
    QCOMPARE(grid.CurrentDataRow(), 4);
    QCOMPARE(grid.currentIndex().column(), 3);
    QCOMPARE(grid.selectionModel()->selectedIndexes().size(), 1);

    // The rows are 0 to 4, so 5 is the first one past the end. Such a request leaves the current
    // row alone instead of clearing it.
    for (int ignored : {-1, 5, 100}) {
        grid.SelectDataRow(ignored);
        QCOMPARE(grid.CurrentDataRow(), 4);
    }

    // Rows held back by an open bracket cannot be selected yet.
    grid.BeginUpdate();
    grid.AppendRow(5, u"", u"", u"");
    grid.SelectDataRow(5);
    QCOMPARE(grid.CurrentDataRow(), 4);
    grid.EndUpdate();
    grid.SelectDataRow(5);
    QCOMPARE(grid.CurrentDataRow(), 5);

    // However the current cell moves, it is the one selected cell.
    grid.selectionModel()->setCurrentIndex(grid.model()->index(1, 2),
                                           QItemSelectionModel::NoUpdate);
    // NoUpdate asks the selection model to leave the selection alone, so the grid itself must make
    // the selection follow the current cell.
    QCOMPARE(grid.selectionModel()->selectedIndexes(), QModelIndexList{grid.model()->index(1, 2)});

    grid.ClearRows();
    QCOMPARE(grid.CurrentDataRow(), -1);
}

void TestGridView::selectDataRowScrollsIntoView()
{
    TStrGridW grid;
    appendRows(grid, 1000);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // At 20 pixels a row, row 700 starts 14000 pixels down, far outside a window 300 high, so it
    // can be visible only if the grid scrolled.
    grid.SelectDataRow(700);
    const QRect cell = grid.visualRect(grid.currentIndex());
    QVERIFY(grid.viewport()->rect().contains(cell));

    // Selecting the current row again does not bring it back into view.
    grid.verticalScrollBar()->setValue(0);
    grid.SelectDataRow(700);
    QVERIFY(!grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())));
}

QTEST_MAIN(TestGridView)
#include "tst_grid_view.moc"
