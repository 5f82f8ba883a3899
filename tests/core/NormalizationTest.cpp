// Tests of the line normaliser: Normalization Form C over the Unicode 3.0 data.
#include "document/Normalization.h"
#include "ReferenceDecomposition.h"
#include "document/Utf8.h"

#include "document/generated/NormalizationData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace verbalis;

namespace
{

// Tests the normaliser against a table of expected results, against the character data file and
// against a slow reference composition that looks at one unit at a time. The same properties come
// back throughout: a normalized text does not change when normalized again, and isNormalized is
// true of a text just when normalized returns it unchanged. Exhaustive and random inputs go
// through these checks as well, so that a fault the table does not foresee still shows. Failure
// messages give texts as bracketed code units, because marks and lone surrogates cannot be told
// apart when printed as text.
std::string hex(std::u16string_view text)
{
    // The opening bracket already counts as one character, so the size test below puts a space
    // before each unit but the first: e with U+0301 gives [0065 0301], and an empty text gives [].
    std::string out = "[";
    char digits[4];
    for (char16_t unit : text) {
        if (out.size() > 1)
            out += ' ';
        // putHex4 returns the end of what it wrote, so the two pointers form a range and digits
        // needs no terminating zero.
        out.append(digits, putHex4(digits, unit));
    }
    return out + "]";
}

// The algorithm as written, over the whole text, with blocking checked against every unit in
// between: the normaliser's pieces, fast paths and shortcuts must give the same.
std::u16string referenceNormalForm(std::u16string_view text)
{
    using namespace nfdata;
    // The loop below only composes and does not reorder, so the text must be fully decomposed,
    // with its marks in order, before it starts.
    const std::u16string units = test::referenceDecomposition(text);
    // Gives the composite of two units, or 0 when they have none. Hangul is computed, the rest is
    // looked up in the tables under test.
    const auto composite = [](char16_t first, char16_t second) -> char16_t {
        // Leading consonant and vowel: each consonant spans 21 vowels and each vowel 28 syllables.
        // U+1112 with U+1175 gives (18 * 21 + 20) * 28 = 11144, which is U+D788.
        if (first >= 0x1100 && first <= 0x1112 && second >= 0x1161 && second <= 0x1175)
            return char16_t(0xAC00 + ((first - 0x1100) * 21 + second - 0x1161) * 28);
        // Only a syllable without a final consonant, a multiple of 28 from U+AC00, can take one.
        // U+D788 with U+11C2 adds 27 and gives U+D7A3. U+11A7 lies below the range because it
        // would add 0 and vanish.
        if (first >= 0xAC00 && first <= 0xD7A3 && (first - 0xAC00) % 28 == 0 && second >= 0x11A8 &&
            second <= 0x11C2)
            return char16_t(first + second - 0x11A7);
        // The table is a flat list of second unit and composite, hence the factor 2. A second of 0
        // ends the list for one first unit, and offset 0 means that the first unit has no list.
        for (unsigned pair = composeOffset(first); pair && kComposePairs[2 * pair]; ++pair) {
            if (kComposePairs[2 * pair] == second)
                return kComposePairs[2 * pair + 1];
        }
        return 0;
    };
    std::u16string out;
    // Stays npos until a unit of class 0 has been written, so marks at the start of the text are
    // copied without any attempt to compose them.
    std::size_t starter = std::u16string::npos;
    for (char16_t unit : units) {
        const unsigned cls = combiningClass(unit);
        if (starter != std::u16string::npos) {
            bool blocked = false;
            // A unit is cut off from its starter by anything in between whose class is 0 or not
            // lower than its own. After a and U+0316 (class 220), U+0301 (class 230) still reaches
            // the a; after U+0305 (class 230) it does not. A second starter has class 0, so any
            // mark in between blocks it.
            for (std::size_t k = starter + 1; k < out.size(); ++k)
                blocked = blocked || combiningClass(out[k]) == 0 || combiningClass(out[k]) >= cls;
            const char16_t combined = blocked ? 0 : composite(out[starter], unit);
            if (combined) {
                // The composite takes the starter's place and the unit itself is dropped, so the
                // next unit is tried against the composite: a with U+0323 becomes U+1EA1, which
                // with U+0302 becomes U+1EAD.
                out[starter] = combined;
                continue;
            }
        }
        // Reached only by a unit that did not compose. The position is taken before the append, so
        // it is the index the unit is about to get.
        if (cls == 0)
            starter = out.size();
        out += unit;
    }
    return out;
}

// One row of the table; what names it in the failure trace.
struct Case {
    const char *what;
    std::u16string input;
    std::u16string expected;
};

// Checks every way of reaching the normal form, and that the result is itself normal.
void expectNormalForm(const std::u16string &input, const std::u16string &expected, const char *what)
{
    // The trace applies to the checks of this call only, and tells which table row a failing line
    // belongs to.
    SCOPED_TRACE(std::string(what) + " " + hex(input));
    // Comparing the hexadecimal forms makes a failure print code units instead of marks drawn over
    // each other.
    EXPECT_EQ(hex(normalized(input)), hex(expected));
    std::u16string inPlace = input;
    normalize(inPlace);
    EXPECT_EQ(hex(inPlace), hex(expected));
    // The quick test must agree with the full result in both directions: true for a text that is
    // already normal, false for one that would change.
    EXPECT_EQ(isNormalized(input), input == expected);
    EXPECT_TRUE(isNormalized(expected));
}

} // namespace

// Each row isolates one rule of the algorithm, so a failing row points to the rule that broke.
// Rows come in pairs where a rule has a limit, such as U+11A8 composing with U+AC00 and U+11A7
// not.
TEST(Normalization, ComposesDecomposesAndOrdersAsFormC)
{
    const std::vector<Case> cases = {
        {"empty text stays empty", u"", u""},
        {"plain ASCII", u"Open file...", u"Open file..."},
        {"one unit without data", u"\u4E2D", u"\u4E2D"},
        {"e + acute composes", u"e\u0301", u"\u00E9"},
        {"already composed", u"\u00E9t\u00E9", u"\u00E9t\u00E9"},
        {"marker composes with the first mark of the visible text", u"A\u0301bc", u"\u00C1bc"},
        {"Angstrom sign singleton", u"\u212B", u"\u00C5"},
        {"Ohm sign singleton", u"\u2126", u"\u03A9"},
        {"Greek question mark singleton", u"Ti;\u037E", u"Ti;;"},
        {"CJK compatibility ideograph as in Unicode 3.0", u"\uF951", u"\u96FB"},
        {"yod + hiriq composes in Unicode 3.0", u"\u05D9\u05B4", u"\uFB1D"},
        {"precomposed yod + hiriq stays", u"\uFB1D", u"\uFB1D"},
        {"excluded composite stays decomposed", u"\u0958", u"\u0915\u093C"},
        {"excluded pair does not compose", u"\u0915\u093C", u"\u0915\u093C"},
        {"non-starter decomposition", u"\u0344", u"\u0308\u0301"},
        {"non-starter decomposition after a starter does not compose", u"a\u0344", u"\u00E4\u0301"},
        {"decomposition beginning with non-starters", u"\u0F73", u"\u0F71\u0F72"},
        {"dot below before circumflex", u"a\u0323\u0302", u"\u1EAD"},
        {"circumflex before dot below is reordered", u"a\u0302\u0323", u"\u1EAD"},
        {"composite followed by a lower class is reordered", u"\u00E2\u0323", u"\u1EAD"},
        {"reordering is stable for equal classes", u"a\u0301\u0300", u"\u00E1\u0300"},
        {"second mark of equal class is blocked", u"a\u0301\u0301", u"\u00E1\u0301"},
        {"mark of equal class in between blocks", u"a\u0305\u0301", u"a\u0305\u0301"},
        {"lower class in between does not block", u"a\u0316\u0301", u"\u00E1\u0316"},
        {"starter in between blocks", u"e\u0062\u0301", u"eb\u0301"},
        {"leading non-starter stays", u"\u0301e", u"\u0301e"},
        {"mark after a non-composing starter stays", u"q\u0301", u"q\u0301"},
        {"two starters compose", u"\u0B47\u0B3E", u"\u0B4B"},
        {"starter pair blocked by a mark", u"\u0B47\u0B3C\u0B3E", u"\u0B47\u0B3C\u0B3E"},
        {"Hangul L + V", u"\u1100\u1161", u"\uAC00"},
        {"Hangul LV + T", u"\uAC00\u11A8", u"\uAC01"},
        {"Hangul L + V + T", u"\u1100\u1161\u11A8", u"\uAC01"},
        {"Hangul LVT + T does not compose", u"\uAC01\u11A8", u"\uAC01\u11A8"},
        {"Hangul T below the range does not compose", u"\uAC00\u11A7", u"\uAC00\u11A7"},
        {"Hangul last syllable", u"\u1112\u1175\u11C2", u"\uD7A3"},
        {"Hangul syllables stay", u"\uD55C\uAD6D\uC5B4", u"\uD55C\uAD6D\uC5B4"},
        {"surrogate pair unchanged", u"\U0001D11E", u"\U0001D11E"},
        {"lone surrogates unchanged", u"\xDC00\xD800", u"\xDC00\xD800"},
        {"mark after a surrogate stays", u"\xD834\x0301", u"\xD834\x0301"},
        {"assigned after Unicode 3.0, so no decomposition", u"\u2ADC", u"\u2ADC"},
        {"kana with voiced mark", u"\u304B\u3099", u"\u304C"},
        {"Vietnamese from fully decomposed", u"Vie\u0323\u0302t", u"Vi\u1EC7t"},
        {"Greek with tonos", u"\u03B1\u0301\u03C5\u0308\u0301", u"\u03AC\u03B0"},
        {"mixed: normal pieces between changed ones", u"Zo\u0308ge\u0301 xx \u212B",
         u"Z\u00F6g\u00E9 xx \u00C5"},
    };
    for (const Case &c : cases)
        expectNormalForm(c.input, c.expected, c.what);
}

// Derives from the data file which characters should compose back, and compares that with a list
// of exclusions written out by hand. Both directions are checked: a listed character must stay
// decomposed, and any other primary composite must survive unchanged.
TEST(Normalization, ExactlyTheExclusionsOfTheDataStayDecomposed)
{
    // Both ends of a range are included, so a single character is written with the same code
    // twice.
    const std::vector<std::pair<char16_t, char16_t>> ranges = {
        {0x0958, 0x095F}, {0x09DC, 0x09DD}, {0x09DF, 0x09DF}, {0x0A33, 0x0A33}, {0x0A36, 0x0A36},
        {0x0A59, 0x0A5B}, {0x0A5E, 0x0A5E}, {0x0B5C, 0x0B5D}, {0x0F43, 0x0F43}, {0x0F4D, 0x0F4D},
        {0x0F52, 0x0F52}, {0x0F57, 0x0F57}, {0x0F5C, 0x0F5C}, {0x0F69, 0x0F69}, {0x0F76, 0x0F76},
        {0x0F78, 0x0F78}, {0x0F93, 0x0F93}, {0x0F9D, 0x0F9D}, {0x0FA2, 0x0FA2}, {0x0FA7, 0x0FA7},
        {0x0FAC, 0x0FAC}, {0x0FB9, 0x0FB9}, {0xFB1F, 0xFB1F}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C},
        {0xFB3E, 0xFB3E}, {0xFB40, 0xFB41}, {0xFB43, 0xFB44}, {0xFB46, 0xFB4E},
    };
    const auto excluded = [&](unsigned code) {
        return std::any_of(ranges.begin(), ranges.end(), [code](auto range) {
            return code >= range.first && code <= range.second;
        });
    };

    // The primary composites of the data: a canonical decomposition into two characters, the
    // composite and the first of the two both starters. Each composes back unless excluded.
    std::ifstream data(VERBALIS_SOURCE_DIR "/tools/data/UnicodeData-3.0.0.txt");
    // Without this stop a missing file would give an empty list and the loops below would check
    // nothing.
    ASSERT_TRUE(data) << "UnicodeData-3.0.0.txt";
    // Combining class by code. Looking up a code that has no line of its own gives 0, which counts
    // as a starter.
    std::map<unsigned, int> classes;
    std::vector<std::pair<unsigned, std::vector<unsigned>>> decompositions;
    for (std::string line; std::getline(data, line);) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, ';');)
            fields.push_back(field);
        // Fields up to index 5 are read below, so a shorter line must end the test before it is
        // indexed.
        ASSERT_GE(fields.size(), 6u) << line;
        const unsigned code = unsigned(std::stoul(fields[0], nullptr, 16));
        classes[code] = std::stoi(fields[3]);
        // A decomposition that begins with a tag in angle brackets is a compatibility mapping and
        // has no part in Form C. Codes above U+FFFF do not fit the single code unit built below.
        if (fields[5].empty() || fields[5][0] == '<' || code > 0xFFFF)
            continue;
        std::vector<unsigned> parts;
        std::stringstream units(fields[5]);
        for (std::string part; units >> part;)
            parts.push_back(unsigned(std::stoul(part, nullptr, 16)));
        // Only collected here and judged after the whole file is read, because the class of a part
        // may stand on a later line than the character.
        decompositions.push_back({code, parts});
    }

    int staysDecomposed = 0;
    int composesBack = 0;
    for (const auto &[code, parts] : decompositions) {
        // Leaves out singletons such as U+212B, and characters like U+0344 and U+0F73 that are
        // marks or begin with one; none of these may compose back whether listed or not.
        if (parts.size() != 2 || classes[code] != 0 || classes[parts[0]] != 0)
            continue;
        const std::u16string composite(1, char16_t(code));
        const std::u16string result = normalized(composite);
        SCOPED_TRACE(hex(composite) + " -> " + hex(result));
        if (excluded(code)) {
            ++staysDecomposed;
            // At least two rather than exactly two, because the first part may itself decompose
            // further.
            EXPECT_GE(result.size(), 2u);
            EXPECT_FALSE(isNormalized(composite));
            // Its decomposition is normal and does not compose back.
            EXPECT_EQ(normalized(result), result);
        } else {
            ++composesBack;
            EXPECT_EQ(result, composite);
        }
    }
    // Every listed exclusion is a primary composite of the data: the list names no stray code.
    int listed = 0;
    // The list adds up to 66 characters, for example 8 from U+0958 to U+095F. A listed code that
    // the loop above did not meet would make this sum larger than the count.
    for (auto [first, last] : ranges)
        listed += last - first + 1;
    EXPECT_EQ(staysDecomposed, listed);
    // A lower bound, so that the test cannot pass because the filter above let almost nothing
    // through.
    EXPECT_GT(composesBack, 900);
}

// Goes through all 65536 units, lone surrogates and U+0000 included. The checks are ASSERT so that
// a general fault stops at the first unit instead of reporting thousands.
TEST(Normalization, EachCodeUnitAloneIsStableAfterOnePass)
{
    // The counter is wider than char16_t, which would wrap to 0 and never reach the end.
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        const std::u16string text(1, char16_t(unit));
        const std::u16string once = normalized(text);
        ASSERT_TRUE(normalized(once) == once) << "unit " << hex(text);
        ASSERT_EQ(isNormalized(text), once == text) << "unit " << hex(text);
        ASSERT_TRUE(isNormalized(once)) << "unit " << hex(text);
        ASSERT_FALSE(once.empty()) << "unit " << hex(text);
    }
}

// Puts 17 partners on both sides of each unit, over two million texts. This finds a unit that is
// stable alone but composes or reorders with a neighbour.
TEST(Normalization, PairsOfCodeUnitsAreStableAfterOnePass)
{
    // Every unit after a handful of typical firsts, and every unit before typical seconds.
    const std::u16string partners = u"aAeE\u00E9\u00E2\u03B1\u1100\uAC00\u0B47"
                                    u"\u0301\u0323\u0308\u0B3E\u1161\u11A8\u05B4";
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
        for (char16_t partner : partners) {
            // Both orders matter: a partner such as U+0301 can only compose as the second unit,
            // and one such as a only as the first.
            for (const std::u16string &text : {std::u16string{partner, char16_t(unit)},
                                               std::u16string{char16_t(unit), partner}}) {
                const std::u16string once = normalized(text);
                ASSERT_TRUE(normalized(once) == once) << "text " << hex(text);
                ASSERT_EQ(isNormalized(text), once == text) << "text " << hex(text);
            }
        }
    }
}

TEST(Normalization, IsNormalizedAgreesWithNormalizeOnMixedStrings)
{
    // Units chosen to meet every path: plain starters, composable firsts and seconds, marks of
    // several classes, singletons, exclusions, non-starter decompositions, Hangul, surrogates.
    const std::u16string alphabet = u"aeoAuq \u00E9\u00C5\u00E2\u1EA1\u0391\u03B9\u0301\u0300"
                                    u"\u0302\u0308\u0323\u0316\u0345\u0344\u0F73\u0F71\u0F72"
                                    u"\u212B\u2126\u0958\u0915\u093C\u05D9\u05B4\u0B47\u0B3E"
                                    u"\u1100\u1161\u11A8\uAC00\uAC01\u304B\u3099\xD800\xDC00";
    // A fixed seed makes a run repeatable with the same standard library, so a reported text can
    // be met again.
    std::mt19937 random(20240615);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1, 12);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        // The length is drawn once, in the loop's first part, and n then only counts down.
        for (std::size_t n = length(random); n > 0; --n)
            text += alphabet[pick(random)];
        const std::u16string once = normalized(text);
        std::u16string inPlace = text;
        normalize(inPlace);
        ASSERT_TRUE(inPlace == once) << "text " << hex(text);
        ASSERT_EQ(isNormalized(text), once == text) << "text " << hex(text);
        ASSERT_TRUE(normalized(once) == once) << "text " << hex(text);
        // The checks above would also pass for a result that is consistently wrong; only the
        // comparison with the reference tells whether it is the right one.
        const std::u16string expected = referenceNormalForm(text);
        ASSERT_TRUE(once == expected)
            << hex(text) << " gives " << hex(once) << ", expected " << hex(expected);
    }
}

// The run has 100 marks of each kind in turn, so ordering must move all of U+0323 (class 220)
// before U+0302 (class 230).
TEST(Normalization, LongRunOfMarksIsOrderedAndComposed)
{
    // Longer than any inline working storage: a + dot below gives U+1EA1, which then takes the
    // first circumflex; the other marks are blocked.
    std::u16string text = u"a";
    for (int i = 0; i < 200; ++i)
        text += i % 2 ? u'\u0302' : u'\u0323';
    std::u16string expected = u"\u1EAD";
    // One mark of each kind went into the composite, which leaves 99 of each and a result of 199
    // units.
    expected += std::u16string(99, u'\u0323');
    expected += std::u16string(99, u'\u0302');
    expectNormalForm(text, expected, "200 marks");
}

// Compares with the reference because the result of a random run cannot be written out by hand.
// The third start, U+01A1, decomposes into o and U+031B, so its own mark has to be sorted in among
// those that follow.
TEST(Normalization, LongRunsOfMixedMarksMatchTheReference)
{
    // Marks of several classes, equal classes among them, around and far beyond the length up
    // to which runs are sorted in place; after a letter they compose, alone they cannot.
    const std::u16string marks = u"\u0301\u0323\u031B\u0302\u0334\u05B4\u0300\u0327";
    std::mt19937 random(77);
    for (const std::size_t length : {2, 31, 32, 33, 34, 100, 5000}) {
        for (const std::u16string start : {u"", u"a", u"\u01a1"}) {
            std::u16string text = start;
            // Uses the generator's raw numbers, which the standard fixes, so these runs are the
            // same with any library. The 8 marks divide its range evenly.
            for (std::size_t i = 0; i < length; ++i)
                text += marks[random() % marks.size()];
            // The starter e ends the run, and the piece composes to U+1EBF whatever the run before
            // it became.
            text += u"e\u0302\u0301"; // and a piece after the run
            const std::u16string expected = referenceNormalForm(text);
            // A plain truth check keeps a failure from printing thousands of marks; the length and
            // start are enough to find the run.
            EXPECT_TRUE(normalized(text) == expected) << length << " marks after " << hex(start);
        }
    }
}

// The decomposition alone, without the composing step: U+1EC7 goes down through two levels to e
// and two marks, and a Hangul syllable splits into its three letters.
TEST(Normalization, DecomposedIsTheOrderedCanonicalDecomposition)
{
    EXPECT_EQ(decomposed(u""), u"");
    EXPECT_EQ(decomposed(u"\u1EC7t"), u"e\u0323\u0302t");
    EXPECT_EQ(decomposed(u"a\u0302\u0323"), u"a\u0323\u0302");
    EXPECT_EQ(decomposed(u"\u212B\uAC01"), u"A\u030A\u1100\u1161\u11A8");
    EXPECT_EQ(decomposed(u"\uFB1D\U0001F600"), u"\u05D9\u05B4\U0001F600");
}

// A text that is already normal must not be rebuilt. The text is too long for a string's inline
// buffer, so replacing it with a new string would show as a changed address.
TEST(Normalization, NormalTextKeepsItsStorage)
{
    std::u16string text = u"\u00C9l\u00E8ve \u0394\u03B5\u03BB\u03C4\u03AF\u03BF \uD55C\u56FD"
                          u" \u65E5\u672C\u8A9E Ti\u1EBFng Vi\u1EC7t \U0001F600";
    const char16_t *storage = text.data();
    // A copy with its own storage, so the comparison at the end would notice a change made in
    // place.
    const std::u16string before = text;
    normalize(text);
    EXPECT_EQ(text.data(), storage);
    EXPECT_EQ(text, before);
}
