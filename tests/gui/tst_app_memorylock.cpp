// The window with its memory file held locked by another program (a connection of the test's
// own): a save's add that
// fails is said once, leading with why, kept, and goes in at the next save or at the retry once
// the lock is gone; closing the window while its lookups, an add and Pre-translate wait for the
// lock does not wait for it.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemorySession.h"
#include "app/window/MemoryWorker.h"
#include "grid/TStrGridW.h"
#include "memory/SqliteMemoryStore.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <sqlite3.h>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

const LanguagePair EnglishGerman{"en", "de"};
// How long the memory file's store waits for another program's lock.
constexpr qint64 StoreWaitsMs = 5000;

QStringList source()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << "XOpen the file"
          << "XSave the file"
          << "XClose the window"
          << "XQuit";
    return lines;
}

// Entry 12 translated already.
QStringList german()
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines << ""
          << "" << QStringLiteral("XFenster schlie\u00dfen") << "";
    return lines;
}

// The memory file held by another program while this lives: its writes (a transaction of its
// own open), or everything, reads too (exclusive locking mode, which it can have only while no
// other connection is open).
class HeldLock
{
public:
    enum Held { Writes, Everything };

    HeldLock(const QString &path, Held held)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        if (held == Everything) {
            exec("PRAGMA locking_mode = EXCLUSIVE");
            exec("BEGIN EXCLUSIVE");
            exec("CREATE TABLE IF NOT EXISTS held(x)");
            exec("COMMIT");
        } else {
            exec("BEGIN IMMEDIATE");
        }
    }
    ~HeldLock() { sqlite3_close_v2(m_db); }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", sql, error);
    }

    sqlite3 *m_db = nullptr;
};

} // namespace

class TestMemoryLock : public MainFormFixture
{
    Q_OBJECT

private slots:
    void aFailedAddIsSaidOnceKeptAndAddedAtTheNextSaveOrRetry();
    void closingWhileLookupsAndAnAddWaitForALockEndsAtOnce();

private:
    // The program folder's source, the window, German.kvl opened and the window shown.
    void openGerman();
    QString memoryPath() const { return path("data/Verbalis/memory.sqlite"); }
    // "source → translation" of every unit of the user's memory, in the order added.
    QStringList units();
    QString status() const { return m_form->statusBar()->currentMessage(); }
};

void TestMemoryLock::openGerman()
{
    writeFile(path("English.kvl"), kvl(source()));
    createForm();
    openDestination(path("German.kvl"), german());
    showForm();
}

QStringList TestMemoryLock::units()
{
    QStringList listed;
    SqliteMemoryStore(QFile::encodeName(memoryPath()).toStdString())
        .forEachUnit(std::nullopt, std::nullopt, [&](const MemoryUnit &unit) {
            listed << QString::fromStdU16String(unit.source + u" \u2192 " + unit.translation);
        });
    return listed;
}

void TestMemoryLock::aFailedAddIsSaidOnceKeptAndAddedAtTheNextSaveOrRetry()
{
    openUserMemory()->add(
        {{"en", "de", u"Open the file", u"Datei \u00f6ffnen", "Old.kvl", 7, 5, 5}});
    openGerman();
    QSignalSpy added(&m_form->memory(), &MemorySession::added);
    QSignalSpy retried(&m_form->memory(), &MemorySession::queueSent);
    const QString original = "Open the file \u2192 Datei \u00f6ffnen";

    // The first save's add (the whole document) fails: said once, the save itself done.
    auto lock = std::make_unique<HeldLock>(memoryPath(), HeldLock::Writes);
    typeInto(10, "Die Datei \u00f6ffnen");
    m_form->miSave->trigger();
    QCOMPARE(readKvl(path("German.kvl")).at(10), QStringLiteral("XDie Datei \u00f6ffnen"));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, int(3 * StoreWaitsMs));
    QCOMPARE(status(), QStringLiteral("locked by another program: not added, will retry"));
    QVERIFY(m_form->memory().retrying());
    QVERIFY(m_dialogs->log.size() <= 1); // no message box for the memory

    // The next save, the lock gone: what was kept goes in first, then what the save adds.
    lock.reset();
    typeInto(11, "Datei speichern");
    m_form->miSave->trigger();
    QTRY_COMPARE(added.count(), 2);
    // The kept document is read as it is saved now, entry 11 included.
    QCOMPARE(units(), QStringList({original, "Open the file \u2192 Die Datei \u00f6ffnen",
                                   "Save the file \u2192 Datei speichern",
                                   "Close the window \u2192 Fenster schlie\u00dfen"}));
    QCOMPARE(status(), QStringLiteral("3 new units in the translation memory"));
    QVERIFY(!m_form->memory().retrying());

    // A failed add of changed entries: a retry while still locked says nothing more; the one
    // after the lock has gone adds them.
    lock = std::make_unique<HeldLock>(memoryPath(), HeldLock::Writes);
    typeInto(13, "Beenden");
    m_form->miSave->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 3, int(3 * StoreWaitsMs));
    QCOMPARE(status(), QStringLiteral("locked by another program: not added, will retry"));
    m_form->memory().sendQueued();
    QTRY_COMPARE_WITH_TIMEOUT(retried.count(), 1, int(3 * StoreWaitsMs));
    QCOMPARE(status(), QStringLiteral("locked by another program: not added, will retry"));
    QVERIFY(m_form->memory().retrying());
    lock.reset();
    m_form->memory().sendQueued();
    QTRY_COMPARE(retried.count(), 2);
    QCOMPARE(units().last(), QStringLiteral("Quit \u2192 Beenden"));
    QCOMPARE(units().size(), 5);
    QCOMPARE(status(), QStringLiteral("1 units kept after a failed add are in the translation "
                                      "memory"));
    QVERIFY(!m_form->memory().retrying());
}

void TestMemoryLock::closingWhileLookupsAndAnAddWaitForALockEndsAtOnce()
{
    // Held before the window opens its store: the lookup for the row shown first waits.
    openUserMemory()->add(
        {{"en", "de", u"Open the file", u"Datei \u00f6ffnen", "Old.kvl", 7, 5, 5}});
    HeldLock lock(memoryPath(), HeldLock::Everything);
    openGerman();
    typeInto(11, "Datei speichern");
    m_form->miSave->trigger(); // an add waits for the lock too
    m_dialogs->scoreAnswers << 100;
    m_form->miPretranslate->trigger(); // and so do Pre-translate's lookups
    QVERIFY(m_form->PretranslationRunning());
    QElapsedTimer closing;
    closing.start();
    QVERIFY(m_form->close());
    delete m_form;
    // Waiting for the workers would take the store's whole wait for the lock, which is held
    // throughout.
    QVERIFY2(closing.elapsed() < StoreWaitsMs / 2, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(MemoryWorker::leftRunning() > 0);
}

QTEST_MAIN(TestMemoryLock)
#include "tst_app_memorylock.moc"
