// The line list: an ordered list of UTF-16 lines read from and written to a language file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

enum class SaveFormat { Utf16, Ansi };

// The whole content of a file, read into a buffer of 16-bit units so that a little-endian
// UTF-16 file needs no second copy.
struct FileContent {
    std::u16string units;
    std::size_t byteCount = 0;

    const char *bytes() const { return reinterpret_cast<const char *>(units.data()); }
};

class LineList
{
public:
    // codePage: the ANSI code page used to read and write files without a byte-order mark.
    explicit LineList(int codePage);

    // Replaces all lines with those of the file and sets the save format. Throws Error when the
    // file cannot be opened; the list is then unchanged.
    void loadFromFile(const std::string &path);
    // Replaces the list's lines with those of the bytes of a whole file (what loadFromFile reads).
    void loadFromBytes(std::string_view bytes);

    // Writes the list in its save format. The previous file is replaced only once the new one is
    // completely on disk. Throws Error; on failure the previous file is unchanged.
    void saveToFile(const std::string &path) const;
    // The bytes saveToFile writes.
    std::string toBytes() const;

    // How many code units of the list the ANSI code page cannot hold; 0 in the UTF-16 format.
    std::size_t unmappableCount() const;

    int count() const { return static_cast<int>(m_lines.size()); }
    // Throws Error "Listenindex überschreitet das Maximum (i)" outside 0 .. count() - 1.
    const std::u16string &line(int index) const;
    // Stores the text normalised. Throws Error (and changes nothing) outside 0 .. count() - 1.
    void replaceLine(int index, std::u16string_view text);
    void append(std::u16string_view text);
    // Appends empty lines until the list has at least count lines.
    void padTo(int count);
    void clear() { m_lines.clear(); }

    SaveFormat saveFormat() const { return m_saveFormat; }
    void setSaveFormat(SaveFormat format) { m_saveFormat = format; }
    int codePage() const { return m_codePage; }

    // Memory held by the list, for the benchmarks.
    std::size_t memoryUsage() const;

private:
    void loadContent(FileContent &&content);
    // Hands the bytes of the file, in order, to sink in chunks.
    void encode(const std::function<void(std::string_view)> &sink) const;

    std::vector<std::u16string> m_lines;
    SaveFormat m_saveFormat = SaveFormat::Utf16;
    int m_codePage;
};

} // namespace verbalis
