// Keeping what was typed: the recovery file, the question at the next start, termination
// signals and the end of the desktop session.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/TerminationSignals.h"
#include "document/RecoveryFile.h"
#include "grid/GridColors.h"
#include "grid/TStrGridW.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtTest>

#include <csignal>

using namespace verbalis;
using namespace verbalis::test;

// Most tests type into a window, end its run in some way and look at what is left on disk; several
// then start a second window on the same directory. Deleting m_form stands for a killed process,
// while close(), Terminate() and SessionCommitData() are the orderly endings. The eager form is
// used where a test waits for the timed write of the recovery file. Answers are queued in
// m_dialogs before the step that asks.
class TestSession : public MainFormFixture
{
    Q_OBJECT

private slots:
    void recoveryFileFollowsEditsAndSaveRemovesIt();
    // A slot ending in _data fills the table for the test of the same name, which Qt Test then
    // runs once for each row.
    void nextStartOffersTheRecoveredLines_data();
    void nextStartOffersTheRecoveredLines();
    void damagedRecoveryFileIsReportedAndNeverApplied();
    void terminationSignalKeepsTheOpenEditAndWritesTheSettings();
    void terminationDuringAQuestionDropsNothing();
    void undoBackToTheSavedLinesLeavesNoRecoveryFile_data();
    void undoBackToTheSavedLinesLeavesNoRecoveryFile();
    void declinedChangesStayUntilTheDocumentIsReplaced_data();
    void declinedChangesStayUntilTheDocumentIsReplaced();
    void savingAtTheQuestionMovesTheSavedPosition_data();
    void savingAtTheQuestionMovesTheSavedPosition();
    void terminationDuringTheStartupQuestionWritesTheSettings();
    void endOfSessionAsksOrKeepsTheChanges_data();
    void endOfSessionAsksOrKeepsTheChanges();
};

// Follows one edit from the cell to the recovery file and from there to the saved file.
void TestSession::recoveryFileFollowsEditsAndSaveRemovesIt()
{
    writeDefaultSource();
    createEagerForm();
    showForm();
    openDestination(path("German.kvl"), {"Xeins", "Xzwei"});
    // Asked for after the open, because the name of the recovery file begins with the name of the
    // destination file.
    const QString recovery = recoveryPath();
    QVERIFY(recovery.startsWith(path("data/Verbalis/recovery/German.kvl-")));

    typeInto(12, "abc");
    // The write comes from a timer, so the test has to keep the event loop running until the file
    // appears.
    QTRY_VERIFY(QFile::exists(recovery));
    const auto content = parseRecovery(readBytes(recovery).toStdString());
    QVERIFY(content);
    // The recovery file holds the changed line and not the whole document: the two lines read from
    // German.kvl are not in it. The text is stored with its marker, as "Xabc".
    QCOMPARE(content->lines.size(), std::size_t(1));
    QCOMPARE(content->lines[0].index, 12);
    QVERIFY(content->lines[0].text == u"Xabc");

    m_form->miSave->trigger();
    // Checked without waiting: the file must be gone by the time Save returns.
    QVERIFY(!QFile::exists(recovery));
    QCOMPARE(readKvl(path("German.kvl")).value(12), QStringLiteral("Xabc"));
    QVERIFY(m_dialogs->log.size() == 1); // the Open dialog only
}

void TestSession::nextStartOffersTheRecoveredLines_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("Yes applies them as edits") << true;
    QTest::newRow("No deletes the file") << false;
}

// Both rows start from the same recovery file and differ in the answer alone, so most checks
// compare with restore itself.
void TestSession::nextStartOffersTheRecoveredLines()
{
    QFETCH(bool, restore);
    writeDefaultSource();
    createEagerForm();
    showForm();
    typeInto(12, "abc");
    typeInto(2, "def");
    const QString recovery = recoveryPath();
    QTRY_VERIFY(QFile::exists(recovery));
    // Read before the second window starts, since No deletes the file and the question names this
    // time.
    const QDateTime written = QFileInfo(recovery).lastModified();
    delete m_form; // killed: nothing asked, nothing saved

    // The question comes up while the window is being created, so its answer must already be
    // queued.
    m_dialogs->answers << restore;
    createForm();
    const QString question = QStringLiteral("question|Kestrova Verbalis|Restore unsaved changes "
                                            "from %1?")
                                 .arg(QLocale().toString(written, QLocale::ShortFormat));
    QCOMPARE(m_dialogs->log, QStringList({question}));
    QCOMPARE(dest(*m_form, 12), restore ? QStringLiteral("Xabc") : QString());
    QCOMPARE(dest(*m_form, 2), restore ? QStringLiteral("Xdef") : QString());
    // Restored lines count as unsaved edits, not as the saved state. That is why Save is enabled
    // and why the recovery file stays after Yes: until a save it is still the one copy on disk.
    QCOMPARE(m_form->document().modified(), restore);
    QCOMPARE(m_form->miSave->isEnabled(), restore);
    QCOMPARE(m_form->tbSave->isEnabled(), restore);
    QCOMPARE(QFile::exists(recovery), restore);
    TStrGridW *grid = m_form->Grid;
    const int row = rowOfIndex(*grid, 12);
    QCOMPARE(grid->CellText(3, row), restore ? QStringLiteral("abc") : QString());
    QCOMPARE(grid->RowColor(row) == ColorTranslated, restore);
    if (!restore)
        return;
    // Closing asks about the restored changes like any others.
    showForm();
    // No to saving lets the window close and drops the restored changes, and their recovery file
    // goes with them.
    m_dialogs->answers << false;
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->log.last(),
             QStringLiteral("question|Kestrova Verbalis|Save changes of Destination Language?"));
    QVERIFY(!QFile::exists(recovery));
}

// A damaged file is refused as a whole. Two lines are typed because a file cut at its end might
// still hold the first one complete, and not even that one may be applied.
void TestSession::damagedRecoveryFileIsReportedAndNeverApplied()
{
    writeDefaultSource();
    createEagerForm();
    showForm();
    typeInto(12, "abc");
    typeInto(13, "def");
    const QString recovery = recoveryPath();
    QTRY_VERIFY(QFile::exists(recovery));
    delete m_form;
    QByteArray bytes = readBytes(recovery);
    bytes.chop(20); // cut short, as by a full disk
    writeFile(recovery, bytes);

    createForm();
    // This is a message and not a question, so no answer was queued.
    QCOMPARE(m_dialogs->log,
             QStringList({QStringLiteral("message|Kestrova Verbalis|The recovery file \"%1\" is "
                                         "damaged. Its changes were not restored.")
                              .arg(recovery)}));
    QCOMPARE(dest(*m_form, 12), QString());
    QCOMPARE(dest(*m_form, 13), QString());
    QVERIFY(!m_form->document().modified());
    // The damaged file is left byte for byte as it was, neither deleted nor written over.
    QCOMPARE(readBytes(recovery), bytes);
}

void TestSession::terminationSignalKeepsTheOpenEditAndWritesTheSettings()
{
    writeDefaultSource();
    createForm(); // the recovery file would be written only after three quiet seconds
    showForm();
    // Must exist before the signal is raised: with no handler in place, SIGTERM would end the test
    // program itself.
    TerminationSignals termination;
    int received = 0;
    // The slot runs Terminate() right after setting received, so once the wait below sees the
    // number, the recovery file and the settings have been dealt with too. With m_form as context,
    // the connection ends with the window.
    connect(&termination, &TerminationSignals::received, m_form, [&](int signalNumber) {
        received = signalNumber;
        m_form->Terminate();
    });
    // The last argument leaves the editor open, so the text is not yet in the document.
    // Terminate() has to write it back first, or the recovery file would lack it.
    typeInto(12, "abc", false); // still in the cell's editor
    const QString recovery = recoveryPath();
    QVERIFY(!QFile::exists(recovery));

    QCOMPARE(std::raise(SIGTERM), 0);
    QTRY_COMPARE(received, SIGTERM);
    // The form is not the eager one and the file was missing just before, so this content comes
    // from Terminate().
    const auto content = parseRecovery(readBytes(recovery).toStdString());
    QVERIFY(content);
    QCOMPARE(content->lines.size(), std::size_t(1));
    QVERIFY(content->lines[0].text == u"Xabc");
    QCOMPARE(iniValue("General", "SourceLanguageFile"),
             QFileInfo(path("English.kvl")).absoluteFilePath());

    // The window then goes without a question, and the changes stay in the recovery file.
    QVERIFY(m_form->close());
    QVERIFY(m_dialogs->log.isEmpty());
    QVERIFY(QFile::exists(recovery));
}

// A No that comes from the box being closed by termination must not delete the recovery file,
// unlike the No a user clicks at the same question.
void TestSession::terminationDuringAQuestionDropsNothing()
{
    writeDefaultSource();
    createEagerForm();
    showForm();
    openDestination(path("German.kvl"), {"Xeins"});
    typeInto(12, "abc");
    const QString recovery = recoveryPath();
    QTRY_VERIFY(QFile::exists(recovery));
    delete m_form;
    {
        // Older than the recovery file, whatever the file system's clock granularity.
        QFile german(path("German.kvl"));
        // ReadWrite keeps the contents, where WriteOnly alone would empty the file. QFile can set
        // the time only while the file is open.
        QVERIFY(german.open(QIODevice::ReadWrite));
        QVERIFY(german.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                   QFileDevice::FileModificationTime));
    }

    // The signal comes while the restore question is open; ending the event loop closes the
    // box as No would. That is no answer of the user's, so the file stays.
    m_dialogs->log.clear();
    createForm();
    // Set after the window is created, and run while the restore question for German.kvl is open.
    m_dialogs->duringQuestion = [this] { m_form->Terminate(); };
    m_dialogs->answers << false;
    m_dialogs->openAnswers << path("German.kvl");
    m_form->miOpen->trigger();
    // The two entries are the Open dialog and the restore question. Starting the window added
    // none, because the recovery file belongs to German.kvl and not to the new document.
    QCOMPARE(m_dialogs->log.size(), 2);
    QVERIFY(m_dialogs->log.at(1).startsWith("question|Kestrova Verbalis|Restore unsaved changes"));
    QVERIFY(QFile::exists(recovery));
    QCOMPARE(parseRecovery(readBytes(recovery).toStdString())->lines.at(0).index, 12);
}

// Each ending could write the recovery file once more, so each one is tried with nothing left to
// keep.
void TestSession::undoBackToTheSavedLinesLeavesNoRecoveryFile_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("close") << "close";
    QTest::newRow("termination signal") << "terminate";
    QTest::newRow("logout without interaction") << "logout";
}

// Undo back to the saved lines makes the document unmodified, so its recovery file no longer has a
// purpose and must not come back.
void TestSession::undoBackToTheSavedLinesLeavesNoRecoveryFile()
{
    QFETCH(QString, ending);
    writeDefaultSource();
    createEagerForm();
    showForm();
    typeInto(12, "abc");
    const QString recovery = recoveryPath();
    QTRY_VERIFY(QFile::exists(recovery));

    // One step back is the saved position, which is what turns Save off.
    QTest::keySequence(m_form->Grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(!m_form->miSave->isEnabled());
    QVERIFY(!QFile::exists(recovery)); // at once, not when the timer next fires
    if (ending == "close")
        QVERIFY(m_form->close());
    else if (ending == "terminate")
        m_form->Terminate();
    else
        m_form->SessionCommitData(false);
    // None of the endings asks anything, since there are no changes to ask about.
    QVERIFY(m_dialogs->log.isEmpty());
    QVERIFY(!QFile::exists(recovery));

    // The next start has nothing to offer.
    delete m_form;
    createForm();
    QVERIFY(m_dialogs->log.isEmpty());
    QCOMPARE(dest(*m_form, 12), QString());
}

void TestSession::declinedChangesStayUntilTheDocumentIsReplaced_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Open, file dialog cancelled") << "open";
    QTest::newRow("New, source unreadable") << "new";
}

// No at the save question is not yet the end of the changes: they go when the new document takes
// the place of the old one. Here the command fails after the answer, so the changes must survive.
void TestSession::declinedChangesStayUntilTheDocumentIsReplaced()
{
    QFETCH(QString, command);
    writeDefaultSource();
    createEagerForm();
    showForm();
    typeInto(12, "abc");
    const QString recovery = recoveryPath();
    QTRY_VERIFY(QFile::exists(recovery));

    m_dialogs->answers << false; // do not save
    if (command == "open") {
        // An empty optional is the file dialog being cancelled.
        m_dialogs->openAnswers << std::nullopt;
        m_form->miOpen->trigger();
    } else {
        // With the source renamed, New gets past the question and then cannot read its file. The
        // name is put back at once because the second New below has to succeed.
        QFile::rename(path("English.kvl"), path("English.old"));
        m_form->miNew->trigger();
        QFile::rename(path("English.old"), path("English.kvl"));
    }
    // The document did not change, so neither did its changes' safe copy.
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    QVERIFY(QFile::exists(recovery));
    typeInto(13, "def");
    QTRY_COMPARE(parseRecovery(readBytes(recovery).toStdString())->lines.size(), std::size_t(2));

    // Once a command does replace the document, the declined changes and their file go.
    m_dialogs->log.clear();
    m_dialogs->answers << false;
    m_form->miNew->trigger();
    // One entry, the save question. New can read its source this time, so the same answer now
    // discards the changes.
    QCOMPARE(m_dialogs->log.size(), 1);
    QVERIFY(!QFile::exists(recovery));
    QVERIFY(!m_form->document().modified());
}

void TestSession::savingAtTheQuestionMovesTheSavedPosition_data()
{
    QTest::addColumn<QString>("after");
    QTest::newRow("Open, file dialog cancelled") << "cancel";
    QTest::newRow("Open of a file that cannot be read") << "fail";
    QTest::newRow("logout cancelled") << "logout";
}

// Saving at the question moves the saved position even when the command that asked goes no
// further. The undo step stays: opened is step 0, the edit is step 1, and step 1 is now what the
// file holds.
void TestSession::savingAtTheQuestionMovesTheSavedPosition()
{
    QFETCH(QString, after);
    writeDefaultSource();
    createForm();
    showForm();
    openDestination(path("German.kvl"), {"Xeins"});
    typeInto(12, "abc");

    m_dialogs->answers << true; // save
    if (after == "logout") {
        m_form->SessionCommitData(true); // then the session manager cancels the logout
    } else {
        // Both branches are spelled out as optionals because the conditional operator needs one
        // type. The empty one cancels the dialog; the other names a file that was never written.
        m_dialogs->openAnswers << (after == "cancel" ? std::optional<QString>()
                                                     : std::optional<QString>(path("none.kvl")));
        m_form->miOpen->trigger();
    }
    QCOMPARE(readKvl(path("German.kvl")).value(12), QStringLiteral("Xabc"));
    QVERIFY(!m_form->miSave->isEnabled());

    // Undo goes behind the saved file: the document differs from it again.
    QTest::keySequence(m_form->Grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(dest(*m_form, 12), QString());
    QVERIFY(m_form->document().modified());
    QVERIFY(m_form->miSave->isEnabled());
    // Redo returns to step 1, the saved one, so the document counts as unmodified again although
    // an edit was just applied.
    QTest::keySequence(m_form->Grid, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(!m_form->document().modified());
    QVERIFY(!m_form->miSave->isEnabled());

    // Closing after the undo asks, as for any change.
    QTest::keySequence(m_form->Grid, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Drops what the opening and the row's own command logged, so that one expected log fits all
    // three rows.
    m_dialogs->log.clear();
    m_dialogs->answers << false;
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->log, QStringList({QStringLiteral("question|Kestrova Verbalis|Save "
                                                         "changes of Destination Language?")}));
}

// The signal arrives while the constructor is still waiting for an answer, so the window must be
// able to end its run before it is fully made.
void TestSession::terminationDuringTheStartupQuestionWritesTheSettings()
{
    writeDefaultSource();
    createEagerForm();
    showForm();
    typeInto(12, "abc");
    const QString recovery = recoveryPath();
    QTRY_VERIFY(QFile::exists(recovery));
    delete m_form; // killed

    // The window listens from its creation on: a signal while the question of the first New
    // is open ends the run as at any other time.
    TerminationSignals termination;
    // m_form is not set until the constructor returns, so the callback cannot call Terminate() on
    // it and raises the signal instead. Handling the events here delivers the signal before the
    // question is answered.
    m_dialogs->duringQuestion = [] {
        std::raise(SIGTERM);
        QCoreApplication::processEvents(); // as the question's own event loop does
    };
    m_dialogs->answers << false; // what the box answers when its event loop is left
    MainFormOptions options{m_dir->path(), m_dialogs};
    // The window connects to the signals itself, through its options; this test makes no
    // connection of its own.
    options.termination = &termination;
    m_form = new TMainForm(options);
    // Checked with no event loop in between: the run was over before the constructor returned.
    QVERIFY(m_form->session().terminated());
    QCOMPARE(iniValue("General", "SourceLanguageFile"),
             QFileInfo(path("English.kvl")).absoluteFilePath());
    QCOMPARE(iniValue("Form", "source"), QStringLiteral("300"));
    // The No came from the box and not from a user, so the file stays for the next start, and its
    // line is not applied now.
    QVERIFY(QFile::exists(recovery));
    QCOMPARE(dest(*m_form, 12), QString());
}

// In the last row answer is not used, since nothing is asked.
void TestSession::endOfSessionAsksOrKeepsTheChanges_data()
{
    QTest::addColumn<bool>("interaction");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("recoveryKept");
    QTest::newRow("asked, Yes saves") << true << true << true << false;
    QTest::newRow("asked, No drops them") << true << false << false << false;
    QTest::newRow("no interaction: kept for the next start") << false << false << false << true;
}

void TestSession::endOfSessionAsksOrKeepsTheChanges()
{
    QFETCH(bool, interaction);
    QFETCH(bool, answer);
    QFETCH(bool, saved);
    QFETCH(bool, recoveryKept);
    writeDefaultSource();
    createForm();
    showForm();
    openDestination(path("German.kvl"), {"Xeins"});
    typeInto(0, "null");
    // An answer is queued just for the rows that ask, so none is left over for a later question.
    if (interaction)
        m_dialogs->answers << answer;

    // The argument says whether the user may be asked. Without that, the changes can be neither
    // saved nor dropped on the user's behalf, so they go to the recovery file.
    m_form->SessionCommitData(interaction);
    QStringList expected = {QStringLiteral("openFile|Select destination source file|")};
    if (interaction)
        expected << QStringLiteral("question|Kestrova Verbalis|Save changes of Destination "
                                   "Language?");
    QCOMPARE(m_dialogs->log, expected);
    QCOMPARE(readKvl(path("German.kvl")).value(0), saved ? "Xnull" : "Xeins");
    // Not the eager form and no waiting: where the file is kept, SessionCommitData() itself has
    // written it.
    QCOMPARE(QFile::exists(recoveryPath()), recoveryKept);

    // The session then closes the window: nothing more is asked.
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->log, expected);
    QCOMPARE(QFile::exists(recoveryPath()), recoveryKept);
}

QTEST_MAIN(TestSession)
#include "tst_app_session.moc"
