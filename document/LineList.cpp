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
#include <utility>

namespace verbalis
{

LineList::LineList(int codePage) : m_codePage(codePage)
{
}

void LineList::loadFromFile(const std::string &path)
{
    FileContent content;
    if (const int code = readWholeFile(path, content); code != 0)
        throw Error(systemErrorText(code));
    loadContent(std::move(content));
}

void LineList::loadFromBytes(std::string_view bytes)
{
    FileContent content;
    content.units.resize((bytes.size() + 1) / 2);
    if (!bytes.empty())
        std::memcpy(content.units.data(), bytes.data(), bytes.size());
    content.byteCount = bytes.size();
    loadContent(std::move(content));
}

void LineList::loadContent(FileContent &&content)
{
    const std::size_t size = content.byteCount;
    const auto *bytes = reinterpret_cast<const unsigned char *>(content.bytes());

    std::size_t textStart;
    std::size_t textLength;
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
        // The text stays in the buffer it was read into, after the byte-order mark.
        std::u16string_view text(units + 1, unitCount - 1);
        textStart = 1;
        textLength = std::min(text.size(), text.find(u'\0'));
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
        textStart = 0;
        textLength = std::min(text.size(), std::u16string_view(text).find(u'\0'));
        content.units.clear();
        content.units.append(text.data(), text.size());
        format = SaveFormat::Ansi;
    }
    m_arena = std::move(content.units);
    m_garbage = 0;
    m_lines.clear();
    splitArena(textStart, textLength);
    m_saveFormat = format;
}

void LineList::splitArena(std::size_t start, std::size_t length)
{
    const char16_t *data = m_arena.data();
    const std::size_t end = start + length;
    std::size_t count = 0;
    for (std::size_t i = start; i < end; ++i) {
        if (isLineBreak(data[i])) {
            ++count;
            if (data[i] == 0x000D && i + 1 < end && data[i + 1] == 0x000A)
                ++i;
        }
    }
    m_lines.reserve(count + 1);

    // Lines that are not yet normal get their normal form after the text, once the scan is done.
    std::u16string normalised;
    std::vector<std::size_t> moved;
    auto addLine = [&](std::size_t from, std::size_t to) {
        std::u16string_view line(data + from, to - from);
        if (isNormalized(line)) {
            m_lines.push_back({from, std::uint32_t(to - from)});
            return;
        }
        std::u16string copy(line);
        normalize(copy);
        m_lines.push_back({normalised.size(), std::uint32_t(copy.size())});
        moved.push_back(m_lines.size() - 1);
        normalised += copy;
        m_garbage += line.size();
    };

    std::size_t lineStart = start;
    std::size_t i = start;
    while (i < end) {
        const char16_t c = data[i];
        if (!isLineBreak(c)) {
            ++i;
            continue;
        }
        addLine(lineStart, i);
        ++i;
        if (c == 0x000D && i < end && data[i] == 0x000A)
            ++i;
        lineStart = i;
    }
    if (lineStart < end)
        addLine(lineStart, end);

    if (!moved.empty()) {
        const std::size_t base = m_arena.size();
        m_arena.append(normalised.data(), normalised.size());
        for (std::size_t index : moved)
            m_lines[index].offset += base;
    }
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
        for (const Span &span : m_lines) {
            const std::u16string_view line = text(span);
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
        for (const Span &span : m_lines) {
            codePage->appendFileBytes(text(span), chunk);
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
    for (const Span &span : m_lines)
        count += codePage->replacedCount(text(span));
    return count;
}

std::u16string_view LineList::line(int index) const
{
    if (index < 0 || index >= count())
        throw Error(listIndexErrorText(index));
    return text(m_lines[static_cast<std::size_t>(index)]);
}

LineList::Span LineList::store(std::u16string_view text)
{
    // Normalised into a copy first: text may lie in the arena itself.
    std::u16string line(text);
    normalize(line);
    Span span{m_arena.size(), std::uint32_t(line.size())};
    m_arena.append(line.data(), line.size());
    return span;
}

void LineList::replaceLine(int index, std::u16string_view text)
{
    if (index < 0 || index >= count())
        throw Error(listIndexErrorText(index));
    Span &span = m_lines[static_cast<std::size_t>(index)];
    const std::size_t oldLength = span.length;
    span = store(text);
    m_garbage += oldLength;
    compactIfWasteful();
}

void LineList::append(std::u16string_view text)
{
    m_lines.push_back(store(text));
}

void LineList::padTo(int count)
{
    if (count > this->count())
        m_lines.resize(static_cast<std::size_t>(count), Span{m_arena.size(), 0});
}

void LineList::clear()
{
    m_lines = std::vector<Span>();
    m_arena = PodBuffer<char16_t>();
    m_garbage = 0;
}

void LineList::compactIfWasteful()
{
    // Texts replaced by edits are dropped once they outweigh what is still in use.
    constexpr std::size_t MinimumGarbage = std::size_t(1) << 20;
    if (m_garbage < MinimumGarbage || m_garbage * 2 < m_arena.size())
        return;
    PodBuffer<char16_t> arena;
    arena.reserve(m_arena.size() - m_garbage);
    for (Span &span : m_lines) {
        const std::size_t offset = arena.size();
        const std::u16string_view line = text(span);
        arena.append(line.data(), line.size());
        span.offset = offset;
    }
    m_arena = std::move(arena);
    m_garbage = 0;
}

std::size_t LineList::memoryUsage() const
{
    return sizeof(*this) + (m_arena.capacity() + 1) * sizeof(char16_t) +
           m_lines.capacity() * sizeof(Span);
}

} // namespace verbalis
