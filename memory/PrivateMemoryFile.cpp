// The user's own memory files, checked before SQLite opens them by their path.
#include "memory/PrivateMemoryFile.h"

#include "document/UserFolders.h"

namespace verbalis
{

bool checkPrivateMemoryFile(const std::string &path, bool makeFolder)
{
    const std::size_t slash = path.rfind('/');
    // A bare name such as "m.sqlite" gets "." as its folder, and "/m.sqlite" gets "/", where
    // substr(0, 0) would give an empty name.
    const std::string folderPath =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const FileDescriptor folder =
        makeFolder ? openPrivateFolder(folderPath) : openExistingPrivateFolder(folderPath);
    if (folder.get() < 0)
        return false;
    const bool there = checkPrivateFile(folder.get(), name, path);
    // The companions' results are dropped: a missing -wal or -shm does not change the answer,
    // which speaks of the main file alone.
    for (const char *companion : {"-wal", "-shm"})
        checkPrivateFile(folder.get(), name + companion, path + companion);
    return there;
}

} // namespace verbalis
