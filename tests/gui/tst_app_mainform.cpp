// Tests of the main window: its composition and its commands.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "grid/GridColors.h"
#include "grid/TStrGridW.h"
#include "search/FindUnit.h"
#include "search/GotoUnit.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace verbalis;
using namespace verbalis::test;

// Drives a real main window through its menus, toolbar, keys and cell editor, and checks the grid,
// the document, the written files and the dialogs that were asked for. Each test creates its own
// window with createForm, after putting the source file and, where needed, the settings file in
// place. Dialog answers are queued in m_dialogs before the command that asks, and m_dialogs->log
// keeps what was asked in order, so log positions and sizes prove both what appeared and what did
// not. Methods ending in _data feed their rows to the test of the same name through QFETCH.
class TestMainForm : public MainFormFixture
{
    Q_OBJECT

private slots:
    // Composition
    void windowHasCaptionMenusAndStatesOfTheDesign();
    void toolbarShowsFiveImageButtonsWithTooltips();

    // Commands
    void errorBoxAddsAFullStopAfterTextsThatNeedOne_data();
    void errorBoxAddsAFullStopAfterTextsThatNeedOne();
    void finishedEditIsWrittenBackWithTheSourceMarker_data();
    void finishedEditIsWrittenBackWithTheSourceMarker();
    void saveIsSwitchedInMenuAndToolbarTogether();
    void saveWritesAnEditStillOpenInTheCell_data();
    void saveWritesAnEditStillOpenInTheCell();
    void newAfterAnEditAsksAndFollowsTheAnswer_data();
    void newAfterAnEditAsksAndFollowsTheAnswer();
    void newThatCannotReadTheSourceChangesNothing();
    void openPadsTheDestinationAndSaveWritesEveryLine_data();
    void openPadsTheDestinationAndSaveWritesEveryLine();
    void failedOpenKeepsDocumentAndDestinationPath();
    void saveWithoutDestinationAsksForAFileOnce();
    void saveAsThatDoesNotHappenKeepsPathAndChanges_data();
    void saveAsThatDoesNotHappenKeepsPathAndChanges();
    void lossyAnsiSaveAsksFirst_data();
    void lossyAnsiSaveAsksFirst();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void exitClosesTheWindowAsTheCloseBoxDoes();
    void showIndexTwiceHidesAndShowsTheIndexColumn_data();
    void showIndexTwiceHidesAndShowsTheIndexColumn();
    void wideningTheWindowWidensOnlyTheAutoSizeColumns();
    void showEmptyLinesRebuildsAndKeepsEdits();
    void headerClickShowsTheDestinationWidthInTheCaption_data();
    void headerClickShowsTheDestinationWidthInTheCaption();
    void selectFontAppliesOnOkOnly();
    void selectFontAppliesColourUnderlineAndStrikeOut();
    void noContextMenuOffersToHideTheToolbar();
    void findAndGotoOpenTheirDialogsAndF3FollowsFindNext();
    void destroyingTheWindowDuringAnEditIsSafe();
    void rebuildingOrClosingDuringAFlashIsSafe_data();
    void rebuildingOrClosingDuringAFlashIsSafe();

    // The command line
    void fileFromTheCommandLineOpensAsOpenDoes();
};

// Composition

void TestMainForm::windowHasCaptionMenusAndStatesOfTheDesign()
{
    writeDefaultSource();
    createForm();
    // The version is joined on as a string literal at compile time, so the expected caption
    // follows the build's own version macro.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Kestrova Verbalis " VERBALIS_VERSION));

    const QList<QAction *> menus = m_form->menuBar()->actions();
    QStringList titles;
    for (const QAction *menu : menus)
        titles << menu->text();
    QCOMPARE(titles, QStringList({"File", "Edit", "View"}));

    // describe turns each action into one string: text, a tab and the keys, then marks for an
    // image, a disabled state and a check box, with "-" for a separator. Comparing whole lists
    // pins the order and the starting state as well as the texts, so a new menu item has to be
    // entered here too.
    QCOMPARE(describe(menus.at(0)->menu()->actions()),
             QStringList({"New\tCtrl+N [image]", "-", "Open\tCtrl+O [image]",
                          "Save\tCtrl+S [image] (disabled)", "Save As...\tCtrl+Shift+S", "-",
                          "Exit\tCtrl+Q"}));
    QCOMPARE(describe(menus.at(1)->menu()->actions()),
             QStringList({"Undo\tCtrl+Z (disabled)",
                          "Redo\tCtrl+Y, Ctrl+Shift+Z (disabled)",
                          "-",
                          "Find ...\tCtrl+F [image]",
                          "Find next\tF3 (disabled)",
                          "Replace ...\tCtrl+H",
                          "-",
                          "Goto ...\tCtrl+G [image]",
                          "-",
                          "Next Untranslated\tCtrl+J",
                          "Previous Untranslated\tCtrl+Shift+J",
                          "Next Problem\tF8",
                          "Previous Problem\tShift+F8",
                          "-",
                          "Needs Review\tCtrl+U (disabled) [ ]",
                          "Copy Source\tCtrl+B",
                          "Pre-translate ...\tCtrl+Shift+P",
                          "Use Suggestion",
                          "-",
                          "Select font..."}));
    // Position 17 is "Use Suggestion" in the list above, counting from 0 with the separators
    // included. An item added or removed before it shifts this number.
    QCOMPARE(describe(menus.at(1)->menu()->actions().at(17)->menu()->actions()),
             QStringList({"Suggestion 1\tCtrl+1 (disabled)", "Suggestion 2\tCtrl+2 (disabled)",
                          "Suggestion 3\tCtrl+3 (disabled)", "Suggestion 4\tCtrl+4 (disabled)",
                          "Suggestion 5\tCtrl+5 (disabled)"}));
    // Start-up runs Show Index once, so it begins checked.
    QCOMPARE(describe(menus.at(2)->menu()->actions()),
             QStringList({"Show Index [x]", "Show Empty Lines [ ]",
                          "Untranslated Only\tCtrl+Shift+U [ ]", "Suggestions [x]",
                          "Spelling Language"}));
    // shortcut() returns only the first key of an action, which is enough for these two because
    // each has just one.
    QCOMPARE(m_form->miFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(m_form->miFindnext->shortcut(), QKeySequence(Qt::Key_F3));
    QVERIFY(m_dialogs->log.isEmpty());
}

// Walks the toolbar's actions and looks up the button made for each one, so that the check covers
// what is shown and not just the actions behind it.
void TestMainForm::toolbarShowsFiveImageButtonsWithTooltips()
{
    writeDefaultSource();
    createForm();
    showForm();
    QToolBar *toolbar = m_form->ToolBar1;
    QCOMPARE(toolbar->height(), 29);
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);

    QStringList tooltips;
    for (QAction *action : toolbar->actions()) {
        if (action->isSeparator()) {
            tooltips << QStringLiteral("-");
            // A separator has no QToolButton, so it is noted as "-" and left before the button
            // checks, which would fail on it.
            continue;
        }
        // widgetForAction returns a plain QWidget. The cast gives null when the widget is some
        // other kind, and the next line stops the test before it is used.
        auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
        QVERIFY(button);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        tooltips << button->toolTip();
    }
    QCOMPARE(tooltips, QStringList({"New", "-", "Open", "Save", "-", "Find ...", "Goto ..."}));
    // Position 3 counts the separator: New, separator, Open, Save. The toolbar's Save is an action
    // of its own beside miSave, which is why other tests check both.
    QCOMPARE(toolbar->actions().at(3), m_form->tbSave);
}

// Commands

void TestMainForm::errorBoxAddsAFullStopAfterTextsThatNeedOne_data()
{
    // The rows fix the rule by the last character: a full stop is added only when that character
    // sorts after '.'. A slash (U+002F) comes just after the stop (U+002E) and gets one, while '!'
    // (U+0021) and ')' (U+0029) come before it and do not. A text ending in a stop is not given a
    // second one, and an empty text stays empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Stream-Schreibfehler"
                            << "Stream-Schreibfehler.";
    QTest::newRow("digit") << "Code 5"
                           << "Code 5.";
    QTest::newRow("slash sorts after the stop") << "a/"
                                                << "a/.";
    QTest::newRow("full stop") << "Fertig."
                               << "Fertig.";
    QTest::newRow("exclamation mark sorts before") << "Halt!"
                                                   << "Halt!";
    QTest::newRow("closing bracket sorts before") << "(2)"
                                                  << "(2)";
    QTest::newRow("umlaut") << QStringLiteral("Gr\u00f6\u00df")
                            << QStringLiteral("Gr\u00f6\u00df.");
    QTest::newRow("empty") << ""
                           << "";
}

void TestMainForm::errorBoxAddsAFullStopAfterTextsThatNeedOne()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    writeDefaultSource();
    createForm();
    m_form->ShowErrorBox(text);
    // The program file's name, every letter after the first in lower case.
    QCOMPARE(ApplicationTitle(), QStringLiteral("tst_app_mainform"));
    // The log entry holds the kind of box, its title and its text, parted by bars, so this one
    // comparison covers title and text and also shows that a single box appeared.
    QCOMPARE(m_dialogs->log, QStringList({"error|tst_app_mainform|" + shown}));
}

void TestMainForm::finishedEditIsWrittenBackWithTheSourceMarker_data()
{
    QTest::addColumn<bool>("showEmpty");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    QTest::addColumn<uint>("color");

    QTest::newRow("text at line 12 is translated") << false << 12 << "abc"
                                                   << "Xabc" << uint(ColorTranslated);
    QTest::newRow("first ten lines stay light red") << false << 2 << "abc"
                                                    << "Xabc" << uint(ColorFirstLines);
    // Six pieces go in and are joined by single spaces: the pair \r\n counts as one break, and \n,
    // U+2028, U+0000 and a lone \r each give one space as well. A break left in the text would
    // split the entry when the file is read back by lines.
    QTest::newRow("line breaks and U+0000 become spaces")
        << false << 13 << QStringLiteral("a\r\nb\nc\u2028d") + QChar(0) + QStringLiteral("e\rf")
        << "Xa b c d e f" << uint(ColorTranslated);
    QTest::newRow("empty source line takes a space as marker") << true << 11 << "abc"
                                                               << " abc" << uint(ColorTranslated);
    QTest::newRow("marker-only source line") << true << 5 << "abc"
                                             << "Yabc" << uint(ColorFirstLines);
}

void TestMainForm::finishedEditIsWrittenBackWithTheSourceMarker()
{
    QFETCH(bool, showEmpty);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QFETCH(uint, color);

    writeDefaultSource();
    createForm();
    showForm();
    if (showEmpty)
        m_form->ShowEmptyLines->trigger();
    // Rebuilding the grid with the empty lines must not count as a change; otherwise the modified
    // check after the edit would prove nothing.
    QVERIFY(!m_form->document().modified());

    typeInto(index, typed);
    QCOMPARE(dest(*m_form, index), line);
    QCOMPARE(m_form->Grid->RowColor(rowOfIndex(*m_form->Grid, index)), color);
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    QVERIFY(m_form->tbSave->isEnabled());
    QVERIFY(m_dialogs->log.isEmpty());
}

// Takes Save through edit, save, edit and New, and checks after each step that the menu item and
// the toolbar button have changed together.
void TestMainForm::saveIsSwitchedInMenuAndToolbarTogether()
{
    writeDefaultSource();
    createForm();
    showForm();
    // The button itself is asked, not its action, so the test sees what the user can click.
    QWidget *button = m_form->ToolBar1->widgetForAction(m_form->tbSave);
    QVERIFY(button);
    const auto bothAre = [&](bool enabled) {
        return m_form->miSave->isEnabled() == enabled && button->isEnabled() == enabled;
    };
    QVERIFY(bothAre(false));

    typeInto(12, "abc");
    QVERIFY(bothAre(true));

    // No destination has been chosen yet, so this first save asks for a file; the answer has to be
    // queued before the click.
    m_dialogs->saveAnswers << path("German.kvl");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(bothAre(false));
    QCOMPARE(readKvl(path("German.kvl")).value(12), QStringLiteral("Xabc"));

    typeInto(13, "def");
    QVERIFY(bothAre(true));
    // No drops the second edit. New then leaves a document without changes, and Save goes off
    // again in both places.
    m_dialogs->answers << false;
    m_form->miNew->trigger();
    QVERIFY(bothAre(false));
    // One save dialog and one question: the edits themselves asked nothing.
    QCOMPARE(m_dialogs->log.size(), 2);
}

void TestMainForm::saveWritesAnEditStillOpenInTheCell_data()
{
    QTest::addColumn<bool>("fromToolbar");
    QTest::newRow("File > Save") << false;
    QTest::newRow("toolbar button") << true;
}

// Save has to end the open cell editor first, or the text in it would be missing from the file.
// Both ways to Save are tried because a click on the toolbar and a triggered menu action reach the
// window differently.
void TestMainForm::saveWritesAnEditStillOpenInTheCell()
{
    QFETCH(bool, fromToolbar);
    writeDefaultSource();
    createForm();
    showForm();
    openDestination(path("German.kvl"), {"Xeins", "Xzwei"});
    // Triggering a disabled action does nothing, so without this finished edit the save below
    // would not run at all.
    typeInto(13, "fertig"); // Save is enabled only once an edit has ended

    // The last argument false leaves the editor open with the typed text still in it.
    typeInto(12, "offen", false);
    QVERIFY(m_form->Grid->IsEditing());
    if (fromToolbar)
        QTest::mouseClick(m_form->ToolBar1->widgetForAction(m_form->tbSave), Qt::LeftButton);
    else
        m_form->miSave->trigger();

    QVERIFY(!m_form->Grid->IsEditing());
    QCOMPARE(readKvl(path("German.kvl")).value(12), QStringLiteral("Xoffen"));
    QCOMPARE(readKvl(path("German.kvl")).value(13), QStringLiteral("Xfertig"));
    QVERIFY(!m_form->document().modified());
    QVERIFY(!m_form->miSave->isEnabled());
    // The only entry is the Open dialog from openDestination: the save used the known path and
    // asked nothing.
    QCOMPARE(m_dialogs->log, QStringList({"openFile|Select destination source file|"}));
}

void TestMainForm::newAfterAnEditAsksAndFollowsTheAnswer_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes saves first") << true;
    QTest::newRow("No drops the edit") << false;
}

// The two answers differ only in what happens to the old file. After either one the window shows
// an empty destination without changes.
void TestMainForm::newAfterAnEditAsksAndFollowsTheAnswer()
{
    QFETCH(bool, answer);
    writeDefaultSource();
    createForm();
    showForm();
    const QString file = path("German.kvl");
    openDestination(file, {"Xeins", "Xzwei"});
    typeInto(1, "neu");

    m_dialogs->answers << answer;
    m_form->miNew->trigger();
    // Entry 0 is the Open dialog of openDestination, so the comparison starts at 1.
    QCOMPARE(m_dialogs->log.mid(1), QStringList({"question|Kestrova Verbalis|"
                                                 "Save changes of Destination Language?"}));
    QCOMPARE(readKvl(file).value(1), answer ? QStringLiteral("Xneu") : QStringLiteral("Xzwei"));
    // The new destination has one line for each of the 14 source lines. They are empty, without
    // even the marker, until something is typed.
    QCOMPARE(m_form->document().destLines().count(), 14);
    QCOMPARE(dest(*m_form, 1), QString());
    QCOMPARE(m_form->Grid->CellText(3, 1), QString());
    QVERIFY(!m_form->document().modified());
    QVERIFY(!m_form->miSave->isEnabled());

    // New keeps the destination path: Save writes there without asking.
    typeInto(0, "null");
    m_form->miSave->trigger();
    QCOMPARE(readKvl(file).value(0), QStringLiteral("Xnull"));
    QCOMPARE(m_dialogs->log.size(), 2);
}

// New reads the source again, so a missing source makes it fail after the question has been
// answered. The edit must survive that, even though the user has agreed to drop it.
void TestMainForm::newThatCannotReadTheSourceChangesNothing()
{
    writeDefaultSource();
    createForm();
    showForm();
    typeInto(12, "abc");
    // The file is removed only now because createForm needs it to fill the window.
    QVERIFY(QFile::remove(path("English.kvl")));

    m_dialogs->answers << false;
    m_form->miNew->trigger();
    QCOMPARE(m_dialogs->log.size(), 2);
    // Code 2 is the system's error number for a file that does not exist. Only the start is
    // compared, since the system's own wording follows it.
    QVERIFY(m_dialogs->log.at(1).startsWith(
        QStringLiteral("error|%1|Systemfehler.  Code: 2.").arg(ApplicationTitle())));
    QCOMPARE(m_form->Grid->DataRowCount(), 11);
    QCOMPARE(m_form->Grid->CellText(3, 9), QStringLiteral("abc"));
    QCOMPARE(dest(*m_form, 12), QStringLiteral("Xabc"));
    QCOMPARE(m_form->document().destLines().count(), 14);
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    QVERIFY(m_form->tbSave->isEnabled());
    // A later edit still reaches its line.
    typeInto(13, "def");
    QCOMPARE(dest(*m_form, 13), QStringLiteral("Xdef"));
}

void TestMainForm::openPadsTheDestinationAndSaveWritesEveryLine_data()
{
    // The destination ends up with the larger of the two line counts: 2 lines are padded to the 14
    // of the source, while 16 lines all stay, including the two that have no source line.
    QTest::addColumn<int>("fileLines");
    QTest::addColumn<int>("savedLines");
    QTest::newRow("shorter than the source") << 2 << 14;
    QTest::newRow("longer than the source") << 16 << 16;
}

void TestMainForm::openPadsTheDestinationAndSaveWritesEveryLine()
{
    QFETCH(int, fileLines);
    QFETCH(int, savedLines);
    writeDefaultSource();
    createForm();
    showForm();
    typeInto(12, "abc"); // dropped on No
    QStringList lines;
    for (int i = 0; i < fileLines; ++i)
        lines << QStringLiteral("Xzeile %1").arg(i);
    m_dialogs->answers << false;
    // The edit above makes Open ask first, so the answer No has to be queued before this call. The
    // file's own lines then replace the edit.
    openDestination(path("German.kvl"), lines);

    QCOMPARE(m_form->document().destLines().count(), savedLines);
    QCOMPARE(QString::fromStdString(m_form->document().destinationPath()), path("German.kvl"));
    // The row count follows the source and its hidden lines, so it is 11 for both file lengths.
    QCOMPARE(m_form->Grid->DataRowCount(), 11);
    QCOMPARE(m_form->Grid->CellText(3, 1), QStringLiteral("zeile 1"));
    QVERIFY(!m_form->document().modified());
    QVERIFY(!m_form->miSave->isEnabled());
    QVERIFY(!m_form->miFindnext->isEnabled());

    m_form->miSaveClick(); // Save writes whenever it runs, though its menu item is disabled
    const QStringList saved = readKvl(path("German.kvl"));
    QCOMPARE(saved.size(), savedLines);
    // Only the first fileLines lines are compared with the input. For the short file the rest is
    // padding, and the size check above covers it.
    QCOMPARE(saved.mid(0, fileLines), lines);
    QCOMPARE(m_dialogs->log.size(), 2); // the question and the Open dialog
}

// Open must read the new file completely before it gives up the old document. The final save
// proves it, because the old lines, the edit and the old path are all still needed there.
void TestMainForm::failedOpenKeepsDocumentAndDestinationPath()
{
    writeDefaultSource();
    createForm();
    showForm();
    const QString file = path("German.kvl");
    openDestination(file, {"Xeins", "Xzwei"});
    typeInto(0, "null");

    // No only gives leave to drop the changes. As the open then fails, they must still be there
    // and still count as unsaved.
    m_dialogs->answers << false;
    m_dialogs->openAnswers << path("Missing.kvl");
    m_form->miOpen->trigger();
    // The four entries are the first Open dialog, the question, the second Open dialog and the
    // error box.
    QCOMPARE(m_dialogs->log.size(), 4);
    // The dialog starts from the file that was opened last, so the old path follows the last bar
    // here.
    QCOMPARE(m_dialogs->log.at(2),
             QStringLiteral("openFile|Select destination source file|") + file);
    QCOMPARE(m_dialogs->log.at(3), QStringLiteral("error|%1|Systemfehler.  Code: 2.\r\n%2.")
                                       .arg(ApplicationTitle(), missingFileMessage()));
    QCOMPARE(QString::fromStdString(m_form->document().destinationPath()), file);
    QCOMPARE(m_form->Grid->CellText(3, 0), QStringLiteral("null"));
    QCOMPARE(m_form->Grid->CellText(3, 1), QStringLiteral("zwei"));
    QVERIFY(m_form->document().modified());

    m_form->miSave->trigger();
    QCOMPARE(readKvl(file).mid(0, 2), QStringList({"Xnull", "Xzwei"}));
    // A failed open must not leave a new, empty file behind, and the save must not have gone to
    // the path that failed.
    QVERIFY(!QFile::exists(path("Missing.kvl")));
}

// Follows the destination path through three saves: the first has none and asks, the second reuses
// the answer, and Save As asks again and moves the path to the new file.
void TestMainForm::saveWithoutDestinationAsksForAFileOnce()
{
    writeDefaultSource();
    createForm();
    showForm();
    typeInto(12, "abc");
    m_dialogs->saveAnswers << path("German.kvl");
    m_form->miSave->trigger();
    QCOMPARE(m_dialogs->log, QStringList({"saveFile|"}));
    QCOMPARE(readKvl(path("German.kvl")).value(12), QStringLiteral("Xabc"));

    typeInto(13, "def");
    m_form->miSave->trigger();
    // The size is still 1, so the second save went straight to the file.
    QCOMPARE(m_dialogs->log.size(), 1);
    QCOMPARE(readKvl(path("German.kvl")).value(13), QStringLiteral("Xdef"));

    // Save As writes even without changes, and offers its last choice again.
    m_dialogs->saveAnswers << path("Copy.kvl");
    m_form->miSaveAs->trigger();
    QCOMPARE(m_dialogs->log.at(1), "saveFile|" + path("German.kvl"));
    QCOMPARE(readKvl(path("Copy.kvl")), readKvl(path("German.kvl")));
    // From here on a plain Save would write to the copy, since Save As changes the path of the
    // document.
    QCOMPARE(QString::fromStdString(m_form->document().destinationPath()), path("Copy.kvl"));
}

void TestMainForm::saveAsThatDoesNotHappenKeepsPathAndChanges_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("dialog cancelled") << true;
    QTest::newRow("file cannot be created") << false;
}

// The path, the unsaved state and Save may change only after the file has been written. Here
// nothing is written, once because the user cancels and once because the folder does not exist.
void TestMainForm::saveAsThatDoesNotHappenKeepsPathAndChanges()
{
    QFETCH(bool, cancel);
    writeDefaultSource();
    createForm();
    showForm();
    const QString file = path("German.kvl");
    openDestination(file, {"Xeins"});
    typeInto(0, "null");

    const QString unwritable = path("no such folder/German.kvl");
    // An empty optional stands for Cancel, while a path stands for OK with that file.
    if (cancel)
        m_dialogs->saveAnswers << std::nullopt;
    else
        m_dialogs->saveAnswers << unwritable;
    m_form->miSaveAs->trigger();

    if (cancel) {
        // Cancel is silent: only the Open and Save dialogs are logged. The failing file adds an
        // error box as the third entry.
        QCOMPARE(m_dialogs->log.size(), 2);
    } else {
        QCOMPARE(m_dialogs->log.size(), 3);
        const QString expected = QStringLiteral("error|%1|Datei \"%2\" kann nicht erstellt werden.")
                                     .arg(ApplicationTitle(), unwritable);
        QVERIFY2(m_dialogs->log.at(2).startsWith(expected), qPrintable(m_dialogs->log.at(2)));
    }
    QCOMPARE(QString::fromStdString(m_form->document().destinationPath()), file);
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    QVERIFY(m_form->tbSave->isEnabled());
    // The document was padded to 14 lines when it was opened, so any write to the old file would
    // show up here as extra lines, not only as a changed first one.
    QCOMPARE(readKvl(file), QStringList({"Xeins"}));
}

void TestMainForm::lossyAnsiSaveAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes saves") << true;
    QTest::newRow("No ends the save") << false;
}

void TestMainForm::lossyAnsiSaveAsksFirst()
{
    QFETCH(bool, answer);
    writeDefaultSource();
    // The code page has to be in the settings file before the window is created.
    writeFile(path("Verbalis.ini"), "[General]\nCodePage=1252\n");
    createForm();
    showForm();
    // The file is written as plain bytes, so the comparison with "Xalt" below shows whether the
    // save touched it at all.
    writeFile(path("German.kvl"), "Xalt");
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    // Neither the Greek nor the Cyrillic letter exists in code page 1252, which gives the count of
    // 2 in the question. The word between them can be stored and is not counted.
    typeInto(0, QStringLiteral("\u03A9 and \u0416"));

    m_dialogs->answers << answer;
    m_form->miSave->trigger();
    QCOMPARE(m_dialogs->log.mid(1),
             QStringList({"question|Kestrova Verbalis|2 characters cannot be stored in code "
                          "page 1252 and will be replaced. Save anyway?"}));
    QCOMPARE(readBytes(path("German.kvl")) != QByteArray("Xalt"), answer);
    // After No the document still has its changes and Save stays on. After Yes it counts as saved,
    // though two characters were replaced in the file.
    QCOMPARE(m_form->document().modified(), !answer);
    QCOMPARE(m_form->miSave->isEnabled(), !answer);
    if (answer)
        return;

    // Declining at close keeps the window open, as a failed save does.
    m_dialogs->answers << true << false;
    QVERIFY(!m_form->close());
    QVERIFY(m_form->isVisible());
    // The Open dialog, the question of the first save and the two questions at close make four.
    QCOMPARE(m_dialogs->log.size(), 4);
}

void TestMainForm::closingWithChangesAsks_data()
{
    // The third column follows from the other two: the window stays open only when saving was
    // wanted and failed.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("breakTheFolder");
    QTest::addColumn<bool>("closes");
    QTest::newRow("No closes without saving") << false << false << true;
    QTest::newRow("Yes saves and closes") << true << false << true;
    QTest::newRow("Yes with a failing save stays open") << true << true << false;
}

void TestMainForm::closingWithChangesAsks()
{
    QFETCH(bool, answer);
    QFETCH(bool, breakTheFolder);
    QFETCH(bool, closes);
    writeDefaultSource();
    createForm();
    showForm();
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
    const QString file = path("out/German.kvl");
    openDestination(file, {"Xeins"});
    // The editor is still open, so close has to take its text into the document before it looks
    // for changes. Otherwise no question would come and the text would be lost without a word.
    typeInto(0, "null", false); // still open when the window closes
    if (breakTheFolder)
        QVERIFY(QDir(path("out")).removeRecursively());

    m_dialogs->answers << answer;
    QCOMPARE(m_form->close(), closes);
    QCOMPARE(m_form->isVisible(), !closes);
    QCOMPARE(m_dialogs->log.at(1), QStringLiteral("question|Kestrova Verbalis|"
                                                  "Save changes of Destination Language?"));
    // The failing save adds an error box to the Open dialog and the question.
    QCOMPARE(m_dialogs->log.size(), breakTheFolder ? 3 : 2);
    // The settings are written only when the window really closes, so a refused close leaves no
    // settings file.
    QCOMPARE(QFile::exists(path("Verbalis.ini")), closes);
    if (!breakTheFolder)
        QCOMPARE(readKvl(file).value(0),
                 answer ? QStringLiteral("Xnull") : QStringLiteral("Xeins"));
    if (closes)
        return;

    // A later close asks again and can end the run.
    QVERIFY(m_form->document().modified());
    m_dialogs->answers << false;
    QVERIFY(m_form->close());
    QVERIFY(QFile::exists(path("Verbalis.ini")));
}

void TestMainForm::exitClosesTheWindowAsTheCloseBoxDoes()
{
    writeDefaultSource();
    createForm();
    showForm();
    typeInto(12, "abc");
    m_dialogs->answers << false;
    m_form->miExit->trigger();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_dialogs->log, QStringList({"question|Kestrova Verbalis|"
                                          "Save changes of Destination Language?"}));
    // The settings are saved even though the changes were dropped; the two do not depend on each
    // other.
    QCOMPARE(iniValue("Form", "Width"), QString::number(m_form->width()));
}

void TestMainForm::showIndexTwiceHidesAndShowsTheIndexColumn_data()
{
    // Two widths next to each other make the space to share out even in one row and odd in the
    // other, so the rounding is tested both ways.
    QTest::addColumn<int>("windowWidth");
    QTest::newRow("640") << 640;
    QTest::newRow("641") << 641;
}

void TestMainForm::showIndexTwiceHidesAndShowsTheIndexColumn()
{
    QFETCH(int, windowWidth);
    writeDefaultSource();
    writeFile(path("Verbalis.ini"), "[Form]\nWidth=" + QByteArray::number(windowWidth) + "\n");
    createForm();
    showForm();
    TStrGridW *grid = m_form->Grid;
    // ColWidths counts columns from 1 (1 index, 2 comment, 3 source, 4 destination), while
    // Columns, CellText and the header count from 0. That is why Columns(2) and Columns(3) below
    // are source and destination.
    const int comment = grid->ColWidths(2);

    m_form->miShowIndex->trigger();
    QVERIFY(!m_form->miShowIndex->isChecked());
    QCOMPARE(grid->ColWidths(1), 0);
    const int hiddenSource = grid->ColWidths(3);
    const int hiddenDest = grid->ColWidths(4);
    const int freeHidden = hiddenSource + hiddenDest;
    // The two columns share the free width equally, and an odd pixel goes to the source: 401 would
    // give 201 and 200.
    QCOMPARE(hiddenSource - hiddenDest, freeHidden % 2);

    m_form->miShowIndex->trigger();
    QVERIFY(m_form->miShowIndex->isChecked());
    QCOMPARE(grid->ColWidths(1), 50);
    QCOMPARE(grid->ColWidths(2), comment);
    const int freeShown = grid->ColWidths(3) + grid->ColWidths(4);
    // The index column takes its 50 pixels back from the two text columns alone; the comment
    // column keeps its width.
    QCOMPARE(freeShown, freeHidden - 50);
    QCOMPARE(grid->ColWidths(3) - grid->ColWidths(4), freeShown % 2);
    QVERIFY(grid->Columns(2).AutoSize());
    QVERIFY(grid->Columns(3).AutoSize());
}

void TestMainForm::wideningTheWindowWidensOnlyTheAutoSizeColumns()
{
    writeDefaultSource();
    createForm();
    showForm();
    TStrGridW *grid = m_form->Grid;
    m_form->miShowIndex->trigger();
    m_form->miShowIndex->trigger(); // shares out the current width
    const int source = grid->ColWidths(3);
    const int destination = grid->ColWidths(4);
    // The extra 40 pixels must be gone afterwards: the source column is expected at its old width
    // plus 50, not plus 90.
    grid->SetColWidths(3, source + 40); // a dragged border snaps back at the next share-out

    m_form->resize(m_form->width() + 100, m_form->height());
    // The resize may reach the grid only after some events have been handled, so this check waits.
    // The 100 new pixels are split into 50 for each text column.
    QTRY_COMPARE(grid->ColWidths(4), destination + 50);
    QCOMPARE(grid->ColWidths(3), source + 50);
    QCOMPARE(grid->ColWidths(1), 50);
    QCOMPARE(grid->ColWidths(2), 120);
}

void TestMainForm::showEmptyLinesRebuildsAndKeepsEdits()
{
    writeDefaultSource();
    createForm();
    showForm();
    typeInto(12, "abc");
    typeInto(0, "offen", false); // ended by the command, as Enter would end it

    m_form->ShowEmptyLines->trigger();
    QVERIFY(m_form->ShowEmptyLines->isChecked());
    QCOMPARE(m_form->Grid->DataRowCount(), 14);
    for (int row = 0; row < 14; ++row)
        QCOMPARE(m_form->Grid->CellInt(0, row), row);
    QCOMPARE(m_form->Grid->CellText(3, 0), QStringLiteral("offen"));
    QCOMPARE(m_form->Grid->CellText(3, 12), QStringLiteral("abc"));
    QCOMPARE(m_form->Grid->RowColor(12), ColorTranslated);
    QCOMPARE(dest(*m_form, 0), QStringLiteral("Xoffen"));
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());

    m_form->ShowEmptyLines->trigger();
    QVERIFY(!m_form->ShowEmptyLines->isChecked());
    QCOMPARE(m_form->Grid->DataRowCount(), 11);
    QCOMPARE(m_form->Grid->CellText(3, 9), QStringLiteral("abc"));
    QVERIFY(m_dialogs->log.isEmpty());

    m_dialogs->answers << false;
    QVERIFY(m_form->close());
    // The only entry is the question at close, which also shows that the rebuilds did not clear
    // the unsaved state.
    QCOMPARE(m_dialogs->log.size(), 1);
}

void TestMainForm::headerClickShowsTheDestinationWidthInTheCaption_data()
{
    QTest::addColumn<bool>("emptyGrid");
    QTest::addColumn<int>("column");
    // Clicking either header shows the same number, the width of the destination column, whichever
    // column was clicked. An empty grid leaves the caption alone.
    QTest::newRow("Index header") << false << 0;
    QTest::newRow("Destination header") << false << 3;
    QTest::newRow("empty grid") << true << 2;
}

void TestMainForm::headerClickShowsTheDestinationWidthInTheCaption()
{
    QFETCH(bool, emptyGrid);
    QFETCH(int, column);
    writeFile(path("English.kvl"), emptyGrid ? kvl({}) : kvl(defaultSourceText()));
    createForm();
    showForm();
    QCOMPARE(m_form->Grid->DataRowCount() == 0, emptyGrid);

    QHeaderView *header = m_form->Grid->horizontalHeader();
    // The click goes to the middle of the section, away from its borders, where a press would
    // start a resize instead.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    // The header is a scroll area, so the mouse event has to go to its viewport, whose coordinates
    // the position above uses.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(m_form->windowTitle(), emptyGrid
                                        ? QStringLiteral("Kestrova Verbalis " VERBALIS_VERSION)
                                        : QString::number(m_form->Grid->ColWidths(4)));
}

void TestMainForm::selectFontAppliesOnOkOnly()
{
    writeDefaultSource();
    createForm();
    showForm();
    TStrGridW *grid = m_form->Grid;
    const QFont before = grid->font();

    m_dialogs->fontAnswers << std::nullopt;
    m_form->Selectfont1->trigger();
    // The dialog is offered the grid's present font, and Cancel must leave that font in force.
    QCOMPARE(m_dialogs->offeredFont, before);
    QCOMPARE(grid->font(), before);

    QFont chosen("Courier New", 20);
    chosen.setBold(true);
    m_dialogs->fontAnswers << chosen;
    m_form->Selectfont1->trigger();
    QCOMPARE(grid->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(grid->font().pointSize(), 20);
    QVERIFY(grid->font().bold());
    QCOMPARE(grid->rowHeight(0), 20);
    QCOMPARE(grid->rowHeight(10), 20);
    QCOMPARE(grid->horizontalHeader()->height(), 20);

    grid->setCurrentIndex(grid->model()->index(0, 3));
    // F2 opens the editor in the destination cell, to show that an editor made after the change
    // takes the new font as well.
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *editor = openEditor(*grid);
    QVERIFY(editor);
    QCOMPARE(editor->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(m_dialogs->log, QStringList({"font", "font"}));
}

void TestMainForm::selectFontAppliesColourUnderlineAndStrikeOut()
{
    writeDefaultSource();
    createForm();
    showForm();
    TStrGridW *grid = m_form->Grid;
    QAbstractItemModel *model = grid->model();
    // Row 0 shows a header line (coloured); row 10 shows line 13, which has no colour.
    const QModelIndex plain = model->index(10, 2);
    QVERIFY(!model->data(plain, Qt::BackgroundRole).isValid());

    QFont chosen("Courier New", 14);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    // This queue answers with font and colour together, where fontAnswers gives a font alone; the
    // log names them "fontAndColor" and "font".
    m_dialogs->fontChoiceAnswers << FontChoice{chosen, QColor(Qt::darkGreen)};
    m_form->Selectfont1->trigger();
    QCOMPARE(m_dialogs->offeredChoice.color, QColor(Qt::black));
    QVERIFY(grid->font().underline());
    QVERIFY(grid->font().strikeOut());
    // The colour is read from the model, as the view does when it paints, because a plain row gets
    // its text colour there and not from the widget's font.
    QCOMPARE(model->data(plain, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::darkGreen));
    // Coloured rows keep the window text in the regular style.
    const QModelIndex header = model->index(0, 2);
    QCOMPARE(model->data(header, Qt::ForegroundRole).value<QBrush>().color(),
             QGuiApplication::palette().color(QPalette::WindowText));
    QVERIFY(!model->data(header, Qt::FontRole).value<QFont>().underline());

    // The next showing offers what is in force; Cancel changes nothing.
    m_dialogs->fontChoiceAnswers << std::nullopt;
    m_form->Selectfont1->trigger();
    QVERIFY(m_dialogs->offeredChoice.font.underline());
    QCOMPARE(m_dialogs->offeredChoice.color, QColor(Qt::darkGreen));
    QCOMPARE(grid->FontColor(), QColor(Qt::darkGreen));
    QCOMPARE(m_dialogs->log, QStringList({"fontAndColor", "fontAndColor"}));
}

void TestMainForm::noContextMenuOffersToHideTheToolbar()
{
    writeDefaultSource();
    createForm();
    showForm();
    // QMainWindow's own createPopupMenu lists the toolbars so that they can be hidden. Returning
    // null leaves no such menu to show.
    QVERIFY(!m_form->createPopupMenu());
    for (QWidget *target :
         {static_cast<QWidget *>(m_form->menuBar()), static_cast<QWidget *>(m_form->ToolBar1)}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        // The event is sent straight to each widget, as a right click would deliver it. Pending
        // events are handled next, so that a menu that did open would be found as the active
        // popup.
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activePopupWidget());
    }
    QVERIFY(m_form->ToolBar1->isVisible());
}

void TestMainForm::findAndGotoOpenTheirDialogsAndF3FollowsFindNext()
{
    writeDefaultSource();
    createForm();
    // The two dialogs are global pointers and must exist before their commands run. The window is
    // their parent and deletes them.
    FindForm = new TFindForm(&m_form->searchTarget(), m_form);
    GotoForm = new TGotoForm(&m_form->searchTarget(), m_form);
    showForm();
    TStrGridW *grid = m_form->Grid;
    grid->setFocus();
    // The search starts from the current row, so it is set to row 0 to make the first match
    // certain.
    grid->setCurrentIndex(grid->model()->index(0, 1));

    // F3 does nothing while Find next is disabled.
    QTest::keyClick(grid, Qt::Key_F3);
    QCOMPARE(grid->CurrentDataRow(), 0);
    QVERIFY(m_dialogs->log.isEmpty());

    // Ctrl+F shows the Find dialog modally; Find selects the first match and enables F3.
    bool findShown = false;
    // The dialog is modal, so the key press below does not return until it closes. The timer has
    // to be set first; it fires inside the dialog's own event loop, fills in the pattern and
    // presses Find, which closes it.
    QTimer::singleShot(0, this, [&] {
        findShown = FindForm->isVisible();
        FindForm->findChild<QLineEdit *>("edtPattern")->setText("source 1");
        FindForm->findChild<QPushButton *>("btnFind")->click();
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(findShown);
    QVERIFY(!FindForm->isVisible());
    QCOMPARE(grid->CurrentDataRow(), 1);
    QVERIFY(m_form->miFindnext->isEnabled());

    // The window's keys work only while it is active, and it has to become so again after the
    // dialog.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QTest::keyClick(grid, Qt::Key_F3);
    QVERIFY(!FindForm->isVisible());
    QCOMPARE(grid->CellInt(0, grid->CurrentDataRow()), 10);

    bool gotoShown = false;
    QTimer::singleShot(0, this, [&] {
        gotoShown = GotoForm->isVisible();
        GotoForm->reject();
    });
    m_form->miGoto->trigger();
    QVERIFY(gotoShown);
    QVERIFY(!GotoForm->isVisible());
    QVERIFY(m_dialogs->log.isEmpty());

    // New disables Find next in both places.
    m_form->miNew->trigger();
    QVERIFY(!m_form->miFindnext->isEnabled());
    QVERIFY(!FindForm->FindNextEnabled());
}

void TestMainForm::destroyingTheWindowDuringAnEditIsSafe()
{
    writeDefaultSource();
    createForm();
    showForm();
    typeInto(12, "abc", false);
    QVERIFY(m_form->Grid->IsEditing());
    // m_form is a guarded pointer that becomes null when the window is deleted, which the next
    // line checks. Closing the editor during destruction must not reach for the document.
    delete m_form; // the edit is dropped, not written into a document that is already gone
    QVERIFY(!m_form);
}

void TestMainForm::rebuildingOrClosingDuringAFlashIsSafe_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("row");
    QTest::newRow("New") << "new" << 0;
    QTest::newRow("FillGrid") << "fill" << 0;
    // Row 13 exists only while the empty lines are shown. The command hides them again and leaves
    // 11 rows, so the flashed row is gone before its flash ends.
    QTest::newRow("Show Empty Lines drops the flashed row") << "showEmpty" << 13;
    QTest::newRow("close") << "close" << 0;
    QTest::newRow("close and destroy") << "destroy" << 0;
}

// FlashRow handles events while the row is yellow, so a user could start another command in the
// middle of it. The test does just that from a timer, and FlashRow then has to finish on a grid
// that was rebuilt, hidden or destroyed.
void TestMainForm::rebuildingOrClosingDuringAFlashIsSafe()
{
    QFETCH(QString, action);
    QFETCH(int, row);
    writeDefaultSource();
    createForm();
    showForm();
    // Row 13 lies beyond the 11 rows of the default view, so the empty lines are shown first.
    if (row >= m_form->Grid->DataRowCount())
        m_form->ShowEmptyLines->trigger();
    QVERIFY(row < m_form->Grid->DataRowCount());

    // Set before FlashRow, because that call returns only when the flash is over. The colour check
    // at the start proves that the action really runs during the flash.
    QTimer::singleShot(0, this, [&] {
        QCOMPARE(m_form->Grid->RowColor(row), ColorFlash);
        if (action == "new")
            m_form->miNew->trigger();
        else if (action == "fill")
            m_form->FillGrid();
        else if (action == "showEmpty")
            m_form->ShowEmptyLines->trigger();
        else if (action == "close" || action == "destroy")
            m_form->close();
        if (action == "destroy")
            delete m_form;
    });
    // When this returns after "destroy", the window is gone, so nothing below may use m_form
    // before the check for null.
    m_form->searchTarget().FlashRow(row);

    if (action == "destroy") {
        QVERIFY(!m_form);
        return;
    }
    QVERIFY(m_dialogs->log.isEmpty());
    // Nothing stays yellow: a rebuilt grid has its own colours, a flash that ran on ends
    // with the colour the row had.
    for (int r = 0; r < m_form->Grid->DataRowCount(); ++r)
        QVERIFY(m_form->Grid->RowColor(r) != ColorFlash);
    // Row 0 is one of the first ten lines, so it must have their colour whether it was rebuilt or
    // got its own colour back.
    QCOMPARE(m_form->Grid->RowColor(0), ColorFirstLines);
    if (action == "close") {
        QVERIFY(!m_form->isVisible());
        QVERIFY(QFile::exists(path("Verbalis.ini")));
    }
}

// The command line

void TestMainForm::fileFromTheCommandLineOpensAsOpenDoes()
{
    writeDefaultSource();
    createForm();
    showForm();
    writeFile(path("German.kvl"), kvl({"Xeins", "Xzwei"}));
    typeInto(12, "abc");
    m_dialogs->answers << false;
    // A relative name is taken from the current folder, as a shell gives it.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back right after the call.
    QDir::setCurrent(m_dir->path());
    m_form->OpenFile("German.kvl");
    QDir::setCurrent(previous);
    // Only the question is logged: the file name is given, so no Open dialog appears, but unsaved
    // changes are still asked about.
    QCOMPARE(m_dialogs->log, QStringList({QStringLiteral("question|Kestrova Verbalis|Save changes "
                                                         "of Destination Language?")}));
    QCOMPARE(dest(*m_form, 1), QStringLiteral("Xzwei"));
    QCOMPARE(dest(*m_form, 12), QString());
    // The document holds the full path although a bare name was given, so a later save does not
    // depend on the current folder.
    QCOMPARE(QString::fromStdString(m_form->document().destinationPath()), path("German.kvl"));
    QVERIFY(!m_form->document().modified());

    // The same error as Open gives, and the document stays.
    m_dialogs->log.clear();
    // The document has no changes now, so no question comes before the error.
    m_form->OpenFile(path("missing.kvl"));
    QCOMPARE(m_dialogs->log, QStringList({QStringLiteral("error|%1|Systemfehler.  Code: 2.\r\n"
                                                         "No such file or directory.")
                                              .arg(ApplicationTitle())}));
    QCOMPARE(dest(*m_form, 1), QStringLiteral("Xzwei"));
}

QTEST_MAIN(TestMainForm)
#include "tst_app_mainform.moc"
