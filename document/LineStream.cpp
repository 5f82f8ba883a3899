// A language file's lines, a piece of the file at a time.
#include "document/LineStream.h"

#include "document/CodePage.h"
#include "document/Error.h"
#include "document/LineBreaks.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace verbalis
{

namespace
{

constexpr char16_t CarriageReturn = 0x000D;

// Where the whole lines of text end: after its last line break, unless that is a CR at the
// very end, whose LF may come with the next piece (CR LF is one break). 0 when there is none.
// At the end of the file every unit is a line's.
template <class Read> std::size_t wholeLinesEnd(std::size_t size, bool atEnd, Read read)
{
    if (atEnd)
        return size;
    for (std::size_t at = size; at > 0; --at) {
        const char16_t unit = read(at - 1);
        if (!isLineBreak(unit))
            continue;
        if (unit == CarriageReturn && at == size)
            continue;
        return at;
    }
    return 0;
}

// The bytes of a UTF-16 text in this machine's order, after its byte-order mark: what the line
// list loads without converting anything.
std::string nativeUtf16File(std::u16string_view text)
{
    std::string bytes = std::endian::native == std::endian::little ? "\xFF\xFE" : "\xFE\xFF";
    bytes.append(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char16_t));
    return bytes;
}

} // namespace

LineStream::LineStream(const std::string &path, int codePage, std::size_t pieceBytes)
    : m_codePage(codePage), m_pieceBytes(pieceBytes < 2 ? 2 : pieceBytes), m_piece(codePage)
{
    // Never blocking on a pipe or a device: only a regular file is read.
    m_file = FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (m_file.get() < 0)
        throw Error(systemErrorText(errno));
    struct stat status {
    };
    if (fstat(m_file.get(), &status) != 0)
        throw Error(systemErrorText(errno));
    if (S_ISDIR(status.st_mode))
        throw Error(systemErrorText(EISDIR));
    if (!S_ISREG(status.st_mode))
        throw Error(systemErrorText(EINVAL));
}

bool LineStream::readMore()
{
    const std::size_t had = m_raw.size();
    m_raw.resize(had + m_pieceBytes);
    ssize_t got;
    do {
        got = read(m_file.get(), m_raw.data() + had, m_pieceBytes);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int code = errno;
        m_raw.resize(had);
        throw Error(systemErrorText(code));
    }
    m_raw.resize(had + std::size_t(got));
    return got > 0;
}

bool LineStream::loadPiece()
{
    if (m_format == Format::Unknown) {
        while (m_raw.size() < 2 && !m_atEnd)
            m_atEnd = !readMore();
        const auto *bytes = reinterpret_cast<const unsigned char *>(m_raw.data());
        if (m_raw.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
            m_format = Format::Utf16Little;
        else if (m_raw.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
            m_format = Format::Utf16Big;
        else
            m_format = Format::Ansi;
        if (m_format != Format::Ansi)
            m_raw.erase(0, 2);
    }
    for (;;) {
        if (m_raw.empty() && m_atEnd)
            return false;
        std::u16string text;
        std::size_t used = 0; // bytes of m_raw the text takes
        if (m_format == Format::Ansi) {
            // No code page reads a zero byte, or a byte that ends a line, as part of a longer
            // character: a piece cut after one reads as it does in the whole file.
            const std::size_t zero = m_raw.find('\0');
            if (zero != m_raw.npos)
                m_atEnd = true;
            const std::size_t size = zero != m_raw.npos ? zero : m_raw.size();
            used = wholeLinesEnd(size, m_atEnd, [&](std::size_t at) {
                return char16_t(static_cast<unsigned char>(m_raw[at]));
            });
            if (used > 0) {
                const CodePage *page = CodePage::find(m_codePage);
                if (!page)
                    throw Error(systemErrorText(EINVAL));
                page->appendUtf16(std::string_view(m_raw).substr(0, used), text);
            }
            if (zero != m_raw.npos)
                used = m_raw.size(); // nothing after the zero is read
        } else {
            const bool big = m_format == Format::Utf16Big;
            const auto unitAt = [&](std::size_t at) {
                const auto low = static_cast<unsigned char>(m_raw[2 * at + (big ? 1 : 0)]);
                const auto high = static_cast<unsigned char>(m_raw[2 * at + (big ? 0 : 1)]);
                return char16_t(low | (high << 8));
            };
            std::size_t size = m_raw.size() / 2; // a last odd byte is ignored
            bool zero = false;
            for (std::size_t at = 0; at < size; ++at) {
                if (unitAt(at) == 0) {
                    size = at;
                    zero = true;
                    m_atEnd = true;
                    break;
                }
            }
            const std::size_t units = wholeLinesEnd(size, m_atEnd, unitAt);
            text.reserve(units);
            for (std::size_t at = 0; at < units; ++at)
                text.push_back(unitAt(at));
            used = zero || m_atEnd ? m_raw.size() : 2 * units;
        }
        if (used == 0) {
            // No whole line yet: a longer piece.
            if (!readMore())
                m_atEnd = true;
            continue;
        }
        m_raw.erase(0, used);
        if (text.empty())
            continue; // what was left had no text (a last odd byte, what follows a zero)
        m_piece.loadFromBytes(nativeUtf16File(text));
        m_nextLine = 0;
        if (m_piece.count() > 0)
            return true;
    }
}

bool LineStream::next(std::u16string_view &line)
{
    while (m_nextLine >= m_piece.count()) {
        if (!loadPiece())
            return false;
    }
    line = m_piece.line(m_nextLine++);
    return true;
}

} // namespace verbalis
