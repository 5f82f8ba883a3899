// Writing a translation as XLIFF 1.2 with libxml2's text writer.
#include "exchange/Xliff.h"

#include "document/Error.h"
#include "document/Utf8.h"

#include <libxml/xmlwriter.h>

#include <exception>
#include <memory>

namespace verbalis
{

namespace
{

const xmlChar *x(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

const xmlChar *x(const std::string &text)
{
    return x(text.c_str());
}

// XML 1.0 has no way to write these, not even as character references.
bool isForbiddenInXml(std::u16string_view text, std::size_t at)
{
    char16_t c = text[at];
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
           isLoneSurrogate(text, at);
}

struct SinkState {
    const std::function<void(std::string_view)> *sink;
    std::exception_ptr failure;
};

int writeToSink(void *context, const char *buffer, int length)
{
    auto *state = static_cast<SinkState *>(context);
    try {
        (*state->sink)(std::string_view(buffer, static_cast<std::size_t>(length)));
        return length;
    } catch (...) {
        state->failure = std::current_exception();
        return -1;
    }
}

class Writer
{
public:
    explicit Writer(SinkState &state)
    {
        xmlOutputBufferPtr output = xmlOutputBufferCreateIO(writeToSink, nullptr, &state, nullptr);
        m_writer = xmlNewTextWriter(output); // owns output from here on
        if (!m_writer)
            throw Error("XML writer cannot be created");
    }
    ~Writer() { xmlFreeTextWriter(m_writer); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    xmlTextWriterPtr get() const { return m_writer; }

private:
    xmlTextWriterPtr m_writer = nullptr;
};

class XliffWriter
{
public:
    XliffWriter(xmlTextWriterPtr writer, SinkState &state) : m_writer(writer), m_state(state) {}

    void check(int result)
    {
        if (result < 0) {
            if (m_state.failure)
                std::rethrow_exception(m_state.failure);
            throw Error("XML writer failed");
        }
    }
    void start(const char *name) { check(xmlTextWriterStartElement(m_writer, x(name))); }
    void end() { check(xmlTextWriterEndElement(m_writer)); }
    void attribute(const char *name, const std::string &value)
    {
        check(xmlTextWriterWriteAttribute(m_writer, x(name), x(value)));
    }
    void raw(const char *text) { check(xmlTextWriterWriteRaw(m_writer, x(text))); }
    void text(const std::string &utf8) { check(xmlTextWriterWriteString(m_writer, x(utf8))); }

    // Text with what XML cannot hold as <ph> placeholders that import reads back.
    void inlineText(std::u16string_view line)
    {
        std::size_t runStart = 0;
        int placeholder = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!isForbiddenInXml(line, i))
                continue;
            flushRun(line.substr(runStart, i - runStart));
            start("ph");
            attribute("id", "u" + std::to_string(++placeholder));
            attribute("ctype", CodeUnitType);
            text(hex4(line[i]));
            end();
            runStart = i + 1;
        }
        flushRun(line.substr(runStart));
    }

    // A note is for reading only, so what XML cannot hold is shown as \uXXXX.
    void noteText(std::u16string_view line)
    {
        m_buffer.clear();
        std::size_t runStart = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!isForbiddenInXml(line, i))
                continue;
            appendUtf8(m_buffer, line.substr(runStart, i - runStart));
            m_buffer += "\\u" + hex4(line[i]);
            runStart = i + 1;
        }
        appendUtf8(m_buffer, line.substr(runStart));
        text(m_buffer);
    }

private:
    void flushRun(std::u16string_view run)
    {
        if (run.empty())
            return;
        m_buffer.clear();
        appendUtf8(m_buffer, run);
        text(m_buffer);
    }

    xmlTextWriterPtr m_writer;
    SinkState &m_state;
    std::string m_buffer;
};

} // namespace

void writeXliff(const ExportLists &lists, const XliffHeader &header,
                const std::function<void(std::string_view)> &sink)
{
    SinkState state{&sink, nullptr};
    Writer owner(state);
    XliffWriter out(owner.get(), state);

    out.check(xmlTextWriterStartDocument(owner.get(), "1.0", "UTF-8", nullptr));
    out.start("xliff");
    out.attribute("version", "1.2");
    out.attribute("xmlns", XliffNamespace);
    out.attribute("xmlns:vb", VerbalisNamespace);
    out.raw("\n  ");
    out.start("file");
    out.attribute("original", header.original);
    out.attribute("source-language", header.sourceLanguage);
    out.attribute("target-language", header.targetLanguage);
    out.attribute("datatype", "plaintext");
    out.raw("\n    ");
    out.start("body");

    forEachExportEntry(lists, [&](const ExportEntry &entry) {
        const std::string id = std::to_string(entry.index);
        out.raw("\n      ");
        out.start("trans-unit");
        out.attribute("id", id);
        out.attribute("resname", id);
        out.attribute("xml:space", "preserve");
        out.attribute("vb:source-marker", hex4(entry.markers.source));
        if (entry.markers.destination)
            out.attribute("vb:target-marker", hex4(*entry.markers.destination));
        out.raw("\n        ");
        out.start("source");
        out.inlineText(entry.source);
        out.end();
        if (!entry.destination.empty()) {
            out.raw("\n        ");
            out.start("target");
            out.attribute("state", entry.translated ? "translated" : "needs-review-translation");
            out.inlineText(entry.destination);
            out.end();
        }
        if (!entry.note.empty()) {
            out.raw("\n        ");
            out.start("note");
            out.noteText(entry.note);
            out.end();
        }
        out.raw("\n      ");
        out.end();
    });

    out.raw("\n    ");
    out.end(); // body
    out.raw("\n  ");
    out.end(); // file
    out.raw("\n");
    out.end(); // xliff
    out.check(xmlTextWriterEndDocument(owner.get()));
    out.check(xmlTextWriterFlush(owner.get()));
}

} // namespace verbalis
