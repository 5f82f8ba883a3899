// A language file's lines one at a time, read a piece at a time: the lines LineList::loadFromFile
// gives for the same file, for a pass over a file of any size in little memory.
#pragma once

#include "document/FileDescriptor.h"
#include "document/LineList.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace verbalis
{

class LineStream
{
public:
    // About this many bytes of the file are read at a time (a line longer than that is read
    // whole all the same).
    static constexpr std::size_t PieceBytes = std::size_t(1) << 20;

    // Opens the file; codePage reads a file without a byte-order mark, as the line list does.
    // Throws Error when it cannot be opened or is not a regular file.
    LineStream(const std::string &path, int codePage, std::size_t pieceBytes = PieceBytes);

    // The next line, valid until the next call; false after the last. Throws Error when the
    // file cannot be read.
    bool next(std::u16string_view &line);

private:
    enum class Format { Unknown, Utf16Little, Utf16Big, Ansi };

    // Reads more of the file into m_raw; false at its end.
    bool readMore();
    // Loads the next whole lines into m_piece; false when none are left.
    bool loadPiece();

    FileDescriptor m_file;
    const int m_codePage;
    const std::size_t m_pieceBytes;
    Format m_format = Format::Unknown;
    std::string m_raw;    // bytes read and not yet made lines
    bool m_atEnd = false; // the file has no more bytes, or its text ended at a zero
    LineList m_piece;     // the lines of the piece being handed out
    int m_nextLine = 0;
};

} // namespace verbalis
