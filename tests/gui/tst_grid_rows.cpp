// Row storage of the translation grid: texts, integers, update brackets, colours, revisions.
#include "grid/GridColors.h"
#include "grid/GridModel.h"
#include "grid/TStrGridW.h"

#include "document/Error.h"
#include "qttext/QtText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace verbalis;

// Checks the grid's row storage directly, without a document: rows go in through AppendRow and are
// read back both through the grid's own accessors and through its model, which is what views see.
// The two can differ, because an update bracket holds back row counts and signals until its
// outermost end, and signal spies record what the model reports and when. Colours, fonts and
// revisions are checked against the same rows. Cell accessors take the column first and the row
// second.
class TestGridRows : public QObject
{
    Q_OBJECT

private slots:
    void appendedRowsKeepTheirTextsAndIndex();
    void cellIntReadsDecimalText_data();
    void cellIntReadsDecimalText();
    void cellAccessOutsideTheRowsThrows();
    void bracketsHideAppendedRowsUntilTheOutermostEnd();
    void bracketShowsBusyCursorOnlyWhileOpen();
    void clearRowsEmptiesAtOnceAndDropsColours();
    void settingTheSameColourChangesNothing();
    void uncolouredRowReadsAsWindowBackground();
    void rowRevisionsAreNeverReused();
};

void TestGridRows::appendedRowsKeepTheirTextsAndIndex()
{
    TStrGridW grid;
    QSignalSpy changes(&grid, &TStrGridW::OnChange);
    // The arguments land in columns 0 to 3 in this order: line index, comment, source,
    // destination. The index is read back as the text "0" or as an integer.
    grid.AppendRow(0, u"first comment", u"Hello", u"Hallo");
    grid.AppendRow(12345, u"", u"\u00e4\u20ac\U0001F600", u"");
    QCOMPARE(grid.DataRowCount(), 2);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.CellText(0, 0), QStringLiteral("0"));
    QCOMPARE(grid.CellText(1, 0), QStringLiteral("first comment"));
    QCOMPARE(grid.CellText(2, 0), QStringLiteral("Hello"));
    QCOMPARE(grid.CellText(3, 0), QStringLiteral("Hallo"));
    QCOMPARE(grid.CellInt(0, 1), 12345);
    // The last character needs two UTF-16 units, so this also shows that a surrogate pair comes
    // back whole.
    QVERIFY(grid.CellView(2, 1) == std::u16string_view(u"\u00e4\u20ac\U0001F600"));
    QVERIFY(grid.CellView(3, 1).empty());
    QCOMPARE(grid.model()->data(grid.model()->index(0, 3)).toString(), QStringLiteral("Hallo"));
    // Appending from code is not reported as a change.
    QCOMPARE(changes.count(), 0);
}

void TestGridRows::cellIntReadsDecimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("negative") << "-17" << true << -17;
    QTest::newRow("plus sign") << "+8" << true << 8;
    // The two limits of a 32-bit int are accepted; "2147483648", one more than the largest, must
    // give an error and not wrap to a negative number.
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    // Without LL the type of the literal would depend on the platform, as 2147483648 does not fit
    // an int; the cast then brings the negated value back into range.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("far too large") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("letters") << "12a" << false << 0;
    QTest::newRow("space") << " 1" << false << 0;
    // Unicode counts this character as a decimal digit, but CellInt takes ASCII digits alone.
    QTest::newRow("arabic digit") << QString(QChar(0x0661)) << false << 0;
}

void TestGridRows::cellIntReadsDecimalText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    TStrGridW grid;
    // The text goes into the comment column, because column 0 is filled from an int and could not
    // hold malformed input.
    grid.AppendRow(0, u16View(text), u"", u"");
    if (valid) {
        QCOMPARE(grid.CellInt(1, 0), value);
    } else {
        try {
            grid.CellInt(1, 0);
            QFAIL("no error for a text that is not an integer");
        } catch (const Error &error) {
            // The message has to quote the offending text, so that an error can be traced to its
            // cell.
            QVERIFY(QString::fromStdString(error.text()).contains(text));
        }
    }
}

void TestGridRows::cellAccessOutsideTheRowsThrows()
{
    TStrGridW grid;
    grid.AppendRow(1, u"c", u"s", u"d");
    // With one row and four columns, row 1 and column 4 are each one past the end, and -1 is one
    // before the start. Reading and colouring are both checked.
    QVERIFY_THROWS_EXCEPTION(Error, grid.CellText(0, 1));
    QVERIFY_THROWS_EXCEPTION(Error, grid.CellText(4, 0));
    QVERIFY_THROWS_EXCEPTION(Error, grid.CellView(-1, 0));
    QVERIFY_THROWS_EXCEPTION(Error, grid.RowColor(-1));
    QVERIFY_THROWS_EXCEPTION(Error, grid.SetRowColor(1, ColorFlash));
}

void TestGridRows::bracketsHideAppendedRowsUntilTheOutermostEnd()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"shown", u"");
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);

    // The depth goes to 2 here. The first EndUpdate brings it to 1 and must publish nothing; the
    // second reaches 0 and publishes everything at once.
    grid.BeginUpdate();
    grid.BeginUpdate();
    grid.AppendRow(1, u"", u"a", u"");
    grid.AppendRow(2, u"", u"b", u"");
    grid.SetRowColor(0, ColorTranslated);
    grid.SetRowColor(2, ColorFirstLines);
    // The stored rows can be read; views still see the old row count and get no signal.
    QCOMPARE(grid.DataRowCount(), 3);
    QCOMPARE(grid.CellText(2, 2), QStringLiteral("b"));
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);

    grid.EndUpdate();
    QCOMPARE(grid.model()->rowCount(), 1);
    QCOMPARE(inserted.count(), 0);

    grid.EndUpdate();
    QCOMPARE(grid.model()->rowCount(), 3);
    // Both appended rows arrive in a single signal. Its arguments are parent, first and last, so
    // positions 1 and 2 hold the new rows 1 to 2.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    // Row 0 was already visible when it was coloured inside the bracket, so views need a
    // dataChanged for it, held back until now.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(
        grid.model()->data(grid.model()->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
        toQColor(ColorTranslated));

    // An unmatched close is ignored, and rows appended outside a bracket show at once.
    grid.EndUpdate();
    grid.AppendRow(3, u"", u"c", u"");
    QCOMPARE(grid.model()->rowCount(), 4);
}

void TestGridRows::bracketShowsBusyCursorOnlyWhileOpen()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        TStrGridW grid;
        grid.BeginUpdate();
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The inner pair must leave the cursor alone: it belongs to the outermost bracket and is
        // still busy after the first EndUpdate.
        grid.BeginUpdate();
        grid.EndUpdate();
        QVERIFY(QGuiApplication::overrideCursor());
        grid.EndUpdate();
        QVERIFY(!QGuiApplication::overrideCursor());
        // A grid destroyed inside a bracket gives the cursor back.
        grid.BeginUpdate();
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGridRows::clearRowsEmptiesAtOnceAndDropsColours()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"x", u"");
    grid.SetRowColor(0, ColorFirstLines);
    const auto generation = grid.Generation();

    grid.BeginUpdate();
    // Unlike appended rows, clearing is not held back by the bracket: the model reports 0 rows at
    // once, so views never ask for rows that are gone.
    grid.ClearRows();
    QCOMPARE(grid.DataRowCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);
    // A new generation lets code that remembers a row index notice that the rows were replaced,
    // even when the new grid has a row at the same index.
    QVERIFY(grid.Generation() != generation);
    grid.AppendRow(5, u"", u"y", u"");
    grid.EndUpdate();

    QCOMPARE(grid.DataRowCount(), 1);
    QCOMPARE(grid.CellInt(0, 0), 5);
    QCOMPARE(grid.RowColor(0), toWinColor(QGuiApplication::palette().color(QPalette::Base)));
}

void TestGridRows::settingTheSameColourChangesNothing()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"x", u"");
    grid.AppendRow(1, u"", u"y", u"");
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);

    grid.SetRowColor(1, ColorTranslated);
    // One signal whose first and last cells both lie in row 1, so the neighbouring row is not
    // repainted.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(grid.RowColor(1), ColorTranslated);

    // The same colour again adds no signal: the count stays at 1, and the different colour below
    // brings it to 2.
    grid.SetRowColor(1, ColorTranslated);
    QCOMPARE(changed.count(), 1);

    grid.SetRowColor(1, ColorFlash);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(grid.RowColor(1), ColorFlash);
    QCOMPARE(grid.RowColor(0), toWinColor(QGuiApplication::palette().color(QPalette::Base)));
}

void TestGridRows::uncolouredRowReadsAsWindowBackground()
{
    TStrGridW grid;
    // Large and fully styled, so that the checks below can tell which parts of the grid's font a
    // coloured row keeps.
    QFont styled("Sans", 30);
    styled.setBold(true);
    styled.setItalic(true);
    styled.setUnderline(true);
    styled.setStrikeOut(true);
    grid.setFont(styled);
    grid.SetFontColor(Qt::red);
    grid.AppendRow(0, u"", u"plain", u"");
    grid.AppendRow(1, u"", u"coloured", u"");
    grid.SetRowColor(1, ColorFirstLines);
    QAbstractItemModel *model = grid.model();

    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    QCOMPARE(grid.RowColor(0), toWinColor(base));
    // A colour survives the trip to the integer form and back. toRgb brings the palette colour to
    // the same spec first, as QColor also compares how a colour is specified.
    QCOMPARE(toQColor(toWinColor(base)), base.toRgb());
    QCOMPARE(grid.FontColor(), QColor(Qt::red));

    // A row without a colour: white background (the view's), the grid's font and font colour.
    QVERIFY(!model->data(model->index(0, 2), Qt::BackgroundRole).isValid());
    QCOMPARE(grid.palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(model->data(model->index(0, 2), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    // An invalid font means that the view uses its own, which is the grid's styled one.
    QVERIFY(!model->data(model->index(0, 2), Qt::FontRole).isValid());

    // A coloured row: its colour behind all four cells, window text in the regular style.
    for (int column = 0; column < 4; ++column) {
        const QModelIndex cell = model->index(1, column);
        QCOMPARE(model->data(cell, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 128, 128));
        QCOMPARE(model->data(cell, Qt::ForegroundRole).value<QBrush>().color(),
                 QGuiApplication::palette().color(QPalette::WindowText));
        const QFont font = model->data(cell, Qt::FontRole).value<QFont>();
        // Family and size 30 are kept; bold, italic, underline and strike-out are all dropped.
        QCOMPARE(font.family(), styled.family());
        QCOMPARE(font.pointSize(), 30);
        QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
    }

    // Another font colour reaches the rows' views at once, and only a change does.
    QSignalSpy repaints(model, &QAbstractItemModel::dataChanged);
    grid.SetFontColor(Qt::blue);
    grid.SetFontColor(Qt::blue);
    QCOMPARE(repaints.count(), 1);
    QCOMPARE(grid.FontColor(), QColor(Qt::blue));
    QCOMPARE(model->data(model->index(0, 2), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::blue));
}

void TestGridRows::rowRevisionsAreNeverReused()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"a", u"");
    grid.AppendRow(1, u"", u"b", u"");
    const auto first = grid.RowRevision(0);
    const auto second = grid.RowRevision(1);
    QVERIFY(second > first);

    // Colouring is not an edit and leaves the revision alone, so a row can blink without looking
    // changed.
    grid.SetRowColor(0, ColorFlash);
    QCOMPARE(grid.RowRevision(0), first);

    QVERIFY(grid.model()->setData(grid.model()->index(0, 3), QStringLiteral("edited")));
    const auto edited = grid.RowRevision(0);
    // Numbers come from one rising sequence for the whole grid, not one per row: an edit of row 0
    // gets a number above that of row 1.
    QVERIFY(edited > second);
    // The same text again is no change.
    QVERIFY(grid.model()->setData(grid.model()->index(0, 3), QStringLiteral("edited")));
    QCOMPARE(grid.RowRevision(0), edited);

    grid.ClearRows();
    grid.AppendRow(0, u"", u"a", u"");
    // Clearing does not restart the sequence. A row with the same index and text as before still
    // gets a higher number, so an old revision cannot match it.
    QVERIFY(grid.RowRevision(0) > edited);
}

// Makes this source file a test program of its own, with its own main.
QTEST_MAIN(TestGridRows)
#include "tst_grid_rows.moc"
