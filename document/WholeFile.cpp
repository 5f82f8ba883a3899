// Reading a whole regular file with one read.
#include "document/WholeFile.h"

#include "document/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

int notRegularFileError(const struct stat &info)
{
    if (S_ISREG(info.st_mode))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

} // namespace

int readWholeFile(const std::string &path, FileContent &content)
{
    content.byteCount = 0;
    // Only a regular file is read: a pipe would block and a device may never end. Looked at
    // before it is opened, so that opening has no effect on a device; opened without blocking
    // in case it was replaced in between, and looked at again.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno;
    if (const int code = notRegularFileError(info))
        return code;
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return errno;
    if (fstat(file.get(), &info) != 0)
        return errno;
    if (const int code = notRegularFileError(info))
        return code;

    // One byte more than the size, so that the read that sees the end needs no larger buffer.
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096;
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
        if (content.byteCount == capacity)
            capacity *= 2; // the file grew while it was read
    }
    return 0;
}

} // namespace verbalis
