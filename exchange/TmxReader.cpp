// Reading TMX with libxml2's SAX2 push parser: a <tu> at a time, whatever the document's size.
#include "exchange/Tmx.h"

#include "exchange/SaxPush.h"

#include "document/Error.h"
#include "document/EscapedText.h"
#include "document/FileDescriptor.h"
#include "document/IntegerText.h"
#include "document/LanguageTag.h"
#include "document/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace verbalis
{

namespace
{

// The xml prefix stands for this namespace, and startVariant() looks up xml:lang by it.
constexpr const char *XmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Bounds that keep the memory a read needs independent of the document: a segment is one line of
// a program's texts, a unit holds a few languages.
constexpr std::size_t MaxSegmentUnits = std::size_t(1) << 20;
constexpr std::size_t MaxPropertyBytes = std::size_t(1) << 16;
constexpr std::size_t MaxVariants = 1000;
// A unit lies five elements deep (tmx, body, tu, tuv, seg); marks in a segment add a few.
constexpr std::size_t MaxDepth = 64;

// Where the parser stands.
enum class Place {
    Outside,  // in <tmx> or <body>: units may follow
    Unit,     // in a <tu>
    Property, // in one of our <prop>s in a <tu>
    Variant,  // in a <tuv>
    Segment,  // in its <seg>, or a <hi> there, whose text is kept
    Skipped   // in an element whose content does not matter (header, notes, inline codes)
};

// One <tuv>: its language and its segment's text.
struct Variant {
    std::string language;
    std::u16string text;
    // Set when the seg element opens. Since characters() appends, a second seg would run into the
    // first one's text, so start() refuses it.
    bool hasSegment = false;
};

} // namespace

class TmxReader::Parser
{
public:
    Parser(const std::string &fileName, const MemoryUnitSink &sink)
        : m_fileName(fileName), m_sink(sink)
    {
        m_push = std::make_unique<SaxPush>(*this, m_fileName, MaxDepth);
    }

    void feed(std::string_view bytes, bool last)
    {
        // Stays set from piece to piece, so blank pieces before the first content do no harm, and
        // a document of nothing but blanks is reported as empty at the end.
        if (!m_sawContent)
            m_sawContent = bytes.find_first_not_of(" \t\r\n") != std::string_view::npos;
        if (last && !m_sawContent)
            throw Error(m_fileName + ":1: the document is empty");
        m_push->feed(bytes, last);
        if (last && !m_sawRoot)
            throw Error(m_fileName + ":1: the document has no root element");
    }

    const TmxCounts &counts() const { return m_counts; }

private:
    friend class verbalis::SaxPush; // hands on what the parser reads

    void fail(const std::string &message) { m_push->fail(message); }
    // start(), end() and characters() return at once when this is true, so no further unit reaches
    // the sink after a failure.
    bool failed() const { return m_push->failed(); }

    void start(const xmlChar *name, const xmlChar *uri, int count, const xmlChar **attributes)
    {
        if (failed())
            return;
        // TMX has no namespace of its own; an element in one is another vocabulary's.
        const bool ours = uri == nullptr;
        // Only the first element comes here. Its own place is Outside, so its children are looked
        // at as header, body or unit.
        if (!m_sawRoot) {
            m_sawRoot = true;
            if (!ours || !xmlNameIs(name, "tmx"))
                fail("not a TMX document (the root element must be <tmx>)");
            m_places.push_back(Place::Outside);
            return;
        }
        // What no case below recognises is skipped, and so is everything inside it, as the Skipped
        // case leaves this value alone. A tuv within an unknown element is therefore not taken for
        // one of the unit's.
        Place next = Place::Skipped;
        switch (m_places.back()) {
        case Place::Outside:
            if (ours && xmlNameIs(name, "header")) {
                // Without the attribute m_headerSource stays empty, which endUnit() treats like
                // "*all*".
                if (auto language = xmlAttributeText(count, attributes, "srclang"))
                    m_headerSource = *language;
            } else if (ours && xmlNameIs(name, "body")) {
                next = Place::Outside;
            } else if (ours && xmlNameIs(name, "tu")) {
                startUnit(count, attributes);
                next = Place::Unit;
            }
            break;
        case Place::Unit:
            if (ours && xmlNameIs(name, "tuv")) {
                startVariant(count, attributes);
                next = Place::Variant;
            } else if (ours && xmlNameIs(name, "prop")) {
                const auto type = xmlAttribute(count, attributes, "type");
                // A missing type is an empty optional and equals neither name, so type is only
                // dereferenced when it holds a value.
                if (type == std::optional<std::string_view>(TmxFileProperty) ||
                    type == std::optional<std::string_view>(TmxIndexProperty)) {
                    m_propertyIsFile = *type == TmxFileProperty;
                    // characters() appends to this buffer, so the text of an earlier property must
                    // go.
                    m_property.clear();
                    next = Place::Property;
                }
            }
            break;
        case Place::Variant:
            if (ours && xmlNameIs(name, "seg")) {
                // The open tuv is the last one counted: startVariant() has raised m_variantCount
                // before the place became Variant.
                Variant &variant = m_variants[m_variantCount - 1];
                if (variant.hasSegment)
                    fail("a <tuv> has more than one <seg>");
                variant.hasSegment = true;
                next = Place::Segment;
            }
            break;
        // The flag lasts until the next tu starts, so one code in the segment of one language
        // drops the whole unit in endUnit().
        case Place::Segment:
            // <hi> only marks up the text inside; any other element is a code a line has no
            // place for.
            if (ours && xmlNameIs(name, "hi"))
                next = Place::Segment;
            else
                m_hasCodes = true;
            break;
        case Place::Property:
            fail("a <prop> holds only text");
            break;
        case Place::Skipped:
            break;
        }
        // One push for each element started, whatever it is, to match the one pop in end().
        // Without it the places would no longer fit the open elements.
        m_places.push_back(next);
    }

    // Resets what the unit before may have left. The languages and texts in m_unit are not
    // cleared, as endUnit() sets them before each call of the sink.
    void startUnit(int count, const xmlChar **attributes)
    {
        // Only the count goes back to 0; the old variants stay in the vector so that their string
        // buffers can be used again.
        m_variantCount = 0;
        m_hasCodes = false;
        m_unitSource = xmlAttributeText(count, attributes, "srclang").value_or(m_headerSource);
        m_unit.file.clear();
        m_unit.index = -1;
        // A time before the epoch is taken for none, as a time of 0 is.
        auto date = [&](const char *name) -> std::optional<std::int64_t> {
            const auto text = xmlAttribute(count, attributes, name);
            const auto time = text ? parseTmxDate(*text) : std::nullopt;
            // An empty optional compares as not greater than 0, so a missing or unreadable date
            // ends here as nullopt too.
            return time > 0 ? time : std::nullopt;
        };
        m_unit.added = date("creationdate").value_or(0);
        // Falls back from lastusagedate to changedate, then to the creation date, and so to 0 when
        // the unit has none of them.
        m_unit.lastUsed = date("lastusagedate").value_or(date("changedate").value_or(m_unit.added));
    }

    void startVariant(int count, const xmlChar **attributes)
    {
        if (m_variantCount == MaxVariants) {
            fail("a <tu> holds more than " + std::to_string(MaxVariants) + " <tuv>");
            return;
        }
        // The vector grows only when a unit has more variants than those before it. The reference
        // below is taken afterwards, as growing may move the elements.
        if (m_variantCount == m_variants.size())
            m_variants.emplace_back();
        Variant &variant = m_variants[m_variantCount++];
        // xml:lang since TMX 1.4, lang before.
        auto language = xmlAttributeText(count, attributes, "lang", XmlNamespace);
        if (!language)
            language = xmlAttributeText(count, attributes, "lang");
        // A variant without a language stays in the list with an empty one; endUnit() makes no
        // unit with it, neither as source nor as target.
        variant.language = language.value_or(std::string());
        variant.text.clear();
        variant.hasSegment = false;
    }

    // Needs no element name: the place pushed by the matching start() says what is closing.
    void end()
    {
        if (failed() || m_places.empty())
            return;
        const Place place = m_places.back();
        m_places.pop_back();
        if (place == Place::Unit)
            endUnit();
        else if (place == Place::Property)
            endProperty();
    }

    // Runs once the whole text has been collected. When a unit repeats a property the last one
    // counts, and an index that does not parse becomes -1, the value for none.
    void endProperty()
    {
        if (m_propertyIsFile)
            m_unit.file = m_property;
        else
            m_unit.index = parseInteger(m_property, IntegerSyntax{.sign = false}).value_or(-1);
    }

    void endUnit()
    {
        if (m_hasCodes) {
            ++m_counts.skippedInlineCodes;
            return;
        }
        // With no source language, or "*all*", the first <tuv> is the source.
        const bool anySource = m_unitSource.empty() || m_unitSource == "*all*";
        const Variant *source = nullptr;
        for (std::size_t i = 0; i < m_variantCount && !source; ++i) {
            if (anySource || sameLanguage(m_variants[i].language, m_unitSource))
                source = &m_variants[i];
        }
        // A segment written with another case or region than srclang ("en-US", "EN-us" under
        // "en") is the source when none is written the same.
        for (std::size_t i = 0; i < m_variantCount && !source; ++i) {
            if (sameLanguageAnyRegion(m_variants[i].language, m_unitSource))
                source = &m_variants[i];
        }
        for (std::size_t i = 0; i < m_variantCount; ++i)
            noteLanguage(m_variants[i].language);
        long handed = 0;
        if (source && !source->text.empty() && !source->language.empty()) {
            m_unit.sourceLanguage = source->language;
            m_unit.source = source->text;
            for (std::size_t i = 0; i < m_variantCount; ++i) {
                const Variant &target = m_variants[i];
                if (target.text.empty() || target.language.empty() ||
                    sameLanguage(target.language, source->language))
                    continue;
                m_unit.targetLanguage = target.language;
                m_unit.translation = target.text;
                m_sink(m_unit);
                ++handed;
            }
        }
        if (handed == 0)
            ++m_counts.skippedIncomplete;
        m_counts.units += handed;
    }

    void noteLanguage(const std::string &language)
    {
        std::vector<std::string> &seen = m_counts.languagesSeen;
        if (language.empty() || seen.size() == TmxCounts::MaxLanguagesSeen ||
            std::find(seen.begin(), seen.end(), language) != seen.end())
            return;
        seen.push_back(language);
    }

    // The parser may deliver one run of text in several calls, so text is appended and the limits
    // are tested on the total after each piece.
    void characters(const xmlChar *text, int length)
    {
        if (failed() || m_places.empty())
            return;
        const std::string_view bytes(xmlText(text), static_cast<std::size_t>(length));
        if (m_places.back() == Place::Segment) {
            std::u16string &segment = m_variants[m_variantCount - 1].text;
            if (!appendUtf16(segment, bytes))
                fail("text that is not UTF-8");
            else if (segment.size() > MaxSegmentUnits)
                fail("a segment is longer than " + std::to_string(MaxSegmentUnits) + " characters");
        } else if (m_places.back() == Place::Property) {
            m_property += bytes;
            if (m_property.size() > MaxPropertyBytes)
                fail("a <prop> is longer than " + std::to_string(MaxPropertyBytes) + " bytes");
        }
    }

    std::string m_fileName;
    MemoryUnitSink m_sink;
    std::unique_ptr<SaxPush> m_push;
    bool m_sawContent = false;
    bool m_sawRoot = false;
    // The innermost open element is last. Empty before the root element starts and after it ends,
    // which is why end() and characters() test for that.
    std::vector<Place> m_places;
    std::string m_headerSource;
    TmxCounts m_counts;
    // The unit being read; its buffers are kept from unit to unit.
    MemoryUnit m_unit;
    // The srclang that applies to the open unit; may be empty or "*all*".
    std::string m_unitSource;
    std::vector<Variant> m_variants;
    // How many entries of m_variants belong to the open unit; those beyond are leftovers kept for
    // their buffers.
    std::size_t m_variantCount = 0;
    bool m_hasCodes = false;
    std::string m_property;
    bool m_propertyIsFile = false;
};

TmxReader::TmxReader(const std::string &fileName, const MemoryUnitSink &sink)
    : m_parser(std::make_unique<Parser>(fileName, sink))
{
}

TmxReader::~TmxReader() = default;

void TmxReader::feed(std::string_view bytes)
{
    m_parser->feed(bytes, false);
}

// The empty last piece tells the parser that no more follows, so a document cut off in the middle
// is reported here and not taken as complete.
TmxCounts TmxReader::finish()
{
    m_parser->feed(std::string_view(), true);
    return m_parser->counts();
}

TmxCounts readTmx(std::string_view bytes, const std::string &fileName, const MemoryUnitSink &sink)
{
    TmxReader reader(fileName, sink);
    reader.feed(bytes);
    return reader.finish();
}

TmxCounts readTmxFile(const std::string &path, const MemoryUnitSink &sink)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throw Error(path + ": " + systemMessage(errno));
    TmxReader reader(path, sink);
    constexpr std::size_t Slice = std::size_t(1) << 20;
    // Left uninitialised, as read() fills the bytes before they are used and only the part it
    // filled is passed on.
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(Slice);
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.get(), Slice);
        // A signal interrupted the call before any data came; this is tested before the general
        // error so that the read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Error(path + ": " + systemMessage(errno));
        // End of file. An empty file gets here on the first round, and finish() then throws for
        // it.
        if (got == 0)
            return reader.finish();
        reader.feed(std::string_view(buffer.get(), std::size_t(got)));
    }
}

} // namespace verbalis
