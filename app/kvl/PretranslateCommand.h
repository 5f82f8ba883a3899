// kvl pretranslate: the empty untranslated entries of a translation filled from the user's memory.
#pragma once

namespace verbalis
{

class CommandArgs;

// SOURCE DEST OUT. Returns the exit status; usage errors print the usage and return 2.
int pretranslateCommand(const CommandArgs &args);

} // namespace verbalis
