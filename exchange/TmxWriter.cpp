// Writing TMX 1.4b unit by unit through libxml2's output buffer.
//
// The markup is the same for every unit, so it is written as it stands; languages, texts and
// properties go through libxml2's escaping.
#include "exchange/Tmx.h"

#include "exchange/Exchange.h"
#include "exchange/XmlOutput.h"

#include "document/Utf8.h"

#include <charconv>

namespace verbalis
{

namespace
{

// The scan runs only when mayHoldForbidden() cannot rule such characters out. It passes the whole
// text with a position, since whether a surrogate is allowed depends on its neighbour.
bool writableInXml(std::u16string_view text)
{
    if (!mayHoldForbidden(text))
        return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isForbiddenInXml(text, i))
            return false;
    }
    return true;
}

} // namespace

// The order of the members matters: they are initialised as declared, buffer refers to sink and
// xml writes into buffer.
class TmxWriter::Output
{
public:
    // The buffer gets the member, not the parameter of the same name, so it refers to a copy that
    // lives as long as it does.
    explicit Output(const std::function<void(std::string_view)> &sink)
        : sink(sink), buffer(this->sink), xml(buffer)
    {
    }

    // Only the value is escaped; the name is written as it stands and must be a valid XML name.
    void attribute(std::string_view name, const std::string &value)
    {
        xml.markup(" ");
        xml.markup(name);
        xml.markup("=\"");
        xml.markup(xmlAttributeValue(value));
        xml.markup("\"");
    }

    void segment(const std::string &language, std::u16string_view text)
    {
        xml.markup("\n      <tuv xml:lang=\"");
        xml.markup(xmlAttributeValue(language));
        xml.markup("\"><seg>");
        xml.escapedText(text);
        xml.markup("</seg></tuv>");
    }

    std::function<void(std::string_view)> sink; // the buffer keeps a reference to it
    OutputBuffer buffer;
    XmlOutput xml;
    std::u16string file; // a unit's file name, kept for its capacity
};

// Writes the start of the document and leaves the body open for write(); finish() adds the closing
// tags.
TmxWriter::TmxWriter(const TmxHeader &header, const std::function<void(std::string_view)> &sink)
    : m_output(std::make_unique<Output>(sink))
{
    Output &out = *m_output;
    out.xml.markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n  <header");
    out.attribute("creationtool", "Kestrova Verbalis");
    out.attribute("creationtoolversion", VERBALIS_VERSION);
    out.attribute("segtype", "sentence");
    out.attribute("o-tmf", "Verbalis");
    out.attribute("adminlang", "en");
    out.attribute("srclang", header.sourceLanguage);
    out.attribute("datatype", "plaintext");
    if (header.created > 0)
        out.attribute("creationdate", tmxDate(header.created));
    out.xml.markup("/>\n  <body>");
}

TmxWriter::~TmxWriter() = default;

bool TmxWriter::write(const MemoryUnit &unit)
{
    // Both texts are tested before anything is written, so a refused unit leaves no half element
    // in the document.
    if (!writableInXml(unit.source) || !writableInXml(unit.translation))
        return false;
    Output &out = *m_output;
    out.xml.markup("\n    <tu");
    out.attribute("srclang", unit.sourceLanguage);
    if (unit.added > 0)
        out.attribute("creationdate", tmxDate(unit.added));
    if (unit.lastUsed > 0)
        out.attribute("changedate", tmxDate(unit.lastUsed));
    out.xml.markup(">");
    if (!unit.file.empty()) {
        out.file.clear();
        // The name is converted to UTF-16 because escapedText() takes its text in that form.
        appendUtf16(out.file, writableFileName(unit.file));
        out.xml.markup("\n      <prop type=\"");
        out.xml.markup(TmxFileProperty);
        out.xml.markup("\">");
        out.xml.escapedText(out.file);
        out.xml.markup("</prop>");
    }
    // 0 is a real index and is written; a negative one stands for none, as the -1 that TmxReader
    // sets.
    if (unit.index >= 0) {
        char digits[16];
        const char *end = std::to_chars(digits, digits + sizeof digits, unit.index).ptr;
        out.xml.markup("\n      <prop type=\"");
        out.xml.markup(TmxIndexProperty);
        out.xml.markup("\">");
        // to_chars() writes no terminating zero, so the length comes from the end it returned.
        out.xml.markup(std::string_view(digits, std::size_t(end - digits)));
        out.xml.markup("</prop>");
    }
    out.segment(unit.sourceLanguage, unit.source);
    out.segment(unit.targetLanguage, unit.translation);
    out.xml.markup("\n    </tu>");
    return true;
}

// To be called once, after the last unit. The order is fixed: xml passes on what it holds to
// buffer before buffer is flushed to the sink.
void TmxWriter::finish()
{
    m_output->xml.markup("\n  </body>\n</tmx>\n");
    m_output->xml.finish();
    m_output->buffer.flush();
}

} // namespace verbalis
