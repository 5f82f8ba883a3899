// Filling the translation grid from line lists, and blinking a row with FlashRow.
#include "grid/FlashRow.h"
#include "grid/GridColors.h"
#include "grid/GridFill.h"
#include "grid/TStrGridW.h"

#include "document/Error.h"
#include "document/LineList.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace verbalis;

namespace
{

constexpr int CodePage = 1252;

LineList makeLines(const QStringList &texts)
{
    LineList lines(CodePage);
    for (const QString &text : texts)
        lines.append({reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())});
    return lines;
}

// A row as "index|comment|source|dest|colour"; colour R first lines, B translated, - none.
QStringList describeRows(const TStrGridW &grid)
{
    QStringList rows;
    for (int row = 0; row < grid.DataRowCount(); ++row) {
        const QVariant background =
            grid.model()->data(grid.model()->index(row, 0), Qt::BackgroundRole);
        QString colour = "-";
        if (background.isValid()) {
            const std::uint32_t value = grid.RowColor(row);
            colour = value == ColorFirstLines ? "R" : value == ColorTranslated ? "B" : "?";
        }
        rows << QStringList{grid.CellText(0, row), grid.CellText(1, row), grid.CellText(2, row),
                            grid.CellText(3, row), colour}
                    .join('|');
    }
    return rows;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// A line list that fails at one line, as a broken document would.
struct FailingLines {
    int failAt;
    std::u16string text = u"Xtext";
    int count() const { return failAt + 5; }
    const std::u16string &line(int index) const
    {
        if (index == failAt)
            throw Error("broken line");
        return text;
    }
};

} // namespace

class TestGridFill : public QObject
{
    Q_OBJECT

private slots:
    void fillShowsLinesWithTextAndColoursRows_data();
    void fillShowsLinesWithTextAndColoursRows();
    void fillReplacesEarlierRowsAndEdits();
    void failingFillClosesTheBracket();
    void waitWithMessagesProcessesEventsForTheWholeTime();
    void flashBlinksThreeTimesAndRestoresTheColour_data();
    void flashBlinksThreeTimesAndRestoresTheColour();
    void flashStopsWhenTheGridIsRebuilt();
    void flashStopsWhenTheGridIsDeleted();
    void flashOfAMissingRowDoesNothing();
};

void TestGridFill::fillShowsLinesWithTextAndColoursRows_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("dest");
    QTest::addColumn<QStringList>("comment");
    QTest::addColumn<bool>("showEmptyLines");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty source") << QStringList{} << QStringList{} << QStringList{} << false
                                  << QStringList{};

    // Lines 0 to 9 are red whatever the destination; line 10 on is judged by the markers.
    QStringList source = numbered("Bs", 12);
    QStringList dest = numbered("", 12);
    dest[1] = "Ad1";
    dest[10] = "Bd10";
    dest[11] = "Ad11";
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << QString("%1|c%1|s%1|%2|R").arg(i).arg(i == 1 ? "d1" : "");
    expected << "10|c10|s10|d10|B"
             << "11|c11|s11|d11|-";
    QTest::newRow("first lines red, translated blue")
        << source << dest << numbered("c", 12) << false << expected;

    // Without empty lines the row counter and the line index part: colours go by row.
    source = QStringList(10, "B") + QStringList{"Bten", "", "Btwelve"};
    dest = QStringList(10, "Bx") + QStringList{"Bzehn", "Bnothing", "Azwoelf"};
    QTest::newRow("empty lines hidden")
        << source << dest << numbered("#", 13) << false
        << QStringList{"10|#10|ten|zehn|B", "12|#12|twelve|zwoelf|-"};

    expected.clear();
    for (int i = 0; i < 10; ++i)
        expected << QString("%1|#%1||x|R").arg(i);
    expected << "10|#10|ten|zehn|B"
             << "11|#11||nothing|B"
             << "12|#12|twelve|zwoelf|-";
    QTest::newRow("empty lines shown") << source << dest << numbered("#", 13) << true << expected;

    // Line 12 with the source marker B against destination markers and lengths.
    const QStringList dests = {"Bt", "Ct", "At", "B", ""};
    const QStringList colours = {"B", "B", "-", "-", "-"};
    for (int k = 0; k < dests.size(); ++k) {
        source = QStringList(12, "") + QStringList{"Bhello"};
        dest = QStringList(12, "") + QStringList{dests[k]};
        const QString shown = dests[k].size() > 1 ? dests[k].mid(1) : QString();
        QTest::newRow(qPrintable("marker B against dest '" + dests[k] + "'"))
            << source << dest << QStringList(13, "") << false
            << QStringList{"12||hello|" + shown + "|" + colours[k]};
    }

    QTest::newRow("comment shown whole, marker alone hidden")
        << QStringList{"X", "Yy"} << QStringList{"Xa", "Y"} << QStringList{"Xc", "Yc"} << false
        << QStringList{"1|Yc|y||R"};
}

void TestGridFill::fillShowsLinesWithTextAndColoursRows()
{
    QFETCH(QStringList, source);
    QFETCH(QStringList, dest);
    QFETCH(QStringList, comment);
    QFETCH(bool, showEmptyLines);
    QFETCH(QStringList, expected);

    TStrGridW grid;
    FillGrid(grid, makeLines(source), makeLines(dest), makeLines(comment), showEmptyLines);
    QCOMPARE(describeRows(grid), expected);
    QCOMPARE(grid.model()->rowCount(), expected.size());
    QVERIFY(!grid.IsUpdating());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGridFill::fillReplacesEarlierRowsAndEdits()
{
    TStrGridW grid;
    grid.AppendRow(99, u"old", u"old", u"old");
    grid.SetRowColor(0, ColorFlash);
    const QStringList lines = numbered("Xl", 12);
    FillGrid(grid, makeLines(lines), makeLines(lines), makeLines(lines), false);
    QCOMPARE(grid.DataRowCount(), 12);
    QCOMPARE(grid.CellInt(0, 0), 0);
    QCOMPARE(grid.RowColor(0), ColorFirstLines);
    QCOMPARE(grid.RowColor(11), ColorTranslated);
    grid.model()->setData(grid.model()->index(11, 3), QStringLiteral("edited"));

    FillGrid(grid, makeLines(lines), makeLines(QStringList(12, "")), makeLines(lines), false);
    QCOMPARE(grid.DataRowCount(), 12);
    QCOMPARE(grid.CellText(3, 11), QString());
    QVERIFY(!grid.model()->data(grid.model()->index(11, 0), Qt::BackgroundRole).isValid());
}

void TestGridFill::failingFillClosesTheBracket()
{
    TStrGridW grid;
    const FailingLines lines{3};
    QVERIFY_THROWS_EXCEPTION(Error, FillGridFrom(grid, lines, lines, lines, false));
    QVERIFY(!grid.IsUpdating());
    QVERIFY(!QGuiApplication::overrideCursor());

    // The failure while appending (not while reserving) leaves the rows added so far shown.
    struct LateFailure : FailingLines {
        mutable int calls = 0;
        const std::u16string &line(int index) const
        {
            // Reserving reads every line once through all three lists.
            if (++calls > 3 * count() && index == failAt)
                throw Error("broken line");
            return text;
        }
    };
    const LateFailure late{{3}};
    QVERIFY_THROWS_EXCEPTION(Error, FillGridFrom(grid, late, late, late, false));
    QVERIFY(!grid.IsUpdating());
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(grid.CellText(2, 2), QStringLiteral("text"));
}

void TestGridFill::waitWithMessagesProcessesEventsForTheWholeTime()
{
    bool ran = false;
    QTimer::singleShot(0, this, [&] { ran = true; });
    WaitWithMessages(0);
    QVERIFY(ran);

    int runs = 0;
    QTimer repeating;
    connect(&repeating, &QTimer::timeout, this, [&] { ++runs; });
    repeating.start(0);
    const std::uint32_t start = TickCount();
    WaitWithMessages(100);
    QVERIFY(std::uint32_t(TickCount() - start) > 100);
    QVERIFY(runs > 1);
}

void TestGridFill::flashBlinksThreeTimesAndRestoresTheColour_data()
{
    QTest::addColumn<bool>("coloured");
    QTest::newRow("light red row") << true;
    QTest::newRow("row without colour") << false;
}

void TestGridFill::flashBlinksThreeTimesAndRestoresTheColour()
{
    QFETCH(bool, coloured);
    TStrGridW grid;
    grid.AppendRow(0, u"", u"a", u"");
    grid.AppendRow(1, u"", u"b", u"");
    if (coloured)
        grid.SetRowColor(1, ColorFirstLines);
    const std::uint32_t saved = grid.RowColor(1);
    grid.show();

    // Sample the row's colour from inside the flash's own event processing.
    QList<std::uint32_t> seen;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        const std::uint32_t colour = grid.RowColor(1);
        if (seen.isEmpty() || seen.last() != colour)
            seen << colour;
    });
    sampler.start(0);
    FlashRow(grid, 1);
    sampler.stop();

    const QList<std::uint32_t> blinks = {ColorFlash, saved, ColorFlash, saved, ColorFlash, saved};
    QCOMPARE(seen, blinks);
    QCOMPARE(grid.RowColor(1), saved);
    QCOMPARE(grid.RowColor(0), toWinColor(QGuiApplication::palette().color(QPalette::Base)));
    // A row without a colour ends with the window background as a colour of its own.
    QVERIFY(grid.model()->data(grid.model()->index(1, 0), Qt::BackgroundRole).isValid());
}

void TestGridFill::flashStopsWhenTheGridIsRebuilt()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"a", u"");
    grid.SetRowColor(0, ColorTranslated);
    QTimer::singleShot(0, &grid, [&] {
        grid.ClearRows();
        grid.AppendRow(7, u"", u"new", u"");
    });
    FlashRow(grid, 0);
    QCOMPARE(grid.CellInt(0, 0), 7);
    QVERIFY(!grid.model()->data(grid.model()->index(0, 0), Qt::BackgroundRole).isValid());
}

void TestGridFill::flashStopsWhenTheGridIsDeleted()
{
    QPointer<TStrGridW> grid = new TStrGridW;
    grid->AppendRow(0, u"", u"a", u"");
    QTimer::singleShot(0, this, [&] { delete grid.data(); });
    FlashRow(*grid, 0);
    QVERIFY(grid.isNull());
}

void TestGridFill::flashOfAMissingRowDoesNothing()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"a", u"");
    for (int row : {-1, 1, 50}) {
        FlashRow(grid, row);
        QVERIFY(!grid.model()->data(grid.model()->index(0, 0), Qt::BackgroundRole).isValid());
    }
}

QTEST_MAIN(TestGridFill)
#include "tst_grid_fill.moc"
