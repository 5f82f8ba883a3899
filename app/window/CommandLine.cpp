// The program's command line.
#include "app/window/CommandLine.h"

#include <QFile>

#include <cstring>

namespace verbalis
{

// Turns argv into a CommandLine in two passes. splitAtEndOfOptions edits argv in place, so it has
// to run before the application object is made, which is then given qtArgc as its count.
// parseCommandLine takes the arguments Qt left over together with the files split off here, and
// changes neither list; the first help request or unknown option ends its scan, and the number of
// files is judged last.
EndOfOptions splitAtEndOfOptions(int argc, char **argv)
{
    EndOfOptions split{argc, {}};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            split.qtArgc = i;
            for (int j = i + 1; j < argc; ++j)
                split.files << QFile::decodeName(argv[j]);
            // Keeps the rule that argv[argc] is null for the shortened count. With "Verbalis
            // -reverse -- -a.kvl", i is 2: Qt sees two arguments and files holds "-a.kvl". A
            // second "--" would be a file name too.
            argv[i] = nullptr;
            break;
        }
    }
    return split;
}

namespace
{

CommandLine asking(CommandLine::Action action, QString mistake = {})
{
    CommandLine result;
    result.action = action;
    result.mistake = std::move(mistake);
    return result;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const QStringList &files)
{
    QStringList named;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The first option met decides: "-h -x" shows the help, "-x -h" reports "-x".
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return asking(CommandLine::Action::ShowHelp);
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            return asking(CommandLine::Action::ShowMistake,
                          QStringLiteral("unknown option \"%1\"").arg(argument));
        }
        if (!argument.isEmpty())
            named << argument;
    }
    for (const QString &file : files) {
        if (!file.isEmpty())
            named << file;
    }
    // Names from both lists count together, so "a.kvl -- b.kvl" is a mistake as well.
    if (named.size() > 1) {
        return asking(CommandLine::Action::ShowMistake,
                      QStringLiteral("more than one file: \"%1\"").arg(named.join("\", \"")));
    }
    CommandLine result;
    if (!named.isEmpty())
        result.file = named.first();
    return result;
}

QString commandLineUsage(const QString &program)
{
    // arg() fills both places marked %1, the usage line and the example.
    return QStringLiteral(
               "Usage: %1 [OPTION]... [--] [FILE.kvl]\n"
               "Starts with a new translation of the source language file; FILE.kvl, when\n"
               "given, is then opened as the translation, as File > Open does.\n"
               "\n"
               "  -h, --help  show this text and end\n"
               "  --          end of the options: what follows is a file name, even one\n"
               "              beginning with \"-\" (%1 -- -draft.kvl)\n"
               "\n"
               "Qt's own options (such as -platform NAME, -style NAME, -reverse) are taken\n"
               "before \"--\".\n")
        .arg(program);
}

} // namespace verbalis
