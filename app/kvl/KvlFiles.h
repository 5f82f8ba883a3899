// The files kvl reads, each named in the errors it gives, and the saving of its output.
#pragma once

#include "document/WholeFile.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace verbalis
{

class LineList;

// The file's name without its folder: how exchange files and the memory name a file.
std::string fileNameOf(const std::string &path);

// Whether a and b name the same existing file (the same device and inode: a second name, a link
// or another spelling of the path included).
bool sameFile(const std::string &a, const std::string &b);

// Loads the line file at path into lines as the editor does; the Error it throws names the file
// before the editor's text ("PATH: Systemfehler.  Code: 2. …").
void loadLineFile(LineList &lines, const std::string &path);

// Saves lines to path as the editor's Save does, unless characters added since the list held
// lossyBefore that cannot be stored (unmappableCount) would be replaced and replaceUnstorable is
// false: then it says so on standard error, writes nothing and returns false.
bool saveUnlessLossy(const LineList &lines, std::size_t lossyBefore, bool replaceUnstorable,
                     const std::string &path);

// An exchange file, whole. A regular file is mapped rather than read: a file of a million units
// is hundreds of megabytes, and the mapping shares the system's cache instead of copying it. A
// pipe (/dev/stdin, a shell's <(…)) is read to its end. Anything else is refused with the Error
// a line file gives for it.
class ExchangeFile
{
public:
    explicit ExchangeFile(const std::string &path);
    ~ExchangeFile();
    ExchangeFile(const ExchangeFile &) = delete;
    ExchangeFile &operator=(const ExchangeFile &) = delete;

    std::string_view view() const;

private:
    void *m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
    FileContent m_read; // what a pipe gave
};

} // namespace verbalis
