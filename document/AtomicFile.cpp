// Safe replacement of a file: an unnamed or short-named temporary, flushed and put in place; an
// in-place write with a backup copy where the folder takes no new files.
#include "document/AtomicFile.h"

#include "document/Error.h"
#include "document/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace verbalis
{

namespace fs = std::filesystem;

std::string absolutePath(const std::string &path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return path;
    return absolute.lexically_normal().string();
}

std::string backupFolder()
{
    const std::string cache = userCacheFolder();
    return cache.empty() ? cache : cache + "/Verbalis";
}

namespace
{

constexpr int MaxLinks = 40; // as the kernel allows

void closeQuietly(int &fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// "a/b/c" -> {"a/b", "c"}; "c" -> {"", "c"}; "/c" -> {"/", "c"}.
std::pair<std::string, std::string> splitLast(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {std::string(), path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

int openFolder(int base, const std::string &folder)
{
    return openat(base, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The content of the symbolic link name in folder; sets errno and returns false on failure.
bool readLinkAt(int folder, const std::string &name, std::string &target)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        if (std::size_t(length) < buffer.size()) {
            target.assign(buffer.data(), std::size_t(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A short name for a temporary file that says which program left it.
std::string temporaryName()
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}() ^ (std::uint64_t(getpid()) << 32)};
    std::string name = ".verbalis-";
    for (int i = 0; i < 6; ++i)
        name.push_back(Letters[random() % (sizeof Letters - 1)]);
    return name;
}

bool refusesNewFiles(int code)
{
    return code == EACCES || code == EPERM || code == EROFS;
}

// Copies the whole content of from over the start of to; the number of bytes, or -1 (errno set).
long long copyContent(int from, int to)
{
    std::vector<char> buffer(std::size_t(1) << 20);
    long long offset = 0;
    for (;;) {
        const ssize_t got = pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            return offset;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put =
                pwrite(to, buffer.data() + done, std::size_t(got - done), offset + done);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            done += put;
        }
        offset += got;
    }
}

} // namespace

AtomicFile::AtomicFile(const std::string &path, Method preferred) : m_fullPath(absolutePath(path))
{
    try {
        if (path.empty())
            throw Error(cannotCreateErrorText(m_fullPath, ENOENT));

        // Each link is followed from the folder that holds it, as the kernel does, so that ".."
        // in a link's target climbs from where the link really lies.
        auto [folder, name] = splitLast(path);
        m_folder = openFolder(AT_FDCWD, folder);
        if (m_folder < 0)
            throw Error(cannotCreateErrorText(m_fullPath, errno));
        struct stat info;
        for (int links = 0;; ++links) {
            if (name.empty() || name == "." || name == "..")
                throw Error(cannotCreateErrorText(m_fullPath, EISDIR));
            if (fstatat(m_folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    throw Error(cannotCreateErrorText(m_fullPath, errno));
                break; // a new file
            }
            if (!S_ISLNK(info.st_mode)) {
                m_targetExists = true;
                break;
            }
            std::string target;
            if (links == MaxLinks)
                throw Error(cannotCreateErrorText(m_fullPath, ELOOP));
            if (!readLinkAt(m_folder, name, target))
                throw Error(cannotCreateErrorText(m_fullPath, errno));
            if (target.empty())
                throw Error(cannotCreateErrorText(m_fullPath, ENOENT));
            auto [linkFolder, linkName] = splitLast(target);
            const int next = openFolder(target[0] == '/' ? AT_FDCWD : m_folder, linkFolder);
            const int code = errno;
            closeQuietly(m_folder);
            m_folder = next;
            if (m_folder < 0)
                throw Error(cannotCreateErrorText(m_fullPath, code));
            name = linkName;
        }
        m_name = name;
        checkTarget(info);
        openTemporary(preferred);
    } catch (...) {
        discard();
        closeQuietly(m_folder);
        throw;
    }
}

AtomicFile::AtomicFile(int folder, const std::string &name, const std::string &path)
    : m_fullPath(absolutePath(path)), m_name(name), m_private(true)
{
    try {
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            throw Error(cannotCreateErrorText(m_fullPath, EINVAL));
        m_folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (m_folder < 0)
            throw Error(cannotCreateErrorText(m_fullPath, errno));
        struct stat info;
        if (fstatat(m_folder, m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            m_targetExists = !S_ISLNK(info.st_mode); // a link is replaced like a missing file
        else if (errno != ENOENT)
            throw Error(cannotCreateErrorText(m_fullPath, errno));
        checkTarget(info);
        openTemporary(Method::Unnamed);
    } catch (...) {
        discard();
        closeQuietly(m_folder);
        throw;
    }
}

void AtomicFile::checkTarget(const struct stat &info)
{
    if (!m_targetExists)
        return;
    if (S_ISDIR(info.st_mode))
        throw Error(cannotCreateErrorText(m_fullPath, EISDIR));
    // A device or a pipe is never replaced by a plain file.
    if (!S_ISREG(info.st_mode))
        throw Error(cannotCreateErrorText(m_fullPath, EINVAL));
    if (m_private)
        return; // replaced by the user's own file, whatever it allowed
    if (faccessat(m_folder, m_name.c_str(), W_OK, AT_EACCESS) != 0)
        throw Error(cannotCreateErrorText(m_fullPath, errno));
    m_mode = info.st_mode & 07777;
    m_uid = info.st_uid;
    m_gid = info.st_gid;
}

AtomicFile::~AtomicFile()
{
    discard();
    closeQuietly(m_folder);
}

void AtomicFile::openTemporary(Method preferred)
{
    // A new file gets 0666 less the umask from the kernel; an existing file's mode is copied at
    // commit, and until then nobody else may read the new content.
    const mode_t createMode = m_targetExists || m_private ? 0600 : 0666;
    int refusal = 0;
#if defined(O_TMPFILE)
    if (preferred == Method::Unnamed) {
        const int fd = openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
        if (fd >= 0) {
            // Naming it later goes through /proc, or needs privileges without it.
            struct stat info;
            const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
            if (stat(procPath.c_str(), &info) == 0 || geteuid() == 0) {
                m_fd = fd;
                m_method = Method::Unnamed;
                return;
            }
            close(fd);
        } else if (refusesNewFiles(errno)) {
            refusal = errno;
        }
        // Anything else: the file system has no unnamed files; try a named one.
    }
#else
    (void)preferred;
#endif
    for (int attempt = 0; refusal == 0 && attempt < 100; ++attempt) {
        std::string name = temporaryName();
        const int fd = openat(m_folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd >= 0) {
            m_fd = fd;
            m_tempName = std::move(name);
            m_method = Method::Named;
            return;
        }
        if (errno == EEXIST)
            continue;
        if (!refusesNewFiles(errno))
            throw Error(cannotCreateErrorText(m_fullPath, errno));
        refusal = errno;
    }
    if (refusal == 0)
        refusal = EEXIST;
    if (!openInPlace())
        throw Error(cannotCreateErrorText(m_fullPath, refusal));
}

bool AtomicFile::openInPlace()
{
    if (!m_targetExists || m_private)
        return false;
    const int fd = openat(m_folder, m_name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_method = Method::InPlace;
    makeBackup();
    return true;
}

void AtomicFile::makeBackup()
{
    const std::string folder = backupFolder();
    if (folder.empty())
        throw Error(cannotCreateErrorText(m_fullPath, ENOENT));
    std::string failed;
    if (int code = makeFolders(folder, 0700, failed); code != 0)
        throw Error(cannotCreateErrorText(m_fullPath, code));
    std::string pattern = folder + "/" + m_name.substr(0, 200) + ".XXXXXX";
    int backup = mkostemp(pattern.data(), O_CLOEXEC);
    if (backup < 0)
        throw Error(cannotCreateErrorText(m_fullPath, errno));
    m_backupPath = pattern;
    const long long size = copyContent(m_fd, backup);
    int code = size < 0 ? errno : 0;
    if (code == 0 && fsync(backup) != 0)
        code = errno;
    if (close(backup) != 0 && code == 0)
        code = errno;
    if (code != 0) {
        removeBackup();
        throw Error(cannotCreateErrorText(m_fullPath, code));
    }
    m_oldSize = std::uint64_t(size);
}

bool AtomicFile::restoreBackup()
{
    const int backup = open(m_backupPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (backup < 0)
        return false;
    const bool restored = copyContent(backup, m_fd) == static_cast<long long>(m_oldSize) &&
                          ftruncate(m_fd, static_cast<off_t>(m_oldSize)) == 0 && fsync(m_fd) == 0;
    close(backup);
    return restored;
}

void AtomicFile::removeBackup()
{
    if (!m_backupPath.empty()) {
        unlink(m_backupPath.c_str());
        m_backupPath.clear();
    }
}

void AtomicFile::discard()
{
    if (m_method == Method::InPlace) {
        if (m_fd >= 0 && m_touched && !restoreBackup()) {
            m_backupPath.clear(); // the only copy of the old content: keep it
        }
        removeBackup();
        m_touched = false;
    }
    closeQuietly(m_fd);
    if (!m_tempName.empty()) {
        unlinkat(m_folder, m_tempName.c_str(), 0);
        m_tempName.clear();
    }
}

void AtomicFile::failWrite()
{
    std::string text = streamWriteErrorText();
    if (m_method == Method::InPlace && m_touched && !restoreBackup()) {
        // Say where the old content still is.
        text += "\r\n" + previousVersionText(m_backupPath);
        m_backupPath.clear();
    }
    m_touched = false;
    discard();
    throw Error(text);
}

void AtomicFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        throw Error(streamWriteErrorText());
    if (m_method == Method::InPlace)
        m_touched = true;
    const char *data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = m_method == Method::InPlace
                                    ? pwrite(m_fd, data, left, static_cast<off_t>(m_written))
                                    : ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWrite();
        }
        data += written;
        left -= std::size_t(written);
        m_written += std::uint64_t(written);
    }
}

void AtomicFile::commit()
{
    if (m_fd < 0)
        throw Error(streamWriteErrorText());
    if (m_method == Method::InPlace) {
        m_touched = true;
        if (ftruncate(m_fd, static_cast<off_t>(m_written)) != 0 || fsync(m_fd) != 0)
            failWrite();
        m_touched = false; // the new content is on disk; the copy is no longer needed
        discard();
        return;
    }

    if (m_private) {
        // Exactly the user's alone, whatever the umask took away.
        if (fchmod(m_fd, 0600) != 0)
            failWrite();
    } else if (m_targetExists) {
        // Only root may give a file away; anyone else keeps at least the file's group, when
        // they belong to it.
        if (fchown(m_fd, m_uid, m_gid) != 0 && fchown(m_fd, uid_t(-1), m_gid) != 0) {
            // Not in the group either: the new file keeps the user's own.
        }
        // After the change of owner, which clears the set-user-ID and set-group-ID bits.
        if (fchmod(m_fd, m_mode) != 0)
            failWrite();
    }
    if (fsync(m_fd) != 0)
        failWrite();

    if (m_method == Method::Named) {
        int fd = m_fd;
        m_fd = -1;
        if (close(fd) != 0)
            failWrite();
        if (renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) != 0) {
            const int code = errno;
            discard();
            throw Error(cannotCreateErrorText(m_fullPath, code));
        }
        m_tempName.clear();
    } else {
        linkIntoPlace();
        closeQuietly(m_fd);
    }

    // Make the new name itself durable.
    const int folder = openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

void AtomicFile::linkIntoPlace()
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
    auto link = [&](const std::string &name) {
        if (linkat(AT_FDCWD, procPath.c_str(), m_folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        const int code = errno;
#if defined(AT_EMPTY_PATH)
        if (code == ENOENT && linkat(m_fd, "", m_folder, name.c_str(), AT_EMPTY_PATH) == 0)
            return 0;
#endif
        return code;
    };

    // A new file takes its name directly; an existing one is replaced by a rename, which needs
    // a name for a moment.
    if (!m_targetExists) {
        const int code = link(m_name);
        if (code == 0)
            return;
        if (code != EEXIST) {
            discard();
            throw Error(cannotCreateErrorText(m_fullPath, code));
        }
    }
    for (int attempt = 0;; ++attempt) {
        std::string name = temporaryName();
        const int code = link(name);
        if (code == 0) {
            m_tempName = std::move(name);
            break;
        }
        if (code != EEXIST || attempt == 100) {
            discard();
            throw Error(cannotCreateErrorText(m_fullPath, code));
        }
    }
    if (renameat(m_folder, m_tempName.c_str(), m_folder, m_name.c_str()) != 0) {
        const int code = errno;
        discard();
        throw Error(cannotCreateErrorText(m_fullPath, code));
    }
    m_tempName.clear();
}

} // namespace verbalis
