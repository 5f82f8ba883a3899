// Out of memory is said in one text wherever it happens: in the window and in kvl. Each caller
// below runs into a real failed allocation and must show exceptionText's text for it.
#include "MainFormFixture.h"
#include "MainFormTestSupport.h"
#include "app/window/MainFormUnit.h"
#include "document/Error.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <new>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

// Ten header lines, header line 2 naming the language, and one entry.
QStringList languageFile(const QString &language, const QString &entry)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Xheader %1").arg(i);
    lines[2] = "X" + language;
    lines << "X" + entry;
    return lines;
}

// What a command said on standard error, when it failed with exit status 1.
QString errorOf(QProcess &command)
{
    if (!command.waitForFinished(60000) || command.exitCode() != 1)
        return QStringLiteral("exit status %1").arg(command.exitCode());
    return QString::fromUtf8(command.readAllStandardError()).section('\n', 0, 0);
}

} // namespace

class TestErrors : public MainFormFixture
{
    Q_OBJECT

private slots:
    void outOfMemoryIsSaidOneWay();
};

void TestErrors::outOfMemoryIsSaidOneWay()
{
    SKIP_WHERE_NEW_CANNOT_FAIL();
    // A dictionary whose replacement table asks for a billion entries: Hunspell cannot hold it.
    QDir().mkpath(path("data/hunspell"));
    writeFile(path("data/hunspell/xx_XX.aff"), "SET UTF-8\nREP 1000000000\n");
    writeFile(path("data/hunspell/xx_XX.dic"), "1\nHallo\n");
    writeFile(path("English.kvl"), kvl(languageFile("en", "Hello")));
    writeFile(path("dest.kvl"), kvl(languageFile("xx-XX", "Hallo")));
    const QString text = QString::fromStdString(outOfMemoryText());

    const struct {
        const char *caller;
        QString before; // what the caller says first, such as the file
        std::function<QString()> says;
    } callers[] = {
        {"the text of a caught exception", "",
         [] {
             return QString::fromStdString(
                 exceptionText(std::make_exception_ptr(std::bad_alloc())));
         }},
        {"kvl check --spelling", "",
         [this] {
             QProcess kvl;
             QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
             environment.insert("XDG_DATA_HOME", path("data"));
             kvl.setProcessEnvironment(environment);
             kvl.start(VERBALIS_KVL,
                       {"check", "--spelling", path("English.kvl"), path("dest.kvl")});
             return errorOf(kvl);
         }},
        {"kvl import, from a pipe larger than it may hold", "/dev/stdin: ",
         [this] {
             // The pipe is read whole; kvl may not have the address space for it.
             QProcess shell;
             shell.start("bash", {"-c", QStringLiteral("ulimit -v 400000; head -c 1000000000 "
                                                       "/dev/zero | '%1' import --format po "
                                                       "/dev/stdin '%2' '%3' '%4'")
                                            .arg(VERBALIS_KVL, path("English.kvl"),
                                                 path("dest.kvl"), path("out.kvl"))});
             return errorOf(shell);
         }},
        {"the window, opening the document", "",
         [this] {
             createForm();
             m_dialogs->openAnswers << path("dest.kvl");
             m_form->miOpen->trigger();
             const QString shown = m_dialogs->log.filter("error|").value(0);
             m_dialogs->log.clear();
             // The window ends its sentences with a full stop.
             return shown.endsWith('.') ? shown.section('|', 2).chopped(1) : shown;
         }},
    };
    for (const auto &caller : callers) {
        const QString trace = QStringLiteral(" (%1)").arg(caller.caller);
        QCOMPARE(caller.says() + trace, caller.before + text + trace);
    }
    QVERIFY(!QFile::exists(path("out.kvl")));
}

QTEST_MAIN(TestErrors)
#include "tst_app_errors.moc"
