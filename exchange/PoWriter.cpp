// Writing a translation as a gettext PO file.
//
// Entries are written straight into the output buffer: each one first takes room for its worst
// case, then its strings are escaped and encoded to UTF-8 in one pass.
#include "exchange/OutputBuffer.h"
#include "exchange/Po.h"

#include "document/Utf8.h"

#include <charconv>
#include <cstdint>

namespace verbalis
{

namespace
{

// The most bytes one code unit takes: a lone surrogate written "\\uXXXX".
constexpr std::size_t MaxBytesPerUnit = 7;

bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// What a PO string cannot hold as it is: controls, quote, backslash, DEL, surrogates. Written
// without an early exit so that the compiler can check many units at once.
bool needsCare(std::u16string_view text)
{
    unsigned found = 0;
    for (char16_t c : text)
        found |= unsigned(c < 0x20) | unsigned(c == u'"') | unsigned(c == u'\\') |
                 unsigned(c == 0x7F) | unsigned(char16_t(c - 0xD800) < 0x800);
    return found != 0;
}

bool hasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isSurrogate(text[i]) && isLoneSurrogate(text, i))
            return true;
    return false;
}

char *putText(char *to, std::string_view text)
{
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

char *putHex4(char *to, char16_t unit)
{
    static const char Digits[] = "0123456789ABCDEF";
    to[0] = Digits[(unit >> 12) & 0xF];
    to[1] = Digits[(unit >> 8) & 0xF];
    to[2] = Digits[(unit >> 4) & 0xF];
    to[3] = Digits[unit & 0xF];
    return to + 4;
}

// The UTF-8 form of the unit at text[i], which is not ASCII; i moves past a surrogate pair.
// Returns nullptr, writing nothing, for a lone surrogate.
char *putNonAscii(char *to, std::u16string_view text, std::size_t &i)
{
    const char16_t c = text[i];
    if (c < 0x800) {
        to[0] = static_cast<char>(0xC0 | (c >> 6));
        to[1] = static_cast<char>(0x80 | (c & 0x3F));
        return to + 2;
    }
    if (!isSurrogate(c)) {
        to[0] = static_cast<char>(0xE0 | (c >> 12));
        to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        to[2] = static_cast<char>(0x80 | (c & 0x3F));
        return to + 3;
    }
    if (!isHighSurrogate(c) || i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
        return nullptr;
    const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[++i] - 0xDC00);
    to[0] = static_cast<char>(0xF0 | (code >> 18));
    to[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    to[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    to[3] = static_cast<char>(0x80 | (code & 0x3F));
    return to + 4;
}

// ASCII that a PO string holds as it is, and that a comment line may hold.
constexpr bool isPlainAscii(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\';
}

// Text without surrogates as UTF-8; four ASCII units at a time where they come in a row.
char *putUtf8(char *to, std::u16string_view text)
{
    const char16_t *from = text.data();
    const char16_t *const end = from + text.size();
    while (from < end) {
        if (end - from >= 4) {
            std::uint64_t four;
            std::memcpy(&four, from, 8);
            if ((four & 0xFF80FF80FF80FF80u) == 0) {
                to[0] = static_cast<char>(from[0]);
                to[1] = static_cast<char>(from[1]);
                to[2] = static_cast<char>(from[2]);
                to[3] = static_cast<char>(from[3]);
                to += 4;
                from += 4;
                continue;
            }
        }
        const char16_t c = *from++;
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
        } else if (c < 0x800) {
            to[0] = static_cast<char>(0xC0 | (c >> 6));
            to[1] = static_cast<char>(0x80 | (c & 0x3F));
            to += 2;
        } else {
            to[0] = static_cast<char>(0xE0 | (c >> 12));
            to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            to[2] = static_cast<char>(0x80 | (c & 0x3F));
            to += 3;
        }
    }
    return to;
}

// A C string literal of gettext's syntax; with escaped, lone surrogates become \uXXXX and a
// backslash is doubled once more, so that the reader can tell the two apart. careful: what
// needsCare() says of text.
char *putPoString(char *to, std::u16string_view text, bool careful, bool escaped)
{
    static const char Octal[] = "01234567";
    *to++ = '"';
    if (!careful) {
        to = putUtf8(to, text);
        *to++ = '"';
        return to;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isPlainAscii(c)) {
            *to++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0x80) {
            if (char *end = putNonAscii(to, text, i)) {
                to = end;
            } else { // a lone surrogate, in an entry marked escaped
                to = putText(to, "\\\\u");
                to = putHex4(to, c);
            }
            continue;
        }
        switch (c) {
        case u'"':
            to = putText(to, "\\\"");
            break;
        case u'\\':
            to = escaped ? putText(to, "\\\\\\\\") : putText(to, "\\\\");
            break;
        case u'\t':
            to = putText(to, "\\t");
            break;
        case u'\a':
            to = putText(to, "\\a");
            break;
        case u'\b':
            to = putText(to, "\\b");
            break;
        default:
            to[0] = '\\';
            to[1] = Octal[c >> 6];
            to[2] = Octal[(c >> 3) & 7];
            to[3] = Octal[c & 7];
            to += 4;
        }
    }
    *to++ = '"';
    return to;
}

// A comment line shows the note as it is; what UTF-8 cannot hold is written \uXXXX.
char *putCommentText(char *to, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            *to++ = static_cast<char>(c);
        } else if (char *end = putNonAscii(to, text, i)) {
            to = end;
        } else {
            to = putText(to, "\\u");
            to = putHex4(to, c);
        }
    }
    return to;
}

std::string headerString(std::string_view text)
{
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            out.push_back('\\');
        if (static_cast<unsigned char>(ch) >= 0x20)
            out.push_back(ch);
    }
    return out + "\\n\"\n";
}

// Room for everything of an entry but its texts.
constexpr std::size_t EntryFrame = 256;

} // namespace

void writePo(const ExportLists &lists, const PoHeader &header,
             const std::function<void(std::string_view)> &sink)
{
    OutputBuffer out(sink);
    out.append("# Translation exported by kvl; import it back with kvl import --format po.\n"
               "msgid \"\"\n"
               "msgstr \"\"\n");
    out.append(headerString("Project-Id-Version: " + header.project));
    out.append(headerString("PO-Revision-Date: " + header.revisionDate));
    // kvl knows neither; empty fields are what a PO editor fills in, and gettext accepts them.
    out.append(headerString("Last-Translator: "));
    out.append(headerString("Language-Team: "));
    out.append(headerString("Language: " + header.language));
    out.append(headerString("MIME-Version: 1.0"));
    out.append(headerString("Content-Type: text/plain; charset=UTF-8"));
    out.append(headerString("Content-Transfer-Encoding: 8bit"));
    out.append(headerString("X-Generator: kvl"));

    forEachExportEntry(lists, [&out](const ExportEntry &entry) {
        const bool sourceCare = needsCare(entry.source);
        const bool destinationCare = needsCare(entry.destination);
        const bool escaped = (sourceCare && hasLoneSurrogate(entry.source)) ||
                             (destinationCare && hasLoneSurrogate(entry.destination));
        char *to = out.room(EntryFrame + MaxBytesPerUnit * (entry.source.size() +
                                                            entry.destination.size() +
                                                            entry.note.size()));
        *to++ = '\n';
        if (!entry.note.empty()) {
            to = putText(to, "#. ");
            to = putCommentText(to, entry.note);
            *to++ = '\n';
        }
        to = putText(to, "#. ");
        to = putText(to, MarkersComment);
        to = putHex4(to, entry.markers.source);
        *to++ = ' ';
        if (entry.markers.destination)
            to = putHex4(to, *entry.markers.destination);
        else
            *to++ = '-';
        if (escaped)
            to = putText(to, " escaped");
        *to++ = '\n';
        if (!entry.destination.empty() && !entry.translated)
            to = putText(to, "#, fuzzy\n");
        to = putText(to, "msgctxt \"");
        to = std::to_chars(to, to + 16, entry.index).ptr;
        to = putText(to, "\"\nmsgid ");
        to = putPoString(to, entry.source, sourceCare, escaped);
        to = putText(to, "\nmsgstr ");
        to = putPoString(to, entry.destination, destinationCare, escaped);
        *to++ = '\n';
        out.commit(to);
    });
    out.flush();
}

} // namespace verbalis
