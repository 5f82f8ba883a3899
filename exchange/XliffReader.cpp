// Reading the units of an XLIFF 1.2 document with libxml2's streaming reader.
#include "exchange/Xliff.h"

#include "document/Error.h"
#include "exchange/Utf8.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <cstring>

namespace verbalis
{

namespace
{

const char *c(const xmlChar *text)
{
    return reinterpret_cast<const char *>(text);
}

struct Input {
    std::string_view bytes;
    std::size_t at = 0;
};

int readInput(void *context, char *buffer, int length)
{
    auto *input = static_cast<Input *>(context);
    std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(length), input->bytes.size() - input->at);
    std::memcpy(buffer, input->bytes.data() + input->at, count);
    input->at += count;
    return static_cast<int>(count);
}

class XliffReader
{
public:
    XliffReader(std::string_view bytes, const std::string &fileName)
        : m_input{bytes}, m_fileName(fileName)
    {
        xmlInitParser();
        // No network, no external entities, CDATA sections as plain text. The blanks between
        // elements are dropped; text that is only blanks stays (libxml2 keeps the whole content
        // of an element and everything under xml:space="preserve").
        const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES |
                            XML_PARSE_NOBLANKS | XML_PARSE_COMPACT;
        m_reader = bytes.size() <= std::size_t(INT_MAX)
                       ? xmlReaderForMemory(bytes.data(), int(bytes.size()), nullptr, nullptr,
                                            options)
                       : xmlReaderForIO(readInput, nullptr, &m_input, nullptr, nullptr, options);
        if (!m_reader)
            throw Error(fileName + ": cannot be read as XML");
        xmlTextReaderSetErrorHandler(m_reader, onError, this);
    }
    ~XliffReader() { xmlFreeTextReader(m_reader); }
    XliffReader(const XliffReader &) = delete;
    XliffReader &operator=(const XliffReader &) = delete;

    void readAll(const UnitSink &sink)
    {
        if (m_input.bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
            fail("the document is empty", 1);
        // The root element, after the declaration, comments and a document type if any.
        do {
            if (!next())
                fail("the document has no root element");
        } while (xmlTextReaderNodeType(m_reader) != XML_READER_TYPE_ELEMENT);
        if (xmlTextReaderNodeType(m_reader) != XML_READER_TYPE_ELEMENT ||
            std::strcmp(localName(), "xliff") != 0 || !inXliffNamespace())
            fail("not an XLIFF 1.2 document (the root element must be <xliff> in the namespace " +
                 std::string(XliffNamespace) + ")");
        if (xmlTextReaderIsEmptyElement(m_reader))
            return;
        // Units may sit in <file>/<body> and any depth of <group>; everything else is skipped.
        while (next()) {
            int type = xmlTextReaderNodeType(m_reader);
            if (type != XML_READER_TYPE_ELEMENT)
                continue;
            if (!inXliffNamespace()) {
                skipSubtree();
            } else if (std::strcmp(localName(), "trans-unit") == 0) {
                readUnit(sink);
            } else if (std::strcmp(localName(), "file") != 0 &&
                       std::strcmp(localName(), "body") != 0 &&
                       std::strcmp(localName(), "group") != 0) {
                skipSubtree();
            }
        }
    }

private:
    static void onError(void *context, const char *message, xmlParserSeverities severity,
                        xmlTextReaderLocatorPtr locator)
    {
        auto *self = static_cast<XliffReader *>(context);
        if (severity == XML_PARSER_SEVERITY_WARNING ||
            severity == XML_PARSER_SEVERITY_VALIDITY_WARNING || !self->m_error.empty())
            return;
        self->m_errorLine = xmlTextReaderLocatorLineNumber(locator);
        self->m_error = message ? message : "malformed XML";
        while (!self->m_error.empty() &&
               (self->m_error.back() == '\n' || self->m_error.back() == ' '))
            self->m_error.pop_back();
    }

    [[noreturn]] void fail(const std::string &message, long line = -1)
    {
        if (line < 0)
            line = currentLine();
        throw Error(m_fileName + ":" + std::to_string(line) + ": " + message);
    }

    // The line of the node the reader is on (the parser itself may have read further).
    long currentLine() const
    {
        xmlNodePtr node = xmlTextReaderCurrentNode(m_reader);
        long line = node ? xmlGetLineNo(node) : -1;
        return line > 0 ? line : xmlTextReaderGetParserLineNumber(m_reader);
    }

    // Moves to the next node; false at the end of the document. Throws on malformed XML.
    bool next()
    {
        int result = xmlTextReaderRead(m_reader);
        if (result < 0 || !m_error.empty())
            fail(m_error.empty() ? "malformed XML" : m_error, m_error.empty() ? -1 : m_errorLine);
        if (result == 1 && xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_ENTITY_REFERENCE)
            fail("entity references other than the five predefined ones are not supported");
        return result == 1;
    }

    void skipSubtree()
    {
        if (xmlTextReaderIsEmptyElement(m_reader))
            return;
        int depth = xmlTextReaderDepth(m_reader);
        while (next()) {
            if (xmlTextReaderNodeType(m_reader) == XML_READER_TYPE_END_ELEMENT &&
                xmlTextReaderDepth(m_reader) == depth)
                return;
        }
        fail("unexpected end of the document");
    }

    const char *localName() const { return c(xmlTextReaderConstLocalName(m_reader)); }

    bool inNamespace(const char *uri) const
    {
        const xmlChar *ns = xmlTextReaderConstNamespaceUri(m_reader);
        return ns && std::strcmp(c(ns), uri) == 0;
    }
    bool inXliffNamespace() const { return inNamespace(XliffNamespace); }

    // The attribute's value, or nullopt. ns nullptr: an attribute without namespace.
    std::optional<std::string> attribute(const char *name, const char *ns = nullptr) const
    {
        xmlChar *value = ns ? xmlTextReaderGetAttributeNs(m_reader, x(name), x(ns))
                            : xmlTextReaderGetAttribute(m_reader, x(name));
        if (!value)
            return std::nullopt;
        std::string result = c(value);
        xmlFree(value);
        return result;
    }
    static const xmlChar *x(const char *text) { return reinterpret_cast<const xmlChar *>(text); }

    char16_t markerAttribute(const std::string &value, long line)
    {
        int unit = parseHex4(value);
        if (unit < 0)
            fail("a marker must be four hexadecimal digits, not \"" + value + "\"", line);
        return static_cast<char16_t>(unit);
    }

    void readUnit(const UnitSink &sink)
    {
        ImportedUnit &unit = m_unit;
        unit.clear();
        unit.fileLine = currentLine();
        unit.id = attribute("id").value_or("");
        if (auto marker = attribute("source-marker", VerbalisNamespace)) {
            EntryMarkers markers;
            markers.source = markerAttribute(*marker, unit.fileLine);
            if (auto dest = attribute("target-marker", VerbalisNamespace))
                markers.destination = markerAttribute(*dest, unit.fileLine);
            unit.markers = markers;
        }
        bool hasSource = false;
        if (!xmlTextReaderIsEmptyElement(m_reader)) {
            const int depth = xmlTextReaderDepth(m_reader);
            while (next()) {
                int type = xmlTextReaderNodeType(m_reader);
                if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(m_reader) == depth)
                    break;
                if (type != XML_READER_TYPE_ELEMENT)
                    continue;
                if (inXliffNamespace() && std::strcmp(localName(), "source") == 0) {
                    hasSource = true;
                    readInline(unit.source);
                } else if (inXliffNamespace() && std::strcmp(localName(), "target") == 0) {
                    std::optional<std::string> state = attribute("state");
                    readInline(unit.destination);
                    unit.approved = approvedState(state, !unit.destination.empty());
                } else {
                    skipSubtree(); // notes, alternatives, contexts, other namespaces
                }
            }
        }
        if (!hasSource)
            fail("the unit \"" + unit.id + "\" has no <source>", unit.fileLine);
        sink(unit);
    }

    static std::optional<bool> approvedState(const std::optional<std::string> &state, bool hasText)
    {
        if (!state || !hasText)
            return std::nullopt;
        if (*state == "translated" || *state == "final" || *state == "signed-off")
            return true;
        return false;
    }

    // The text of <source> or <target>: character data, our code-unit placeholders, and the
    // content of <g> and <mrk>, which only mark up the text around them.
    void readInline(std::u16string &out)
    {
        if (xmlTextReaderIsEmptyElement(m_reader))
            return;
        const int depth = xmlTextReaderDepth(m_reader);
        while (next()) {
            int type = xmlTextReaderNodeType(m_reader);
            if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(m_reader) == depth)
                return;
            if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                type == XML_READER_TYPE_WHITESPACE ||
                type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) {
                appendText(out, c(xmlTextReaderConstValue(m_reader)));
            } else if (type == XML_READER_TYPE_ELEMENT) {
                const bool ours = inXliffNamespace();
                if (ours && std::strcmp(localName(), "ph") == 0 &&
                    attribute("ctype") == std::optional<std::string>(CodeUnitType)) {
                    readCodeUnit(out);
                } else if (ours && (std::strcmp(localName(), "g") == 0 ||
                                    std::strcmp(localName(), "mrk") == 0)) {
                    continue; // their text follows as ordinary nodes
                } else {
                    fail(std::string("the inline element <") + localName() + "> is not supported");
                }
            }
        }
        fail("unexpected end of the document");
    }

    void readCodeUnit(std::u16string &out)
    {
        std::string digits;
        if (!xmlTextReaderIsEmptyElement(m_reader)) {
            const int depth = xmlTextReaderDepth(m_reader);
            while (next()) {
                int type = xmlTextReaderNodeType(m_reader);
                if (type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(m_reader) == depth)
                    break;
                if (type == XML_READER_TYPE_TEXT)
                    digits += c(xmlTextReaderConstValue(m_reader));
                else if (type == XML_READER_TYPE_ELEMENT)
                    fail("a code unit placeholder holds only four hexadecimal digits");
            }
        }
        int unit = parseHex4(digits);
        if (unit < 0)
            fail("a code unit placeholder holds four hexadecimal digits, not \"" + digits + "\"");
        out.push_back(static_cast<char16_t>(unit));
    }

    void appendText(std::u16string &out, const char *utf8)
    {
        if (!appendUtf16(out, utf8))
            fail("text that is not UTF-8");
    }

    Input m_input;
    std::string m_fileName;
    xmlTextReaderPtr m_reader = nullptr;
    std::string m_error;
    long m_errorLine = 0;
    ImportedUnit m_unit; // reused from unit to unit
};

} // namespace

void readXliff(std::string_view bytes, const std::string &fileName, const UnitSink &sink)
{
    XliffReader reader(bytes, fileName);
    reader.readAll(sink);
}

} // namespace verbalis
