// The line list: an ordered list of UTF-16 lines read from and written to a language file.
#pragma once

#include "document/LineTable.h"
#include "document/PodBuffer.h"
#include "document/WholeFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

enum class SaveFormat { Utf16, Ansi };

// The most a line list holds: lines are counted with an int and a line's length has 32 bits.
struct LineLimits {
    std::uint64_t lines = 2147483647;
    std::uint64_t lineLength = 4294967295;
};

class LineList
{
public:
    // codePage: the ANSI code page used to read and write files without a byte-order mark.
    explicit LineList(int codePage);

    // Replaces all lines with those of the file and sets the save format. Throws Error when the
    // file cannot be opened, is not a regular file, or holds more than a list can; the list is
    // then unchanged. Never blocks on a pipe or a device.
    void loadFromFile(const std::string &path);
    // Replaces the list's lines with those of the bytes of a whole file (what loadFromFile reads).
    // Throws Error, changing nothing, when the text exceeds limits.
    void loadFromBytes(std::string_view bytes, const LineLimits &limits = LineLimits());

    // Writes the list in its save format. The previous file is replaced only once the new one is
    // completely on disk. Throws Error; on failure the previous file is unchanged.
    void saveToFile(const std::string &path) const;
    // The bytes saveToFile writes.
    std::string toBytes() const;

    // How many characters of the list an ANSI save has to replace, because the code page holds
    // neither them nor an equivalent form of them; 0 in the UTF-16 format.
    std::size_t unmappableCount() const;

    int count() const { return static_cast<int>(m_lines.size()); }
    // Throws Error "Listenindex überschreitet das Maximum (i)" outside 0 .. count() - 1.
    // The text stays valid until the list next changes.
    std::u16string_view line(int index) const;
    // The length of a line in code units, for passes over every line. Unchecked: the index must
    // lie in 0 .. count() - 1.
    std::size_t lineLength(int index) const { return m_lines.length(std::size_t(index)); }
    // Stores the text normalised. Throws Error (and changes nothing) outside 0 .. count() - 1.
    // Costs the same whatever the count of lines.
    void replaceLine(int index, std::u16string_view text);
    void append(std::u16string_view text);
    // Appends empty lines until the list has at least count lines; they cost next to nothing
    // until one is replaced.
    void padTo(int count);
    void clear();

    SaveFormat saveFormat() const { return m_saveFormat; }
    void setSaveFormat(SaveFormat format) { m_saveFormat = format; }
    int codePage() const { return m_codePage; }

    // Memory held by the list, for the benchmarks.
    std::size_t memoryUsage() const;

private:
    using Span = LineTable::Span;

    // Offsets from here on lie in m_side, the texts that edits and appends stored.
    static constexpr std::uint64_t SideBase = std::uint64_t(1) << 39;

    // A list being loaded, put in place only when complete.
    struct Loaded {
        PodBuffer<char16_t> arena;
        LineTable lines;
        std::size_t garbage = 0;
    };

    void loadContent(FileContent &&content, const LineLimits &limits);
    // Turns the text at start .. start + length of the arena, a whole file's, into lines.
    static void splitArena(Loaded &loaded, std::size_t start, std::size_t length,
                           const LineLimits &limits);
    // Hands the bytes of the file, in order, to sink in chunks.
    void encode(const std::function<void(std::string_view)> &sink) const;
    std::u16string_view text(const Span &span) const
    {
        const char16_t *start = span.offset < SideBase ? m_arena.data() + span.offset
                                                       : m_side.data() + (span.offset - SideBase);
        return std::u16string_view(start, span.length);
    }
    // Stores the text of line index normalised in m_side.
    Span store(std::size_t index, std::u16string_view text);
    // Drops the texts that edits replaced once they outweigh what is still in use.
    void compactIfWasteful();
    void compactSide();
    void compactAll();

    // A loaded file's text, where it was read, line breaks included; after a full compaction,
    // the lines' texts back to back.
    PodBuffer<char16_t> m_arena;
    // Texts stored since, each after a header (SideHeader) that names its line and length. A
    // replaced line's old text, here or in the arena, is garbage until the next compaction.
    PodBuffer<char16_t> m_side;
    std::size_t m_arenaGarbage = 0;
    std::size_t m_sideGarbage = 0;
    // Where each line's text lies; an empty line is {0, 0}.
    LineTable m_lines;
    SaveFormat m_saveFormat = SaveFormat::Utf16;
    int m_codePage;
};

} // namespace verbalis
