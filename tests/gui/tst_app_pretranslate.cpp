// Tests of Edit > Pre-translate: the lines it fills from a memory, its one undo step, the status
// bar, Cancel and the memory's errors.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/PretranslateUnit.h"
#include "memory/SqliteMemoryStore.h"

#include <QCheckBox>
#include <QDir>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Entries 10 and 15 have an exact match, 11 a match of 80 and 13 one whose marker U+0001 leaves
// no mark for needing review; 12 is translated, 14 has no match.
QStringList sourceText()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    // Entries 11 and 13 have the same text after the marker, so the memory offers both the same
    // match of 80 and only the marker decides whether it can be filled in.
    lines << "XOpen file"
          << "XSave the current file now"
          << "XQuit" << QStringLiteral("\u0001Save the current file now") << "XNothing like it"
          << "XOpen file";
    return lines;
}

QStringList germanText()
{
    QStringList lines;
    for (int i = 0; i < 16; ++i)
        lines << QString();
    lines[12] = "XEnde";
    return lines;
}

} // namespace

class TestPretranslate : public MainFormFixture
{
    Q_OBJECT

private slots:
    void init();

    void fillsExactAndFuzzyMatchesAsOneUndoStep();
    void minimumScoreLeavesLesserMatches();
    void cancelChangesNothing();
    void memoryErrorsChangeNothing_data();
    void memoryErrorsChangeNothing();
    void dialogAsksForAScoreFrom60To100();
    void exactFillsMayBeMarkedForReview();
    void theUsedDatesWaitForALockedMemoryBesideTheWindow();

private:
    QString memoryPath() const { return path("data/Verbalis/memory.sqlite"); }
    // Opens German.kvl, answers the score dialog with score and waits for the lookups.
    void pretranslate(std::optional<int> score);
    QStringList entries() const;
    QString notice() const { return m_form->statusBar()->currentMessage(); }
};

void TestPretranslate::init()
{
    // This slot hides the fixture's init(), and Qt Test calls only the test class's own before
    // each test function and data row, so the fixture's has to be called here.
    MainFormFixture::init();
    writeFile(path("English.kvl"), kvl(sourceText()));
    writeFile(path("German.kvl"), kvl(germanText()));
    // SQLite creates a missing database file but not the folder it goes in.
    QVERIFY(QDir().mkpath(path("data/Verbalis")));
    SqliteMemoryStore store(memoryPath().toStdString());
    // Every unit starts with a last-used date of 1000, the value the locked-memory test expects to
    // see raised.
    store.add({{"en", "de", u"Open file", u"Datei öffnen", "de.kvl", 10, 1000, 1000},
               {"en", "de", u"Save the current file", u"Aktuelle Datei speichern", "de.kvl", 11,
                1000, 1000},
               {"en", "de", u"Quit", u"Beenden", "de.kvl", 12, 1000, 1000}});
}

void TestPretranslate::pretranslate(std::optional<int> score)
{
    // Answers are queued before the action that asks for them, as the dialogs are answered during
    // trigger(). The window is created here too, so a test that wants a second run triggers the
    // action itself.
    createForm();
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    m_dialogs->scoreAnswers << score;
    m_form->miPretranslate->trigger();
    QTRY_VERIFY(!m_form->PretranslationRunning());
}

// The destination lines of entries 10 to 15.
QStringList TestPretranslate::entries() const
{
    QStringList lines;
    for (int i = 10; i < 16; ++i)
        lines << dest(*m_form, i);
    return lines;
}

void TestPretranslate::fillsExactAndFuzzyMatchesAsOneUndoStep()
{
    pretranslate(80);
    // The first character is the line's marker: W on entry 11 marks a fuzzy fill for review, X on
    // 10 and 15 an exact one. Entry 13 has a match but stays empty.
    QCOMPARE(entries(), QStringList({QStringLiteral("XDatei öffnen"), "WAktuelle Datei speichern",
                                     "XEnde", "", "", QStringLiteral("XDatei öffnen")}));
    // The 3 lines are entries 10, 11 and 15, and the 1 left empty is 13. Entry 14 isn't counted,
    // as it has no match.
    QCOMPARE(notice(), "Pre-translated 3 lines (exact: 2, needs review: 1); 1 left empty, as "
                       "their source marker leaves no mark for needing review");
    QCOMPARE(m_form->miUndo->text(), "Undo pre-translation of 3 lines");
    QVERIFY(m_form->miSave->isEnabled());

    m_form->miUndo->trigger();
    QCOMPARE(entries(), QStringList({"", "", "XEnde", "", "", ""}));
    // Undoing the only step has to bring the document back to its unmodified state, not just
    // restore the texts.
    QVERIFY(!m_form->document().modified());
    QCOMPARE(m_dialogs->log.size(), 2); // the file dialog and the score: no error
}

void TestPretranslate::minimumScoreLeavesLesserMatches()
{
    pretranslate(100);
    QCOMPARE(entries(), QStringList({QStringLiteral("XDatei öffnen"), "", "XEnde", "", "",
                                     QStringLiteral("XDatei öffnen")}));
    // Entry 13's match of 80 is below the minimum as well, so nothing is reported as left empty.
    QCOMPARE(notice(), "Pre-translated 2 lines (exact: 2, needs review: 0)");

    // Again: nothing is left that the memory matches, and no step is made.
    m_dialogs->scoreAnswers << 100;
    m_form->miPretranslate->trigger();
    QTRY_VERIFY(!m_form->PretranslationRunning());
    QCOMPARE(notice(), "Nothing to pre-translate: no match of 100 or more in the memory");
    QCOMPARE(m_form->document().history().stepCount(), 1u);
}

void TestPretranslate::cancelChangesNothing()
{
    // pretranslate() can't be used here, as it waits for the run to end, and the cancel has to
    // come right after the trigger.
    createForm();
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    m_dialogs->scoreAnswers << 80;
    m_form->miPretranslate->trigger();
    // Cancelled before the window hears back, however far the lookups got.
    auto *progress = m_form->findChild<QProgressDialog *>("PretranslateProgress");
    QVERIFY(progress);
    progress->cancel();
    QTRY_VERIFY(!m_form->PretranslationRunning());
    QCOMPARE(entries(), QStringList({"", "", "XEnde", "", "", ""}));
    QCOMPARE(notice(), "Pre-translation cancelled: nothing was changed");
    QVERIFY(!m_form->miUndo->isEnabled());

    // A cancelled score dialog starts nothing.
    m_dialogs->scoreAnswers << std::nullopt;
    m_form->miPretranslate->trigger();
    QVERIFY(!m_form->PretranslationRunning());
    // This also proves the first run's progress dialog gone, since it would be found by the same
    // name.
    QVERIFY(!m_form->findChild<QProgressDialog *>("PretranslateProgress"));
}

void TestPretranslate::memoryErrorsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("memory"); // what the memory file holds; empty: no file
    QTest::addColumn<QString>("error");
    QTest::newRow("no memory") << QByteArray() << "There is no translation memory yet";
    // The bytes don't start with SQLite's file header, so SQLite doesn't take the file for a
    // database.
    QTest::newRow("damaged") << QByteArray(4096, 'x') << "memory.sqlite";
}

void TestPretranslate::memoryErrorsChangeNothing()
{
    QFETCH(QByteArray, memory);
    QFETCH(QString, error);
    QFile::remove(memoryPath());
    // SQLite keeps these two files beside a database in write-ahead mode; one left over from
    // init() must not be matched with the file put in its place.
    QFile::remove(memoryPath() + "-wal");
    QFile::remove(memoryPath() + "-shm");
    if (!memory.isEmpty())
        writeFile(memoryPath(), memory);
    pretranslate(80);
    QCOMPARE(entries(), QStringList({"", "", "XEnde", "", "", ""}));
    QVERIFY(!m_form->miUndo->isEnabled());
    // The three are the file dialog, the score dialog and the error: the score is asked for before
    // the memory's trouble is reported.
    QCOMPARE(m_dialogs->log.size(), 3);
    QVERIFY2(m_dialogs->log.last().startsWith("error|") && m_dialogs->log.last().contains(error),
             qPrintable(m_dialogs->log.last()));
}

void TestPretranslate::dialogAsksForAScoreFrom60To100()
{
    TPretranslateForm form;
    auto *score = form.findChild<QSpinBox *>("seMinScore");
    QVERIFY(score);
    QCOMPARE(form.MinScore(), 100);
    QCOMPARE(score->minimum(), 60);
    QCOMPARE(score->maximum(), 100);
    score->setValue(75);
    QCOMPARE(form.MinScore(), 75);
}

void TestPretranslate::exactFillsMayBeMarkedForReview()
{
    TPretranslateForm form;
    auto *review = form.findChild<QCheckBox *>("cbReviewExact");
    QVERIFY(review);
    QVERIFY(!form.ReviewExact());
    review->setChecked(true);
    QVERIFY(form.ReviewExact());

    m_dialogs->reviewExact = true;
    pretranslate(100);
    QCOMPARE(entries(), QStringList({QStringLiteral("WDatei öffnen"), "", "XEnde", "", "",
                                     QStringLiteral("WDatei öffnen")}));
    // Both fills are exact matches, yet with the review choice they get W and count under needs
    // review, so the first number falls to 0.
    QCOMPARE(notice(), "Pre-translated 2 lines (exact: 0, needs review: 2, of them exact: 2)");
}

// Another program holds the memory's write lock: the lines are filled at once, and the units'
// last-used dates are written once the lock is free, by the memory's worker, not the window.
void TestPretranslate::theUsedDatesWaitForALockedMemoryBesideTheWindow()
{
    auto holder = std::make_unique<SqliteMemoryStore>(memoryPath().toStdString());
    auto lock = std::make_unique<MemoryTransaction>(*holder);
    pretranslate(100);
    // Checked while the lock is still held, which proves that filling the lines doesn't wait for
    // it.
    QCOMPARE(notice(), "Pre-translated 2 lines (exact: 2, needs review: 0)");
    lock.reset();
    holder.reset();

    const auto openFileUsed = [this] {
        std::int64_t used = 0;
        // A store opened anew for each poll reads what has been written by then. If the unit isn't
        // found, used stays 0 and the check for more than 1000 fails.
        SqliteMemoryStore(memoryPath().toStdString())
            .forEachUnit(std::nullopt, std::nullopt, [&](const MemoryUnit &unit) {
                if (unit.source == u"Open file")
                    used = unit.lastUsed;
            });
        return used;
    };
    QTRY_VERIFY_WITH_TIMEOUT(openFileUsed() > 1000, 10000);
}

QTEST_MAIN(TestPretranslate)
#include "tst_app_pretranslate.moc"
