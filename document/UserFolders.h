// The user's own folders for settings and data, found as the XDG base directory rules say.
#pragma once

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
// umask). Throws Error naming the folder when one cannot be created.
void createFolders(const std::string &path, unsigned mode);

} // namespace verbalis
