// The window with a team memory on a real PostgreSQL server that goes away in the middle of a
// session of lookups and saves: the editor goes on, says "Team memory not reachable", leaves
// the server alone for a while, keeps what the saves would add, and sends it once when the
// server is back. Skipped without the test server of tests/pg/with-postgres.sh.
#include "../core/PostgresTestDatabase.h"
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemoryPanel.h"
#include "app/window/MemorySession.h"
#include "grid/TStrGridW.h"
#include "memory/OpenMemory.h"
#include "memory/SqliteMemoryStore.h"
#include "memory/TeamMemoryQueue.h"

#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

const LanguagePair EnglishGerman{"en", "de"};

QStringList source()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << "XOpen the file"
          << "XSave the file"
          << "XClose the window";
    return lines;
}

// Entry 12 translated already.
QStringList german()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << ""
          << "" << QStringLiteral("XFenster schlie\u00dfen");
    return lines;
}

// Stops ("stop": at once, as a crash would) or starts the test server.
void server(const char *what)
{
    QProcess control;
    control.start(QString::fromLocal8Bit(qgetenv("VERBALIS_TEST_PG_SERVER")), {what});
    QVERIFY(control.waitForFinished(60000));
    QCOMPARE(control.exitCode(), 0);
}

// Starts the server again, when a test that stopped it ends early.
struct ServerBack {
    bool stopped = false;
    ~ServerBack()
    {
        if (stopped)
            server("start");
    }
};

// The units of the memory at url, "source → translation", in the order added.
QStringList units(const std::string &url)
{
    QStringList listed;
    openMemory(url)->forEachUnit(std::nullopt, std::nullopt, [&](const MemoryUnit &unit) {
        listed << QString::fromStdU16String(unit.source + u" \u2192 " + unit.translation);
    });
    return listed;
}

} // namespace

class TestTeamMemory : public MainFormFixture
{
    Q_OBJECT

private slots:
    void serverAwayMidSessionKeepsTheUnitsAndSendsThemOnce();
    void pretranslateLeavesTheServerAloneWhileItIsKnownAway();
    void unitsKeptForOneMemoryNeverReachAnother();
    void aQueueInAFolderOthersMayWriteIsNeverSent();
    void aLockHeldByAnotherSessionMakesItAwayAfterTheTimeLimit();

private:
    // A window over the team memory at url (which holds "Open the file"), German.kvl open, its
    // memory's clock moved on by skipped seconds.
    void createForm(const std::string &url, std::shared_ptr<std::atomic<int>> skipped,
                    std::chrono::milliseconds timeLimit = MemoryChoice::TimeLimit);
    // Edit > Pre-translate at 100, answered to its end.
    void pretranslate();
    // The last dialog shown, "error|<title>|<text>" for an error box; empty with none.
    QString lastDialog() const
    {
        return m_dialogs->log.isEmpty() ? QString() : m_dialogs->log.last();
    }
    // Makes the entry's row current and waits for the panel's answer for it.
    void lookAt(int entry, QSignalSpy &delivered);
    QString panelMessage() const { return m_form->SuggestionsPanel->lblMessage->text(); }
};

void TestTeamMemory::lookAt(int entry, QSignalSpy &delivered)
{
    TStrGridW *grid = m_form->Grid;
    const int row = rowOfIndex(*grid, entry);
    QVERIFY(row >= 0);
    // Only the answer to the latest lookup is delivered: the next one is this row's.
    delivered.clear();
    grid->setCurrentIndex(grid->model()->index(row, DestinationColumn));
    QTRY_VERIFY(delivered.count() > 0);
}

void TestTeamMemory::createForm(const std::string &url, std::shared_ptr<std::atomic<int>> skipped,
                                std::chrono::milliseconds timeLimit)
{
    openMemory(url)->add(
        {{"en", "de", u"Open the file", u"Datei \u00f6ffnen", "Old.kvl", 7, 5, 5}});
    writeFile(path("Verbalis.ini"),
              QByteArray("[Translation Memory]\nMemory=") + QByteArray::fromStdString(url) + "\n");
    writeFile(path("English.kvl"), kvl(source()));
    MainFormOptions options{m_dir->path(), m_dialogs};
    options.memoryClock = [skipped] {
        return std::chrono::steady_clock::now() + std::chrono::seconds(skipped->load());
    };
    options.memoryTimeLimit = timeLimit;
    m_form = new TMainForm(options);
    openDestination(path("German.kvl"), german());
    showForm();
}

void TestTeamMemory::pretranslate()
{
    m_dialogs->scoreAnswers << 100;
    m_form->miPretranslate->trigger();
    QTRY_VERIFY(!m_form->PretranslationRunning());
}

void TestTeamMemory::serverAwayMidSessionKeepsTheUnitsAndSendsThemOnce()
{
    if (!postgresTestUrl() || qEnvironmentVariableIsEmpty("VERBALIS_TEST_PG_SERVER"))
        QSKIP("no PostgreSQL server: run the tests through tests/pg/with-postgres.sh");
    PostgresTestDatabase database;
    const std::string url = database.url();
    // The clock of the window's memory, moved on by the test instead of waiting.
    auto skipped = std::make_shared<std::atomic<int>>(0);
    createForm(url, skipped);
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    QSignalSpy sent(&m_form->memory(), &MemorySession::queueSent);

    lookAt(11, delivered);
    QCOMPARE(m_form->SuggestionsPanel->suggestions().size(), std::size_t(1));

    ServerBack back;
    server("stop");
    back.stopped = true;
    lookAt(10, delivered);
    QVERIFY2(panelMessage().startsWith("Team memory not reachable"), qPrintable(panelMessage()));

    // Editing and saving go on; what the save would add is kept.
    typeInto(10, "Die Datei \u00f6ffnen");
    m_form->miSave->trigger();
    QCOMPARE(readKvl(path("German.kvl")).at(10), QStringLiteral("XDie Datei \u00f6ffnen"));
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("Team memory not reachable: 2 units kept, to be sent when it is back"));
    typeInto(11, "Datei speichern");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 2);
    const std::string queue =
        QFile::encodeName(path("data/Verbalis/team-queue.sqlite")).toStdString();
    QCOMPARE(units(queue), QStringList({"Open the file \u2192 Die Datei \u00f6ffnen",
                                        "Close the window \u2192 Fenster schlie\u00dfen",
                                        "Save the file \u2192 Datei speichern"}));

    // Back, but left alone until the time is up.
    server("start");
    back.stopped = false;
    lookAt(12, delivered);
    QVERIFY2(panelMessage().startsWith("Team memory not reachable"), qPrintable(panelMessage()));
    *skipped += int(MemorySession::RetryAfter.count()) + 1;
    lookAt(10, delivered);
    QVERIFY2(!panelMessage().startsWith("Team memory not reachable"), qPrintable(panelMessage()));

    // The retry sends what was kept, once; a second finds nothing left.
    m_form->memory().sendQueued();
    QTRY_COMPARE(sent.count(), 1);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("3 kept units sent to the team memory"));
    m_form->memory().sendQueued();
    QTRY_COMPARE(sent.count(), 2);
    QVERIFY(units(queue).isEmpty());
    const QStringList team = units(url);
    QCOMPARE(team, QStringList({"Open the file \u2192 Datei \u00f6ffnen",
                                "Open the file \u2192 Die Datei \u00f6ffnen",
                                "Close the window \u2192 Fenster schlie\u00dfen",
                                "Save the file \u2192 Datei speichern"}));

    // The next save reaches the server directly.
    typeInto(12, "Das Fenster schlie\u00dfen");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 3);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("1 new units in the translation memory"));
    QCOMPARE(units(url).size(), team.size() + 1);
}

// Pre-translate and the panel share what they know of the server: once either found it away,
// neither asks it again until the time is up, and Pre-translate says so at once, changing
// nothing, instead of waiting for the server.
void TestTeamMemory::pretranslateLeavesTheServerAloneWhileItIsKnownAway()
{
    if (!postgresTestUrl() || qEnvironmentVariableIsEmpty("VERBALIS_TEST_PG_SERVER"))
        QSKIP("no PostgreSQL server: run the tests through tests/pg/with-postgres.sh");
    PostgresTestDatabase database;
    auto skipped = std::make_shared<std::atomic<int>>(0);
    createForm(database.url(), skipped);
    const QStringList before = {dest(*m_form, 10), dest(*m_form, 11), dest(*m_form, 12)};
    const auto unchanged = [&] {
        QCOMPARE(QStringList({dest(*m_form, 10), dest(*m_form, 11), dest(*m_form, 12)}), before);
        QVERIFY(!m_form->miUndo->isEnabled());
    };
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);

    // Pre-translate finds the server away: the error box says so, nothing changes.
    ServerBack back;
    server("stop");
    back.stopped = true;
    pretranslate();
    QVERIFY2(lastDialog().startsWith("error|") &&
                 lastDialog().contains("|Team memory not reachable: \""),
             qPrintable(lastDialog()));
    unchanged();

    // Back, but left alone: the panel answers from what Pre-translate found, and Pre-translate
    // refuses at once, before any worker or progress dialog.
    server("start");
    back.stopped = false;
    lookAt(11, delivered);
    QVERIFY2(panelMessage().startsWith("Team memory not reachable"), qPrintable(panelMessage()));
    const QString refused = lastDialog();
    m_dialogs->log.clear();
    m_dialogs->scoreAnswers << 100;
    m_form->miPretranslate->trigger();
    QVERIFY(!m_form->PretranslationRunning());
    QVERIFY(!m_form->findChild<QProgressDialog *>("PretranslateProgress"));
    QCOMPARE(m_dialogs->log.size(), 2); // the score, then the error box
    QCOMPARE(lastDialog(), refused);
    unchanged();

    // Once the time is up, the server is asked again.
    *skipped += int(MemorySession::RetryAfter.count()) + 1;
    pretranslate();
    QCOMPARE(dest(*m_form, 10), QStringLiteral("XDatei \u00f6ffnen"));
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("Pre-translated 1 line (exact: 1, needs review: 0)"));
}

// Units kept while team memory A was away stay kept while the window works with team memory B,
// and go to A once it is configured again.
void TestTeamMemory::unitsKeptForOneMemoryNeverReachAnother()
{
    if (!postgresTestUrl() || qEnvironmentVariableIsEmpty("VERBALIS_TEST_PG_SERVER"))
        QSKIP("no PostgreSQL server: run the tests through tests/pg/with-postgres.sh");
    PostgresTestDatabase first, second;
    auto skipped = std::make_shared<std::atomic<int>>(0);
    createForm(first.url(), skipped);
    {
        QSignalSpy added(&m_form->memory(), &MemorySession::added);
        ServerBack back;
        server("stop");
        back.stopped = true;
        typeInto(10, "Die Datei \u00f6ffnen");
        m_form->miSave->trigger();
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(m_form->statusBar()->currentMessage(),
                 QStringLiteral("Team memory not reachable: 2 units kept, to be sent when it is "
                                "back"));
        server("start");
        back.stopped = false;
    }
    const std::string queue =
        QFile::encodeName(path("data/Verbalis/team-queue.sqlite")).toStdString();
    const QStringList kept = {"Open the file \u2192 Die Datei \u00f6ffnen",
                              "Close the window \u2192 Fenster schlie\u00dfen"};
    QCOMPARE(units(queue), kept);

    // The window over the other memory: neither its retry nor its save sends A's units there
    // (the save adds its own document's).
    delete m_form;
    createForm(second.url(), skipped);
    {
        QSignalSpy added(&m_form->memory(), &MemorySession::added);
        QSignalSpy sent(&m_form->memory(), &MemorySession::queueSent);
        m_form->memory().sendQueued();
        QTRY_COMPARE(sent.count(), 1);
        typeInto(11, "Datei speichern");
        m_form->miSave->trigger();
        QTRY_COMPARE(added.count(), 1);
    }
    QCOMPARE(units(second.url()), QStringList({"Open the file \u2192 Datei \u00f6ffnen",
                                               "Save the file \u2192 Datei speichern",
                                               "Close the window \u2192 Fenster schlie\u00dfen"}));
    QCOMPARE(units(queue), kept);

    // A again: its units go there, once.
    delete m_form;
    createForm(first.url(), skipped);
    QSignalSpy sent(&m_form->memory(), &MemorySession::queueSent);
    m_form->memory().sendQueued();
    QTRY_COMPARE(sent.count(), 1);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("2 kept units sent to the team memory"));
    QCOMPARE(units(first.url()), QStringList({"Open the file \u2192 Datei \u00f6ffnen"}) + kept);
    QVERIFY(units(queue).isEmpty());
}

// A queue file put where others may write (here by the test, for the memory the window uses) is
// never sent, by the retry nor by a save; the status bar says why.
void TestTeamMemory::aQueueInAFolderOthersMayWriteIsNeverSent()
{
    if (!postgresTestUrl())
        QSKIP("no PostgreSQL server: run the tests through tests/pg/with-postgres.sh");
    PostgresTestDatabase database;
    const QString folder = path("data/Verbalis");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner));
    TeamMemoryQueue(QFile::encodeName(folder + "/team-queue.sqlite").toStdString(), database.url())
        .store()
        .add({{"en", "de", u"Open the file", u"Gehackt", "planted.kvl", 10, 1, 1}});
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                              QFileDevice::ExeOther));
    auto skipped = std::make_shared<std::atomic<int>>(0);
    createForm(database.url(), skipped);
    const QString refusal = "The folder \"" + folder + "\" is not safe for private files";

    QSignalSpy sent(&m_form->memory(), &MemorySession::queueSent);
    m_form->memory().sendQueued();
    QTRY_COMPARE(sent.count(), 1);
    QVERIFY2(m_form->statusBar()->currentMessage().contains(refusal),
             qPrintable(m_form->statusBar()->currentMessage()));
    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    typeInto(11, "Datei speichern");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 1);
    QVERIFY2(m_form->statusBar()->currentMessage().contains(refusal),
             qPrintable(m_form->statusBar()->currentMessage()));
    QVERIFY(!units(database.url()).contains("Open the file \u2192 Gehackt"));
}

// Another session holding the units' table locked: the window's lookup and add wait no longer
// than the time limit, then the memory counts as away and the add's units are kept, and sent
// once the lock is gone.
void TestTeamMemory::aLockHeldByAnotherSessionMakesItAwayAfterTheTimeLimit()
{
    if (!postgresTestUrl())
        QSKIP("no PostgreSQL server: run the tests through tests/pg/with-postgres.sh");
    PostgresTestDatabase database;
    const std::string url = database.url();
    auto skipped = std::make_shared<std::atomic<int>>(0);
    createForm(url, skipped, std::chrono::milliseconds(300));
    QSignalSpy delivered(&m_form->memory(), &MemorySession::suggestionsReady);
    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    QSignalSpy sent(&m_form->memory(), &MemorySession::queueSent);
    lookAt(11, delivered);
    QCOMPARE(m_form->SuggestionsPanel->suggestions().size(), std::size_t(1));

    auto other = std::make_unique<pqxx::connection>(url);
    auto hold = std::make_unique<pqxx::work>(*other);
    hold->exec("LOCK TABLE verbalis.units IN ACCESS EXCLUSIVE MODE");
    lookAt(10, delivered);
    QVERIFY2(panelMessage().startsWith("Team memory not reachable") &&
                 panelMessage().contains("time limit"),
             qPrintable(panelMessage()));
    // The add asks again once the memory is no longer left alone, and waits no longer either.
    *skipped += int(MemorySession::RetryAfter.count()) + 1;
    typeInto(10, "Die Datei \u00f6ffnen");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 1);
    QVERIFY2(added.at(0).at(0).value<MemorySession::AddAnswer>().error.find("time limit") !=
                 std::string::npos,
             added.at(0).at(0).value<MemorySession::AddAnswer>().error.c_str());
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("Team memory not reachable: 2 units kept, to be sent when it is back"));

    hold.reset(); // rolled back: the lock is gone
    *skipped += int(MemorySession::RetryAfter.count()) + 1;
    m_form->memory().sendQueued();
    QTRY_COMPARE(sent.count(), 1);
    QCOMPARE(m_form->statusBar()->currentMessage(),
             QStringLiteral("2 kept units sent to the team memory"));
    QCOMPARE(units(url), QStringList({"Open the file \u2192 Datei \u00f6ffnen",
                                      "Open the file \u2192 Die Datei \u00f6ffnen",
                                      "Close the window \u2192 Fenster schlie\u00dfen"}));
}

QTEST_MAIN(TestTeamMemory)
#include "tst_app_teammemory.moc"
