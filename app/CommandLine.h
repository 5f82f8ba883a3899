// The program's command line: "Verbalis [FILE.kvl]".
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace verbalis
{

// The destination file to open after start-up: the first argument after the program's name
// that is not an option (Qt has taken its own options out already). Further ones are ignored.
std::optional<QString> commandLineFile(const QStringList &arguments);

} // namespace verbalis
