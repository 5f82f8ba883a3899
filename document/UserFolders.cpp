// The user's own folders for settings and data.
#include "document/UserFolders.h"

#include "document/AtomicFile.h"
#include "document/Error.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

// Works out where the user's settings, data and cache live, and creates and checks folders and
// files there. Each user folder function passes its environment variable and the home folder to
// xdgFolder, which only builds a string and touches no disk. openPrivateFolder first creates the
// path and then checks it through an open descriptor. That descriptor is what checkPrivateFile
// takes to look at a file inside before it is opened.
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
    // A null, empty or relative home gives an empty string, which callers must take as no folder
    // at all.
    if (!home || home[0] != '/')
        return {};
    std::string folder = home;
    // Keeps a home of "/" from giving "//.config"; "/home/u" gives "/home/u/.config".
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

int makeFolders(const std::string &path, unsigned mode, std::string &failed)
{
    namespace fs = std::filesystem;
    fs::path folder;
    // "/a/b" yields "/", "a" and "b", so folder grows to "/a" and then "/a/b", with one mkdir for
    // each. Normalising first removes "." and "..", so "/a/../b" makes only "/b". A trailing slash
    // yields an empty last part, skipped like the root.
    for (const fs::path &part : fs::path(path).lexically_normal()) {
        folder /= part;
        if (part.empty() || part == "/")
            continue;
        int code = 0;
        // Trying mkdir before looking means that another process making the same folder meanwhile
        // does no harm: EEXIST is then settled below.
        if (mkdir(folder.c_str(), mode) != 0) {
            struct stat info;
            code = errno;
            // stat follows links, so a link to a folder counts as a folder here; a file or a
            // dangling link becomes ENOTDIR.
            if (code == EEXIST)
                code = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
        }
        if (code != 0) {
            failed = folder.string();
            return code;
        }
    }
    return 0;
}

void createFolders(const std::string &path, unsigned mode)
{
    std::string failed;
    if (const int code = makeFolders(path, mode, failed); code != 0)
        throw Error(cannotCreateErrorText(absolutePath(failed), code));
}

namespace
{

Error unsafeFolder(const std::string &path, const char *reason)
{
    return Error("The folder \"" + absolutePath(path) + "\" is not safe for private files: " +
                 reason + ". It must be a folder of your own that no one else may write into.");
}

// The folder at path, checked: a folder of the user's own, closed to others' writes, not a
// symbolic link. An invalid descriptor when there is none, if missing may be.
FileDescriptor checkedPrivateFolder(const std::string &path, bool mayBeMissing)
{
    // Without following a link in its place, so that what is checked is what is written into.
    FileDescriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (folder.get() < 0) {
        // Kept before lstat, which may overwrite errno. The error from open alone need not tell a
        // link from another non-folder, so lstat finds the exact reason.
        const int code = errno;
        if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            throw unsafeFolder(path, "it is a symbolic link");
        if (code == ENOENT && mayBeMissing)
            return folder;
        throw Error(cannotCreateErrorText(absolutePath(path), code));
    }
    // Asks the open descriptor rather than the path, so the answers are about the very folder that
    // is returned.
    if (fstat(folder.get(), &info) != 0) {
        const int code = errno;
        throw Error(cannotCreateErrorText(absolutePath(path), code));
    }
    if (info.st_uid != geteuid())
        throw unsafeFolder(path, "it belongs to another user");
    // Only write bits count: 0755 passes, 0775 is refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw unsafeFolder(path, "others may write into it");
    return folder;
}

} // namespace

FileDescriptor openPrivateFolder(const std::string &path)
{
    // A link to a folder gets through this step, since makeFolders accepts it; the check that
    // follows refuses it.
    createFolders(path, 0700);
    return checkedPrivateFolder(path, false);
}

FileDescriptor openExistingPrivateFolder(const std::string &path)
{
    return checkedPrivateFolder(path, true);
}

bool checkPrivateFile(int folder, const std::string &name, const std::string &path)
{
    struct stat info;
    // Looks the name up in the open folder without following a link; path serves only the
    // messages.
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int code = errno;
        if (code == ENOENT)
            return false;
        throw Error("The file \"" + absolutePath(path) +
                    "\" cannot be looked at: " + systemMessage(code) + ".");
    }
    const auto refuse = [&](const char *reason) {
        return Error("The file \"" + absolutePath(path) + "\" is not safe to open: " + reason +
                     ". It must be a regular file of your own.");
    };
    if (S_ISLNK(info.st_mode))
        throw refuse("it is a symbolic link");
    if (!S_ISREG(info.st_mode))
        throw refuse("it is not a regular file");
    if (info.st_uid != geteuid())
        throw refuse("it belongs to another user");
    return true;
}

} // namespace verbalis
