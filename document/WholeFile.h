// Reading a whole file into memory in one go, for the line list, the settings, the recovery
// file and kvl's exchange files.
#pragma once

#include "document/PodBuffer.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

struct stat;

namespace verbalis
{

// The whole content of a file, read into a buffer of 16-bit units so that a little-endian
// UTF-16 file needs no second copy.
struct FileContent {
    PodBuffer<char16_t> units;
    std::size_t byteCount = 0;

    const char *bytes() const { return reinterpret_cast<const char *>(units.data()); }
    std::string_view view() const { return {bytes(), byteCount}; }
};

// What readWholeFile reads.
struct WholeFileRules {
    // false: a symbolic link in the file's place is refused with ELOOP, never followed.
    bool followLinks = true;
    // A larger file is refused with EFBIG; no more than one byte beyond it is ever read.
    std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max();
    // true: a pipe is read to its end, waiting for its writer as long as it takes.
    bool readPipes = false;
};

// Reads the file at path whole into content. Returns 0, or the errno of the call that failed
// (ENOENT for a missing file, EISDIR for a folder, EINVAL for anything else that is not a
// regular file, such as a device or a pipe the rules do not ask for, which is never blocked on;
// ELOOP and EFBIG as the rules say); content then holds no bytes. opened, when given, receives the
// status of the file read. Throws std::bad_alloc when the file does not fit in memory.
int readWholeFile(const std::string &path, FileContent &content, const WholeFileRules &rules = {},
                  struct stat *opened = nullptr);

} // namespace verbalis
