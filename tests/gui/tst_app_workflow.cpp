// Tests of the translator's commands of the main window: next and previous untranslated, next
// problem, Untranslated Only, undo and redo, problem markers and the status bar.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "grid/GridColors.h"
#include "grid/TStrGridW.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Sixteen source lines, marker X. Line 12 is empty and gets no row, so from row 12 on row r
// shows line r + 1. The translation (German.kvl) leaves lines 11 and 14 untranslated, drops
// the full stop of line 13 and keeps line 15's marker below the source's (W: untranslated).
QStringList sourceText()
{
    // The index in this list is the line number of the file, so index 11 is "X&Save" and index 13
    // is "XDone.". germanText() must keep the same length and order, because the tests look up
    // both by line number.
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << "XOpen %1"
          << "X&Save" << QString() << "XDone."
          << "XName:"
          << "XQuit";
    return lines;
}

QStringList germanText()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xkopf %1").arg(i);
    lines << QStringLiteral("X\u00D6ffne %1") << QString() << QString() << "XFertig" << QString()
          << "WEnde";
    return lines;
}

constexpr int RowOfLine11 = 11, RowOfLine13 = 12, RowOfLine14 = 13, RowOfLine15 = 14;

} // namespace

// Dialogs are scripted through m_dialogs: a test queues its replies in answers and openAnswers
// before it triggers the command that asks, then compares log with the boxes that were shown. A
// reply queued after the trigger would come too late.
class TestWorkflow : public MainFormFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so an edit saved to
    // German.kvl in one test is not seen by the next.
    void init();

    void nextAndPreviousUntranslatedWrapOnceAroundTheGrid_data();
    void nextAndPreviousUntranslatedWrapOnceAroundTheGrid();
    void typingAfterNextUntranslatedStartsTheEdit();
    void withEverythingTranslatedABoxSaysSo();
    void untranslatedOnlyKeepsAFinishedRowUntilTheViewIsRebuilt();
    void undoUnderUntranslatedOnlyBringsTheEntryBackIntoView();
    void undoAndRedoFollowTheSavedState();
    void undoPutsBackTheLineWithItsOwnMarker();
    void undoInsideAnOpenCellActsOnTheCell();
    void newAndOpenClearTheHistory();
    void restoredChangesStayUnsavedThroughUndo();
    void problemRowsShowAMarkerAndNextProblemFindsThem();
    void statusBarShowsTheLineAndTheProgress();

private:
    // The window on sourceText() with German.kvl open, shown and active.
    void openGerman(int recoveryQuietMs = RecoveryTimer::QuietMs);
    // Takes a row of the view as it stands at the moment, not a line number. The text is given
    // without a marker.
    void typeIntoRow(int row, const QString &text);
};

void TestWorkflow::init()
{
    MainFormFixture::init();
    writeFile(path("English.kvl"), kvl(sourceText()));
    writeFile(path("German.kvl"), kvl(germanText()));
}

// The path is queued before miOpen is triggered, since the command asks for it at once. The log is
// cleared afterwards, so a test that expects an empty log speaks only of what happened after the
// opening. Focus goes to the grid last, so that keys sent to the focus widget start there.
void TestWorkflow::openGerman(int recoveryQuietMs)
{
    MainFormOptions options{m_dir->path(), m_dialogs};
    options.recoveryQuietMs = recoveryQuietMs;
    m_form = new TMainForm(options);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    m_dialogs->log.clear();
    m_form->Grid->setFocus();
}

void TestWorkflow::typeIntoRow(int row, const QString &text)
{
    typeInto(m_form->Grid->CellInt(0, row), text);
}

// The search starts beside the current row and does not count that row itself: from row 11, which
// is untranslated, next gives 13 and not 11. Without a current cell, next begins at the top and
// previous at the bottom.
void TestWorkflow::nextAndPreviousUntranslatedWrapOnceAroundTheGrid_data()
{
    QTest::addColumn<int>("startRow"); // -1: no current cell
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("expectedRow");
    const QKeySequence next(Qt::CTRL | Qt::Key_J);
    const QKeySequence previous(Qt::CTRL | Qt::SHIFT | Qt::Key_J);
    // Untranslated: lines 11, 14 and 15 (rows 11, 13, 14). Header rows never count.
    QTest::newRow("next from a header row") << 2 << next << RowOfLine11;
    QTest::newRow("next skips translated rows") << RowOfLine11 << next << RowOfLine14;
    QTest::newRow("next takes a marker below the source's") << RowOfLine14 << next << RowOfLine15;
    QTest::newRow("next wraps from the last row") << RowOfLine15 << next << RowOfLine11;
    QTest::newRow("next without a current cell") << -1 << next << RowOfLine11;
    QTest::newRow("previous goes back") << RowOfLine15 << previous << RowOfLine14;
    QTest::newRow("previous wraps from the top") << 0 << previous << RowOfLine15;
    QTest::newRow("previous from a translated row") << RowOfLine13 << previous << RowOfLine11;
    QTest::newRow("previous without a current cell") << -1 << previous << RowOfLine15;
}

void TestWorkflow::nextAndPreviousUntranslatedWrapOnceAroundTheGrid()
{
    QFETCH(int, startRow);
    QFETCH(QKeySequence, keys);
    QFETCH(int, expectedRow);
    openGerman();
    TStrGridW *grid = m_form->Grid;
    // An invalid index takes away the current cell. The other cases start in column 1, so the
    // check for column 3 below shows that the command also moves to the Destination Language cell.
    grid->setCurrentIndex(startRow < 0 ? QModelIndex() : grid->model()->index(startRow, 1));
    press(keys);
    QCOMPARE(grid->CurrentDataRow(), expectedRow);
    QCOMPARE(grid->currentIndex().column(), 3);
    // The command moves the current cell without opening an editor, and wrapping around the end is
    // done without a message.
    QVERIFY(!grid->IsEditing());
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestWorkflow::typingAfterNextUntranslatedStartsTheEdit()
{
    openGerman();
    TStrGridW *grid = m_form->Grid;
    grid->setCurrentIndex(grid->model()->index(0, 0));
    m_form->miNextUntranslated->trigger();
    QCOMPARE(grid->CurrentDataRow(), RowOfLine11);
    // The key goes to whichever widget has the focus. At first that is the grid, which opens an
    // editor holding "S"; the keys after it then reach the editor, so the cell reads "Sichern".
    // Sending them all to the grid would not show that the focus moved.
    QTest::keyClick(QApplication::focusWidget(), 'S');
    QVERIFY(grid->IsEditing());
    QTest::keyClicks(QApplication::focusWidget(), "ichern");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XSichern"));
    QCOMPARE(grid->RowColor(RowOfLine11), ColorTranslated);
}

void TestWorkflow::withEverythingTranslatedABoxSaysSo()
{
    openGerman();
    typeIntoRow(RowOfLine11, "Sichern");
    typeIntoRow(RowOfLine14, "Name:");
    typeIntoRow(RowOfLine15, "Beenden");
    for (QAction *command : {m_form->miNextUntranslated, m_form->miPreviousUntranslated}) {
        m_dialogs->log.clear();
        // Row 3 is a header row away from the edited ones. Finding it still current afterwards
        // shows that a search without a result leaves the translator's place alone.
        m_form->Grid->setCurrentIndex(m_form->Grid->model()->index(3, 3));
        command->trigger();
        QCOMPARE(m_dialogs->log,
                 QStringList({"message|Kestrova Verbalis|All entries are translated!"}));
        QCOMPARE(m_form->Grid->CurrentDataRow(), 3);
    }
}

void TestWorkflow::untranslatedOnlyKeepsAFinishedRowUntilTheViewIsRebuilt()
{
    openGerman();
    // Taken before the filter goes on, so that the last comparison shows the full view coming back
    // with the same rows in the same order.
    const QStringList normal = rowsShown();
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    QVERIFY(m_form->miUntranslatedOnly->isChecked());
    QCOMPARE(rowsShown(), QStringList({"11", "14", "15"}));

    // The row just translated stays where the translator is, coloured as translated.
    typeIntoRow(0, "Sichern");
    QCOMPARE(rowsShown(), QStringList({"11", "14", "15"}));
    QCOMPARE(m_form->Grid->RowColor(0), ColorTranslated);
    m_form->Grid->setCurrentIndex(m_form->Grid->model()->index(0, 3));
    m_form->miNextUntranslated->trigger();
    QCOMPARE(m_form->Grid->CurrentDataRow(), 1);

    // Any rebuild drops it: Show Empty Lines adds nothing while only untranslated rows show.
    m_form->ShowEmptyLines->trigger();
    QCOMPARE(rowsShown(), QStringList({"14", "15"}));
    m_form->ShowEmptyLines->trigger();
    m_form->miUntranslatedOnly->trigger();
    QVERIFY(!m_form->miUntranslatedOnly->isChecked());
    QCOMPARE(rowsShown(), normal);
    QCOMPARE(m_form->Grid->CellText(3, RowOfLine11), QStringLiteral("Sichern"));
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestWorkflow::undoUnderUntranslatedOnlyBringsTheEntryBackIntoView()
{
    openGerman();
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    typeIntoRow(0, "Sichern");
    typeIntoRow(1, "Name:");
    typeIntoRow(2, "Beenden");
    // Switching the filter off and on again rebuilds the view, which drops the three finished
    // rows. Without this they would stay in view and the undo steps would have no row to bring
    // back.
    m_form->miUntranslatedOnly->trigger();
    m_form->miUntranslatedOnly->trigger();
    QCOMPARE(rowsShown(), QStringList());

    // The entry undone is untranslated again: it gets its row back, current in its
    // Destination Language cell, and the commands that look for untranslated rows find it.
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rowsShown(), QStringList({"15"}));
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(rowsShown(), QStringList({"14", "15"}));
    QCOMPARE(m_form->Grid->currentIndex().row(), 0);
    QCOMPARE(m_form->Grid->currentIndex().column(), 3);
    QCOMPARE(m_form->findChild<QLabel *>("lblLine")->text(), QStringLiteral("Line 14"));
    m_form->miNextUntranslated->trigger();
    QCOMPARE(m_form->Grid->CurrentDataRow(), 1);
    QVERIFY(m_dialogs->log.isEmpty());

    // Redo translates it again; like a row translated while the view is on, it stays.
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(rowsShown(), QStringList({"14", "15"}));
    QCOMPARE(m_form->Grid->CellText(3, 0), QStringLiteral("Name:"));
    // The search before the redo had moved to row 1. Redo returns to the row of the line it
    // changes.
    QCOMPARE(m_form->Grid->CurrentDataRow(), 0);
}

void TestWorkflow::undoAndRedoFollowTheSavedState()
{
    openGerman();
    TStrGridW *grid = m_form->Grid;
    QVERIFY(!m_form->miUndo->isEnabled());
    typeIntoRow(RowOfLine11, "Sichern");
    typeIntoRow(RowOfLine14, "Name:");
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo edit of line 14"));
    QVERIFY(!m_form->miRedo->isEnabled());

    // Save, then step back past the saved state and forward onto it again.
    m_form->miSave->trigger();
    QVERIFY(!m_form->document().modified());
    QVERIFY(!m_form->tbSave->isEnabled());
    // Moves away from the edited row first, so that finding row 13 current after the undo is the
    // work of the undo.
    grid->setCurrentIndex(grid->model()->index(0, 3));
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dest(*m_form, 14), QString());
    QCOMPARE(grid->CellText(3, RowOfLine14), QString());
    QCOMPARE(grid->CurrentDataRow(), RowOfLine14);
    QVERIFY(grid->RowColor(RowOfLine14) != ColorTranslated);
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    QVERIFY(m_form->tbSave->isEnabled());
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo edit of line 11"));
    QCOMPARE(m_form->miRedo->text(), QStringLiteral("Redo edit of line 14"));

    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dest(*m_form, 11), QString());
    QCOMPARE(grid->CurrentDataRow(), RowOfLine11);
    QVERIFY(!m_form->miUndo->isEnabled());
    // With nothing left to undo the item is disabled and falls back to its bare text, without a
    // line number.
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo"));

    // Both redo shortcuts; the second lands on the saved state again.
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XSichern"));
    QCOMPARE(grid->RowColor(RowOfLine11), ColorTranslated);
    // Step 1 of 2: one edit is redone, but the file already holds both, so the document still
    // differs from it.
    QVERIFY(m_form->document().modified());
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(dest(*m_form, 14), QStringLiteral("XName:"));
    QCOMPARE(grid->CellText(3, RowOfLine14), QStringLiteral("Name:"));
    QVERIFY(!m_form->document().modified());
    QVERIFY(!m_form->miSave->isEnabled());
    QVERIFY(!m_form->miRedo->isEnabled());

    // Closing on the saved state asks nothing.
    QVERIFY(m_form->close());
    QVERIFY(m_dialogs->log.isEmpty());
}

void TestWorkflow::undoPutsBackTheLineWithItsOwnMarker()
{
    openGerman();
    typeIntoRow(RowOfLine15, "Beenden");
    QCOMPARE(dest(*m_form, 15), QStringLiteral("XBeenden"));
    m_form->miUndo->trigger();
    QCOMPARE(dest(*m_form, 15), QStringLiteral("WEnde"));
    QCOMPARE(m_form->Grid->CellText(3, RowOfLine15), QStringLiteral("Ende"));
    // Nothing has been saved here, so the saved state is the file as it was opened, and undoing
    // the single edit leads back to it.
    QVERIFY(!m_form->document().modified());
    m_form->miRedo->trigger();
    QCOMPARE(dest(*m_form, 15), QStringLiteral("XBeenden"));

    // The undone line is saved as it was read.
    m_form->miUndo->trigger();
    typeIntoRow(RowOfLine11, "Sichern");
    m_form->miSave->trigger();
    QStringList expected = germanText();
    expected[11] = "XSichern";
    QCOMPARE(readBytes(path("German.kvl")), kvl(expected));
}

void TestWorkflow::undoInsideAnOpenCellActsOnTheCell()
{
    openGerman();
    typeIntoRow(RowOfLine11, "Sichern");
    TStrGridW *grid = m_form->Grid;
    grid->setCurrentIndex(grid->model()->index(RowOfLine14, 3));
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, "Nam");
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(grid->IsEditing());
    // One undo removes the three typed letters together and leaves the editor open and empty.
    QCOMPARE(editor->text(), QString());
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XSichern"));
    QTest::keyClicks(editor, "Nom");
    m_form->miUndo->trigger(); // the menu item does the same while the cell is open
    QCOMPARE(editor->text(), QString());
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XSichern"));
    QCOMPARE(int(m_form->document().history().position()), 1);
}

void TestWorkflow::newAndOpenClearTheHistory()
{
    openGerman();
    typeIntoRow(RowOfLine11, "Sichern");
    m_dialogs->answers << false; // do not save
    m_form->miNew->trigger();
    QCOMPARE(int(m_form->document().history().position()), 0);
    QVERIFY(!m_form->miUndo->isEnabled());
    QVERIFY(!m_form->document().modified());

    typeIntoRow(RowOfLine11, "Sichern");
    // Open has two questions here, whether to save and which file to read, so both replies are
    // queued beforehand.
    m_dialogs->answers << false;
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    QCOMPARE(int(m_form->document().history().position()), 0);
    QCOMPARE(dest(*m_form, 11), QString());

    // A New that does not happen keeps the history.
    typeIntoRow(RowOfLine11, "Sichern");
    m_dialogs->log.clear();
    // With the source file gone, New gets past the save question and then fails to read it. The
    // earlier edit and its history step must remain, since the document was not replaced.
    QFile::remove(path("English.kvl"));
    m_dialogs->answers << false;
    m_form->miNew->trigger();
    QCOMPARE(int(m_form->document().history().position()), 1);
    QVERIFY(m_form->miUndo->isEnabled());
    QCOMPARE(m_dialogs->log.size(), 2); // the save question, then the read error
}

void TestWorkflow::restoredChangesStayUnsavedThroughUndo()
{
    // A quiet time of 0 lets the recovery file be written soon after the edit. It is still not
    // written at once, so the next check waits for the file instead of looking a single time.
    openGerman(0);
    typeIntoRow(RowOfLine11, "Sichern");
    QTRY_VERIFY(QFile::exists(QString::fromStdString(m_form->document().recoveryPath())));
    delete m_form; // killed: the edit lives on in the recovery file only

    // The question about restoring comes up while the second window opens the file, so the reply
    // has to be queued before openGerman().
    m_dialogs->answers << true; // restore
    openGerman();
    QCOMPARE(dest(*m_form, 11), QStringLiteral("XSichern"));
    QVERIFY(m_form->document().modified());
    QCOMPARE(m_form->miUndo->text(), QStringLiteral("Undo restore of line 11"));

    // Back to before this run's own step is not back to the saved file.
    typeIntoRow(RowOfLine14, "Name:");
    m_form->miUndo->trigger();
    QCOMPARE(dest(*m_form, 14), QString());
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    m_form->miSave->trigger();
    QVERIFY(!m_form->document().modified());
    // The save has made step 1 the saved state. Redo goes to step 2 and undo returns to 1, so the
    // document is unmodified again, unlike at the same step before the save.
    m_form->miRedo->trigger();
    m_form->miUndo->trigger();
    QVERIFY(!m_form->document().modified());
}

void TestWorkflow::problemRowsShowAMarkerAndNextProblemFindsThem()
{
    openGerman();
    TStrGridW *grid = m_form->Grid;
    // An edit in the full view adds and removes no rows, so this index can be used again after the
    // edits below.
    const QModelIndex marked = grid->model()->index(RowOfLine13, 0);
    QVERIFY(!grid->model()->data(marked, Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(grid->model()->data(marked, Qt::ToolTipRole).toString(),
             QStringLiteral("Final punctuation on one side only: source \".\", translation none"));
    // The marker is shown in column 0 alone, and row 10, whose placeholder and ending match the
    // source, has none.
    QVERIFY(grid->model()->data(grid->model()->index(RowOfLine13, 1), Qt::DecorationRole).isNull());
    QVERIFY(grid->model()->data(grid->model()->index(10, 0), Qt::DecorationRole).isNull());

    grid->setCurrentIndex(grid->model()->index(0, 1));
    press(QKeySequence(Qt::Key_F8));
    QCOMPARE(grid->CurrentDataRow(), RowOfLine13);
    QCOMPARE(grid->currentIndex().column(), 3);

    // An edit with two problems lists both; fixing them clears the marker.
    typeIntoRow(10, QStringLiteral("\u00D6ffnen."));
    QCOMPARE(grid->model()->data(grid->model()->index(10, 0), Qt::ToolTipRole).toString(),
             QStringLiteral("Placeholders differ: source %1, translation none\n"
                            "Final punctuation on one side only: source none, translation \".\""));
    // The search starts after the current row: row 12 has a problem of its own, but F8 goes on
    // past the end and finds row 10.
    grid->setCurrentIndex(grid->model()->index(RowOfLine13, 1));
    press(QKeySequence(Qt::Key_F8));
    QCOMPARE(grid->CurrentDataRow(), 10); // wrapped
    typeIntoRow(10, QStringLiteral("\u00D6ffne %1"));
    typeIntoRow(RowOfLine13, "Fertig.");
    QVERIFY(grid->model()->data(marked, Qt::DecorationRole).isNull());
    press(QKeySequence(Qt::Key_F8));
    QCOMPARE(m_dialogs->log, QStringList({"message|Kestrova Verbalis|No problems found!"}));

    // Undo brings the problem and its marker back.
    m_form->miUndo->trigger();
    QVERIFY(!grid->model()->data(marked, Qt::DecorationRole).value<QIcon>().isNull());
}

void TestWorkflow::statusBarShowsTheLineAndTheProgress()
{
    openGerman();
    auto *line = m_form->findChild<QLabel *>("lblLine");
    auto *progress = m_form->findChild<QLabel *>("lblProgress");
    QVERIFY(line && progress);
    QVERIFY(line->isVisible() && progress->isVisible());
    // Work: lines 10, 11, 13, 14, 15; translated: 10 and 13; line 15 has a text that needs
    // review.
    QCOMPARE(progress->text(), QStringLiteral("Translated: 2 of 5 (40%) \u00B7 Untranslated: 3 "
                                              "\u00B7 Needs review: 1 \u00B7 Problems: 1"));
    QVERIFY(progress->geometry().left() > line->geometry().left());

    m_form->Grid->setCurrentIndex(m_form->Grid->model()->index(RowOfLine14, 1));
    QCOMPARE(line->text(), QStringLiteral("Line 14"));

    typeIntoRow(RowOfLine11, "&Sichern");
    QCOMPARE(progress->text(), QStringLiteral("Translated: 3 of 5 (60%) \u00B7 Untranslated: 2 "
                                              "\u00B7 Needs review: 1 \u00B7 Problems: 1"));
    typeIntoRow(RowOfLine13, "Fertig.");
    QCOMPARE(progress->text(), QStringLiteral("Translated: 3 of 5 (60%) \u00B7 Untranslated: 2 "
                                              "\u00B7 Needs review: 1 \u00B7 Problems: 0"));
    m_form->miUndo->trigger();
    m_form->miUndo->trigger();
    QCOMPARE(line->text(), QStringLiteral("Line 11"));
    QCOMPARE(progress->text(), QStringLiteral("Translated: 2 of 5 (40%) \u00B7 Untranslated: 3 "
                                              "\u00B7 Needs review: 1 \u00B7 Problems: 1"));

    m_dialogs->answers << false;
    m_form->miNew->trigger();
    // New empties all five translations. An empty one counts as untranslated but neither as
    // needing review nor as a problem, although the source has a placeholder and final
    // punctuation.
    QCOMPARE(progress->text(), QStringLiteral("Translated: 0 of 5 (0%) \u00B7 Untranslated: 5 "
                                              "\u00B7 Needs review: 0 \u00B7 Problems: 0"));
}

// Provides main() with a QApplication. The class with Q_OBJECT is declared in a .cpp file, so its
// moc output has to be included at the end, after the class is known.
QTEST_MAIN(TestWorkflow)
#include "tst_app_workflow.moc"
