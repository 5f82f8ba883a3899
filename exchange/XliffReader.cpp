// Reading the units of an XLIFF 1.2 document with libxml2's SAX2 parser, in one pass.
#include "exchange/Xliff.h"

#include "exchange/SaxPush.h"

#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/Utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

namespace verbalis
{

namespace
{

// Where the parser stands between the root and the text of a unit.
enum class Place {
    Outside,  // in <xliff>, <file>, <body> or <group>: units may follow
    Unit,     // in a <trans-unit>
    Text,     // in its <source> or <target>, or an inline element there that only marks up text
    CodeUnit, // in one of our <ph> code-unit placeholders
    Skipped   // in an element whose content does not matter (notes, headers, alternatives)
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
        SaxPush push(*this, m_fileName);
        m_push = &push;
        push.feed(bytes, true);
        m_push = nullptr;
        if (!m_sawRoot)
            throw Error(m_fileName + ":1: the document has no root element");
    }

private:
    friend class verbalis::SaxPush; // hands on what the parser reads

    void fail(const std::string &message, long at = 0) { m_push->fail(message, at); }
    bool failed() const { return m_push->failed(); }
    long line() const { return m_push->line(); }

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

    void start(const xmlChar *name, const xmlChar *uri, int count, const xmlChar **attributes)
    {
        if (failed())
            return;
        const bool ours = xmlNameIs(uri, XliffNamespace);
        if (!m_sawRoot) {
            m_sawRoot = true;
            if (!ours || !xmlNameIs(name, "xliff"))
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
            if (ours && xmlNameIs(name, "trans-unit")) {
                startUnit(count, attributes);
                next = Place::Unit;
            } else if (ours && (xmlNameIs(name, "file") || xmlNameIs(name, "body") ||
                                xmlNameIs(name, "group"))) {
                next = Place::Outside;
            }
            break;
        case Place::Unit:
            // A second text of either kind is refused rather than joined to the first.
            if (ours && ((m_hasSource && xmlNameIs(name, "source")) ||
                         (m_hasTarget && xmlNameIs(name, "target")))) {
                fail("the unit \"" + m_unit.id + "\" has more than one <" + xmlText(name) + ">",
                     m_unit.fileLine);
            } else if (ours && xmlNameIs(name, "source")) {
                m_hasSource = true;
                m_text = &m_unit.source;
                next = Place::Text;
            } else if (ours && xmlNameIs(name, "target")) {
                if (auto state = xmlAttribute(count, attributes, "state"))
                    m_stateVerdict = stateVerdict(*state);
                else
                    m_stateVerdict.reset();
                m_hasTarget = true;
                m_text = &m_unit.destination;
                next = Place::Text;
            }
            break;
        case Place::Text:
            if (ours && xmlNameIs(name, "ph") &&
                xmlAttribute(count, attributes, "ctype") ==
                    std::optional<std::string_view>(CodeUnitType)) {
                m_digits.clear();
                next = Place::CodeUnit;
            } else if (ours && (xmlNameIs(name, "g") || xmlNameIs(name, "mrk"))) {
                next = Place::Text; // only marks up the text inside
            } else {
                fail("the inline element <" + shownText(xmlText(name)) + "> is not supported");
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
        m_unit.id = xmlAttribute(count, attributes, "id").value_or(std::string_view());
        m_hasSource = false;
        m_hasTarget = false;
        m_approvedUnit =
            xmlAttribute(count, attributes, "approved") == std::optional<std::string_view>("yes");
        if (auto marker = xmlAttribute(count, attributes, "source-marker", VerbalisNamespace)) {
            EntryMarkers markers;
            markers.source = markerValue(*marker);
            if (auto dest = xmlAttribute(count, attributes, "target-marker", VerbalisNamespace))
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

    void end()
    {
        if (failed() || m_places.empty())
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
            if (!failed())
                m_sink(m_unit);
        }
    }

    void characters(const xmlChar *text, int length)
    {
        if (failed() || m_places.empty())
            return;
        const std::string_view bytes(xmlText(text), static_cast<std::size_t>(length));
        if (m_places.back() == Place::Text) {
            if (!appendUtf16(*m_text, bytes))
                fail("text that is not UTF-8");
        } else if (m_places.back() == Place::CodeUnit) {
            m_digits += bytes;
        }
    }

    std::string m_fileName;
    const UnitSink &m_sink;
    SaxPush *m_push = nullptr; // during read()
    bool m_sawRoot = false;
    std::vector<Place> m_places;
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
