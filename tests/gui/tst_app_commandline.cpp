// The program's command line: what reaches Qt, what is a file and what is a mistake.
#include "app/window/CommandLine.h"

#include <QtTest>

#include <vector>

using namespace verbalis;
using Action = CommandLine::Action;

// Checks the two steps of reading a command line apart from each other: cutting the raw argv at
// "--", then judging what is left together with the file names taken out. Qt Test calls the slot
// ending in _data first to fill a table, then runs the slot of the same name without the suffix
// once for each row.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void namesAfterTheEndOfOptionsAreHiddenFromQt_data();
    void namesAfterTheEndOfOptionsAreHiddenFromQt();
    void argumentsAreAFileAnOptionOrAMistake_data();
    void argumentsAreAFileAnOptionOrAMistake();
};

void TestCommandLine::namesAfterTheEndOfOptionsAreHiddenFromQt_data()
{
    // QFETCH looks the columns up by these names and types, so a change here needs the same change
    // in the test function.
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<int>("qtArgc");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("no end of options")
        << QStringList{"Verbalis", "-style", "fusion", "a.kvl"} << 4 << QStringList{};
    // "--" is at index 3, so Qt keeps the three entries before it. The "--" itself lands on
    // neither side.
    QTest::newRow("Qt's options before it, files after it")
        << QStringList{"Verbalis", "-style", "fusion", "--", "-reverse", "-x.kvl"} << 3
        << QStringList{"-reverse", "-x.kvl"};
    QTest::newRow("only the first one ends the options")
        << QStringList{"Verbalis", "--", "--", "-platform"} << 1 << QStringList{"--", "-platform"};
    QTest::newRow("nothing after it") << QStringList{"Verbalis", "--"} << 1 << QStringList{};
    // Both begin with two dashes, but neither equals "--", so all three entries stay with Qt.
    QTest::newRow("not a lone one") << QStringList{"Verbalis", "---", "--x"} << 3 << QStringList{};
}

void TestCommandLine::namesAfterTheEndOfOptionsAreHiddenFromQt()
{
    QFETCH(QStringList, argv);
    QFETCH(int, qtArgc);
    QFETCH(QStringList, files);
    // Owns the characters that pointers refers to, so it has to outlive the checks below.
    std::vector<QByteArray> bytes;
    for (const QString &argument : argv)
        bytes.push_back(argument.toUtf8());
    std::vector<char *> pointers;
    // By reference: data() of a copy would dangle after each round.
    for (QByteArray &argument : bytes)
        pointers.push_back(argument.data());
    // Not counted in the argc passed below. Without a "--", qtArgc is the full count and the null
    // check reads this very element.
    pointers.push_back(nullptr);

    const EndOfOptions split = splitAtEndOfOptions(int(argv.size()), pointers.data());
    QCOMPARE(split.qtArgc, qtArgc);
    QCOMPARE(split.files, files);
    // What Qt sees ends there, as an argv does.
    QCOMPARE(pointers[std::size_t(qtArgc)], nullptr);
    for (int i = 0; i < qtArgc; ++i)
        QCOMPARE(QString::fromUtf8(pointers[std::size_t(i)]), argv.at(i));
}

void TestCommandLine::argumentsAreAFileAnOptionOrAMistake_data()
{
    // arguments: as Qt leaves them (program name first); files: those after "--".
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("file");    // empty: none
    QTest::addColumn<QString>("mistake"); // empty: none

    QTest::newRow("nothing") << QStringList{"Verbalis"} << QStringList{} << Action::Start
                             << QString() << QString();
    QTest::newRow("a file") << QStringList{"Verbalis", "German.kvl"} << QStringList{}
                            << Action::Start << "German.kvl" << QString();
    // Both lists hold an empty string here; neither counts as a file, or the row would end as more
    // than one file.
    QTest::newRow("an empty argument is skipped")
        << QStringList{"Verbalis", "", "a.kvl"} << QStringList{""} << Action::Start << "a.kvl"
        << QString();
    QTest::newRow("a lone dash is a file name")
        << QStringList{"Verbalis", "-"} << QStringList{} << Action::Start << "-" << QString();
    QTest::newRow("after the end of options, a dash is part of the name")
        << QStringList{"Verbalis"} << QStringList{"-x.kvl"} << Action::Start << "-x.kvl"
        << QString();
    QTest::newRow("a name like one of Qt's options, after the end of options")
        << QStringList{"Verbalis"} << QStringList{"-reverse"} << Action::Start << "-reverse"
        << QString();
    // The same name is accepted in an earlier row; only the list it arrives in differs.
    QTest::newRow("a file name with a dash, without the end of options")
        << QStringList{"Verbalis", "-x.kvl"} << QStringList{} << Action::ShowMistake << QString()
        << "unknown option \"-x.kvl\"";
    QTest::newRow("an unknown long option")
        << QStringList{"Verbalis", "a.kvl", "--verbose"} << QStringList{} << Action::ShowMistake
        << QString() << "unknown option \"--verbose\"";
    // Files are counted over both lists, and the message names those from arguments first.
    QTest::newRow("two files") << QStringList{"Verbalis", "a.kvl"} << QStringList{"-b.kvl"}
                               << Action::ShowMistake << QString()
                               << "more than one file: \"a.kvl\", \"-b.kvl\"";
    // Help wins over the file: none is expected although a.kvl was given.
    QTest::newRow("help") << QStringList{"Verbalis", "a.kvl", "--help"} << QStringList{}
                          << Action::ShowHelp << QString() << QString();
    QTest::newRow("short help") << QStringList{"Verbalis", "-h"} << QStringList{}
                                << Action::ShowHelp << QString() << QString();
    QTest::newRow("help after the end of options is a file")
        << QStringList{"Verbalis"} << QStringList{"--help"} << Action::Start << "--help"
        << QString();
}

void TestCommandLine::argumentsAreAFileAnOptionOrAMistake()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(Action, action);
    QFETCH(QString, file);
    QFETCH(QString, mistake);
    const CommandLine parsed = parseCommandLine(arguments, files);
    QCOMPARE(parsed.action, action);
    // An empty cell expects nullopt, so a result holding an empty string would fail.
    QCOMPARE(parsed.file, file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    QCOMPARE(parsed.mistake, mistake);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_app_commandline.moc"
