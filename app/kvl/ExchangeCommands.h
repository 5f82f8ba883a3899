// kvl export and kvl import: a translation to XLIFF or PO and back.
#pragma once

#include <string>
#include <vector>

namespace verbalis
{

// How many values an option of the two commands takes (0 or 1); -1 when it is not theirs.
int exchangeOptionValues(const std::string &option);

// Each returns the exit status; usage errors print the usage and return 2.
int exportCommand(const std::vector<std::string> &args, int codePage, const char *usage);
int importCommand(const std::vector<std::string> &args, int codePage, const char *usage);

} // namespace verbalis
