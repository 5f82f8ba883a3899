// kvl memory: the translation memory from the command line — add, import, export, suggest,
// stats, delete and copy.
#pragma once

#include <string>
#include <vector>

namespace verbalis
{

// How many values an option only kvl memory takes has (1 for --file, --memory, --from and --to;
// 0 for them with "=VALUE"); -1 when it is not one.
int memoryOptionValues(const std::string &option);

// args are what follows "memory". Returns the exit status: 0 done, 1 an error (printed on
// standard error; the memory is unchanged), 2 a usage error (printed with usage).
int memoryCommand(const std::vector<std::string> &args, int codePage, const char *usage);

} // namespace verbalis
