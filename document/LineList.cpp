// The line list: reading and writing language files line by line.
#include "document/LineList.h"

#include "document/AtomicFile.h"
#include "document/CodePage.h"
#include "document/Error.h"
#include "document/LineBreaks.h"
#include "document/Normalization.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verbalis
{

namespace
{

// Closes a descriptor on every path out of a load.
struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

FileContent readWholeFile(const std::string &path)
{
    FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        throw Error(systemErrorText(errno));
    struct stat info;
    if (fstat(file.fd, &info) != 0)
        throw Error(systemErrorText(errno));
    if (S_ISDIR(info.st_mode))
        throw Error(systemErrorText(EISDIR));

    FileContent content;
    // One byte more than the size, so that the read that sees the end needs no larger buffer.
    std::size_t capacity = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096;
    for (;;) {
        content.units.resize((capacity + 1) / 2);
        char *buffer = reinterpret_cast<char *>(content.units.data());
        ssize_t got = read(file.fd, buffer + content.byteCount, capacity - content.byteCount);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error(systemErrorText(errno));
        }
        if (got == 0)
            break;
        content.byteCount += static_cast<std::size_t>(got);
        if (content.byteCount == capacity)
            capacity *= 2; // the file grew, or it has no size (a pipe)
    }
    return content;
}

// Splits text into lines, appending each normalised.
void splitLines(std::u16string_view text, std::vector<std::u16string> &lines)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            ++count;
            if (text[i] == 0x000D && i + 1 < text.size() && text[i + 1] == 0x000A)
                ++i;
        }
    }
    lines.reserve(count + 1);

    const char16_t *data = text.data();
    std::size_t start = 0;
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size) {
        char16_t c = data[i];
        if (!isLineBreak(c)) {
            ++i;
            continue;
        }
        lines.emplace_back(data + start, i - start);
        normalize(lines.back());
        ++i;
        if (c == 0x000D && i < size && data[i] == 0x000A)
            ++i;
        start = i;
    }
    if (start < size) {
        lines.emplace_back(data + start, size - start);
        normalize(lines.back());
    }
}

} // namespace

LineList::LineList(int codePage) : m_codePage(codePage)
{
}

void LineList::loadFromFile(const std::string &path)
{
    loadContent(readWholeFile(path));
}

void LineList::loadFromBytes(std::string_view bytes)
{
    FileContent content;
    content.units.resize((bytes.size() + 1) / 2);
    std::memcpy(content.units.data(), bytes.data(), bytes.size());
    content.byteCount = bytes.size();
    loadContent(std::move(content));
}

void LineList::loadContent(FileContent &&content)
{
    const std::size_t size = content.byteCount;
    const auto *bytes = reinterpret_cast<const unsigned char *>(content.bytes());

    std::vector<std::u16string> lines;
    SaveFormat format;
    if (size >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool bigEndian = bytes[0] == 0xFE;
        const std::size_t unitCount = size / 2; // a last odd byte is ignored
        char16_t *units = content.units.data();
        if (bigEndian != (std::endian::native == std::endian::big)) {
            for (std::size_t i = 1; i < unitCount; ++i)
                units[i] = static_cast<char16_t>((units[i] >> 8) | (units[i] << 8));
        }
        std::u16string_view text(units + 1, unitCount - 1);
        splitLines(text.substr(0, text.find(u'\0')), lines);
        format = SaveFormat::Utf16;
    } else {
        const CodePage *codePage = CodePage::find(m_codePage);
        if (!codePage)
            throw Error(systemErrorText(EINVAL));
        // Everything from the first zero byte on is ignored; no code page reads a zero byte as
        // part of a longer character.
        std::string_view raw(content.bytes(), size);
        std::u16string text;
        codePage->appendUtf16(raw.substr(0, raw.find('\0')), text);
        content.units = std::u16string(); // release the raw bytes before splitting
        std::u16string_view view(text);
        splitLines(view.substr(0, view.find(u'\0')), lines);
        format = SaveFormat::Ansi;
    }
    m_lines = std::move(lines);
    m_saveFormat = format;
}

void LineList::encode(const std::function<void(std::string_view)> &sink) const
{
    // Encoded a chunk at a time, so that a large list never needs a second copy in memory.
    constexpr std::size_t ChunkSize = 1 << 18;
    std::string chunk;
    chunk.reserve(ChunkSize + 64);
    auto flushIfFull = [&] {
        if (chunk.size() >= ChunkSize) {
            sink(chunk);
            chunk.clear();
        }
    };

    if (m_saveFormat == SaveFormat::Utf16) {
        chunk.append("\xFF\xFE", 2);
        bool first = true;
        for (const std::u16string &line : m_lines) {
            if (!first) {
                chunk.push_back(static_cast<char>(Utf16LineSeparator & 0xFF));
                chunk.push_back(static_cast<char>(Utf16LineSeparator >> 8));
            }
            first = false;
            if constexpr (std::endian::native == std::endian::little) {
                chunk.append(reinterpret_cast<const char *>(line.data()), line.size() * 2);
            } else {
                for (char16_t unit : line) {
                    chunk.push_back(static_cast<char>(unit & 0xFF));
                    chunk.push_back(static_cast<char>(unit >> 8));
                }
            }
            flushIfFull();
        }
    } else {
        const CodePage *codePage = CodePage::find(m_codePage);
        if (!codePage)
            throw Error(systemErrorText(EINVAL));
        // CR LF after every line, the last one too, so that trailing empty lines come back.
        for (const std::u16string &line : m_lines) {
            codePage->appendBytes(line, chunk);
            chunk.append("\r\n", 2);
            flushIfFull();
        }
    }
    if (!chunk.empty())
        sink(chunk);
}

std::string LineList::toBytes() const
{
    std::string out;
    encode([&out](std::string_view bytes) { out.append(bytes); });
    return out;
}

void LineList::saveToFile(const std::string &path) const
{
    AtomicFile file(path);
    encode([&file](std::string_view bytes) { file.write(bytes); });
    file.commit();
}

std::size_t LineList::unmappableCount() const
{
    if (m_saveFormat == SaveFormat::Utf16)
        return 0;
    const CodePage *codePage = CodePage::find(m_codePage);
    if (!codePage)
        return 0;
    std::size_t count = 0;
    for (const std::u16string &line : m_lines)
        count += codePage->lossyCount(line);
    return count;
}

const std::u16string &LineList::line(int index) const
{
    if (index < 0 || index >= count())
        throw Error(listIndexErrorText(index));
    return m_lines[static_cast<std::size_t>(index)];
}

void LineList::replaceLine(int index, std::u16string_view text)
{
    if (index < 0 || index >= count())
        throw Error(listIndexErrorText(index));
    std::u16string line(text);
    normalize(line);
    m_lines[static_cast<std::size_t>(index)] = std::move(line);
}

void LineList::append(std::u16string_view text)
{
    std::u16string line(text);
    normalize(line);
    m_lines.push_back(std::move(line));
}

void LineList::padTo(int count)
{
    if (count > this->count())
        m_lines.resize(static_cast<std::size_t>(count)); // empty lines need no normalising
}

std::size_t LineList::memoryUsage() const
{
    std::size_t total = sizeof(*this) + m_lines.capacity() * sizeof(std::u16string);
    for (const std::u16string &line : m_lines) {
        if (line.capacity() > 7) // longer strings live on the heap, with the allocator's header
            total += ((line.capacity() + 1) * 2 + 8 + 15) / 16 * 16;
    }
    return total;
}

} // namespace verbalis
