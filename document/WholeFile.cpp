// Reading a whole regular file with one read, or a pipe to its end.
#include "document/WholeFile.h"

#include "document/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

int unreadableFileError(const struct stat &info, const WholeFileRules &rules)
{
    if (S_ISREG(info.st_mode) || (rules.readPipes && S_ISFIFO(info.st_mode)))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

} // namespace

int readWholeFile(const std::string &path, FileContent &content, const WholeFileRules &rules,
                  struct stat *opened)
{
    content.byteCount = 0;
    // Only a regular file is read, and a pipe when asked: a device may never end. Looked at
    // before it is opened, so that opening has no effect on a device; a regular file is opened
    // without blocking in case it was replaced in between, and looked at again. A pipe is
    // opened as it is, since opening it without blocking would not wait for its writer.
    struct stat info;
    if ((rules.followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return ELOOP;
    if (const int code = unreadableFileError(info, rules))
        return code;
    const int flags = O_RDONLY | (S_ISFIFO(info.st_mode) ? 0 : O_NONBLOCK) | O_NOCTTY | O_CLOEXEC |
                      (rules.followLinks ? 0 : O_NOFOLLOW);
    const FileDescriptor file(open(path.c_str(), flags));
    if (file.get() < 0)
        return errno;
    if (fstat(file.get(), &info) != 0)
        return errno;
    if (const int code = unreadableFileError(info, rules))
        return code;
    if (static_cast<std::uint64_t>(info.st_size) > rules.maxBytes)
        return EFBIG;

    // One byte more than the size, so that the read that sees the end needs no larger buffer;
    // never more than one byte beyond the limit, which is then known to be passed.
    const std::uint64_t mostBytes = rules.maxBytes == std::numeric_limits<std::uint64_t>::max()
                                        ? rules.maxBytes
                                        : rules.maxBytes + 1;
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096;
    capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, mostBytes));
    for (;;) {
        content.units.resize((capacity + 1) / 2);
        char *buffer = reinterpret_cast<char *>(content.units.data());
        const ssize_t got =
            read(file.get(), buffer + content.byteCount, capacity - content.byteCount);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            content.byteCount = 0;
            return code;
        }
        if (got == 0)
            break;
        content.byteCount += static_cast<std::size_t>(got);
        if (content.byteCount == capacity) {
            // The file grew while it was read, or the pipe holds more.
            if (content.byteCount > rules.maxBytes) {
                content.byteCount = 0;
                return EFBIG;
            }
            capacity = static_cast<std::size_t>(std::min<std::uint64_t>(capacity * 2, mostBytes));
        }
    }
    if (opened)
        *opened = info;
    return 0;
}

} // namespace verbalis
