// Writing a translation as a gettext PO file.
#include "exchange/Po.h"

#include "document/Utf8.h"

namespace verbalis
{

namespace
{

bool hasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isLoneSurrogate(text, i))
            return true;
    return false;
}

// A C string literal of gettext's syntax; with escaped, lone surrogates become \uXXXX and a
// backslash is doubled once more, so that the reader can tell the two apart.
void appendPoString(std::string &out, std::u16string_view text, bool escaped)
{
    static const char Octal[] = "01234567";
    out.push_back('"');
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool plain = c >= 0x20 && c != u'"' && c != u'\\' && c != 0x7F &&
                           !((isHighSurrogate(c) || isLowSurrogate(c)) && isLoneSurrogate(text, i));
        if (plain)
            continue;
        appendUtf8(out, text.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += escaped ? "\\\\\\\\" : "\\\\";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        default:
            if (c < 0x80) {
                out.push_back('\\');
                out.push_back(Octal[c >> 6]);
                out.push_back(Octal[(c >> 3) & 7]);
                out.push_back(Octal[c & 7]);
            } else {
                out += "\\\\u" + hex4(c); // a lone surrogate, in an entry marked escaped
            }
        }
    }
    appendUtf8(out, text.substr(runStart));
    out.push_back('"');
}

// A comment line shows the note as it is; what UTF-8 cannot hold is written \uXXXX.
void appendCommentText(std::string &out, std::u16string_view text)
{
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isLoneSurrogate(text, i))
            continue;
        appendUtf8(out, text.substr(runStart, i - runStart));
        out += "\\u" + hex4(text[i]);
        runStart = i + 1;
    }
    appendUtf8(out, text.substr(runStart));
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

} // namespace

void writePo(const ExportLists &lists, const PoHeader &header,
             const std::function<void(std::string_view)> &sink)
{
    std::string out;
    out += "# Translation exported by kvl; import it back with kvl import --format po.\n"
           "msgid \"\"\n"
           "msgstr \"\"\n";
    out += headerString("Project-Id-Version: " + header.project);
    out += headerString("PO-Revision-Date: " + header.revisionDate);
    // kvl knows neither; empty fields are what a PO editor fills in, and gettext accepts them.
    out += headerString("Last-Translator: ");
    out += headerString("Language-Team: ");
    out += headerString("Language: " + header.language);
    out += headerString("MIME-Version: 1.0");
    out += headerString("Content-Type: text/plain; charset=UTF-8");
    out += headerString("Content-Transfer-Encoding: 8bit");
    out += headerString("X-Generator: kvl");

    forEachExportEntry(lists, [&](const ExportEntry &entry) {
        out += '\n';
        const bool escaped = hasLoneSurrogate(entry.source) || hasLoneSurrogate(entry.destination);
        if (!entry.note.empty()) {
            out += "#. ";
            appendCommentText(out, entry.note);
            out += '\n';
        }
        out += "#. ";
        out += MarkersComment;
        out += hex4(entry.markers.source);
        out += ' ';
        out += entry.markers.destination ? hex4(*entry.markers.destination) : "-";
        if (escaped)
            out += " escaped";
        out += '\n';
        if (!entry.destination.empty() && !entry.translated)
            out += "#, fuzzy\n";
        out += "msgctxt \"" + std::to_string(entry.index) + "\"\nmsgid ";
        appendPoString(out, entry.source, escaped);
        out += "\nmsgstr ";
        appendPoString(out, entry.destination, escaped);
        out += '\n';
        if (out.size() >= (1 << 20)) {
            sink(out);
            out.clear();
        }
    });
    sink(out);
}

} // namespace verbalis
