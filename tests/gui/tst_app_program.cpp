// The real program, started as a user or a desktop session starts it: a file named on the
// command line, and SIGTERM, SIGHUP or SIGINT ending the run cleanly with the settings written.
#include "app/settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void terminationSignalEndsTheRunCleanly_data();
    void terminationSignalEndsTheRunCleanly();
};

namespace
{

// True once the process has a handler for the signal: until then the signal would kill it.
bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signalNumber - 1)) & 1;
        }
    }
    return false;
}

} // namespace

void TestProgram::terminationSignalEndsTheRunCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestProgram::terminationSignalEndsTheRunCleanly()
{
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString app = dir.filePath("app");
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QFile::copy(VERBALIS_PROGRAM, app + "/Verbalis"));
    QVERIFY(QFile::setPermissions(app + "/Verbalis",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char *name : {"English.kvl", "English.comment", "German.kvl"})
        QVERIFY(QFile::copy(QStringLiteral(VERBALIS_FIXTURES "/e2e/") + name, app + "/" + name));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.path());
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(app);
    program.start(app + "/Verbalis", {"German.kvl"});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catches(program.processId(), signalNumber), 30000);

    QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The program's folder is writable, so the settings are beside the program.
    const verbalis::IniFile settings(QFile::encodeName(app + "/Verbalis.ini").toStdString());
    QCOMPARE(QString::fromStdString(settings.readString("General", "SourceLanguageFile", "")),
             app + "/English.kvl");
    QVERIFY(!QDir(dir.filePath("config")).exists());
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_app_program.moc"
