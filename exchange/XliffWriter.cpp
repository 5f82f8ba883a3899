// Writing a translation as XLIFF 1.2 through libxml2's output buffer.
//
// The markup of a unit is the same for every entry, so it is written as it stands; what varies
// (texts, notes, the header's attribute values) goes through libxml2's escaping. libxml2 hands
// its buffer on in pieces of a few kilobytes, gathered here into large ones for the sink.
#include "exchange/OutputBuffer.h"
#include "exchange/RawOutput.h"
#include "exchange/Xliff.h"

#include "document/Error.h"

#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <charconv>
#include <exception>
#include <string>

namespace verbalis
{

namespace
{

// XML 1.0 has no way to write these, not even as character references.
bool isForbiddenInXml(std::u16string_view text, std::size_t at)
{
    char16_t c = text[at];
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
           isLoneSurrogate(text, at);
}

// Whether text may hold a unit isForbiddenInXml() refuses; without an early exit, so that the
// compiler can check many units at once.
bool mayHoldForbidden(std::u16string_view text)
{
    unsigned found = 0;
    for (char16_t c : text)
        found |= unsigned(c < 0x20) | unsigned(c >= 0xFFFE) | unsigned(isSurrogate(c));
    return found != 0;
}

struct SinkState {
    OutputBuffer *out;
    std::exception_ptr failure;
};

int writeToSink(void *context, const char *buffer, int length)
{
    auto *state = static_cast<SinkState *>(context);
    try {
        state->out->append(std::string_view(buffer, static_cast<std::size_t>(length)));
        return length;
    } catch (...) {
        state->failure = std::current_exception();
        return -1;
    }
}

// The value of an attribute escaped as libxml2 escapes attribute values of a UTF-8 document.
std::string attributeValue(const std::string &value)
{
    xmlDocPtr document = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    xmlBufferPtr buffer = xmlBufferCreate();
    if (document)
        document->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>("UTF-8"));
    if (!document || !document->encoding || !buffer) {
        xmlFreeDoc(document);
        xmlBufferFree(buffer);
        throw Error("XML writer cannot be created");
    }
    xmlAttrSerializeTxtContent(buffer, document, nullptr,
                               reinterpret_cast<const xmlChar *>(value.c_str()));
    std::string escaped(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                        static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    xmlFreeDoc(document);
    return escaped;
}

class XliffWriter
{
public:
    explicit XliffWriter(SinkState &state) : m_state(state)
    {
        m_out = xmlOutputBufferCreateIO(writeToSink, nullptr, &state, nullptr);
        if (!m_out)
            throw Error("XML writer cannot be created");
    }
    ~XliffWriter()
    {
        if (m_out)
            xmlOutputBufferClose(m_out);
    }
    XliffWriter(const XliffWriter &) = delete;
    XliffWriter &operator=(const XliffWriter &) = delete;

    // Markup as it stands.
    void markup(std::string_view text)
    {
        check(xmlOutputBufferWrite(m_out, static_cast<int>(text.size()), text.data()));
    }

    // Text with what XML cannot hold as <ph> placeholders that import reads back.
    void inlineText(std::u16string_view line)
    {
        if (!mayHoldForbidden(line)) {
            escapedText(line);
            return;
        }
        std::size_t runStart = 0;
        int placeholder = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!isForbiddenInXml(line, i))
                continue;
            escapedText(line.substr(runStart, i - runStart));
            char tag[96];
            char *to = putText(tag, "<ph id=\"u");
            to = std::to_chars(to, tag + sizeof tag, ++placeholder).ptr;
            to = putText(to, "\" ctype=\"");
            to = putText(to, CodeUnitType);
            to = putText(to, "\">");
            to = putHex4(to, line[i]);
            to = putText(to, "</ph>");
            markup(std::string_view(tag, std::size_t(to - tag)));
            runStart = i + 1;
        }
        escapedText(line.substr(runStart));
    }

    // A note is for reading only, so what XML cannot hold is shown as \uXXXX.
    void noteText(std::u16string_view line)
    {
        if (!mayHoldForbidden(line)) {
            escapedText(line);
            return;
        }
        m_note.clear();
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!isForbiddenInXml(line, i))
                continue;
            m_note.append(line.substr(runStart, i - runStart));
            m_note += u"\\u";
            char digits[4];
            putHex4(digits, line[i]);
            m_note.append(digits, digits + 4);
            runStart = i + 1;
        }
        m_note.append(line.substr(runStart));
        escapedText(m_note);
    }

    void finish()
    {
        check(xmlOutputBufferFlush(m_out));
        xmlOutputBufferPtr out = m_out;
        m_out = nullptr;
        check(xmlOutputBufferClose(out));
    }

private:
    void check(int result)
    {
        if (result < 0) {
            if (m_state.failure)
                std::rethrow_exception(m_state.failure);
            throw Error("XML writer failed");
        }
    }

    // Text free of what XML cannot hold, UTF-8 and escaped by libxml2 (&, <, > and CR).
    void escapedText(std::u16string_view text)
    {
        if (text.empty())
            return;
        if (m_utf8.size() < 3 * text.size() + 1)
            m_utf8.resize(3 * text.size() + 1);
        char *end = putUtf8(m_utf8.data(), text);
        *end = '\0'; // text holds no U+0000: XML cannot
        check(xmlOutputBufferWriteEscape(m_out, reinterpret_cast<const xmlChar *>(m_utf8.data()),
                                         nullptr));
    }

    SinkState &m_state;
    xmlOutputBufferPtr m_out = nullptr;
    std::string m_utf8;    // a text's UTF-8, kept for its capacity
    std::u16string m_note; // a note with its \uXXXX, kept for its capacity
};

} // namespace

void writeXliff(const ExportLists &lists, const XliffHeader &header,
                const std::function<void(std::string_view)> &sink)
{
    OutputBuffer buffer(sink);
    SinkState state{&buffer, nullptr};
    XliffWriter out(state);

    out.markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff version=\"1.2\" xmlns=\"");
    out.markup(XliffNamespace);
    out.markup("\" xmlns:vb=\"");
    out.markup(VerbalisNamespace);
    out.markup("\">\n  <file original=\"" + attributeValue(header.original) +
               "\" source-language=\"" + attributeValue(header.sourceLanguage) +
               "\" target-language=\"" + attributeValue(header.targetLanguage) +
               "\" datatype=\"plaintext\">\n    <body>");

    forEachExportEntry(lists, [&out](const ExportEntry &entry) {
        char tag[192];
        char id[16];
        const std::string_view idText(id, std::size_t(std::to_chars(id, id + 16, entry.index).ptr - id));
        char *to = putText(tag, "\n      <trans-unit id=\"");
        to = putText(to, idText);
        to = putText(to, "\" resname=\"");
        to = putText(to, idText);
        if (entry.translated)
            to = putText(to, "\" approved=\"yes");
        to = putText(to, "\" xml:space=\"preserve\" vb:source-marker=\"");
        to = putHex4(to, entry.markers.source);
        if (entry.markers.destination) {
            to = putText(to, "\" vb:target-marker=\"");
            to = putHex4(to, *entry.markers.destination);
        }
        to = putText(to, "\">\n        <source>");
        out.markup(std::string_view(tag, std::size_t(to - tag)));
        out.inlineText(entry.source);
        out.markup("</source>");
        if (!entry.destination.empty()) {
            out.markup(entry.translated
                           ? "\n        <target state=\"translated\">"
                           : "\n        <target state=\"needs-review-translation\">");
            out.inlineText(entry.destination);
            out.markup("</target>");
        }
        if (!entry.note.empty()) {
            out.markup("\n        <note>");
            out.noteText(entry.note);
            out.markup("</note>");
        }
        out.markup("\n      </trans-unit>");
    });

    out.markup("\n    </body>\n  </file>\n</xliff>\n");
    out.finish();
    buffer.flush();
}

} // namespace verbalis
