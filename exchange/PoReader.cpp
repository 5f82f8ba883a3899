// Reading the entries of a gettext PO file.
//
// A small reader of our own: the file is read in one pass, entry by entry, and each error
// names its line. It follows gettext's lexical rules (comments, keywords, continued strings, C
// escapes); obsolete entries (#~) and previous strings (#|) are passed over.
#include "exchange/Po.h"

#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/Utf8.h"

#include <algorithm>
#include <cctype>

namespace verbalis
{

namespace
{

// Lines are handed out one at a time by nextLine(), and readAll() starts readEntry() at each one
// that is not blank. readEntry() gathers comments and keywords, has the strings decoded first to
// bytes and then to UTF-16, and passes one ImportedUnit to the sink. A line read too far goes back
// with pushBack(), which has room for a single line; that is how one entry ends and the next
// begins. Strings travel as views into the file or into the member buffers, so both must stay
// unchanged until the entry is finished.
class PoReader
{
public:
    PoReader(std::string_view bytes, const std::string &fileName)
        : m_bytes(bytes), m_fileName(fileName)
    {
        // A byte order mark would otherwise count as the start of the first line, which would then
        // be refused as an unexpected keyword.
        if (m_bytes.substr(0, 3) == "\xEF\xBB\xBF")
            m_bytes.remove_prefix(3);
    }

    void readAll(const UnitSink &sink)
    {
        // The line that opens an entry is already taken here; readEntry() puts it back and reads
        // it again as its own first line.
        while (nextLine()) {
            if (isBlank(m_line))
                continue;
            readEntry(sink);
        }
    }

private:
    // Without a line the message names the one read last, which suits errors found while lexing.
    // Checks made once an entry has been gathered must pass the line they remembered, as
    // nextLine() has moved on by then.
    [[noreturn]] void fail(const std::string &message, long line = 0)
    {
        throw Error(m_fileName + ":" + std::to_string(line ? line : m_lineNumber) + ": " + message);
    }

    static bool isBlank(std::string_view line)
    {
        for (char ch : line)
            if (ch != ' ' && ch != '\t')
                return false;
        return true;
    }

    // The next line into m_line, without its line end; false at the end of the file.
    bool nextLine()
    {
        // m_line still holds the line put back, and its number was counted the first time, so
        // neither changes here.
        if (m_pushedBack) {
            m_pushedBack = false;
            return true;
        }
        if (m_at >= m_bytes.size())
            return false;
        std::size_t end = m_bytes.find('\n', m_at);
        if (end == std::string_view::npos)
            end = m_bytes.size();
        m_line = m_bytes.substr(m_at, end - m_at);
        // The '\r' of a CRLF file is no blank to trimmed(), so readLiteral() would refuse it as
        // text after the closing quote.
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.remove_suffix(1);
        // On a last line without '\n' this goes one past the size: with 5 bytes, end is 5 and m_at
        // 6, hence the >= above. A file that ends in '\n' yields no extra empty line.
        m_at = end + 1;
        ++m_lineNumber;
        return true;
    }
    void pushBack() { m_pushedBack = true; }

    static std::string_view trimmedFront(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        return text;
    }

    static std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return text;
    }

    // One "..." literal at the start of text, with nothing but blanks after it. When it holds no
    // escape, its bytes as they stand go to plain and true is returned; otherwise it is decoded
    // and appended to out.
    bool readPlainLiteral(std::string_view text, std::string_view &plain, std::string &out)
    {
        text = trimmed(text);
        if (text.empty() || text.front() != '"')
            fail("a string in double quotes was expected");
        const std::string_view content = text.substr(1);
        const std::size_t quote = content.find('"');
        if (content.substr(0, quote).find('\\') != std::string_view::npos) {
            readLiteral(text, out);
            return false;
        }
        if (quote == std::string_view::npos)
            fail("the string has no closing double quote");
        if (!trimmed(content.substr(quote + 1)).empty())
            fail("unexpected text after the string");
        plain = content.substr(0, quote);
        return true;
    }

    // One "..." literal at the start of text, decoded to bytes; text is left after it.
    void readLiteral(std::string_view &text, std::string &out)
    {
        text = trimmed(text);
        if (text.empty() || text.front() != '"')
            fail("a string in double quotes was expected");
        // i stands after the opening quote. Each turn copies a run of ordinary bytes at once, then
        // handles the quote or backslash that stopped it. Bytes from 0x80 up pass unchecked;
        // toUtf16() judges the whole string later.
        std::size_t i = 1;
        for (;;) {
            if (i >= text.size())
                fail("the string has no closing double quote");
            std::size_t runEnd = i;
            while (runEnd < text.size() && text[runEnd] != '"' && text[runEnd] != '\\')
                ++runEnd;
            out.append(text.data() + i, runEnd - i);
            i = runEnd;
            if (i >= text.size())
                fail("the string has no closing double quote");
            char ch = text[i++];
            if (ch == '"')
                break;
            // A backslash at the end of the line does not continue the string: it has to be closed
            // here and opened again on the next line.
            if (i >= text.size())
                fail("the string has no closing double quote");
            char escape = text[i++];
            switch (escape) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'v':
                out.push_back('\v');
                break;
            case 'a':
                out.push_back('\a');
                break;
            case '\\':
            case '"':
            case '\'':
            case '?':
                out.push_back(escape);
                break;
            // At most two digits are taken, so the value fits a byte: \x414 gives 0x41, then the
            // character 4.
            case 'x': {
                int value = 0, digits = 0;
                while (i < text.size() && digits < 2 &&
                       std::isxdigit(static_cast<unsigned char>(text[i]))) {
                    char d = text[i++];
                    value = value * 16 + (std::isdigit(static_cast<unsigned char>(d))
                                              ? d - '0'
                                              : (std::tolower(d) - 'a' + 10));
                    ++digits;
                }
                if (digits == 0)
                    fail("\\x needs hexadecimal digits");
                // Stored as a bare byte, since a character may need several escapes: \xC3\xA9
                // becomes one character only when the joined string is decoded from UTF-8.
                out.push_back(static_cast<char>(value));
                break;
            }
            default:
                // One to three octal digits. For \101 the value goes 1, 8, 65, an A; \777 comes to
                // 511 and keeps its low byte, 255.
                if (escape >= '0' && escape <= '7') {
                    int value = escape - '0';
                    for (int digits = 1;
                         digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7';
                         ++digits)
                        value = value * 8 + (text[i++] - '0');
                    out.push_back(static_cast<char>(value & 0xFF));
                } else {
                    fail("unknown escape sequence \\" + shownText(std::string_view(&escape, 1)));
                }
            }
        }
        text.remove_prefix(i);
        if (!trimmed(text).empty())
            fail("unexpected text after the string");
    }

    // A keyword's first string and the continuation lines that follow it, decoded to bytes:
    // a view of the file itself when that is one literal without escapes, else out.
    std::string_view readStrings(std::string_view rest, std::string &out)
    {
        out.clear();
        std::string_view plain;
        bool isPlain = readPlainLiteral(rest, plain, out);
        while (nextLine()) {
            std::string_view line = trimmed(m_line);
            // A blank line is put back as well, so that readEntry() sees it and ends the entry.
            if (line.empty() || line.front() != '"') {
                pushBack();
                break;
            }
            // The second literal turns the view into a copy, made before anything is appended so
            // that the pieces keep their order. For msgid "ab" followed by "cd", out becomes ab
            // and then abcd.
            if (isPlain) {
                out.assign(plain);
                isPlain = false;
            }
            readLiteral(line, out);
        }
        // The result holds until out is changed, which is why readEntry() gives each keyword a
        // buffer of its own.
        return isPlain ? plain : std::string_view(out);
    }

    // line is that of the string's keyword: the bytes are judged only when all continuation lines
    // are joined, and m_lineNumber may be well past it.
    void toUtf16(std::string_view bytes, long line, std::u16string &out)
    {
        out.clear();
        if (!appendUtf16(out, bytes))
            fail("the string is not UTF-8", line);
    }

    // Undoes the \uXXXX and doubled backslashes of an entry marked escaped.
    std::u16string unescape(const std::u16string &text, long line)
    {
        std::u16string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'\\') {
                out.push_back(text[i]);
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == u'\\') {
                out.push_back(u'\\');
                ++i;
                continue;
            }
            std::string digits;
            if (i + 5 < text.size() && text[i + 1] == u'u') {
                // A unit from 0x80 up becomes '?', which is no hexadecimal digit; merely cut down
                // to a char, U+0141 would pass for an A.
                for (std::size_t k = i + 2; k < i + 6; ++k)
                    digits.push_back(text[k] < 0x80 ? static_cast<char>(text[k]) : '?');
            }
            int unit = parseHex4(digits);
            if (unit < 0)
                fail("a lone backslash in an escaped entry", line);
            out.push_back(static_cast<char16_t>(unit));
            i += 5;
        }
        return out;
    }

    void readMarkers(std::string_view comment, long line, ImportedUnit &unit)
    {
        std::string_view rest = comment.substr(MarkersComment.size());
        // Each call cuts the next word off rest and gives an empty view once nothing is left, so a
        // missing flag reads as empty. The calls below must keep the order of the words in the
        // comment.
        auto token = [&rest]() {
            rest = trimmed(rest);
            std::size_t end = rest.find(' ');
            std::string_view word = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
            return word;
        };
        std::string_view source = token(), dest = token(), flag = token();
        EntryMarkers markers;
        int sourceUnit = parseHex4(source);
        // For "-" the 0 only gets past the check below; the destination marker is then left
        // without a value.
        int destUnit = dest == "-" ? 0 : parseHex4(dest);
        if (sourceUnit < 0 || destUnit < 0 || !(flag.empty() || flag == "escaped") ||
            !trimmed(rest).empty())
            fail("the markers comment must read \"verbalis-markers: SSSS DDDD\"", line);
        markers.source = static_cast<char16_t>(sourceUnit);
        if (dest != "-")
            markers.destination = static_cast<char16_t>(destUnit);
        if (!canStartLine(markers.source) || !canStartLine(markers.destination.value_or(u'-')))
            fail("a marker must be a character a line can start with, not a line break or "
                 "U+0000",
                 line);
        unit.markers = markers;
        m_escaped = flag == "escaped";
    }

    void readEntry(const UnitSink &sink)
    {
        ImportedUnit &unit = m_unit;
        unit.clear();
        unit.fileLine = m_lineNumber;
        // readMarkers() sets this only for an entry that has markers, so a value left from the
        // entry before would have this one unescaped by mistake.
        m_escaped = false;
        bool fuzzy = false;
        bool context = false, id = false, translation = false;
        long idLine = 0, translationLine = 0;
        std::string_view contextBytes, idBytes, translationBytes;
        // Comments first, then the keywords; a blank line or the next comment ends the entry.
        pushBack();
        bool inKeywords = false;
        // Our markers are the entry's last extracted comment, after any note of the translator's.
        std::string_view lastComment;
        long lastCommentLine = 0;
        while (nextLine()) {
            // gettext allows blanks before keywords and comments.
            std::string_view line = trimmedFront(m_line);
            // Comments cut off from their keywords by a blank line end here as an entry of their
            // own, and a fuzzy flag or markers among them have no effect.
            if (line.empty())
                break;
            if (line.front() == '#') {
                if (inKeywords) {
                    pushBack();
                    break;
                }
                if (line.substr(0, 2) == "#,") {
                    std::string_view flags = line.substr(2);
                    // The flags are split at commas and compared whole: "#, c-format, fuzzy" gives
                    // c-format and then fuzzy.
                    for (std::size_t at = 0; at < flags.size();) {
                        std::size_t end = flags.find(',', at);
                        if (end == std::string_view::npos)
                            end = flags.size();
                        if (trimmed(flags.substr(at, end - at)) == "fuzzy")
                            fuzzy = true;
                        at = end + 1;
                    }
                } else if (line.substr(0, 2) == "#.") {
                    lastComment = line.substr(2);
                    lastCommentLine = m_lineNumber;
                }
                continue;
            }
            inKeywords = true;
            std::size_t space = 0;
            // Stopping at a quote too lets msgid"text" be read without a blank in between.
            while (space < line.size() && line[space] != ' ' && line[space] != '\t' &&
                   line[space] != '"')
                ++space;
            std::string_view keyword = line.substr(0, space);
            std::string_view rest = line.substr(space);
            const long keywordLine = m_lineNumber;
            // This has to come before the tests below, which would refuse the next entry's keyword
            // as unexpected.
            if (translation && (keyword == "msgctxt" || keyword == "msgid")) {
                pushBack(); // the next entry, without a blank line between
                break;
            }
            // The three flags keep the order msgctxt, msgid, msgstr, of which only msgctxt may be
            // left out. A keyword repeated or out of place falls through to the last branch.
            if (keyword == "msgctxt" && !context && !id) {
                contextBytes = readStrings(rest, m_context);
                context = true;
            } else if (keyword == "msgid" && !id) {
                idBytes = readStrings(rest, m_id);
                id = true;
                idLine = keywordLine;
            } else if (keyword == "msgstr" && id && !translation) {
                translationBytes = readStrings(rest, m_translation);
                translation = true;
                translationLine = keywordLine;
            } else if (keyword == "msgid_plural" || keyword.substr(0, 7) == "msgstr[") {
                fail("plural forms are not supported");
            } else {
                fail("unexpected \"" + shownText(keyword) + "\"");
            }
        }
        if (!context && !id && !translation)
            return; // comments alone: an obsolete entry, or remarks at the end of the file
        // Just one blank goes, so a comment indented further is not taken for markers.
        if (!lastComment.empty() && lastComment.front() == ' ')
            lastComment.remove_prefix(1);
        // The markers have to be read before the strings are converted, since they decide whether
        // these are unescaped.
        if (lastComment.substr(0, MarkersComment.size()) == MarkersComment)
            readMarkers(lastComment, lastCommentLine, unit);
        // A missing msgid means that msgctxt stood alone, as msgstr is refused without a msgid
        // before it.
        if (!id || !translation)
            fail(id ? "the entry has no msgstr" : "the entry has no msgid", unit.fileLine);
        // An empty msgid without msgctxt is the header, wherever it stands in the file, and it
        // does not reach the sink. Under a msgctxt, even an empty one, it is an ordinary entry.
        if (!context && idBytes.empty()) {
            checkHeader(translationBytes, translationLine);
            return;
        }
        if (context)
            unit.id = contextBytes;
        toUtf16(idBytes, idLine, unit.source);
        toUtf16(translationBytes, translationLine, unit.destination);
        if (m_escaped) {
            unit.source = unescape(unit.source, idLine);
            unit.destination = unescape(unit.destination, translationLine);
        }
        // Without a translation there is nothing to approve, and the field stays as clear() left
        // it.
        if (!unit.destination.empty())
            unit.approved = !fuzzy;
        // The next entry overwrites this unit, so a sink must copy what it wants to keep.
        sink(unit);
    }

    // Works on the decoded msgstr, where \n is a real line end. A header that names no charset is
    // accepted.
    void checkHeader(std::string_view header, long line)
    {
        std::size_t at = header.find("charset=");
        if (at == std::string_view::npos)
            return;
        std::string charset, original;
        // 8 is the length of "charset=". From charset=utf-8 original gets utf-8 for the message
        // and charset gets UTF-8 for the comparison; an empty name is refused.
        for (at += 8;
             at < header.size() && header[at] != '\n' && header[at] != ' ' && header[at] != ';';
             ++at) {
            original.push_back(header[at]);
            charset.push_back(
                static_cast<char>(std::toupper(static_cast<unsigned char>(header[at]))));
        }
        // The names gettext knows for UTF-8 and for ASCII, which is part of it, in any case;
        // "CHARSET" is the placeholder of a template nobody has filled in.
        static constexpr std::string_view Readable[] = {"UTF-8",    "UTF8",           "ASCII",
                                                        "US-ASCII", "ANSI_X3.4-1968", "CHARSET"};
        if (std::find(std::begin(Readable), std::end(Readable), charset) == std::end(Readable))
            fail("only UTF-8 PO files can be read, not charset " + shownText(original), line);
    }

    // Not owned: the caller's bytes must outlive the reader, as m_line and the strings without
    // escapes are views into them.
    std::string_view m_bytes;
    std::string m_fileName;
    std::size_t m_at = 0;
    std::string_view m_line;
    long m_lineNumber = 0;
    bool m_pushedBack = false;
    bool m_escaped = false;
    ImportedUnit m_unit; // reused from entry to entry
    // These hold strings that could not stay views of the file; all three may be in use at once.
    std::string m_context, m_id, m_translation;
};

} // namespace

// Entries reach the sink as they are read, so when an Error is thrown the sink already has those
// before the faulty one. A caller that wants all or nothing must hold them back itself.
void readPo(std::string_view bytes, const std::string &fileName, const UnitSink &sink)
{
    PoReader reader(bytes, fileName);
    reader.readAll(sink);
}

} // namespace verbalis
