// The real program, started as a user or a desktop session starts it: a file named on the
// command line, mistakes on it, and SIGTERM, SIGHUP or SIGINT ending the run cleanly with the
// settings written.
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
    void mistakeOnTheCommandLineShowsTheUsageAndStartsNothing_data();
    void mistakeOnTheCommandLineShowsTheUsageAndStartsNothing();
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

// The program, copied with a small document into dir's "app" folder, and its environment:
// offscreen, with every user folder inside dir, started in that folder.
void prepare(const QTemporaryDir &dir, QProcess &program)
{
    const QString app = dir.filePath("app");
    QVERIFY(QDir().mkpath(app));
    QVERIFY(QFile::copy(VERBALIS_PROGRAM, app + "/Verbalis"));
    QVERIFY(QFile::setPermissions(app + "/Verbalis",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char *name : {"English.kvl", "English.comment", "German.kvl"})
        QVERIFY(QFile::copy(QStringLiteral(VERBALIS_FIXTURES "/e2e/") + name, app + "/" + name));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.path());
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(app);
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
    QProcess program;
    prepare(dir, program);
    // A file named like one of Qt's options is the program's after "--".
    QVERIFY(QFile::copy(app + "/German.kvl", app + "/-reverse"));
    program.start(app + "/Verbalis", {"-style", "fusion", "--", "-reverse"});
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

void TestProgram::mistakeOnTheCommandLineShowsTheUsageAndStartsNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // the program's line on standard error; empty: none
    QTest::newRow("a file name with a dash")
        << QStringList{"-x.kvl"} << 2 << "Verbalis: unknown option \"-x.kvl\"";
    QTest::newRow("after Qt's own options")
        << QStringList{"-style", "fusion", "-platform", "offscreen", "--verbose", "a.kvl"} << 2
        << "Verbalis: unknown option \"--verbose\"";
    QTest::newRow("two files") << QStringList{"a.kvl", "--", "b.kvl"} << 2
                               << "Verbalis: more than one file: \"a.kvl\", \"b.kvl\"";
    QTest::newRow("help") << QStringList{"--help"} << 0 << QString();
}

void TestProgram::mistakeOnTheCommandLineShowsTheUsageAndStartsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess program;
    prepare(dir, program);
    program.start(dir.filePath("app/Verbalis"), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);

    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    const QString usage = error.isEmpty() ? output : errors;
    // Qt may warn on standard error too.
    if (error.isEmpty())
        QVERIFY2(!errors.contains("Verbalis:"), qPrintable(errors));
    else
        QVERIFY2(errors.split(QLatin1Char('\n')).contains(error), qPrintable(errors));
    QVERIFY2(usage.contains("Usage: Verbalis [OPTION]... [--] [FILE.kvl]\n"), qPrintable(usage));
    // No window was made: it would have written its settings.
    QVERIFY(!QFile::exists(dir.filePath("app/Verbalis.ini")));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_app_program.moc"
