// Writing a translation as a gettext PO file.
//
// Entries are written straight into the output buffer: each one first takes room for its worst
// case, then its strings are escaped and encoded to UTF-8 in one pass.
#include "exchange/OutputBuffer.h"
#include "exchange/Po.h"
#include "exchange/RawOutput.h"

#include "document/Utf8.h"

#include <charconv>

namespace verbalis
{

namespace
{

// The most bytes one code unit takes: a lone surrogate written "\\uXXXX".
constexpr std::size_t MaxBytesPerUnit = 7;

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

// ASCII that a PO string holds as it is.
constexpr bool isPlainAscii(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\';
}

// A C string literal of gettext's syntax, escaped as gettext's own tools write it: \a \b \f \n
// \r \t \v, quote and backslash; other controls as they are. With escaped, lone surrogates
// become \uXXXX and a backslash is doubled once more, so that the reader can tell the two
// apart. careful: what needsCare() says of text.
char *putPoString(char *to, std::u16string_view text, bool careful, bool escaped)
{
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
        default:
            // U+0007 to U+000D have letter escapes; other controls and DEL go as the bytes
            // themselves, as gettext writes them: an octal escape comes back from some PO
            // editors with its backslash doubled.
            if (c >= u'\a' && c <= u'\r') {
                *to++ = '\\';
                *to++ = "abtnvfr"[c - u'\a'];
            } else {
                *to++ = static_cast<char>(c);
            }
        }
    }
    *to++ = '"';
    return to;
}

// A comment line shows the note as it is; what UTF-8 cannot hold is written \uXXXX, and so is a
// backslash at its end, which gettext would take as joining the next line to the comment.
char *putCommentText(char *to, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80 && !(c == u'\\' && i + 1 == text.size())) {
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
        char *to =
            out.room(EntryFrame + MaxBytesPerUnit * (entry.source.size() +
                                                     entry.destination.size() + entry.note.size()));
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
