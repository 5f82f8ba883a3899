// The user's own folders for settings and data, found as the XDG base directory rules say.
#pragma once

#include "document/FileDescriptor.h"

#include <string>

namespace verbalis
{

// base names an XDG base folder when it is an absolute path; otherwise home followed by
// fallback (".config" or ".local/share"). Empty when neither gives a folder.
std::string xdgFolder(const char *base, const char *home, const char *fallback);

// $XDG_CONFIG_HOME, else ~/.config; $XDG_DATA_HOME, else ~/.local/share. Without $HOME, the
// home folder of the user's account.
std::string userConfigFolder();
std::string userDataFolder();
// $XDG_CACHE_HOME, else ~/.cache.
std::string userCacheFolder();

// Creates the folder and any missing parents, each with the given permissions (before the
// umask); folders already there are taken as they are. Returns 0, or the errno of the failure
// with failed set to the folder that could not be made (ENOTDIR: something else has its name).
int makeFolders(const std::string &path, unsigned mode, std::string &failed);

// makeFolders, throwing Error naming the folder that could not be created.
void createFolders(const std::string &path, unsigned mode);

// Creates the folder as createFolders does with 0700 and opens it for files that only the user
// may touch. An existing one must be a folder of the user's own that neither group nor others
// may write into, and not a symbolic link; anything else is refused with an Error naming it.
// The open folder is what the files are made in, so it cannot be swapped after the check.
FileDescriptor openPrivateFolder(const std::string &path);

// The folder as openPrivateFolder checks it, without creating it: an invalid descriptor when
// there is no such folder.
FileDescriptor openExistingPrivateFolder(const std::string &path);

// Checks the file name in folder (opened by one of the two above) before something that takes
// a path opens it (path, for messages): true for a regular file of the user's own, false when
// there is none. A symbolic link, a folder, a pipe or a device, and another user's file are
// refused with an Error naming it. Since no one else may write into the folder, what was
// checked is what is opened.
bool checkPrivateFile(int folder, const std::string &name, const std::string &path);

} // namespace verbalis
