// Reading a whole file with one read for a regular file of known size.
#include "document/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

// Closes a descriptor on every path out of a read.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

int readWholeFile(const std::string &path, FileContent &content)
{
    content.byteCount = 0;
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return errno;
    struct stat info;
    if (fstat(file.fd, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;

    // One byte more than the size, so that the read that sees the end needs no larger buffer.
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096;
    for (;;) {
        content.units.resize((capacity + 1) / 2);
        char *buffer = reinterpret_cast<char *>(content.units.data());
        const ssize_t got = read(file.fd, buffer + content.byteCount, capacity - content.byteCount);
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
            capacity *= 2; // the file grew, or it has no size (a pipe)
    }
    return 0;
}

} // namespace verbalis
