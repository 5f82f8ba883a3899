// kvl pretranslate: the empty untranslated entries of a translation filled from the user's memory.
#pragma once

#include <string>
#include <vector>

namespace verbalis
{

// How many values an option of the command takes (0 or 1); -1 when it is none of its own.
// --format is known only to be refused.
int pretranslateOptionValues(const std::string &option);

// Returns the exit status; usage errors print the usage and return 2.
int pretranslateCommand(const std::vector<std::string> &args, int codePage, const char *usage);

} // namespace verbalis
