// The program's command line: "Verbalis [OPTION]... [--] [FILE.kvl]".
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace verbalis
{

// The arguments after the first "--": file names, whatever they look like. Qt takes arguments
// such as "-reverse" or "-style" for its own wherever they stand, so these must be out of its
// sight before the application object reads argv.
struct EndOfOptions {
    int qtArgc;        // how many of argv Qt may see: the program's name and what precedes "--"
    QStringList files; // what follows "--", decoded as file names
};

// Finds the first "--" after the program's name, takes what follows out of Qt's sight (argv
// ends at the "--", which becomes a null pointer) and hands it back.
EndOfOptions splitAtEndOfOptions(int argc, char **argv);

// What the command line asks for.
struct CommandLine {
    enum class Action {
        Start,       // start, and open file if there is one
        ShowHelp,    // -h, --help: the usage text on standard output, exit status 0
        ShowMistake, // the mistake and the usage text on standard error, exit status 2
    };
    Action action = Action::Start;
    std::optional<QString> file; // the destination file to open after start-up
    QString mistake;             // ShowMistake: what was wrong
};

// arguments: the program's name and the arguments before "--" that Qt left
// (QCoreApplication::arguments()); files: those after "--". Anything beginning with "-" before
// "--" is an option, and an unknown one is a mistake; a lone "-" is a file name and an empty
// argument is skipped. At most one file may be named.
CommandLine parseCommandLine(const QStringList &arguments, const QStringList &files = {});

// The usage text, naming the program as program.
QString commandLineUsage(const QString &program);

} // namespace verbalis
