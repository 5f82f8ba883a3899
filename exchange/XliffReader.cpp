// Reading the units of an XLIFF 1.2 document with libxml2's SAX2 parser, in one pass.
#include "exchange/Xliff.h"

#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/Utf8.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

namespace verbalis
{

namespace
{

const char *c(const xmlChar *text)
{
    return reinterpret_cast<const char *>(text);
}

// Most names differ from the expected one in their first letter: that test comes first.
bool equal(const xmlChar *text, const char *expected)
{
    return text && text[0] == static_cast<unsigned char>(expected[0]) &&
           std::strcmp(c(text), expected) == 0;
}

// Where the parser stands between the root and the text of a unit.
enum class Place {
    Outside,  // in <xliff>, <file>, <body> or <group>: units may follow
    Unit,     // in a <trans-unit>
    Text,     // in its <source> or <target>, or an inline element there that only marks up text
    CodeUnit, // in one of our <ph> code-unit placeholders
    Skipped   // in an element whose content does not matter (notes, headers, alternatives)
};

// The most attributes (namespace declarations included) one element may carry; documents of
// translation tools carry a handful.
constexpr std::size_t MaxAttributes = 256;
constexpr std::size_t MaxNamespacesInScope = MaxAttributes;

// Counts the attributes of each start tag in the bytes before the parser is given them. The
// parser checks an element's attributes against one another, in time that grows with the square
// of their number, before a callback could stop it; so a tag with too many is found here first.
// A start tag's attribute values hold no '<': every '<' that may open one begins a count anew, of
// each '=' outside quotes until its '>'. A comment or CDATA section that holds such a tag is
// counted too, which no real document notices.
class AttributeCounter
{
public:
    // The offset in the whole document of the '<' of the first tag in the next bytes that carries
    // more than MaxAttributes; npos when there is none.
    std::size_t scan(std::string_view bytes)
    {
        const std::size_t base = m_scanned;
        m_scanned += bytes.size();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char byte = bytes[i];
            if (byte == '<') {
                m_state = State::Opened;
                m_tagAt = base + i;
                m_count = 0;
                continue;
            }
            switch (m_state) {
            case State::Content:
                if (const void *next = std::memchr(bytes.data() + i, '<', bytes.size() - i))
                    i = std::size_t(static_cast<const char *>(next) - bytes.data()) - 1;
                else
                    i = bytes.size();
                break;
            case State::Opened:
                // Not an end tag, a comment, a CDATA section, a declaration or an instruction.
                m_state = byte == '/' || byte == '!' || byte == '?' ? State::Content : State::Tag;
                if (m_state == State::Tag)
                    --i; // the name's first byte is the tag's too
                break;
            case State::Tag:
                if (byte == '>') {
                    m_state = State::Content;
                } else if (byte == '"' || byte == '\'') {
                    m_quote = byte;
                    m_state = State::Quoted;
                } else if (byte == '=' && ++m_count > MaxAttributes) {
                    return m_tagAt;
                }
                break;
            case State::Quoted:
                if (byte == m_quote)
                    m_state = State::Tag;
                break;
            }
        }
        return std::string_view::npos;
    }

private:
    enum class State { Content, Opened, Tag, Quoted };
    State m_state = State::Content;
    char m_quote = '"';
    std::size_t m_count = 0;
    std::size_t m_tagAt = 0;
    std::size_t m_scanned = 0;
};

class XliffReader
{
public:
    XliffReader(const std::string &fileName, const UnitSink &sink)
        : m_fileName(fileName), m_sink(sink)
    {
    }

    void read(std::string_view bytes)
    {
        if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
            throw Error(m_fileName + ":1: the document is empty");
        xmlInitParser();
        xmlSAXHandler handler{};
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = onStart;
        handler.endElementNs = onEnd;
        handler.characters = onCharacters;
        handler.ignorableWhitespace = onCharacters;
        handler.cdataBlock = onCharacters;
        handler.reference = onReference;
        handler.entityDecl = onEntityDeclaration;
        handler.attributeDecl = onAttributeDeclaration;
        handler.serror = onError;
        // No network, and no declarations of a document type: entities are refused, and so are
        // attribute lists, whose defaults would give elements attributes the file does not show.
        // The parser works through the bytes in slices so that no size limit of its own applies;
        // each slice is counted before the parser is given it.
        AttributeCounter counter;
        auto overLimit = [&](std::size_t at, std::size_t size) {
            const std::size_t tag = counter.scan(bytes.substr(at, size));
            if (tag == std::string_view::npos)
                return false;
            m_error =
                "an element carries more than " + std::to_string(MaxAttributes) + " attributes";
            m_errorLine = 1 + long(std::count(bytes.begin(), bytes.begin() + long(tag), '\n'));
            return true;
        };
        const std::size_t first = std::min<std::size_t>(bytes.size(), 4);
        counter.scan(bytes.substr(0, first)); // too short to hold an attribute
        m_parser =
            xmlCreatePushParserCtxt(&handler, this, bytes.data(), int(first), m_fileName.c_str());
        if (!m_parser)
            throw Error(m_fileName + ": cannot be read as XML");
        xmlCtxtUseOptions(m_parser, XML_PARSE_NONET | XML_PARSE_BIG_LINES);
        constexpr std::size_t Slice = 1 << 18;
        for (std::size_t at = first; m_error.empty() && !m_failure; at += Slice) {
            const std::size_t size = std::min(Slice, bytes.size() - at);
            const bool last = at + size >= bytes.size();
            if (overLimit(at, size))
                break;
            xmlParseChunk(m_parser, bytes.data() + at, int(size), last);
            if (last)
                break;
        }
        const bool wellFormed = m_parser->wellFormed;
        // A document type makes the parser keep a document of its own for the declarations.
        if (m_parser->myDoc)
            xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
        m_parser = nullptr;
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_error.empty())
            throw Error(m_fileName + ":" + std::to_string(m_errorLine) + ": " + m_error);
        if (!wellFormed)
            throw Error(m_fileName + ": malformed XML");
        if (!m_sawRoot)
            throw Error(m_fileName + ":1: the document has no root element");
    }

private:
    static XliffReader &self(void *context) { return *static_cast<XliffReader *>(context); }

    // Runs a callback's work so that no exception crosses the parser's C frames: it is kept and
    // thrown again once the parser is freed.
    template <typename Work> void guarded(Work work)
    {
        if (m_failure)
            return;
        try {
            work(*this);
        } catch (...) {
            m_failure = std::current_exception();
            xmlStopParser(m_parser);
        }
    }

    long line() const { return m_parser ? xmlSAX2GetLineNumber(m_parser) : 0; }

    void fail(const std::string &message, long at = 0)
    {
        if (!m_error.empty())
            return;
        m_error = message;
        m_errorLine = at ? at : line();
        xmlStopParser(m_parser);
    }

    static void onError(void *context, xmlErrorPtr error)
    {
        if (!error || error->level == XML_ERR_WARNING)
            return;
        std::string_view message = error->message ? error->message : "malformed XML";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.remove_suffix(1);
        // The parser's messages quote names and text of the file.
        self(context).fail(shownText(message), error->line > 0 ? error->line : 0);
    }

    static void onEntityDeclaration(void *context, const xmlChar *, int, const xmlChar *,
                                    const xmlChar *, xmlChar *)
    {
        self(context).fail("entity declarations are not accepted");
    }

    static void onAttributeDeclaration(void *context, const xmlChar *, const xmlChar *, int, int,
                                       const xmlChar *, xmlEnumerationPtr values)
    {
        // The callback owns the list of an enumerated type.
        if (values)
            xmlFreeEnumeration(values);
        self(context).fail("attribute-list declarations are not accepted");
    }

    static void onReference(void *context, const xmlChar *)
    {
        self(context).fail("entity references other than the five predefined ones are not "
                           "supported");
    }

    // The attribute's value from SAX2's five pointers per attribute; ns nullptr: no namespace.
    // The value lies in the parser's buffer: valid during the callback only.
    static std::optional<std::string_view> attribute(int count, const xmlChar **attributes,
                                                     const char *name, const char *ns = nullptr)
    {
        for (int i = 0; i < count; ++i) {
            const xmlChar **a = attributes + 5 * i;
            if (!equal(a[0], name))
                continue;
            if (ns ? !equal(a[2], ns) : a[2] != nullptr)
                continue;
            return std::string_view(c(a[3]), static_cast<std::size_t>(a[4] - a[3]));
        }
        return std::nullopt;
    }

    // What a target's state says: true for a finished translation, false for one that needs
    // work or review, nullopt for a state of a tool's own ("x-...").
    static std::optional<bool> stateVerdict(std::string_view state)
    {
        if (state == "translated" || state == "final" || state == "signed-off")
            return true;
        if (state == "new" || state.substr(0, 6) == "needs-")
            return false;
        return std::nullopt;
    }

    static void onStart(void *context, const xmlChar *name, const xmlChar *, const xmlChar *uri,
                        int namespaceCount, const xmlChar **, int attributeCount, int,
                        const xmlChar **attributes)
    {
        self(context).guarded([&](XliffReader &reader) {
            if (reader.declare(namespaceCount))
                reader.start(name, uri, attributeCount, attributes);
        });
    }

    // The parser looks a prefix up through every namespace declared on the element and those
    // it lies in: as many of them as there may be attributes on one element. False when there
    // are more.
    bool declare(int count)
    {
        m_namespaceCounts.push_back(count);
        m_namespacesInScope += std::size_t(count);
        if (m_namespacesInScope <= MaxNamespacesInScope)
            return true;
        fail("an element and those around it declare more than " +
             std::to_string(MaxNamespacesInScope) + " namespaces");
        return false;
    }

    void start(const xmlChar *name, const xmlChar *uri, int count, const xmlChar **attributes)
    {
        if (!m_error.empty())
            return;
        const bool ours = equal(uri, XliffNamespace);
        if (!m_sawRoot) {
            m_sawRoot = true;
            if (!ours || !equal(name, "xliff"))
                fail("not an XLIFF 1.2 document (the root element must be <xliff> in the "
                     "namespace " +
                     std::string(XliffNamespace) + ")");
            m_places.push_back(Place::Outside);
            return;
        }
        const Place place = m_places.back();
        Place next = Place::Skipped;
        switch (place) {
        case Place::Outside:
            if (ours && equal(name, "trans-unit")) {
                startUnit(count, attributes);
                next = Place::Unit;
            } else if (ours &&
                       (equal(name, "file") || equal(name, "body") || equal(name, "group"))) {
                next = Place::Outside;
            }
            break;
        case Place::Unit:
            // A second text of either kind is refused rather than joined to the first.
            if (ours && ((m_hasSource && equal(name, "source")) ||
                         (m_hasTarget && equal(name, "target")))) {
                fail("the unit \"" + m_unit.id + "\" has more than one <" + c(name) + ">",
                     m_unit.fileLine);
            } else if (ours && equal(name, "source")) {
                m_hasSource = true;
                m_text = &m_unit.source;
                next = Place::Text;
            } else if (ours && equal(name, "target")) {
                if (auto state = attribute(count, attributes, "state"))
                    m_stateVerdict = stateVerdict(*state);
                else
                    m_stateVerdict.reset();
                m_hasTarget = true;
                m_text = &m_unit.destination;
                next = Place::Text;
            }
            break;
        case Place::Text:
            if (ours && equal(name, "ph") &&
                attribute(count, attributes, "ctype") ==
                    std::optional<std::string_view>(CodeUnitType)) {
                m_digits.clear();
                next = Place::CodeUnit;
            } else if (ours && (equal(name, "g") || equal(name, "mrk"))) {
                next = Place::Text; // only marks up the text inside
            } else {
                fail("the inline element <" + shownText(c(name)) + "> is not supported");
            }
            break;
        case Place::CodeUnit:
            fail("a code unit placeholder holds only four hexadecimal digits");
            break;
        case Place::Skipped:
            break;
        }
        m_places.push_back(next);
    }

    void startUnit(int count, const xmlChar **attributes)
    {
        m_unit.clear();
        m_unit.fileLine = line();
        m_unit.id = attribute(count, attributes, "id").value_or(std::string_view());
        m_hasSource = false;
        m_hasTarget = false;
        m_approvedUnit =
            attribute(count, attributes, "approved") == std::optional<std::string_view>("yes");
        if (auto marker = attribute(count, attributes, "source-marker", VerbalisNamespace)) {
            EntryMarkers markers;
            markers.source = markerValue(*marker);
            if (auto dest = attribute(count, attributes, "target-marker", VerbalisNamespace))
                markers.destination = markerValue(*dest);
            m_unit.markers = markers;
        }
    }

    char16_t markerValue(std::string_view value)
    {
        int unit = parseHex4(value);
        if (unit < 0)
            fail("a marker must be four hexadecimal digits, not \"" + shownText(value) + "\"");
        else if (!canStartLine(static_cast<char16_t>(unit)))
            fail("a marker must be a character a line can start with, not a line break or "
                 "U+0000: \"" +
                 shownText(value) + "\"");
        return static_cast<char16_t>(unit);
    }

    static void onEnd(void *context, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        self(context).guarded([&](XliffReader &reader) { reader.end(); });
    }

    void end()
    {
        if (!m_namespaceCounts.empty()) {
            m_namespacesInScope -= std::size_t(m_namespaceCounts.back());
            m_namespaceCounts.pop_back();
        }
        if (!m_error.empty() || m_places.empty())
            return;
        const Place place = m_places.back();
        m_places.pop_back();
        if (place == Place::CodeUnit) {
            int unit = parseHex4(m_digits);
            if (unit < 0)
                fail("a code unit placeholder holds four hexadecimal digits, not \"" +
                     shownText(m_digits) + "\"");
            m_text->push_back(static_cast<char16_t>(unit));
        } else if (place == Place::Unit) {
            if (!m_hasSource)
                fail("the unit \"" + shownText(m_unit.id) + "\" has no <source>", m_unit.fileLine);
            // approved="yes" is the unit's sign-off: it outweighs what the target's state says.
            if (m_hasTarget && !m_unit.destination.empty())
                m_unit.approved = m_approvedUnit ? std::optional<bool>(true) : m_stateVerdict;
            m_stateVerdict.reset();
            if (m_error.empty())
                m_sink(m_unit);
        }
    }

    static void onCharacters(void *context, const xmlChar *text, int length)
    {
        self(context).guarded([&](XliffReader &reader) { reader.characters(text, length); });
    }

    void characters(const xmlChar *text, int length)
    {
        if (!m_error.empty() || m_places.empty())
            return;
        const std::string_view bytes(c(text), static_cast<std::size_t>(length));
        if (m_places.back() == Place::Text) {
            if (!appendUtf16(*m_text, bytes))
                fail("text that is not UTF-8");
        } else if (m_places.back() == Place::CodeUnit) {
            m_digits += bytes;
        }
    }

    std::string m_fileName;
    const UnitSink &m_sink;
    xmlParserCtxtPtr m_parser = nullptr;
    std::string m_error;
    long m_errorLine = 0;
    std::exception_ptr m_failure; // thrown by the work of a callback
    bool m_sawRoot = false;
    std::vector<Place> m_places;
    std::vector<int> m_namespaceCounts; // declared on each open element
    std::size_t m_namespacesInScope = 0;
    ImportedUnit m_unit; // reused from unit to unit
    std::u16string *m_text = nullptr;
    std::optional<bool> m_stateVerdict; // what the target's state says, when it has one
    bool m_approvedUnit = false;        // the unit carries approved="yes"
    std::string m_digits;
    bool m_hasSource = false;
    bool m_hasTarget = false;
};

} // namespace

void readXliff(std::string_view bytes, const std::string &fileName, const UnitSink &sink)
{
    XliffReader reader(fileName, sink);
    reader.read(bytes);
}

} // namespace verbalis
