// The line list: reading and writing language files line by line.
#include "document/LineList.h"

#include "document/AtomicFile.h"
#include "document/CodePage.h"
#include "document/Error.h"
#include "document/LineBreaks.h"
#include "document/LineScan.h"
#include "document/Normalization.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <future>
#include <new>
#include <system_error>
#include <utility>

namespace verbalis
{

namespace
{

// From this many code units on, a loaded text is checked for its normal form on a second thread.
constexpr std::size_t ConcurrentCheckLength = 1 << 20;

// A text stored after the load follows its line's index and its length, two units each, so that
// a compaction finds the lines whose texts it moves without going through the whole list.
constexpr std::size_t SideHeader = 4;

// Texts replaced by edits are dropped once there are at least this many code units of them and
// they outweigh what is still in use.
constexpr std::size_t MinimumGarbage = std::size_t(1) << 20;

} // namespace

LineList::LineList(int codePage) : m_codePage(codePage)
{
}

void LineList::loadFromFile(const std::string &path)
{
    try {
        FileContent content;
        if (const int code = readWholeFile(path, content); code != 0)
            throw Error(systemErrorText(code));
        loadContent(std::move(content), LineLimits());
    } catch (const std::bad_alloc &) {
        throw Error(systemErrorText(ENOMEM));
    }
}

void LineList::loadFromBytes(std::string_view bytes, const LineLimits &limits)
{
    FileContent content;
    content.units.resize((bytes.size() + 1) / 2);
    if (!bytes.empty())
        std::memcpy(content.units.data(), bytes.data(), bytes.size());
    content.byteCount = bytes.size();
    loadContent(std::move(content), limits);
}

void LineList::loadContent(FileContent &&content, const LineLimits &limits)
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
        textStart = 1;
        textLength = unitCount - 1;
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
        textLength = text.size();
        content.units.clear();
        content.units.append(text.data(), text.size());
        format = SaveFormat::Ansi;
    }

    // Built aside, so that a file the list cannot hold leaves the list as it was.
    Loaded loaded;
    loaded.arena = std::move(content.units);
    splitArena(loaded, textStart, textLength, limits);
    if (loaded.arena.size() >= SideBase)
        throw Error(systemErrorText(EFBIG));
    m_arena = std::move(loaded.arena);
    m_side = PodBuffer<char16_t>();
    m_lines = std::move(loaded.lines);
    m_arenaGarbage = loaded.garbage;
    m_sideGarbage = 0;
    m_saveFormat = format;
}

void LineList::splitArena(Loaded &loaded, std::size_t start, std::size_t length,
                          const LineLimits &limits)
{
    const char16_t *data = loaded.arena.data();
    // A text that is normal as a whole is normal line by line: a line break is a starter that
    // nothing composes with. Most files are, and then no line needs looking at on its own. On a
    // large text the check runs on a second core while the lines are found; it looks at the text
    // up to its very end, so a text cut at a U+0000 may look not normal and get its lines
    // checked one by one, which gives the same lines.
    const std::u16string_view whole(data + start, length);
    std::future<bool> wholeCheck;
    if (length >= ConcurrentCheckLength) {
        try {
            wholeCheck = std::async(std::launch::async, [whole] { return isNormalized(whole); });
        } catch (const std::system_error &) {
            // No thread to be had: checked below, in this one.
        }
    }

    const TextExtent extent = scanText(data + start, length);
    length = extent.length;
    const std::size_t end = start + length;
    // The last line needs no break after it.
    const std::size_t lineCount = extent.breaks + (length > 0 && !isLineBreak(data[end - 1]));
    if (lineCount > limits.lines)
        throw Error(tooManyLinesErrorText(limits.lines));
    loaded.lines.reserve(lineCount);

    forEachLine(data, start, end, [&](std::size_t from, std::size_t to) {
        if (to - from > limits.lineLength)
            throw Error(lineTooLongErrorText(loaded.lines.size(), limits.lineLength));
        loaded.lines.push_back({from, std::uint32_t(to - from)});
    });

    const bool allNormal = wholeCheck.valid()
                               ? wholeCheck.get()
                               : isNormalized(std::u16string_view(data + start, length));
    if (allNormal)
        return;

    // Lines that are not yet normal get their normal form after the text.
    const std::size_t base = loaded.arena.size();
    std::u16string normalised;
    for (std::size_t index = 0; index < loaded.lines.size(); ++index) {
        const Span span = loaded.lines[index];
        const std::u16string_view line(data + span.offset, span.length);
        if (isNormalized(line))
            continue;
        std::u16string copy(line);
        normalize(copy);
        if (copy.size() > limits.lineLength)
            throw Error(lineTooLongErrorText(index, limits.lineLength));
        loaded.lines.set(index, {base + normalised.size(), std::uint32_t(copy.size())});
        normalised += copy;
        loaded.garbage += line.size();
    }
    loaded.arena.append(normalised.data(), normalised.size());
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
        const std::size_t count = m_lines.size();
        const char16_t *arena = m_arena.data();
        for (std::size_t first = 0; first < count;) {
            const Span span = m_lines[first];
            std::u16string_view run = text(span);
            std::size_t last = first + 1;
            if (std::endian::native == std::endian::little && span.offset < SideBase) {
                // Lines that lie back to back in the arena with one separator between them (a
                // loaded file's, untouched) go out as one run, straight from the arena.
                std::uint64_t runEnd = span.offset + span.length;
                while (last < count && runEnd < m_arena.size() &&
                       arena[runEnd] == Utf16LineSeparator) {
                    const Span next = m_lines[last];
                    if (next.offset != runEnd + 1)
                        break;
                    runEnd = next.offset + next.length;
                    ++last;
                }
                run = std::u16string_view(arena + span.offset, runEnd - span.offset);
            }
            if (first > 0) {
                chunk.push_back(static_cast<char>(Utf16LineSeparator & 0xFF));
                chunk.push_back(static_cast<char>(Utf16LineSeparator >> 8));
            }
            if constexpr (std::endian::native == std::endian::little) {
                const std::string_view bytes(reinterpret_cast<const char *>(run.data()),
                                             run.size() * 2);
                if (bytes.size() >= ChunkSize) {
                    sink(chunk);
                    chunk.clear();
                    sink(bytes);
                } else {
                    chunk.append(bytes);
                }
            } else {
                for (const char16_t unit : run) {
                    chunk.push_back(static_cast<char>(unit & 0xFF));
                    chunk.push_back(static_cast<char>(unit >> 8));
                }
            }
            flushIfFull();
            first = last;
        }
    } else {
        const CodePage *codePage = CodePage::find(m_codePage);
        if (!codePage)
            throw Error(systemErrorText(EINVAL));
        // CR LF after every line, the last one too, so that trailing empty lines come back.
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            codePage->appendFileBytes(text(m_lines[i]), chunk);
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
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        count += codePage->replacedCount(text(m_lines[i]));
    return count;
}

std::u16string_view LineList::line(int index) const
{
    if (index < 0 || index >= count())
        throw Error(listIndexErrorText(index));
    return text(m_lines[static_cast<std::size_t>(index)]);
}

LineList::Span LineList::store(std::size_t index, std::u16string_view text)
{
    if (text.empty())
        return {};
    // Normalised into a copy first: text may lie in the list itself.
    std::u16string line(text);
    normalize(line);
    const auto length = std::uint32_t(line.size());
    const char16_t header[SideHeader] = {char16_t(index), char16_t(index >> 16), char16_t(length),
                                         char16_t(length >> 16)};
    m_side.append(header, SideHeader);
    const Span span{SideBase + m_side.size(), length};
    m_side.append(line.data(), line.size());
    return span;
}

void LineList::replaceLine(int index, std::u16string_view text)
{
    if (index < 0 || index >= count())
        throw Error(listIndexErrorText(index));
    const Span old = m_lines[std::size_t(index)];
    m_lines.set(std::size_t(index), store(std::size_t(index), text));
    if (old.offset >= SideBase)
        m_sideGarbage += SideHeader + old.length;
    else
        m_arenaGarbage += old.length;
    compactIfWasteful();
}

void LineList::append(std::u16string_view text)
{
    m_lines.push_back(store(m_lines.size(), text));
}

void LineList::padTo(int count)
{
    m_lines.grow(static_cast<std::size_t>(std::max(count, 0)));
}

void LineList::clear()
{
    m_lines.clear();
    m_arena = PodBuffer<char16_t>();
    m_side = PodBuffer<char16_t>();
    m_arenaGarbage = 0;
    m_sideGarbage = 0;
}

void LineList::compactIfWasteful()
{
    // The arena's garbage needs a pass over every line, but only comes from replacing a good
    // part of a loaded file; edits that replace their own texts again are dropped from m_side
    // alone, whatever the count of lines.
    if (m_arenaGarbage >= MinimumGarbage && m_arenaGarbage * 2 >= m_arena.size())
        compactAll();
    else if (m_sideGarbage >= MinimumGarbage && m_sideGarbage * 2 >= m_side.size())
        compactSide();
}

void LineList::compactSide()
{
    PodBuffer<char16_t> side;
    side.reserve(m_side.size() - m_sideGarbage);
    for (std::size_t at = 0; at < m_side.size();) {
        const char16_t *header = m_side.data() + at;
        const std::size_t index = header[0] | std::size_t(header[1]) << 16;
        const std::size_t length = header[2] | std::size_t(header[3]) << 16;
        const std::size_t textAt = at + SideHeader;
        // A line's only text still in use is the one it points at.
        if (index < m_lines.size() && m_lines[index].offset == SideBase + textAt) {
            side.append(header, SideHeader);
            m_lines.set(index, {SideBase + side.size(), std::uint32_t(length)});
            side.append(m_side.data() + textAt, length);
        }
        at = textAt + length;
    }
    m_side = std::move(side);
    m_sideGarbage = 0;
}

void LineList::compactAll()
{
    PodBuffer<char16_t> arena;
    arena.reserve(m_arena.size() - m_arenaGarbage + m_side.size() - m_sideGarbage);
    // The arena has room for every text, so nothing below can fail half-way.
    m_lines.update([&](Span span) -> Span {
        if (span.length == 0)
            return {};
        const std::u16string_view line = text(span);
        const Span moved{arena.size(), span.length};
        arena.append(line.data(), line.size());
        return moved;
    });
    m_arena = std::move(arena);
    m_side = PodBuffer<char16_t>();
    m_arenaGarbage = 0;
    m_sideGarbage = 0;
}

std::size_t LineList::memoryUsage() const
{
    return sizeof(*this) + (m_arena.capacity() + 1) * sizeof(char16_t) +
           m_side.capacity() * sizeof(char16_t) + m_lines.memoryUsage();
}

} // namespace verbalis
