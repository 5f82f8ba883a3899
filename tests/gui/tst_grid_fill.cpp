// Filling the translation grid from line lists, and blinking a row with FlashRow.
#include "grid/DocumentRows.h"
#include "grid/FlashRow.h"
#include "grid/GridColors.h"
#include "grid/GridFill.h"
#include "grid/TStrGridW.h"

#include "document/Document.h"
#include "document/Error.h"
#include "document/LineList.h"
#include "qttext/QtText.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <optional>
#include <string>

using namespace verbalis;

namespace
{

// Checks how a grid is filled from a document's lines, how cell edits travel back to that
// document, and how a row blinks in place. Where a document is needed, its lines are written to
// temporary files and read back, and its rows are passed to FillGrid; describeRows turns the
// result into strings for comparison with a table. The blink tests run timers inside the event
// processing of FlashRow, so that samples, edits, a rebuild or a deletion happen in the middle of
// it. Grids and documents are locals of each test, so tests share no rows or colours.
constexpr int CodePage = 1252;

// A document read from three UTF-16 files written from the given lines; asks nothing.
class TestDocument : public DocumentPrompts
{
public:
    // m_destPath has to hold its path before newDocument and open run, because
    // chooseDestinationFile answers from it. Only the source path is handed over: the comment
    // cells expected in the tests depend on the document finding English.comment beside
    // English.kvl by itself.
    TestDocument(const QStringList &source, const QStringList &dest, const QStringList &comment)
    {
        const std::string sourcePath = write("English.kvl", source);
        write("English.comment", comment);
        m_destPath = write("German.kvl", dest);
        m_document.setSourcePath(sourcePath);
        m_document.newDocument();
        // An empty dest list stops after newDocument, so a test can also start from a document
        // whose translation was never opened.
        if (!dest.isEmpty())
            m_document.open();
    }

    Document &document() { return m_document; }
    DocumentRows &rows() { return m_rows; }

    bool askSaveChanges() override { return false; }
    bool askSaveLossy(std::size_t, int) override { return false; }
    // The one prompt with a real answer. The others return false, nullopt or nothing, so a test
    // runs through without a user.
    std::optional<std::string> chooseDestinationFile(const std::string &) override
    {
        return m_destPath;
    }
    std::optional<std::string> chooseSaveAsFile(const std::string &) override
    {
        return std::nullopt;
    }
    bool askRestoreRecovery(std::chrono::system_clock::time_point) override { return false; }
    void reportRecoveryProblem(const std::string &, RecoveryFileStatus) override {}

private:
    // Each entry is written as it stands, marker character included: "Bs0" is the marker B
    // followed by the text s0.
    std::string write(const QString &name, const QStringList &texts)
    {
        LineList lines(CodePage);
        for (const QString &text : texts)
            lines.append(u16View(text));
        const std::string path = m_dir.filePath(name).toStdString();
        lines.saveToFile(path);
        return path;
    }

    // Declared before m_document so that the directory is created first and removed last, as
    // members are destroyed in reverse order.
    QTemporaryDir m_dir;
    Document m_document{*this, CodePage};
    DocumentRows m_rows{m_document};
    std::string m_destPath;
};

// A row as "index|comment|source|dest|colour"; colour R first lines, B translated, - none.
QStringList describeRows(const TStrGridW &grid)
{
    QStringList rows;
    for (int row = 0; row < grid.DataRowCount(); ++row) {
        // RowColor cannot reveal an uncoloured row, since it then returns the palette's base
        // colour. The background role is asked first, and an invalid variant leaves the "-" in
        // place.
        const QVariant background =
            grid.model()->data(grid.model()->index(row, 0), Qt::BackgroundRole);
        QString colour = "-";
        if (background.isValid()) {
            const std::uint32_t value = grid.RowColor(row);
            // Some other colour, such as a ColorFlash left behind, becomes "?" and matches no
            // expected row.
            colour = value == ColorFirstLines ? "R" : value == ColorTranslated ? "B" : "?";
        }
        rows << QStringList{grid.CellText(0, row), grid.CellText(1, row), grid.CellText(2, row),
                            grid.CellText(3, row), colour}
                    .join('|');
    }
    return rows;
}

// numbered("Bs", 3) gives Bs0, Bs1, Bs2; a count of 0 gives an empty list.
QStringList numbered(const QString &prefix, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// Rows that fail when asked which entries to show, as a broken document would.
class FailingRows : public GridRows
{
public:
    // Throws at the point where a fill asks for its entries; the other overrides complete the
    // interface with neutral values.
    std::vector<int> shownEntries(bool) const override { throw Error("broken line"); }
    int lineIndex(int entry) const override { return entry; }
    std::u16string_view cellText(GridColumn, int) const override { return {}; }
    std::optional<std::uint32_t> rowColor(int) const override { return std::nullopt; }
    void setDestinationText(int, std::u16string_view) override {}
    std::uint64_t revision(int) const override { return 0; }
};

} // namespace

// Qt Test calls the private slots in the order declared here, and runs a slot that has a matching
// _data slot once per row of that table. The class has no fields, so what could leak from one test
// to the next is application-wide state such as the override cursor.
class TestGridFill : public QObject
{
    Q_OBJECT

private slots:
    void fillShowsLinesWithTextAndColoursRows_data();
    void fillShowsLinesWithTextAndColoursRows();
    void fillReplacesEarlierRowsAndEdits();
    void editsGoToTheDocumentAndColourByItsLines();
    void rowOfLineFindsTheFirstShownLineAtOrAfterIt();
    void failingFillClosesTheBracket();
    void waitInEventLoopHandlesEventsWithoutSpinning();
    void flashBlinksThreeTimesAndRestoresTheColour_data();
    void flashBlinksThreeTimesAndRestoresTheColour();
    void editDuringTheFlashKeepsItsColour();
    void flashStopsWhenTheGridIsRebuilt();
    void flashStopsWhenTheGridIsDeleted();
    void flashOfAMissingRowDoesNothing();
    void flashSleepsBetweenItsBlinks();
};

void TestGridFill::fillShowsLinesWithTextAndColoursRows_data()
{
    // QFETCH looks the columns up by name and type at run time, so a change here has to be
    // repeated in the test itself.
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
    // Bt and Ct turn the row blue, At does not, and neither does B with nothing after it: the
    // colour needs text behind a marker that is not below the source's B.
    for (int k = 0; k < dests.size(); ++k) {
        // Twelve empty lines put the tested one at index 12, past the ten red ones, and with empty
        // lines hidden it is the sole row.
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

    TestDocument document(source, dest, comment);
    TStrGridW grid;
    FillGrid(grid, document.rows(), showEmptyLines);
    QCOMPARE(describeRows(grid), expected);
    // The model's count is what views see, and it lags behind the stored rows while an update
    // bracket is open. Together with the two checks below it shows that FillGrid closed its
    // bracket.
    QCOMPARE(grid.model()->rowCount(), expected.size());
    QVERIFY(!grid.IsUpdating());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestGridFill::fillReplacesEarlierRowsAndEdits()
{
    TStrGridW grid;
    // A leftover row with index 99 and the flash colour, of which neither text nor colour may
    // survive the fill.
    grid.AppendRow(99, u"old", u"old", u"old");
    grid.SetRowColor(0, ColorFlash);
    const QStringList lines = numbered("Xl", 12);
    TestDocument translated(lines, lines, lines);
    FillGrid(grid, translated.rows(), false);
    QCOMPARE(grid.DataRowCount(), 12);
    QCOMPARE(grid.CellInt(0, 0), 0);
    QCOMPARE(grid.RowColor(0), ColorFirstLines);
    QCOMPARE(grid.RowColor(11), ColorTranslated);

    // Same source, but the destination lines are all empty. Row 11 was blue after the first fill
    // and must end without a background, so a fill has to drop old colours and not just set new
    // ones.
    TestDocument untranslated(lines, QStringList(12, ""), lines);
    FillGrid(grid, untranslated.rows(), false);
    QCOMPARE(grid.DataRowCount(), 12);
    QCOMPARE(grid.CellText(3, 11), QString());
    QVERIFY(!grid.model()->data(grid.model()->index(11, 0), Qt::BackgroundRole).isValid());
}

void TestGridFill::editsGoToTheDocumentAndColourByItsLines()
{
    // Line 10 has source text and no translation; line 11 is translated.
    QStringList source = numbered("Bs", 12);
    QStringList dest = QStringList(11, "") + QStringList{"Bd11"};
    TestDocument document(source, dest, numbered("c", 12));
    TStrGridW grid;
    QSignalSpy changes(&grid, &TStrGridW::OnChange);
    FillGrid(grid, document.rows(), false);
    QAbstractItemModel *model = grid.model();
    const std::uint64_t revision = grid.RowRevision(10);

    // The trailing line break is dropped and the text gets the marker B, the same as in the source
    // Bs10: the document holds Bzehn, the cell shows zehn. The row turns blue at once, without a
    // new fill.
    QVERIFY(model->setData(model->index(10, 3), QStringLiteral("zehn\r\n")));
    QCOMPARE(document.document().destLines().line(10), std::u16string_view(u"Bzehn"));
    QVERIFY(document.document().modified());
    QCOMPARE(grid.CellText(3, 10), QStringLiteral("zehn"));
    QCOMPARE(grid.RowColor(10), ColorTranslated);
    QVERIFY(grid.RowRevision(10) != revision);

    // A line break inside the text is stored as the document stores it, and the cell shows that.
    QVERIFY(model->setData(model->index(10, 3), QStringLiteral("a\nb")));
    QCOMPARE(grid.CellText(3, 10), QStringLiteral("a b"));

    // An emptied row keeps its colour until the next fill.
    QVERIFY(model->setData(model->index(11, 3), QString()));
    // The marker stays when the text goes: Bd11 becomes B, not an empty line.
    QCOMPARE(document.document().destLines().line(11), std::u16string_view(u"B"));
    QCOMPARE(grid.RowColor(11), ColorTranslated);
    FillGrid(grid, document.rows(), false);
    QCOMPARE(grid.RowColor(11), toWinColor(QGuiApplication::palette().color(QPalette::Base)));
    QCOMPARE(changes.count(), 0); // setData alone reports nothing; ending an editor does
}

void TestGridFill::rowOfLineFindsTheFirstShownLineAtOrAfterIt()
{
    // Lines 11 and 13 have no source text and get no row.
    QStringList source = numbered("Bs", 15);
    source[11] = "B";
    source[13] = "";
    TestDocument document(source, {}, {});
    TStrGridW grid;
    FillGrid(grid, document.rows(), false);
    const QList<QPair<int, int>> cases = {{-5, 0},  {0, 0},   {10, 10}, {11, 11},
                                          {12, 11}, {13, 12}, {14, 12}, {15, -1}};
    for (const auto &[line, row] : cases)
        QCOMPARE(grid.RowOfLine(line), row);
    grid.ClearRows();
    QCOMPARE(grid.RowOfLine(0), -1);
}

void TestGridFill::failingFillClosesTheBracket()
{
    TStrGridW grid;
    // This row shows that a fill empties the grid before it asks for entries: after the failure it
    // is gone.
    grid.AppendRow(0, u"", u"a", u"");
    FailingRows rows;
    // The error must reach the caller, yet the bracket has to be closed on the way out, or rows
    // appended later would stay hidden from the views.
    QVERIFY_THROWS_EXCEPTION(Error, FillGrid(grid, rows, false));
    QVERIFY(!grid.IsUpdating());
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(grid.DataRowCount(), 0);
    QCOMPARE(grid.model()->rowCount(), 0);
}

void TestGridFill::waitInEventLoopHandlesEventsWithoutSpinning()
{
    int runs = 0;
    QTimer repeating;
    connect(&repeating, &QTimer::timeout, this, [&] { ++runs; });
    repeating.start(20);
    const std::clock_t processorBefore = std::clock();
    const std::uint32_t start = TickCount();
    WaitInEventLoop(start, 300);
    // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 310 is 316
    // ms.
    QVERIFY(std::uint32_t(TickCount() - start) > 300);
    // A 20 ms timer can fire about 15 times in 300 ms; asking for three leaves room for a slow
    // machine.
    QVERIFY(runs >= 3);
    // A loop that polls the clock would use the whole 300 ms of one core.
    const double processorMs = 1000.0 * double(std::clock() - processorBefore) / CLOCKS_PER_SEC;
    QVERIFY2(processorMs < 150, qPrintable(QString::number(processorMs)));

    // A start already far enough back returns at once.
    WaitInEventLoop(TickCount() - 1000, 800);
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
    // For the uncoloured case this is the palette's base colour and not a stored one, which is why
    // the last check asks the background role as well.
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
    // Interval 0 fires whenever the event loop comes round, and repeated colours are dropped, so
    // seen lists the changes. The first sample is already the flash colour, and the final saved
    // entry shows that events are still processed after the last restore.
    sampler.start(0);
    FlashRow(grid, 1);
    sampler.stop();

    const QList<std::uint32_t> blinks = {ColorFlash, saved, ColorFlash, saved, ColorFlash, saved};
    QCOMPARE(seen, blinks);
    QCOMPARE(grid.RowColor(1), saved);
    QCOMPARE(grid.RowColor(0), toWinColor(QGuiApplication::palette().color(QPalette::Base)));
    // The flash was drawn over the row: a row without a colour has none afterwards either.
    QCOMPARE(grid.model()->data(grid.model()->index(1, 0), Qt::BackgroundRole).isValid(), coloured);
}

void TestGridFill::editDuringTheFlashKeepsItsColour()
{
    TestDocument document(numbered("Bs", 12), {}, {});
    TStrGridW grid;
    FillGrid(grid, document.rows(), false);
    grid.show();
    QCOMPARE(grid.RowColor(11), toWinColor(QGuiApplication::palette().color(QPalette::Base)));

    // The edit lands while the row is drawn yellow.
    bool editedDuringFlash = false;
    // The timer can fire only from an event loop, and FlashRow runs the one before the check, so
    // the flag shows that the edit fell inside the flash.
    QTimer::singleShot(150, &grid, [&] {
        editedDuringFlash = true;
        grid.model()->setData(grid.model()->index(11, 3), QStringLiteral("elf"));
    });
    FlashRow(grid, 11);
    QVERIFY(editedDuringFlash);
    // The row had no colour when the flash began. The edit made it translated, so the flash must
    // not put back what it found at the start.
    QCOMPARE(grid.RowColor(11), ColorTranslated);
    QCOMPARE(
        grid.model()->data(grid.model()->index(11, 0), Qt::BackgroundRole).value<QBrush>().color(),
        toQColor(ColorTranslated));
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
    // The grid goes away inside FlashRow's event processing, after which the reference passed in
    // is dangling and must not be used. QPointer turns null by itself when the widget is
    // destroyed.
    QTimer::singleShot(0, this, [&] { delete grid.data(); });
    FlashRow(*grid, 0);
    QVERIFY(grid.isNull());
}

void TestGridFill::flashOfAMissingRowDoesNothing()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"a", u"");
    // One before the first row, one past the last, and far beyond. Colour access throws for rows
    // outside the grid, so FlashRow has to deal with them itself and return quietly.
    for (int row : {-1, 1, 50}) {
        FlashRow(grid, row);
        QVERIFY(!grid.model()->data(grid.model()->index(0, 0), Qt::BackgroundRole).isValid());
    }
}

// The pauses of a flash wait in the event loop: the thread sleeps until the next event or the
// end of the pause. A wait that polls never sleeps and goes round its loop as often as the
// processor lets it; one that sleeps goes round a few times per pause (a repaint, its timer)
// however long the pause takes.
void TestGridFill::flashSleepsBetweenItsBlinks()
{
    TStrGridW grid;
    grid.AppendRow(0, u"", u"a", u"");
    grid.show();
    // Showing a window brings events of its own; they are worked off first so that they do not
    // count as part of the flash.
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();

    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    int sleeps = 0;
    int passes = 0;
    // aboutToBlock is emitted just before the dispatcher sleeps, awake after it comes back.
    // Polling would raise passes without raising sleeps.
    const QMetaObject::Connection sleeping =
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [&] { ++sleeps; });
    const QMetaObject::Connection waking =
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [&] { ++passes; });
    FlashRow(grid, 0);
    // The lambdas refer to local counters while dispatcher and test object outlive this function,
    // so the connections must end here.
    disconnect(sleeping);
    disconnect(waking);

    // Three flash phases and three restored ones make six pauses: at least 6 sleeps are required,
    // and at most 60 passes allowed.
    constexpr int Pauses = 6;
    const QByteArray counts =
        QByteArray::number(sleeps) + " sleeps, " + QByteArray::number(passes) + " passes";
    QVERIFY2(sleeps >= Pauses, counts);
    QVERIFY2(passes <= 10 * Pauses, counts);
}

// Expands to main with an application object. The class is declared in this source file, so its
// moc output has to be included after it.
QTEST_MAIN(TestGridFill)
#include "tst_grid_fill.moc"
