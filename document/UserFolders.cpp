// The user's own folders for settings and data.
#include "document/UserFolders.h"

#include "document/AtomicFile.h"
#include "document/Error.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

const char *homeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *account = getpwuid(getuid()))
        return account->pw_dir;
    return nullptr;
}

} // namespace

std::string xdgFolder(const char *base, const char *home, const char *fallback)
{
    // A relative value is invalid and ignored, as the base directory rules ask.
    if (base && base[0] == '/')
        return base;
    if (!home || home[0] != '/')
        return {};
    std::string folder = home;
    if (folder.back() != '/')
        folder += '/';
    return folder + fallback;
}

std::string userConfigFolder()
{
    return xdgFolder(std::getenv("XDG_CONFIG_HOME"), homeFolder(), ".config");
}

std::string userDataFolder()
{
    return xdgFolder(std::getenv("XDG_DATA_HOME"), homeFolder(), ".local/share");
}

std::string userCacheFolder()
{
    return xdgFolder(std::getenv("XDG_CACHE_HOME"), homeFolder(), ".cache");
}

void createFolders(const std::string &path, unsigned mode)
{
    namespace fs = std::filesystem;
    fs::path folder;
    for (const fs::path &part : fs::path(path).lexically_normal()) {
        folder /= part;
        if (part.empty() || part == "/")
            continue;
        if (mkdir(folder.c_str(), mode) == 0 || errno == EEXIST) {
            struct stat info;
            if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            throw Error(cannotCreateErrorText(absolutePath(folder.string()), ENOTDIR));
        }
        throw Error(cannotCreateErrorText(absolutePath(folder.string()), errno));
    }
}

} // namespace verbalis
