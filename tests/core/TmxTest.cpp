// TMX: the writer against the 1.4b document type, the reader on documents of other tools and
// versions, and the two together.
#include "TestFiles.h"

#include "document/Error.h"
#include "document/Utf8.h"
#include "exchange/Tmx.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace verbalis;

namespace
{

std::string shellQuote(const std::string &text)
{
    // Inside single quotes the shell takes blanks, $ and * literally, so a temporary or source
    // folder with a blank in its path still reaches the tool as one argument.
    return "'" + text + "'";
}

// The writer hands its output to the callback in pieces, and these are joined in file. Each unit
// is expected to be accepted, so this helper is for texts that XML can hold; refused ones are
// tested with a writer of their own.
std::string tmxOf(const std::vector<MemoryUnit> &units, const TmxHeader &header = {})
{
    std::string file;
    // The callback keeps a reference to file, so the string is declared before the writer and
    // outlives it.
    TmxWriter writer(header, [&file](std::string_view bytes) { file += bytes; });
    for (const MemoryUnit &unit : units)
        EXPECT_TRUE(writer.write(unit));
    // finish() comes after the last unit and before the return, so that whatever the writer still
    // sends at the end is part of the returned document.
    writer.finish();
    return file;
}

// What one read delivers: the units in the order the sink got them, and the counts readTmx returns
// after the last of them.
struct ReadResult {
    std::vector<MemoryUnit> units;
    TmxCounts counts;
};

// Reads a whole document from memory under the name "m.tmx", which is why the expected messages in
// this file start with that name. An Error passes straight through to the caller and the units
// collected so far are lost with it; readError relies on that.
ReadResult readAll(std::string_view bytes)
{
    ReadResult result;
    result.counts =
        readTmx(bytes, "m.tmx", [&](const MemoryUnit &unit) { result.units.push_back(unit); });
    return result;
}

// The message readTmx throws, or "" when it reads the document.
std::string readError(std::string_view bytes)
{
    try {
        readAll(bytes);
    } catch (const Error &error) {
        return error.text();
    }
    // An empty string stands for success, so a test for a good document compares with "" and a
    // test for a bad one needs a message that is not empty.
    return "";
}

std::string document(std::string_view header, std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n<header "
           "creationtool=\"t\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"t\" "
           "adminlang=\"en\" datatype=\"plaintext\" " +
           std::string(header) + "/>\n<body>\n" + std::string(body) + "\n</body>\n</tmx>\n";
}

// Sets the languages and texts and leaves file, index and dates at the defaults of MemoryUnit.
// Comparing a unit that was read with one built here therefore also checks that the reader set
// none of those fields.
MemoryUnit unit(std::string sourceLanguage, std::string targetLanguage, std::u16string source,
                std::u16string translation)
{
    MemoryUnit u;
    u.sourceLanguage = std::move(sourceLanguage);
    u.targetLanguage = std::move(targetLanguage);
    u.source = std::move(source);
    u.translation = std::move(translation);
    return u;
}

// Units with texts that need escaping, characters beyond the BMP, blanks at either end, files,
// indexes and dates, or none of them.
std::vector<MemoryUnit> generatedUnits(unsigned seed, int count)
{
    // Each piece strains a different part of the round trip. A raw carriage return would be read
    // back as a line feed by XML's line-end rule, "]]>" may not stand unescaped in text, "&amp;"
    // must return as five characters and not as "&", and U+1F600 is two UTF-16 units but one
    // character in the file.
    static const std::u16string Pieces[] = {
        u"&Open...",   u"Save changes?",
        u"<b>",        u"a & b",
        u"\"quoted\"", u"'it'",
        u"]]>",        u"\u00E9t\u00E9",
        u"\U0001F600", u"%1 of %2",
        u"\t",         u"\n",
        u"\r",         u"  ",
        u"%s",         u"&amp;",
    };
    // The last pair has &, <, > and a quotation mark in a language code, which puts the escaping
    // of attribute values to the test as well as that of text.
    static const char *Languages[][2] = {
        {"en", "de"}, {"en-US", "fr-FR"}, {"de", "en"}, {"en", "x-a&b<c>\""}};
    std::mt19937 random(seed);
    auto text = [&] {
        // Starting from "x" keeps the text from being empty when no piece is drawn. The reader
        // leaves out units with an empty side, so an empty text would break the comparison after
        // the round trip.
        std::u16string t = u"x";
        for (unsigned n = random() % 12; n > 0; --n)
            t += Pieces[random() % std::size(Pieces)];
        return t;
    };
    std::vector<MemoryUnit> units;
    for (int i = 0; i < count; ++i) {
        const auto &pair = Languages[random() % std::size(Languages)];
        // The compiler chooses which of the two text() calls runs first, so the source and
        // translation for a seed may differ between compilers. Tests should compare with the
        // returned units and not with fixed texts.
        MemoryUnit u = unit(pair[0], pair[1], text(), text());
        // About two units in three get a file, an index and dates; the others keep the defaults,
        // which must survive the round trip too.
        if (random() % 3) {
            u.file = random() % 2 ? "German.kvl" : "dir/\u00DCbersetzung & <co>.kvl";
            u.index = int(random() % 100000);
            // 946684800 is 2000-01-01T00:00:00Z, and the random part adds up to about 31 years.
            // The last use is then set at or after this date, by less than twelve days.
            u.added = 946684800 + std::int64_t(random() % 1000000000);
            u.lastUsed = u.added + std::int64_t(random() % 1000000);
        }
        units.push_back(u);
    }
    return units;
}

} // namespace

TEST(Tmx, ExportIsValidAndImportsBackToTheSameUnits)
{
    verbalis::test::TempDir dir;
    // VERBALIS_SOURCE_DIR comes from the build as a string literal. The document type is read from
    // the source tree, and --nonet keeps xmllint from fetching anything over the network.
    const std::string dtd = std::string(VERBALIS_SOURCE_DIR) + "/tests/tmx/tmx14.dtd";
    // Enough units that the file passes several of the reader's slices.
    const std::vector<MemoryUnit> units = generatedUnits(7, 12000);
    TmxHeader header;
    header.created = 1781000000;
    const std::string file = tmxOf(units, header);
    // The limit is 2 MiB. If the generated units ever became too small, the test would stop here
    // instead of passing without having covered a large file.
    ASSERT_GT(file.size(), 2u << 20);
    verbalis::test::writeFile(dir.file("out.tmx"), file);

    auto [status, output] =
        verbalis::test::runCommand("xmllint --noout --nonet --dtdvalid " + shellQuote(dtd) + " " +
                                   shellQuote(dir.file("out.tmx")));
    // runCommand merges standard error into the output, so xmllint's complaints show up in the
    // failure message, cut to 2000 characters because a fault in the writer could repeat for
    // thousands of units.
    EXPECT_EQ(status, 0) << output.substr(0, 2000);

    std::vector<MemoryUnit> back;
    TmxCounts counts =
        readTmxFile(dir.file("out.tmx"), [&](const MemoryUnit &u) { back.push_back(u); });
    EXPECT_EQ(counts, (TmxCounts{12000, 0, 0}));
    EXPECT_EQ(back, units);

    // The same units from the bytes in pieces of every size up to a few hundred.
    std::mt19937 random(3);
    // The same vector collects the second read, so the units of the first must go before the
    // reader starts.
    back.clear();
    TmxReader reader("m.tmx", [&](const MemoryUnit &u) { back.push_back(u); });
    for (std::size_t at = 0; at < file.size();) {
        // Sizes run from 1 to 300 bytes, so cuts fall inside tags, references and multi-byte
        // characters, and the reader has to carry its state from one feed to the next. At the end
        // substr shortens the last piece by itself, even though at then moves past the size.
        const std::size_t size = 1 + random() % 300;
        reader.feed(std::string_view(file).substr(at, size));
        at += size;
    }
    EXPECT_EQ(reader.finish(), counts);
    EXPECT_EQ(back, units);
}

TEST(Tmx, SourceLanguageAndDatesAreWrittenAsTmxSaysAndReadBack)
{
    MemoryUnit u = unit("de-DE", "en", u"Datei", u"File");
    u.added = 951782400;     // 2000-02-29
    u.lastUsed = 1781000000; // 2026-06-09T10:13:20Z
    TmxHeader header;
    header.sourceLanguage = "de-DE";
    // The unit's added date is expected as creationdate and its lastUsed as changedate, both in
    // UTC. Reading the file back must give an equal unit, so the two dates may not change places
    // on the way.
    const std::string file = tmxOf({u}, header);
    EXPECT_NE(file.find("<header creationtool=\"Kestrova Verbalis\""), std::string::npos) << file;
    EXPECT_NE(file.find(" srclang=\"de-DE\" datatype=\"plaintext\"/>"), std::string::npos) << file;
    EXPECT_NE(file.find("<tu srclang=\"de-DE\" creationdate=\"20000229T000000Z\" "
                        "changedate=\"20260609T101320Z\">"),
              std::string::npos)
        << file;
    EXPECT_EQ(readAll(file).units, std::vector<MemoryUnit>{u});
}

TEST(Tmx, TextsXmlCannotHoldAreNotWritten)
{
    std::string file;
    TmxWriter writer({}, [&file](std::string_view bytes) { file += bytes; });
    for (const std::u16string &text : {std::u16string(u"a\u0001b"), std::u16string(u"\uFFFF"),
                                       std::u16string(1, char16_t(0xD800))}) {
        EXPECT_FALSE(writer.write(unit("en", "de", text, u"x")));
        EXPECT_FALSE(writer.write(unit("en", "de", u"x", text)));
    }
    // A refused unit must leave the writer usable and nothing of itself in the file: after six
    // refusals this one is accepted, and it is the one unit read back. The tab shows that not all
    // control characters are refused.
    EXPECT_TRUE(writer.write(unit("en", "de", u"a\tb", u"c")));
    writer.finish();
    EXPECT_EQ(readAll(file).units.size(), 1u);
}

TEST(Tmx, DatesTable)
{
    // The rows sit at the edges of the calendar: the epoch, the first and last second of 29
    // February 2000 (951782400 + 86399 = 951868799), 1 March 2100, a year without a leap day, and
    // the last second with a four-digit year.
    const struct {
        std::int64_t seconds;
        const char *text;
    } cases[] = {
        {0, "19700101T000000Z"},
        {951782400, "20000229T000000Z"},
        {951868799, "20000229T235959Z"},
        {4107542400, "21000301T000000Z"},
        {253402300799, "99991231T235959Z"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tmxDate(c.seconds), c.text);
        EXPECT_EQ(parseTmxDate(c.text), std::optional<std::int64_t>(c.seconds)) << c.text;
    }
    // Each string breaks one rule: days and months that do not exist, hour 24, minute or second
    // 60, a small z, the form with dashes and colons, a missing Z or T, and a T one place too
    // early in a string of the right length.
    for (const char *bad :
         {"20230229T000000Z", "21000229T000000Z", "20231301T000000Z", "20230100T000000Z",
          "20230101T240000Z", "20230101T006000Z", "20230101T000060Z", "20230101T000000z",
          "2023-01-01T00:00:00Z", "20230101T000000", "20230101 000000Z", "2023010T1000000Z", ""})
        EXPECT_EQ(parseTmxDate(bad), std::nullopt) << bad;
    std::mt19937_64 random(5);
    for (int i = 0; i < 10000; ++i) {
        // The remainder is at most 253402300799, the last second of the year 9999, so the year
        // always fits the four digits of the format.
        const auto seconds = std::int64_t(random() % 253402300800);
        EXPECT_EQ(parseTmxDate(tmxDate(seconds)), std::optional<std::int64_t>(seconds));
    }
}

TEST(Tmx, UnitsOfOtherToolsAndVersions)
{
    auto pair = [](const char *source, const char *target, const char16_t *sourceText,
                   const char16_t *targetText) {
        return unit(source, target, sourceText, targetText);
    };
    // The counts are, in order, units delivered, units skipped for inline codes and units left out
    // as incomplete. The first counts deliveries and not <tu> elements: one <tu> in three
    // languages gives {2, 0, 0}. The third goes up once per <tu>, even when that <tu> has two
    // segments without a source.
    const struct {
        const char *name;
        std::string file;
        std::vector<MemoryUnit> units;
        TmxCounts counts;
    } cases[] = {
        {"srclang from the header, xml:lang",
         document("srclang=\"en\"", "<tu><tuv xml:lang=\"de\"><seg>Datei</seg></tuv>"
                                    "<tuv xml:lang=\"en\"><seg>File</seg></tuv></tu>"),
         {pair("en", "de", u"File", u"Datei")},
         {1, 0, 0}},
        {"a document type that names the DTD, which is not read",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE tmx SYSTEM \"http://example.invalid/tmx14.dtd\">\n" +
             document("srclang=\"en\"", "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv>"
                                        "<tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>")
                 .substr(39),
         {pair("en", "de", u"a", u"b")},
         {1, 0, 0}},
        {"TMX 1.3: lang",
         "<?xml version=\"1.0\"?><tmx version=\"1.3\"><header srclang=\"EN-US\"/><body><tu>"
         "<tuv lang=\"EN-US\"><seg>Open</seg></tuv><tuv lang=\"FR-FR\"><seg>Ouvrir</seg></tuv>"
         "</tu></body></tmx>",
         {pair("EN-US", "FR-FR", u"Open", u"Ouvrir")},
         {1, 0, 0}},
        {"the unit's srclang over the header's, in any case",
         document("srclang=\"en\"", "<tu srclang=\"DE\"><tuv xml:lang=\"en\"><seg>File</seg></tuv>"
                                    "<tuv xml:lang=\"de\"><seg>Datei</seg></tuv></tu>"),
         {pair("de", "en", u"Datei", u"File")},
         {1, 0, 0}},
        {"*all*: the first is the source; one unit per other language",
         document("srclang=\"*all*\"", "<tu><tuv xml:lang=\"en\"><seg>Yes</seg></tuv>"
                                       "<tuv xml:lang=\"de\"><seg>Ja</seg></tuv>"
                                       "<tuv xml:lang=\"fr\"><seg>Oui</seg></tuv></tu>"),
         {pair("en", "de", u"Yes", u"Ja"), pair("en", "fr", u"Yes", u"Oui")},
         {2, 0, 0}},
        {"<hi> keeps its text; notes and other props are left out",
         document("srclang=\"en\"",
                  "<tu><note>n</note><prop type=\"x-other\">p</prop>"
                  "<tuv xml:lang=\"en\"><prop type=\"x-verbalis-file\">no</prop>"
                  "<seg>Save <hi type=\"b\">all <hi>open</hi></hi> files</seg></tuv>"
                  "<tuv xml:lang=\"de\"><seg>Alle speichern</seg></tuv></tu>"),
         {pair("en", "de", u"Save all open files", u"Alle speichern")},
         {1, 0, 0}},
        {"every inline code skips its unit",
         document(
             "srclang=\"en\"",
             "<tu><tuv xml:lang=\"en\"><seg>a<bpt i=\"1\">&lt;b&gt;</bpt>b"
             "<ept i=\"1\">&lt;/b&gt;</ept></seg></tuv><tuv xml:lang=\"de\"><seg>c</seg></tuv></tu>"
             "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv>"
             "<tuv xml:lang=\"de\"><seg><ph>{0}</ph></seg></tuv></tu>"
             "<tu><tuv xml:lang=\"en\"><seg><it pos=\"begin\">x</it></seg></tuv>"
             "<tuv xml:lang=\"de\"><seg>c</seg></tuv></tu>"
             "<tu><tuv xml:lang=\"en\"><seg><hi><ut>x</ut></hi></seg></tuv>"
             "<tuv xml:lang=\"de\"><seg>c</seg></tuv></tu>"
             "<tu><tuv xml:lang=\"en\"><seg>kept</seg></tuv>"
             "<tuv xml:lang=\"de\"><seg>behalten</seg></tuv></tu>"),
         {pair("en", "de", u"kept", u"behalten")},
         {1, 4, 0}},
        {"no source segment, empty texts, no language",
         document("srclang=\"en\"",
                  "<tu><tuv xml:lang=\"de\"><seg>a</seg></tuv>"
                  "<tuv xml:lang=\"fr\"><seg>b</seg></tuv></tu>"
                  "<tu><tuv xml:lang=\"en\"><seg></seg></tuv>"
                  "<tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>"
                  "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv>"
                  "<tuv xml:lang=\"de\"><seg/></tuv></tu>"
                  "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv><seg>b</seg></tuv></tu>"
                  "<tu><tuv xml:lang=\"en\"><seg>only</seg></tuv></tu>"),
         {},
         {0, 0, 5}},
        {"a segment of srclang's language in another case or region is the source",
         document("srclang=\"en\"", "<tu><tuv xml:lang=\"de-DE\"><seg>Datei</seg></tuv>"
                                    "<tuv xml:lang=\"en-US\"><seg>File</seg></tuv></tu>"
                                    "<tu><tuv xml:lang=\"EN-us\"><seg>Open</seg></tuv>"
                                    "<tuv xml:lang=\"de\"><seg>\u00d6ffnen</seg></tuv></tu>"),
         {pair("en-US", "de-DE", u"File", u"Datei"), pair("EN-us", "de", u"Open", u"\u00d6ffnen")},
         {2, 0, 0}},
        {"another script is another language",
         document("srclang=\"sr-Latn\"",
                  "<tu><tuv xml:lang=\"sr-Cyrl\"><seg>\u0414\u0430</seg></tuv>"
                  "<tuv xml:lang=\"de\"><seg>Ja</seg></tuv></tu>"),
         {},
         {0, 0, 1}},
        {"whitespace and references in segments are text",
         document("srclang=\"en\"",
                  "<tu><tuv xml:lang=\"en\"><seg> a &amp; &#x1F600;\n b </seg></tuv>"
                  "<tuv xml:lang=\"de\"><seg><![CDATA[<c>]]></seg></tuv></tu>"),
         {pair("en", "de", u" a & \U0001F600\n b ", u"<c>")},
         {1, 0, 0}},
    };
    for (const auto &c : cases) {
        // The trace adds the case's name to a failure, since the loop reports the same source line
        // for all of them.
        SCOPED_TRACE(c.name);
        ReadResult result = readAll(c.file);
        EXPECT_EQ(result.units, c.units);
        EXPECT_EQ(result.counts, c.counts);
    }
}

TEST(Tmx, PropertiesAndDatesOfAUnit)
{
    const std::string file = document(
        "srclang=\"en\"",
        // lastusagedate is the last use where a tool writes it; a date that is not one, or one
        // before 1970, is none.
        "<tu creationdate=\"20200101T000000Z\" changedate=\"20210101T000000Z\" "
        "lastusagedate=\"20220101T000000Z\"><prop type=\"x-verbalis-file\">a &amp; b.kvl</prop>"
        "<prop type=\"x-verbalis-index\">42</prop>"
        "<tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>"
        "<tu creationdate=\"20200101T000000Z\" changedate=\"20210101T000000Z\">"
        "<prop type=\"x-verbalis-index\">-1</prop>"
        "<tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>"
        "<tu creationdate=\"2020-01-01\" changedate=\"19691231T235959Z\"><prop "
        "type=\"x-verbalis-index\">x</prop>"
        "<tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>");
    const std::vector<MemoryUnit> units = readAll(file).units;
    // ASSERT and not EXPECT, because the lines below index the vector and would read past its end
    // if a unit were missing.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].file, "a & b.kvl");
    EXPECT_EQ(units[0].index, 42);
    EXPECT_EQ(units[0].added, 1577836800);
    // 1640995200 is 2022-01-01, from lastusagedate, which wins over the changedate of 2021. The
    // second unit has no lastusagedate and falls back to changedate, 1609459200.
    EXPECT_EQ(units[0].lastUsed, 1640995200);
    EXPECT_EQ(units[1].file, "");
    EXPECT_EQ(units[1].index, -1);
    EXPECT_EQ(units[1].lastUsed, 1609459200);
    // An index of "x" cannot be read and gives -1, the same value as a written "-1" in the second
    // unit. For dates the value for none is 0, whether the text has the wrong form or lies before
    // 1970.
    EXPECT_EQ(units[2].index, -1);
    EXPECT_EQ(units[2].added, 0);
    EXPECT_EQ(units[2].lastUsed, 0);
}

TEST(Tmx, Utf16DocumentsAreRead)
{
    // TMX recommends UTF-16; the parser tells it from the byte order mark.
    std::u16string text;
    // The declaration document() writes is 38 characters long; substr(38) drops it but keeps the
    // line break after it, so that the UTF-16 declaration can take its place. Two declarations
    // would make the document malformed. utf16le then adds the byte order mark FF FE.
    ASSERT_TRUE(appendUtf16(text, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                                      document("srclang=\"en\"",
                                               "<tu><tuv xml:lang=\"en\"><seg>Stop</seg></tuv>"
                                               "<tuv xml:lang=\"ru\"><seg>\u0421\u0442\u043E"
                                               "\u043F</seg></tuv></tu>")
                                          .substr(38)));
    EXPECT_EQ(readAll(verbalis::test::utf16le(text)).units,
              std::vector<MemoryUnit>{unit("en", "ru", u"Stop", u"\u0421\u0442\u043E\u043F")});
}

TEST(Tmx, MalformedOrForeignDocumentsAreErrorsNamingTheirLine)
{
    const std::string unitText = "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv>"
                                 "<tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>";
    const std::string good = document("srclang=\"en\"", unitText);
    // The names a0 to a299 differ because a repeated attribute is an error of its own in XML. 300
    // is above the limit of 256, and the tag is never closed since the read must fail at the start
    // tag already.
    std::string manyAttributes = "<tu";
    for (int i = 0; i < 300; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    manyAttributes += ">";
    // Most rows change one thing in a document that otherwise reads. Where a row puts its own
    // prolog in front, it takes good from "<tmx" on, because an XML declaration may stand only at
    // the very start. The long segment has 1048577 characters, one more than is allowed.
    const struct {
        std::string file;
        std::string error; // what the message starts with
    } cases[] = {
        {"", "m.tmx:1: the document is empty"},
        {" \n", "m.tmx:1: the document is empty"},
        {good.substr(0, good.size() - 20), "m.tmx:"},
        {"<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"/>", "m.tmx:2: not a TMX document"},
        {"<tmx xmlns=\"urn:x\"/>", "m.tmx:1: not a TMX document"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE tmx [\n<!ENTITY e \"x\">\n]>\n" +
             good.substr(good.find("<tmx")),
         "m.tmx:3: entity declarations are not accepted"},
        {"<!DOCTYPE tmx [<!ATTLIST tu srclang CDATA \"fr\">]>" + good.substr(good.find("<tmx")),
         "m.tmx:1: attribute-list declarations are not accepted"},
        {document("srclang=\"en\"", "\n\n" + manyAttributes),
         "m.tmx:7: an element carries more than 256 attributes"},
        {document("srclang=\"en\"", "<tu><tuv xml:lang=\"en\"><seg>a</seg><seg>b</seg></tuv></tu>"),
         "m.tmx:5: a <tuv> has more than one <seg>"},
        {document("srclang=\"en\"", "<tu><tuv xml:lang=\"en\"><seg>" +
                                        std::string((1 << 20) + 1, 'a') + "</seg></tuv></tu>"),
         "m.tmx:5: a segment is longer than 1048576 characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.substr(0, 200));
        const std::string error = readError(c.file);
        // Only the start is compared, so a row can leave open the parser's own wording, as the
        // cut-off document does with just "m.tmx:".
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
    // The unchanged document must read without an error; otherwise the rows built from it could
    // fail for a reason they do not mean to test.
    EXPECT_EQ(readError(good), "");
}

// A file cut short says so, with the innermost element still open, however the bytes arrive;
// what is not cut short keeps the parser's own message.
TEST(Tmx, ATruncatedFileEndsTooEarlyInsideItsInnermostElement)
{
    const std::string good =
        document("srclang=\"en\"", "<tu>\n<tuv xml:lang=\"en\"><seg>a</seg></tuv>\n"
                                   "<tuv xml:lang=\"de\"><seg>b</seg></tuv></tu>");
    const auto cut = [&](const std::string &after) {
        return good.substr(0, good.find(after) + after.size());
    };
    const struct {
        std::string file;
        std::string error; // the whole message; empty: any but "ends too early"
    } cases[] = {
        {cut("<seg>a"), "m.tmx:6: the file ends too early, inside <seg> (opened on line 6)"},
        {cut("<tuv xml:lang=\"d"),
         "m.tmx:7: the file ends too early, inside <tu> (opened on line 5)"},
        {cut("</tu>"), "m.tmx:7: the file ends too early, inside <body> (opened on line 4)"},
        {cut("</body>\n"), "m.tmx:8: the file ends too early, inside <tmx> (opened on line 2)"},
        {"<tmx version=\"1.4\"><header/><body><tu>",
         "m.tmx:1: the file ends too early, inside <tu> (opened on line 1)"},
        {"<tmx>\n<x:a xmlns:x=\"urn:x\">",
         "m.tmx:2: the file ends too early, inside <x:a> (opened on line 2)"},
        {good + "<tu>", ""},
        {cut("<tu>\n<tuv xml:lang=\"en\"><seg>a</tuv>"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string whole = readError(c.file);
        // These documents must fail too, but with a message other than the one for a file cut
        // short. No exact text is given for them, so the comparisons below are passed over.
        if (c.error.empty()) {
            EXPECT_NE(whole, "");
            EXPECT_EQ(whole.find("ends too early"), whole.npos) << whole;
            continue;
        }
        EXPECT_EQ(whole, c.error);
        // A byte at a time, as a pipe may bring it.
        std::string error;
        // The error may come from feed or from finish; both are inside the try, and the text must
        // equal the one from reading the document whole.
        try {
            TmxReader reader("m.tmx", [](const MemoryUnit &) {});
            for (const char byte : c.file)
                reader.feed(std::string_view(&byte, 1));
            reader.finish();
        } catch (const Error &e) {
            error = e.text();
        }
        EXPECT_EQ(error, c.error);
    }
}

// Elements nested without end are refused at the first one too deep, naming its line.
TEST(Tmx, ElementsNestedTooDeepAreRefusedWithTheirLine)
{
    const auto nested = [](const std::string &inner, int depth, const std::string &tail) {
        std::string file = "<tmx version=\"1.4\">\n<body>\n<tu><tuv><seg>";
        for (int i = 0; i < depth; ++i)
            file += inner;
        return file + tail;
    };
    // 100,000 levels, the rest of the file missing; and 64 levels in all, which is allowed.
    EXPECT_EQ(readError(nested("<hi>", 100000, "")),
              "m.tmx:3: elements nest deeper than 64 levels");
    EXPECT_EQ(readError(nested("\n<x>", 100000, "")),
              "m.tmx:63: elements nest deeper than 64 levels");
    std::string closing;
    for (int i = 0; i < 59; ++i)
        closing += "</hi>";
    // 5 + 59 = 64 levels, exactly the limit, with all elements closed again, so the document must
    // read without an error.
    EXPECT_EQ(readError(nested("<hi>", 59, "a" + closing + "</seg></tuv></tu></body></tmx>")), "");

    // The same from a file, with more after the deepest element than a read takes at once.
    verbalis::test::TempDir dir;
    verbalis::test::writeFile(dir.file("deep.tmx"),
                              nested("<hi>", 100000, std::string(1 << 22, ' ')));
    try {
        readTmxFile(dir.file("deep.tmx"), [](const MemoryUnit &) {});
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.text(), dir.file("deep.tmx") + ":3: elements nest deeper than 64 levels");
    }
}

TEST(Tmx, AFailingSinkStopsTheRead)
{
    std::string body;
    // Ten units, so that seven are still to come when the sink throws on the third.
    for (int i = 0; i < 10; ++i)
        body += "<tu><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg>"
                "</tuv></tu>";
    int calls = 0;
    try {
        readTmx(document("srclang=\"en\"", body), "m.tmx", [&](const MemoryUnit &) {
            if (++calls == 3)
                throw Error("the memory is locked");
        });
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        // The sink's own message arrives unchanged, without the "m.tmx:" and line number that
        // errors in the document get.
        EXPECT_EQ(error.text(), "the memory is locked");
    }
    // The counter goes up before the throw, so 3 means that the failing call was the last one.
    EXPECT_EQ(calls, 3);
}

TEST(Tmx, TheTranslateToolkitsTmxIsRead)
{
    verbalis::test::TempDir dir;
    // Three messages follow the PO header, which has an empty msgid and must not become a unit.
    // They hold accelerators, printf conversions, escaped quotation marks and markup, all of which
    // must arrive as plain text.
    verbalis::test::writeFile(
        dir.file("de.po"),
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "#. a comment\nmsgid \"&Open...\"\nmsgstr \"\u00D6&ffnen...\"\n\n"
        "msgid \"%d files of \\\"%s\\\"\"\nmsgstr \"%d Dateien von \\\"%s\\\"\"\n\n"
        "msgid \"<b>Save</b> & close\"\nmsgstr \"<b>Sichern</b> & schlie\u00DFen\"\n");
    // po2tmx belongs to the Translate Toolkit and has to be installed; without it the shell
    // returns a status other than 0 and the test stops at the next check. Only the target language
    // is given, so the "en" expected at the end is the tool's choice.
    auto [status, output] =
        verbalis::test::runCommand("po2tmx --progress=none -l de " + shellQuote(dir.file("de.po")) +
                                   " " + shellQuote(dir.file("de.tmx")));
    ASSERT_EQ(status, 0) << output;
    std::vector<MemoryUnit> units;
    TmxCounts counts =
        readTmxFile(dir.file("de.tmx"), [&](const MemoryUnit &u) { units.push_back(u); });
    EXPECT_EQ(counts, (TmxCounts{3, 0, 0}));
    ASSERT_EQ(units.size(), 3u) << verbalis::test::readFile(dir.file("de.tmx"));
    EXPECT_EQ(units[0].source, u"&Open...");
    EXPECT_EQ(units[0].translation, u"\u00D6&ffnen...");
    EXPECT_EQ(units[1].source, u"%d files of \"%s\"");
    EXPECT_EQ(units[1].translation, u"%d Dateien von \"%s\"");
    EXPECT_EQ(units[2].source, u"<b>Save</b> & close");
    EXPECT_EQ(units[2].translation, u"<b>Sichern</b> & schlie\u00DFen");
    for (const MemoryUnit &u : units) {
        EXPECT_EQ(u.sourceLanguage, "en");
        EXPECT_EQ(u.targetLanguage, "de");
    }
}

TEST(Tmx, MissingFileIsAnErrorNamingIt)
{
    verbalis::test::TempDir dir;
    try {
        readTmxFile(dir.file("none.tmx"), [](const MemoryUnit &) {});
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        // rfind with position 0 looks for the prefix at the very start and nowhere else. The
        // reason after the colon is left open, and the whole text is printed on failure.
        EXPECT_EQ(error.text().rfind(dir.file("none.tmx") + ": ", 0), 0u) << error.text();
    }
}
