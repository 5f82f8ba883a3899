// The program's command line.
#include "app/CommandLine.h"

namespace verbalis
{

// Scans from index 1 for the first non-empty argument without a leading dash; a lone "-" is
// skipped too.
std::optional<QString> commandLineFile(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return std::nullopt;
}

} // namespace verbalis
