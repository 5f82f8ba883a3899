// Line files and exchange files for kvl, named in their errors.
#include "app/kvl/KvlFiles.h"

#include "document/Error.h"
#include "document/FileDescriptor.h"
#include "document/LineList.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <sys/mman.h>
#include <sys/stat.h>

namespace verbalis
{

namespace
{

// The editor's text for a file it could not read, after the file's name: the editor asks for
// one file at a time, kvl is given several at once.
[[noreturn]] void throwNamed(const std::string &path, const std::string &text)
{
    throw Error(path + ": " + text);
}

} // namespace

std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void loadLineFile(LineList &lines, const std::string &path)
{
    try {
        lines.loadFromFile(path);
    } catch (const Error &error) {
        throwNamed(path, error.text());
    }
}

bool saveUnlessLossy(const LineList &lines, std::size_t lossyBefore, bool replaceUnstorable,
                     const std::string &path)
{
    // Only what the command added counts: a file may hold such characters already.
    const std::size_t lossyAfter = lines.unmappableCount();
    if (std::size_t lossy = lossyAfter > lossyBefore ? lossyAfter - lossyBefore : 0;
        lossy > 0 && !replaceUnstorable) {
        std::cerr << "kvl: " << lossy << " characters cannot be stored in code page "
                  << lines.codePage()
                  << " and would be replaced; nothing was written (--replace-unstorable "
                     "saves anyway).\n";
        return false;
    }
    lines.saveToFile(path);
    return true;
}

ExchangeFile::ExchangeFile(const std::string &path)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        // Missing, a pipe, a folder or a device: the whole-file reader tells them apart.
        try {
            if (const int code = readWholeFile(path, m_read, {.readPipes = true}))
                throwNamed(path, systemErrorText(code));
        } catch (const std::bad_alloc &) {
            throwNamed(path, outOfMemoryText());
        }
        return;
    }
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0)
        throwNamed(path, systemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        throwNamed(path, systemErrorText(EINVAL)); // replaced since it was looked at
    m_mappedSize = static_cast<std::size_t>(info.st_size);
    if (m_mappedSize == 0)
        return;
    m_mapped = ::mmap(nullptr, m_mappedSize, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (m_mapped == MAP_FAILED) {
        m_mapped = nullptr;
        m_mappedSize = 0;
        throwNamed(path, systemErrorText(errno));
    }
}

ExchangeFile::~ExchangeFile()
{
    if (m_mapped)
        ::munmap(m_mapped, m_mappedSize);
}

std::string_view ExchangeFile::view() const
{
    if (m_mapped)
        return {static_cast<const char *>(m_mapped), m_mappedSize};
    return m_read.view();
}

} // namespace verbalis
