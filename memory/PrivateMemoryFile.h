// The memory files that are the user's own: the memory in the user's data folder and the team
// memory's queues. They are opened as the recovery file is: only in a folder of the user's own
// that no one else may write into, only as regular files of the user's own, never through a
// symbolic link. A queue file someone else put there would otherwise have its units sent to the
// team memory on the user's connection.
#pragma once

#include <string>

namespace verbalis
{

// Checks the memory file at path, and the -wal and -shm files SQLite keeps beside it, before it
// is opened; makes its folder (0700) first when makeFolder. Returns whether the file is there;
// throws Error naming the folder or the file that is not safe to open. Once checked, nothing
// but the user's own programs can put another file in its place.
bool checkPrivateMemoryFile(const std::string &path, bool makeFolder);

} // namespace verbalis
