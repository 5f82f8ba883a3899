// Export to XLIFF and PO and import back: the round trip, the merge rules and malformed input.
#include "TestFiles.h"

#include "document/Error.h"
#include "document/LineList.h"
#include "document/Utf8.h"
#include "exchange/Exchange.h"

#include <gtest/gtest.h>

#include <random>

using namespace verbalis;
using verbalis::test::utf16le;

namespace
{

// The round-trip tests loop over this list, so a format added here is put through the generated
// and the large documents as well.
const ExchangeFormat Formats[] = {ExchangeFormat::Xliff, ExchangeFormat::Po};

// Only for trace messages: whatever is not XLIFF is called "po", so a third format would need its
// own branch here to be told apart in a failure.
const char *nameOf(ExchangeFormat format)
{
    return format == ExchangeFormat::Xliff ? "xliff" : "po";
}

// The settings are fixed, the revision date among them, so the text depends only on the lists
// passed in. The exporter hands its output to the callback in pieces, which are appended in order.
// Without comments the null pointer is passed on and the export carries no notes.
std::string exported(ExchangeFormat format, const LineList &source, const LineList &dest,
                     const LineList *comments = nullptr)
{
    ExportSettings settings;
    settings.format = format;
    settings.sourceName = "English.kvl";
    settings.destinationName = "German.kvl";
    settings.targetLanguage = "de";
    settings.revisionDate = "2026-01-02 03:04+0000";
    std::string out;
    exportTranslation({source, dest, comments}, settings,
                      [&out](std::string_view bytes) { out += bytes; });
    return out;
}

// Builds a list through the same loading path a file takes. U+2028 goes between entries only, not
// after the last: {"AOne", "ATwo"} becomes AOne, U+2028, ATwo. An entry must not contain U+2028
// itself, or it would split in two and shift the numbers of those behind it.
LineList utf16Lines(const std::vector<std::u16string> &lines)
{
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? u"\u2028" : u"") + lines[i];
    LineList list(1252);
    list.loadFromBytes(utf16le(text));
    return list;
}

// Random lines full of what the formats must escape: XML's forbidden controls, lone
// surrogates, quotes, backslashes, markup characters, pairs beyond the BMP, combining marks.
class LineGenerator
{
public:
    // The standard fixes the number sequence of mt19937 for a given seed, so the seed printed in a
    // failure's trace is enough to build the same document again.
    explicit LineGenerator(unsigned seed) : m_random(seed) {}

    // Of eight draws, one gives an empty line, one a marker alone and six a marker followed by one
    // to six pieces. With utf16 false the line holds only units below 0x80, because the caller
    // narrows it to bytes one unit at a time.
    std::u16string line(bool utf16)
    {
        static const std::u16string Pieces[] = {
            u"Open",   u" ",      u"\t",         u"\"",     u"\\",     u"\\u0041", u"<b>&amp;",
            u"]]>",    u"\x01",   u"\x1F",       u"\x7F",   u"\u0085", u"\u00E9",  u"e\u0301",
            u"\uFFFE", u"\uFFFF", u"\U0001F600", u"\xD800", u"\xDC00", u"%s",      u"#. x",
            u"msgid",  u"\u00A0", u"\u20AC",     u"\x1B[0m"};
        switch (pick(8)) {
        case 0:
            return u""; // no marker at all
        case 1:
            return std::u16string(1, marker(utf16)); // a marker and no text
        default:
            break;
        }
        std::u16string out(1, marker(utf16));
        // pick(6) yields 0 to 5, so between one and six pieces are drawn. A piece that does not
        // fit is dropped without a new draw, so an ANSI line may end up shorter than n, even as a
        // marker alone.
        for (unsigned n = 1 + pick(6); n > 0; --n) {
            const std::u16string &piece = Pieces[pick(std::size(Pieces))];
            bool fitsAnsi =
                std::all_of(piece.begin(), piece.end(), [](char16_t c) { return c < 0x80; });
            if (utf16 || fitsAnsi)
                out += piece;
        }
        return out;
    }

    // The result lies in 0 to count - 1, and count must not be zero. A plain remainder is used
    // where a standard distribution could give different numbers on another library for the same
    // seed; the slight bias does not matter here.
    unsigned pick(std::size_t count) { return static_cast<unsigned>(m_random() % count); }

private:
    // The choices lie on both sides of one another, so random pairs of source and destination
    // markers give translated entries as well as ones marked for review. For an ANSI line the one
    // choice above 0x7F, U+00E9, is replaced by 'C'.
    char16_t marker(bool utf16)
    {
        static const char16_t Markers[] = {u'A', u'B', u'a', u' ', u'!', u'\x01', u'\u00E9'};
        char16_t m = Markers[pick(std::size(Markers))];
        return utf16 || m < 0x80 ? m : u'C';
    }

    std::mt19937 m_random;
};

// The lists start out empty with code page 1252 and are filled by generate(). The comments run
// parallel to the source, entry for entry, while the destination may have a different length.
struct GeneratedDocument {
    LineList source{1252};
    LineList dest{1252};
    LineList comments{1252};
};

// The draws for source and comments come before those for the destination, so one seed gives the
// same source and comments whether utf16Dest is set or not. Moving a draw changes the document
// behind each seed.
GeneratedDocument generate(unsigned seed, bool utf16Dest)
{
    LineGenerator generator(seed);
    // count is 12 to 51, and destCount runs from count - 5 to count + 4. The smallest destination
    // therefore has 7 lines, so the number cannot turn negative.
    const int count = 12 + static_cast<int>(generator.pick(40));
    // The destination may be shorter or longer than the source.
    const int destCount = count - 5 + static_cast<int>(generator.pick(10));
    std::vector<std::u16string> source, comments;
    // One line for the source and one for the comments are drawn in turn, which keeps the two
    // lists equally long.
    for (int i = 0; i < count; ++i) {
        source.push_back(generator.line(true));
        comments.push_back(generator.line(true));
    }
    GeneratedDocument document;
    document.source = utf16Lines(source);
    document.comments = utf16Lines(comments);
    if (utf16Dest) {
        std::vector<std::u16string> dest;
        for (int i = 0; i < destCount; ++i)
            dest.push_back(generator.line(true));
        document.dest = utf16Lines(dest);
    } else {
        std::string bytes;
        for (int i = 0; i < destCount; ++i) {
            std::u16string line = generator.line(false);
            // The iterator constructor narrows each char16_t to a char, which loses nothing only
            // because line(false) stays below 0x80. Here each line ends in CR LF, the last one
            // too, whereas utf16Lines() puts separators only between lines; the tests thus cover
            // both kinds of file ending.
            bytes += std::string(line.begin(), line.end()) + "\r\n";
        }
        document.dest.loadFromBytes(bytes);
    }
    return document;
}

// appendUtf8() adds to what is there, so it gets a fresh string. The result is put into
// hand-written PO and XLIFF files.
std::string utf8(std::u16string_view text)
{
    std::string out;
    appendUtf8(out, text);
    return out;
}

// putHex4() fills exactly four characters and there is no room for a terminator, so the length is
// passed to the string. 'B', which is 0x42, gives "0042", the form in which the files write a
// marker.
std::string hex4(char16_t unit)
{
    char digits[4];
    putHex4(digits, unit);
    return std::string(digits, 4);
}

// Between single quotes the shell expands nothing, so blanks or dollar signs in a path stay as
// they are. The text must not contain a single quote, which would end the quoting early.
std::string shellQuote(const std::string &text)
{
    return "'" + text + "'";
}

} // namespace

TEST(Exchange, UnchangedExportImportsBackToTheSameBytes)
{
    // 150 seeds, two encodings and two formats make 600 round trips.
    for (unsigned seed = 1; seed <= 150; ++seed) {
        for (bool utf16 : {true, false}) {
            for (ExchangeFormat format : Formats) {
                SCOPED_TRACE(std::string(nameOf(format)) + " seed " + std::to_string(seed) +
                             (utf16 ? " UTF-16" : " ANSI"));
                // The document is generated anew for each format because the import writes into
                // document.dest; a difference left by one format must not reach the next.
                GeneratedDocument document = generate(seed, utf16);
                // Taken before the import, which changes the list in place. Comparing whole files
                // also covers the encoding, the line ends and the destination lines beyond the end
                // of the source, which a comparison of entries could miss.
                const std::string expected = document.dest.toBytes();
                std::string file =
                    exported(format, document.source, document.dest, &document.comments);
                std::vector<SkippedUnit> skipped =
                    importTranslation(format, file, "x", document.source, document.dest);
                EXPECT_TRUE(skipped.empty());
                // A fatal check: the first document that differs ends the test, so one fault is
                // not reported for hundreds of seeds.
                ASSERT_EQ(document.dest.toBytes(), expected);
            }
        }
    }
}

TEST(Exchange, LargeFilesComeBackWholeAcrossTheReadersSlices)
{
    // Some megabytes, so that texts and markup straddle the slices the XML parser is fed.
    LineGenerator generator(99);
    std::vector<std::u16string> source, dest;
    for (int i = 0; i < 20000; ++i) {
        // The generated line follows the filler, so its own marker becomes part of the text and
        // the entry's marker is 'A' throughout. The filler lengths repeat after 97 entries here
        // and after 89 in the destination, so the pairing of lengths repeats only after 97 * 89 =
        // 8633 entries and slice borders fall at ever different places.
        source.push_back(u"A" + std::u16string(i % 97, u'x') + generator.line(true));
        // Here the filler comes last. If the generated line is empty, the first U+00E9 becomes the
        // marker; where i % 89 is zero as well, the entry stays empty.
        dest.push_back(generator.line(true) + std::u16string(i % 89, u'\u00E9'));
    }
    for (ExchangeFormat format : Formats) {
        SCOPED_TRACE(nameOf(format));
        LineList sourceLines = utf16Lines(source), destLines = utf16Lines(dest);
        const std::string expected = destLines.toBytes();
        std::string file = exported(format, sourceLines, destLines);
        // 2u << 20 is 2 MiB, or 2,097,152 bytes. A smaller file might fit into few slices and the
        // test would then prove little, so the size is made a precondition.
        ASSERT_GT(file.size(), 2u << 20);
        EXPECT_TRUE(importTranslation(format, file, "x", sourceLines, destLines).empty());
        EXPECT_EQ(destLines.toBytes(), expected);
    }
}

TEST(Exchange, GettextAndTheXliffSchemaAcceptTheExports)
{
    verbalis::test::TempDir dir;
    // The schema comes from the source tree and not from the network; --nonet below keeps xmllint
    // from fetching anything the schema refers to. The test needs msgfmt, msgcat and xmllint on
    // the search path.
    const std::string schema =
        std::string(VERBALIS_SOURCE_DIR) + "/tests/xliff/xliff-core-1.2-transitional.xsd";
    for (unsigned seed : {3u, 7u, 11u}) {
        GeneratedDocument document = generate(seed, true);
        verbalis::test::writeFile(dir.file("out.po"), exported(ExchangeFormat::Po, document.source,
                                                               document.dest, &document.comments));
        verbalis::test::writeFile(
            dir.file("out.xlf"),
            exported(ExchangeFormat::Xliff, document.source, document.dest, &document.comments));

        auto [poStatus, poOutput] = verbalis::test::runCommand("msgfmt --check -o /dev/null " +
                                                               shellQuote(dir.file("out.po")));
        EXPECT_EQ(poStatus, 0) << poOutput;
        // msgfmt exits with zero even when it has only warned, so the output must be empty too.
        EXPECT_EQ(poOutput, "") << "seed " << seed;
        // The file as gettext's own tools save it again imports back to the same bytes.
        auto [catStatus, catOutput] =
            verbalis::test::runCommand("msgcat -o " + shellQuote(dir.file("resaved.po")) + " " +
                                       shellQuote(dir.file("out.po")));
        EXPECT_EQ(catStatus, 0) << catOutput;
        // msgcat may wrap and order the file in its own way, so the test does not compare the two
        // PO files. What counts is that importing the resaved one leaves the destination's bytes
        // alone.
        const std::string expected = document.dest.toBytes();
        EXPECT_TRUE(importTranslation(ExchangeFormat::Po,
                                      verbalis::test::readFile(dir.file("resaved.po")),
                                      "resaved.po", document.source, document.dest)
                        .empty());
        EXPECT_EQ(document.dest.toBytes(), expected) << "seed " << seed;

        auto [xmlStatus, xmlOutput] =
            verbalis::test::runCommand("xmllint --noout --nonet --schema " + shellQuote(schema) +
                                       " " + shellQuote(dir.file("out.xlf")));
        EXPECT_EQ(xmlStatus, 0) << xmlOutput;
    }
}

TEST(Exchange, ImportStoresEachChangedTextAsTheEditorWould)
{
    // Lines 0-9 are header lines; the rows below are entries 10 to 13.
    std::vector<std::u16string> sourceLines(10, u"Ahead"), destLines(10, u"Akopf");
    sourceLines.insert(sourceLines.end(), {u"BOpen", u"BSave", u"BClose", u"BQuit"});
    destLines.insert(destLines.end(), {u"AÖffnen", u"BSichern", u"", u"Bx"});
    LineList source = utf16Lines(sourceLines);
    // Captures the vector by reference and builds a new list on each call, so changes made by one
    // merge do not show in the next.
    auto original = [&destLines] { return utf16Lines(destLines); };

    struct Case {
        const char *name;
        std::u16string target; // what the other tool left in entry 11
        // Empty means the file gave no verdict, true that the text counts as translated, false
        // that it needs review.
        std::optional<bool> approved;
        std::u16string expected; // entry 11 afterwards
    };
    // All cases start from "BSichern" in entry 11. In the third, "\n" and "\r\n" each turn into
    // one space; in the fourth, r and U+0301 are composed to the single character U+0155; an
    // emptied text leaves the marker alone, not an empty line.
    const Case cases[] = {
        {"unchanged", u"Sichern", true, u"BSichern"},
        {"new text takes the source marker", u"Speichern", true, u"BSpeichern"},
        {"line breaks become spaces", u"Spei\nchern\r\nnow", true, u"BSpei chern now"},
        {"stored in normal form", u"Sicher\u0301", true, u"BSiche\u0155"},
        {"emptied", u"", std::nullopt, u"B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LineList dest = original();
        // The merge works on dest directly and remembers the ids it has seen. A second unit "11"
        // in the same merge would be refused as a duplicate, hence a new list and a new merge for
        // each case.
        ImportMerge merge(source, dest);
        ImportedUnit unit;
        unit.id = "11";
        unit.source = u"Save";
        unit.destination = c.target;
        // The first marker is the source's, the second the destination's, as they were at export
        // time. Both match the current lines here, so only the text decides the outcome.
        unit.markers = EntryMarkers{u'B', u'B'};
        unit.approved = c.approved;
        EXPECT_EQ(merge.apply(unit), UnitOutcome::Stored);
        EXPECT_EQ(dest.line(11), c.expected);
        // The neighbouring entry must stay as it was, since a unit may change only the line its id
        // names.
        EXPECT_EQ(dest.line(10), u"AÖffnen");
    }

    // A text the other tool only approved counts as typed anew: the source marker in front.
    LineList dest = original();
    ImportMerge merge(source, dest);
    // The text equals the one in the list, but marker 'A' lies below the source's 'B', so the
    // entry stood for review. The verdict true lifts it to 'B'.
    ImportedUnit approved{"10", 0, u"Open", u"Öffnen", EntryMarkers{u'B', u'A'}, true};
    EXPECT_EQ(merge.apply(approved), UnitOutcome::Stored);
    EXPECT_EQ(dest.line(10), u"BÖffnen");
    // The restored marker, even where it differs from the file's current one.
    ImportedUnit restored{"13", 0, u"Quit", u"x", EntryMarkers{u'B', u'!'}, false};
    EXPECT_EQ(merge.apply(restored), UnitOutcome::Stored);
    EXPECT_EQ(dest.line(13), u"!x");
    // Normalised the same way on both sides: é typed as e and a combining acute.
    ImportedUnit composed{"12", 0, u"Close", u"Schlie\u00DFe\u0301", std::nullopt, true};
    // Entry 12 was empty and the unit brings no markers, so the new line takes the source's 'B'.
    // The accent typed as two characters is stored as one.
    EXPECT_EQ(merge.apply(composed), UnitOutcome::Stored);
    EXPECT_EQ(dest.line(12), u"BSchlie\u00DF\u00E9");
}

// The file's verdict on an entry, as each format gives it, decides whether its text counts as
// translated or needs review; a verdict that did not change leaves the exported line as it was.
TEST(Exchange, ImportKeepsTheFilesVerdict)
{
    std::vector<std::u16string> sourceLines(10, u"Ahead"), destLines(10, u"Akopf");
    sourceLines.push_back(u"BSave");
    const LineList source = utf16Lines(sourceLines);
    const auto Po = ExchangeFormat::Po, Xliff = ExchangeFormat::Xliff;
    // A text needs review when its marker is below the source's 'B'. If the verdict turns a
    // translated text into one for review, it gets 'A', the unit just below 'B'; the other way
    // round it gets 'B'. A text already below and still for review keeps its own marker, so
    // "!Sichern" becomes "!Speichern" and not "ASpeichern".
    struct Case {
        ExchangeFormat format;
        // PO: the flags line. XLIFF: the unit's attributes, "|", the target's attributes.
        std::string verdict;
        bool markers;          // the file carries the markers of the line before
        std::u16string before; // entry 10 in the destination
        std::u16string text;   // the unit's target
        // In XLIFF, approved="yes" wins over a state that asks for review. approved="no" alone
        // does not ask for review: with state "translated" the entry still becomes 'B', and only a
        // state such as "new" gives 'A'.
        std::u16string after;  // entry 10 afterwards
    };
    // 'B' is the source's marker: a destination marker below it ('A', '!') means review.
    const Case cases[] = {
        {Po, "", true, u"BSichern", u"Sichern", u"BSichern"},
        {Po, "#, fuzzy", true, u"BSichern", u"Sichern", u"ASichern"},
        {Po, "#, fuzzy", false, u"BSichern", u"Sichern", u"ASichern"},
        {Po, "#, fuzzy", true, u"BSichern", u"Speichern", u"ASpeichern"},
        {Po, "#, c-format, fuzzy", false, u"BSichern", u"Speichern", u"ASpeichern"},
        {Po, "#, fuzzy", true, u"!Sichern", u"Sichern", u"!Sichern"},
        {Po, "#, fuzzy", false, u"!Sichern", u"Speichern", u"!Speichern"},
        {Po, "", true, u"!Sichern", u"Sichern", u"BSichern"},
        {Po, "", false, u"!Sichern", u"Speichern", u"BSpeichern"},
        {Po, "", false, u"", u"Speichern", u"BSpeichern"},
        {Po, "#, fuzzy", false, u"", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"translated\"", true, u"BSichern", u"Sichern", u"BSichern"},
        {Xliff, "|state=\"needs-review-translation\"", true, u"BSichern", u"Sichern", u"ASichern"},
        {Xliff, "|state=\"new\"", false, u"BSichern", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"needs-translation\"", true, u"BSichern", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"needs-adaptation\"", false, u"", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"needs-l10n\"", false, u"", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"needs-review-adaptation\"", false, u"", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"needs-review-l10n\"", false, u"", u"Speichern", u"ASpeichern"},
        {Xliff, "|state=\"needs-review-translation\"", true, u"!Sichern", u"Sichern", u"!Sichern"},
        {Xliff, "|state=\"final\"", true, u"!Sichern", u"Sichern", u"BSichern"},
        {Xliff, "|state=\"signed-off\"", false, u"!Sichern", u"Sichern", u"BSichern"},
        {Xliff, "approved=\"yes\"|", true, u"!Sichern", u"Sichern", u"BSichern"},
        {Xliff, "approved=\"yes\"|state=\"needs-review-translation\"", true, u"!Sichern",
         u"Sichern", u"BSichern"},
        {Xliff, "approved=\"no\"|state=\"translated\"", true, u"!Sichern", u"Sichern", u"BSichern"},
        {Xliff, "approved=\"no\"|state=\"new\"", false, u"BSichern", u"Sichern", u"ASichern"},
        // No verdict: an unchanged text keeps its line, a changed one is typed.
        {Xliff, "|", true, u"!Sichern", u"Sichern", u"!Sichern"},
        {Xliff, "|state=\"x-checked\"", true, u"!Sichern", u"Sichern", u"!Sichern"},
        {Xliff, "|", false, u"!Sichern", u"Speichern", u"BSpeichern"},
    };
    for (const Case &c : cases) {
        const std::string text = utf8(c.text);
        // An empty line has no marker, which the PO comment writes as "-". For "!Sichern" it is
        // "0021", so the comment reads "0042 0021", source first.
        const std::string destMarker = c.before.empty() ? "-" : hex4(c.before.front());
        const std::string markers = "0042 " + destMarker;
        std::string file;
        if (c.format == Po) {
            file = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" +
                   (c.markers ? "#. verbalis-markers: " + markers + "\n" : std::string()) +
                   c.verdict + "\nmsgctxt \"10\"\nmsgid \"Save\"\nmsgstr \"" + text + "\"\n";
        } else {
            // What precedes the bar goes into the trans-unit tag and what follows it into the
            // target tag. "|state=\"new\"" therefore leaves the unit without a verdict of its own.
            const std::size_t bar = c.verdict.find('|');
            std::string attributes = c.verdict.substr(0, bar);
            if (c.markers) {
                attributes += " vb:source-marker=\"0042\"";
                // XLIFF has no counterpart to the "-" of PO: for an empty line the target-marker
                // attribute is simply left out.
                if (!c.before.empty())
                    attributes += " vb:target-marker=\"" + destMarker + "\"";
            }
            file = "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" "
                   "xmlns:vb=\"urn:x-verbalis:kvl:1\"><file><body><trans-unit id=\"10\" " +
                   attributes + "><source>Save</source><target " + c.verdict.substr(bar + 1) + ">" +
                   text + "</target></trans-unit></body></file></xliff>";
        }
        SCOPED_TRACE(file);
        std::vector<std::u16string> lines = destLines;
        // Ten header lines come first, so the line under test is entry 10, the id used in both
        // file texts above and the first entry that is judged.
        lines.push_back(c.before);
        LineList dest = utf16Lines(lines);
        EXPECT_TRUE(importTranslation(c.format, file, "in", source, dest).empty());
        EXPECT_EQ(dest.line(10), c.after);
    }

    // The export says so in turn: approved="yes" on a translated unit, and on no other.
    for (const std::u16string line : {u"BSichern", u"!Sichern"}) {
        std::vector<std::u16string> lines = destLines;
        lines.push_back(line);
        const std::string file = exported(Xliff, source, utf16Lines(lines));
        // On the text for review the attribute must be missing altogether, so approved="no" would
        // fail here as well. The last check then pins its place between resname and xml:space.
        EXPECT_EQ(file.find("approved=") != std::string::npos, line.front() == u'B');
        EXPECT_EQ(file.find("approved=\"yes\"") == std::string::npos, line.front() != u'B');
        EXPECT_NE(file.find("<trans-unit id=\"10\" resname=\"10\"" +
                            std::string(line.front() == u'B' ? " approved=\"yes\"" : "") +
                            " xml:space"),
                  std::string::npos);
    }
}

// Where no code unit below the source's marker can mark a text for review, it is stored as
// translated and the import says so; header lines are never judged and take the typed form.
TEST(Exchange, ReviewWithoutAMarkerBelowTheSourcesIsAWarning)
{
    std::vector<std::u16string> sourceLines(10, u"Ahead"), destLines(10, u"Akopf");
    sourceLines.push_back(u"\x01Quit");
    // Written in octal because a hex escape takes as many digits as follow: "\x01E" would be the
    // single character U+001E and swallow the E. An octal escape ends after three digits.
    destLines.push_back(u"\001Ende");
    const LineList source = utf16Lines(sourceLines);
    LineList dest = utf16Lines(destLines);
    // Both entries are marked fuzzy. The source marker of entry 10 is U+0001, and the only unit
    // below it, zero, counts as a line break and cannot be a marker.
    const std::string file = "msgid \"\"\nmsgstr \"\"\n\n"
                             "#, fuzzy\nmsgctxt \"3\"\nmsgid \"head\"\nmsgstr \"Kopf\"\n\n"
                             "#, fuzzy\nmsgctxt \"10\"\nmsgid \"Quit\"\nmsgstr \"Beenden\"\n";
    std::vector<std::string> warnings;
    EXPECT_TRUE(
        importTranslation(ExchangeFormat::Po, file, "in.po", source, dest, &warnings).empty());
    // Entry 3 is a header line. Judged like the others it would get '@', the unit below 'A';
    // instead it takes the source's 'A' and causes no warning.
    EXPECT_EQ(dest.line(3), u"AKopf");
    EXPECT_EQ(dest.line(10), u"\001Beenden");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("in.po:9: warning: entry 10 ", 0), 0u) << warnings[0];
}

TEST(Exchange, UnitsThatNoLongerFitAreSkipped)
{
    LineList source = utf16Lines({u"AOne", u"ATwo", u"", u"AFour"});
    LineList dest = utf16Lines({u"AEins"});
    struct Case {
        std::string id;
        std::u16string source;
        UnitOutcome outcome;
    };
    // The order matters, as all units go through one merge: the second "1" is a duplicate only
    // because the first was stored. An id must be the plain decimal number of a source entry that
    // is not empty, so "2", "4", "01" and "-1" are unknown, and so is 99999999999, which does not
    // fit into 32 bits.
    const Case cases[] = {
        {"1", u"Two", UnitOutcome::Stored},
        {"1", u"Two", UnitOutcome::DuplicateId},
        {"0", u"One!", UnitOutcome::SourceChanged},
        {"2", u"", UnitOutcome::UnknownId},
        {"4", u"Five", UnitOutcome::UnknownId},
        {"01", u"Two", UnitOutcome::UnknownId},
        {"-1", u"x", UnitOutcome::UnknownId},
        {"", u"x", UnitOutcome::UnknownId},
        {"99999999999", u"x", UnitOutcome::UnknownId},
        {"3", u"Four", UnitOutcome::Stored},
    };
    ImportMerge merge(source, dest);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ImportedUnit unit;
        unit.id = c.id;
        unit.source = c.source;
        unit.destination = u"neu";
        EXPECT_EQ(merge.apply(unit), c.outcome);
    }
    // Entry 3 lay beyond the destination's end: the list grows just as far as needed.
    ASSERT_EQ(dest.count(), 4);
    // Unit "0" was refused because its source text "One!" is not the current "One", so the old
    // translation stays.
    EXPECT_EQ(dest.line(0), u"AEins");
    EXPECT_EQ(dest.line(1), u"Aneu");
    // Never stored to; it exists only because the list had to grow from one entry to four to take
    // entry 3.
    EXPECT_EQ(dest.line(2), u"");
    EXPECT_EQ(dest.line(3), u"Aneu");
}

TEST(Exchange, TranslationsFromOtherToolsAreRead)
{
    LineList source = utf16Lines({u"AOpen", u"ASave", u"AClose"});
    // What a tool may write: gettext's line wrapping and escapes, XLIFF markup around text.
    const std::pair<ExchangeFormat, std::string> files[] = {
        {ExchangeFormat::Po, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=utf-8\\n\"\n\n"
                             "#, c-format\nmsgctxt \"0\"\nmsgid \"Op\"\n\"en\"\nmsgstr \"\"\n"
                             "\"\\x41uf\\t\\\"x\\\"\"\n"
                             "msgctxt \"1\"\nmsgid \"Save\"\nmsgstr \" \"\n"
                             "msgctxt \"2\"\nmsgid \"Close\"\nmsgstr \"Zu\"\n"
                             "#~ msgctxt \"1\"\n#~ msgid \"Save\"\n#~ msgstr \"alt\"\n"},
        {ExchangeFormat::Xliff,
         "<?xml version='1.0'?>\n<xliff version='1.2' "
         "xmlns='urn:oasis:names:tc:xliff:document:1.2'><file original='a' "
         "source-language='en' datatype='plaintext'><body><group id='g'>"
         "<trans-unit id='0'><source>Op<![CDATA[en]]></source>"
         "<target>A<g id='1'>uf</g>\t\"x\"</target></trans-unit></group>\n"
         "<trans-unit id='1'>\n  <source>Save</source>\n  <target> </target>\n</trans-unit>"
         "<trans-unit id='2'><source>Close</source><seg-source>Close</seg-source>"
         "<target state='final'>Z&#x75;</target><note>n</note></trans-unit>"
         "</body></file></xliff>"},
        // gettext allows blanks before keywords and comments, and raw control characters.
        {ExchangeFormat::Po,
         "  msgid \"\"\n\tmsgstr \"Content-Type: text/plain; charset=utf8\\n\"\n\n"
         "  #, c-format\n  msgctxt \"0\"\n\tmsgid \"Op\"\n  \"en\"\n"
         "  msgstr \"\"\n    \"Auf\t\\\"x\\\"\"\n"
         " msgctxt \"1\"\n msgid \"Save\"\n msgstr \" \"\n"
         "\t#. a note\n\tmsgctxt \"2\"\n\tmsgid \"Close\"\n\tmsgstr \"Zu\"\n"
         "  #~ msgctxt \"1\"\n  #~ msgid \"Save\"\n  #~ msgstr \"alt\"\n"},
    };
    for (const auto &[format, file] : files) {
        SCOPED_TRACE(nameOf(format));
        // One entry with a marker and no text, so the import has to fill entry 0 and add two more.
        LineList dest = utf16Lines({u"A"});
        // This also shows that the obsolete "#~" entries are passed over: read as units, they
        // would repeat id "1" and turn up among the skipped.
        EXPECT_TRUE(importTranslation(format, file, "in", source, dest).empty());
        ASSERT_EQ(dest.count(), 3);
        // The same text comes from different spellings: "\x41" in PO for the A, a <g> element
        // around "uf" in XLIFF, and a raw tab in the third file.
        EXPECT_EQ(dest.line(0), u"AAuf\t\"x\"");
        EXPECT_EQ(dest.line(1), u"A "); // a text of blanks alone is a text
        EXPECT_EQ(dest.line(2), u"AZu");
    }
}

TEST(Exchange, MalformedInputIsAnErrorNamingItsLine)
{
    const std::string xliffTail = "</body></file></xliff>\n";
    const char *const xliffHead = "<?xml version=\"1.0\"?>\n"
                                  "<xliff version=\"1.2\" "
                                  "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
                                  "<file><body>\n";
    struct Case {
        ExchangeFormat format;
        std::string input;
        std::string expectedStart; // the message's start: file name and line
        // An empty string is found in any text, so a case that leaves this empty checks only the
        // file name and line. That suits errors whose wording comes from the XML parser.
        std::string expectedPart;
    };
    const Case cases[] = {
        {ExchangeFormat::Xliff, std::string(xliffHead) + "<trans-unit id=\"0\">\n<source>a</sourc>",
         "in.xlf:5:", ""},
        {ExchangeFormat::Xliff, "<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"/>",
         "in.xlf:2:", "namespace"},
        {ExchangeFormat::Xliff, " \n", "in.xlf:1:", "empty"},
        {ExchangeFormat::Xliff,
         std::string(xliffHead) + "<trans-unit id=\"0\">\n</trans-unit>" + xliffTail,
         "in.xlf:4:", "no <source>"},
        {ExchangeFormat::Xliff,
         std::string(xliffHead) +
             "<trans-unit id=\"0\"><source>a<bpt id=\"1\">x</bpt></source>\n</trans-unit>" +
             xliffTail,
         "in.xlf:4:", "<bpt>"},
        {ExchangeFormat::Xliff,
         std::string(xliffHead) +
             "<trans-unit id=\"0\"><source>a<ph id=\"1\" ctype=\"x-verbalis-unit\">12</ph>" +
             "</source>\n</trans-unit>" + xliffTail,
         "in.xlf:4:", "four hexadecimal digits"},
        {ExchangeFormat::Xliff,
         "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e \"v\">]>\n<xliff "
         "xmlns=\"urn:oasis:names:tc:xliff:document:1.2\"><file><body>\n"
         "<trans-unit id=\"0\"><source>&e;</source></trans-unit></body></file></xliff>",
         "in.xlf:2:", "entity declarations are not accepted"},
        {ExchangeFormat::Po, "msgctxt \"0\"\nmsgid \"a\nmsgstr \"b\"\n",
         "in.po:2:", "closing double quote"},
        {ExchangeFormat::Po, "\n\nmsgid \"a\"\nmsgstr \"\\q\"\n", "in.po:4:", "\\q"},
        {ExchangeFormat::Po, "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"c\"\n",
         "in.po:2:", "plural"},
        {ExchangeFormat::Po, "msgid \"a\"\n\n", "in.po:1:", "no msgstr"},
        {ExchangeFormat::Po,
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
         "in.po:2:", "ISO-8859-1"},
        {ExchangeFormat::Po, "msgctxt \"0\"\nmsgid \"\\377\"\nmsgstr \"\"\n", "in.po:2:", "UTF-8"},
        {ExchangeFormat::Po, "#. verbalis-markers: 41 0041\nmsgid \"a\"\nmsgstr \"\"\n",
         "in.po:1:", "markers"},
        {ExchangeFormat::Po, "msgstr \"a\"\n", "in.po:1:", "msgstr"},
        // A marker that would end the line, which would shift every line after it.
        {ExchangeFormat::Po,
         "\n#. verbalis-markers: 0041 000A\nmsgctxt \"0\"\nmsgid \"a\"\n"
         "msgstr \"b\"\n",
         "in.po:2:", "line break"},
        {ExchangeFormat::Po,
         "#. verbalis-markers: 2029 -\nmsgctxt \"0\"\nmsgid \"a\"\nmsgstr \"\"\n",
         "in.po:1:", "line break"},
        {ExchangeFormat::Xliff,
         std::string(xliffHead) + "<trans-unit id=\"0\" xmlns:vb=\"urn:x-verbalis:kvl:1\"\n" +
             "vb:source-marker=\"0041\" vb:target-marker=\"0000\"><source>a</source>" +
             "<target>b</target></trans-unit>" + xliffTail,
         "in.xlf:5:", "line break"},
        {ExchangeFormat::Xliff,
         std::string(xliffHead) + "<trans-unit id=\"0\" xmlns:vb=\"urn:x-verbalis:kvl:1\"\n" +
             "vb:source-marker=\"000D\"><source>a</source></trans-unit>" + xliffTail,
         "in.xlf:5:", "line break"},
        // Two texts of one kind in a unit are not joined.
        {ExchangeFormat::Xliff,
         std::string(xliffHead) + "<trans-unit id=\"0\"><source>a</source>\n<target>b</target>" +
             "<target>c</target></trans-unit>" + xliffTail,
         "in.xlf:4:", "more than one <target>"},
        {ExchangeFormat::Xliff,
         std::string(xliffHead) + "<trans-unit id=\"0\"><source>a</source>\n<source>a</source>" +
             "</trans-unit>" + xliffTail,
         "in.xlf:4:", "more than one <source>"},
    };
    // A single entry 0 with the text "a", which most of the units below name, so that the
    // malformed part and not a changed source is what stops the import.
    LineList source = utf16Lines({u"Aa"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        LineList dest(1252);
        std::string name = c.format == ExchangeFormat::Po ? "in.po" : "in.xlf";
        try {
            importTranslation(c.format, c.input, name, source, dest);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error &error) {
            EXPECT_EQ(error.text().rfind(c.expectedStart, 0), 0u) << error.text();
            EXPECT_NE(error.text().find(c.expectedPart), std::string::npos) << error.text();
        }
    }
}

TEST(Exchange, PoCharsetNamesForUtf8AreReadInAnyCase)
{
    LineList source = utf16Lines({u"AOpen"});
    // ASCII is a subset of UTF-8 and can be read as such. CHARSET is the placeholder that gettext
    // puts into new templates before a real name is filled in.
    for (const char *charset : {"UTF-8", "utf-8", "utf8", "UTF8", "US-ASCII", "ascii", "CHARSET"}) {
        SCOPED_TRACE(charset);
        LineList dest = utf16Lines({u"A"});
        const std::string file = std::string("msgid \"\"\nmsgstr \"Content-Type: text/plain; "
                                             "charset=") +
                                 charset +
                                 "\\n\"\n\nmsgctxt \"0\"\nmsgid \"Open\"\nmsgstr \"Auf\"\n";
        EXPECT_TRUE(importTranslation(ExchangeFormat::Po, file, "in.po", source, dest).empty());
        EXPECT_EQ(dest.line(0), u"AAuf");
    }
}

// Control characters go into a PO file as gettext's tools write them, raw but for the seven with
// a letter escape, so that a PO editor saves them back as they were; octal escapes still read.
TEST(Exchange, PoControlCharactersAreWrittenAsGettextWritesThem)
{
    LineList source = utf16Lines({u"AColour \x1B[0m\t\x01\x7F"});
    LineList dest = utf16Lines({u"AFarbe \x1B[0m\a\b"});
    const std::string file = exported(ExchangeFormat::Po, source, dest);
    // Only the tab has a letter escape here; the escape character, U+0001 and U+007F must appear
    // as raw bytes.
    EXPECT_NE(file.find("msgid \"Colour \x1B[0m\\t\x01\x7F\"\n"), std::string::npos) << file;
    EXPECT_NE(file.find("msgstr \"Farbe \x1B[0m\\a\\b\"\n"), std::string::npos) << file;

    std::string octal = file;
    // The seven bytes are "Farbe " and the raw escape character. They give way to the same text
    // with a backslash and the digits 033, and since the search includes "Farbe", the msgid keeps
    // its raw byte.
    octal.replace(octal.find("Farbe \x1B"), 7, "Farbe \\033");
    const std::string expected = dest.toBytes();
    for (const std::string &form : {file, octal}) {
        EXPECT_TRUE(importTranslation(ExchangeFormat::Po, form, "in.po", source, dest).empty());
        EXPECT_EQ(dest.toBytes(), expected);
    }
}

// A note is written as an extracted comment too; the markers are the entry's last one, so a note
// that looks like them is only a note.
TEST(Exchange, PoNoteThatLooksLikeTheMarkersIsANote)
{
    LineList source = utf16Lines({u"AOpen", u"BSave"});
    LineList dest = utf16Lines({u"BAuf", u"ASichern"});
    // Taken for markers, either note would stop the import: 000A is a line break and "see the
    // manual" is not hexadecimal.
    LineList comments =
        utf16Lines({u"verbalis-markers: 000A 0041", u"verbalis-markers: see the manual"});
    const std::string expected = dest.toBytes();
    const std::string file = exported(ExchangeFormat::Po, source, dest, &comments);
    EXPECT_TRUE(importTranslation(ExchangeFormat::Po, file, "in.po", source, dest).empty());
    EXPECT_EQ(dest.toBytes(), expected);
}

// File names are bytes; XML and a PO header carry only characters.
TEST(Exchange, FileNamesThatAreNotUtf8AreWrittenEscaped)
{
    verbalis::test::TempDir dir;
    LineList source = utf16Lines({u"AOpen"}), dest = utf16Lines({u"AAuf"});
    ExportSettings settings;
    // A byte that cannot be part of UTF-8, a control character and a percent sign. The
    // destination's name below has a complete two-byte character, which must stay, and the first
    // two bytes of a three-byte one, which must not.
    settings.sourceName = "Engl\xFFish\x01%.kvl";
    settings.destinationName = "Deutsch\xC3\xA4\xE2\x82.kvl";
    std::string out;
    auto sink = [&out](std::string_view bytes) { out += bytes; };

    settings.format = ExchangeFormat::Xliff;
    exportTranslation({source, dest, nullptr}, settings, sink);
    // The XLIFF file carries the destination's name: the whole character is kept and the cut one
    // becomes %E2%82, byte by byte.
    EXPECT_NE(out.find("original=\"Deutsch\xC3\xA4%E2%82.kvl\""), std::string::npos) << out;
    verbalis::test::writeFile(dir.file("out.xlf"), out);
    auto [xmlStatus, xmlOutput] =
        verbalis::test::runCommand("xmllint --noout --nonet " + shellQuote(dir.file("out.xlf")));
    EXPECT_EQ(xmlStatus, 0) << xmlOutput;

    // The callback appends to this same string, so without clearing it the PO file would begin
    // with the XLIFF text.
    out.clear();
    settings.format = ExchangeFormat::Po;
    exportTranslation({source, dest, nullptr}, settings, sink);
    // The PO header carries the source's name. The percent sign is itself written as %25, so it
    // cannot be confused with the start of an escape.
    EXPECT_NE(out.find("Project-Id-Version: Engl%FFish%01%25.kvl\\n"), std::string::npos) << out;
    verbalis::test::writeFile(dir.file("out.po"), out);
    auto [poStatus, poOutput] =
        verbalis::test::runCommand("msgfmt --check -o /dev/null " + shellQuote(dir.file("out.po")));
    EXPECT_EQ(poStatus, 0) << poOutput;
}

TEST(Exchange, Utf8IsReadStrictly)
{
    struct Case {
        std::string bytes;
        bool wellFormed;
        std::u16string text;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, u"a\u00E9\u20AC\U0001F600"},
        {"\xC0\x80", false, u""},         // overlong U+0000
        {"\xE0\x80\xAF", false, u""},     // overlong "/"
        {"\xED\xA0\x80", false, u""},     // an encoded surrogate
        {"\xF4\x90\x80\x80", false, u""}, // beyond U+10FFFF
        {"x\xE2\x82", false, u"x"},       // cut short
        {"\x80", false, u""},             // a continuation byte alone
        {"\xE2\x28\xA1", false, u""},     // a continuation byte missing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // Starts with a character of its own to show that the function appends and does not
        // overwrite.
        std::u16string out = u">";
        EXPECT_EQ(appendUtf16(out, c.bytes), c.wellFormed);
        // Well-formed input must give exactly the expected text. For malformed input only the
        // beginning is checked: "x" before a cut sequence must be there, while anything after it
        // is left open.
        if (c.wellFormed)
            EXPECT_EQ(out, u">" + c.text);
        else
            EXPECT_EQ(out.substr(0, 1 + c.text.size()), u">" + c.text);
    }
}
