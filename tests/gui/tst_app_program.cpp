// The real program, started as a user or a desktop session starts it: a file named on the
// command line, mistakes on it, and SIGTERM, SIGHUP or SIGINT ending the run cleanly with the
// settings written.
#include "app/settings/IniFile.h"
#include "document/RecoveryFile.h"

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
    void terminationDuringTheStartupQuestionEndsTheRunCleanly();
    void mistakeOnTheCommandLineShowsTheUsageAndStartsNothing_data();
    void mistakeOnTheCommandLineShowsTheUsageAndStartsNothing();

private:
    // The program and the sample files in a folder of their own, with settings, data and home
    // inside dir; program is set up to run there.
    QString install(const QTemporaryDir &dir, QProcess &program);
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

QString TestProgram::install(const QTemporaryDir &dir, QProcess &program)
{
    const QString app = dir.filePath("app");
    if (!QDir().mkpath(app) || !QFile::copy(VERBALIS_PROGRAM, app + "/Verbalis") ||
        !QFile::setPermissions(app + "/Verbalis",
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    for (const char *name : {"English.kvl", "English.comment", "German.kvl"}) {
        if (!QFile::copy(QStringLiteral(VERBALIS_FIXTURES "/e2e/") + name, app + "/" + name))
            return {};
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.path());
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("XDG_DATA_HOME", dir.filePath("data"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(app);
    return app;
}

void TestProgram::terminationSignalEndsTheRunCleanly()
{
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess program;
    const QString app = install(dir, program);
    QVERIFY(!app.isEmpty());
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

void TestProgram::terminationDuringTheStartupQuestionEndsTheRunCleanly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess program;
    const QString app = install(dir, program);
    QVERIFY(!app.isEmpty());
    // Changes left behind by a killed run of a new translation: the start asks about them and
    // waits for an answer that never comes.
    using namespace verbalis;
    const std::string source = QFile::encodeName(app + "/English.kvl").toStdString();
    const std::optional<SourceStamp> stamp = sourceStampOf(source);
    QVERIFY(stamp);
    RecoveryContent content{source, {{12, u"Xabc"}}, *stamp};
    const std::string recovery =
        recoveryFolderIn(QFile::encodeName(dir.filePath("data")).toStdString()) + "/" +
        recoveryFileName(source);
    writeRecoveryFile(recovery, content);

    program.start(app + "/Verbalis");
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catches(program.processId(), SIGTERM), 30000);
    QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Whether the signal came before the question or while it was open, it was never
    // answered: the changes are still there for the next start. (The window test of the same
    // case checks the settings, which only a window that exists can write.)
    QVERIFY(QFile::exists(QFile::decodeName(QByteArray::fromStdString(recovery))));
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
    const QString app = install(dir, program);
    QVERIFY(!app.isEmpty());
    program.start(app + "/Verbalis", arguments);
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
    QVERIFY(!QFile::exists(app + "/Verbalis.ini"));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_app_program.moc"
