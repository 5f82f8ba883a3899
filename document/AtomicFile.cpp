// Safe replacement of a file: temporary file, flush, rename.
#include "document/AtomicFile.h"

#include "document/Error.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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

namespace
{

// Follows a chain of symbolic links to the file it finally names (which may not exist yet).
std::string resolveLinks(const std::string &path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length < 0)
            return current;
        fs::path next(std::string(target, static_cast<std::size_t>(length)));
        if (next.is_relative())
            next = fs::path(current).parent_path() / next;
        current = next.lexically_normal().string();
    }
    return current;
}

unsigned currentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

AtomicFile::AtomicFile(const std::string &path)
    : m_fullPath(absolutePath(path)), m_targetPath(resolveLinks(m_fullPath))
{
    struct stat info;
    if (stat(m_targetPath.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw Error(cannotCreateErrorText(m_fullPath, EISDIR));
        if (access(m_targetPath.c_str(), W_OK) != 0)
            throw Error(cannotCreateErrorText(m_fullPath, errno));
        m_targetExists = true;
        m_mode = info.st_mode & 07777;
        m_uid = info.st_uid;
        m_gid = info.st_gid;
    } else {
        m_mode = 0666 & ~currentUmask();
    }

    fs::path target(m_targetPath);
    std::string folder = target.parent_path().string();
    if (folder.empty())
        folder = ".";
    std::string pattern = folder + "/." + target.filename().string() + ".verbalis-XXXXXX";
    m_fd = mkstemp(pattern.data());
    if (m_fd < 0)
        throw Error(cannotCreateErrorText(m_fullPath, errno));
    m_tempPath = pattern;
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::discard()
{
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void AtomicFile::write(std::string_view bytes)
{
    const char *data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(m_fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            discard();
            throw Error(streamWriteErrorText());
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

void AtomicFile::commit()
{
    if (m_targetExists && fchown(m_fd, m_uid, m_gid) != 0) {
        // Only root may give a file away; anyone else keeps their own ownership.
    }
    if (fchmod(m_fd, m_mode) != 0 || fsync(m_fd) != 0) {
        discard();
        throw Error(streamWriteErrorText());
    }
    int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0) {
        discard();
        throw Error(streamWriteErrorText());
    }
    if (rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0) {
        int code = errno;
        discard();
        throw Error(cannotCreateErrorText(m_fullPath, code));
    }
    m_tempPath.clear();

    // Make the rename itself durable.
    std::string folder = fs::path(m_targetPath).parent_path().string();
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}

} // namespace verbalis
