// kvl export and kvl import: a translation to XLIFF or PO and back.
#pragma once

namespace verbalis
{

class CommandArgs;

// Each returns the exit status; usage errors print the usage and return 2. The operands are
// export's SOURCE DEST OUT and import's FILE SOURCE DEST OUT.
int exportCommand(const CommandArgs &args);
int importCommand(const CommandArgs &args);

} // namespace verbalis
