// Tests that an ANSI file nobody has edited saves back as it was read, in every code page.
#include "PageCharacters.h"

#include "document/CodePage.h"
#include "document/LineList.h"
#include "document/Normalization.h"
#include "document/generated/NormalizationData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace verbalis;
using verbalis::test::characters;
using verbalis::test::hex;
using verbalis::test::PageCharacter;

namespace
{

std::string crlfLines(const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::vector<std::string> splitCrlf(const std::string &bytes)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", start);
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Loads the bytes as a file in the code page and returns what saving the untouched list writes.
std::string resaved(int codePage, const std::string &bytes)
{
    LineList list(codePage);
    list.loadFromBytes(bytes);
    EXPECT_EQ(list.unmappableCount(), 0u) << codePage;
    return list.toBytes();
}

// Compares line by line, so that a failure names the lines that differ.
void expectSameLines(int codePage, const std::vector<std::string> &expected,
                     const std::string &actual)
{
    const std::vector<std::string> lines = splitCrlf(actual);
    ASSERT_EQ(lines.size(), expected.size()) << codePage;
    int failures = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != expected[i] && ++failures <= 5)
            ADD_FAILURE() << codePage << ": " << hex(expected[i]) << "saved as " << hex(lines[i]);
    }
}

} // namespace

// A file of every character of the page, one a line, saves back to its own bytes. The one
// exception is a character whose normal form is another character that the page also holds
// (such as the compatibility ideographs of the East Asian pages): normalisation makes the two
// one text, which is saved as the normal form.
TEST(AnsiRoundTrip, EveryCharacterOfEveryPageSavesBackToItsOwnBytes)
{
    for (const int number : CodePage::supported()) {
        const CodePage &page = *CodePage::find(number);
        std::vector<std::string> lines;
        std::vector<std::string> expected;
        for (const PageCharacter &character : characters(page)) {
            lines.push_back(character.bytes);
            const std::u16string normal = normalized(std::u16string(1, character.unit));
            const bool pageHoldsNormalForm = normal.size() == 1 && normal[0] != character.unit &&
                                             page.toUtf16(page.fromUtf16(normal)) == normal;
            expected.push_back(pageHoldsNormalForm ? page.fromUtf16(normal) : character.bytes);
        }
        expectSameLines(number, expected, resaved(number, crlfLines(lines)));
    }
}

// Text as a program writes it in the page: a letter with a combining mark is written as one
// character where the page holds the composed letter, else as the letter and the mark apart
// (Vietnamese tone marks in 1258, Hebrew points in 1255, Thai and Arabic marks). Each saves back
// to the same bytes, although loading composes what it can.
TEST(AnsiRoundTrip, TextWithMarksAsTheCodePageWritesItSavesBack)
{
    std::size_t pagesWithMarks = 0;
    for (const int number : CodePage::supported()) {
        const CodePage &page = *CodePage::find(number);
        std::vector<PageCharacter> letters;
        std::vector<PageCharacter> marks;
        for (const PageCharacter &character : characters(page)) {
            const std::u16string alone(1, character.unit);
            if (normalized(alone) != alone)
                continue;
            (nfdata::combiningClass(character.unit) == 0 ? letters : marks).push_back(character);
        }
        if (marks.empty())
            continue;
        ++pagesWithMarks;
        std::vector<std::string> lines;
        for (const PageCharacter &letter : letters) {
            for (const PageCharacter &mark : marks) {
                const std::u16string pair{letter.unit, mark.unit};
                const std::u16string composed = normalized(pair);
                // A letter that already carries a mark of its own does not take a second one
                // in writing; such pairs may come back in another, equivalent order.
                if (composed != pair && composed.size() != 1)
                    continue;
                const std::string composedBytes = page.fromUtf16(composed);
                const bool pageHoldsIt = page.toUtf16(composedBytes) == composed;
                lines.push_back(composed != pair && pageHoldsIt ? composedBytes
                                                                : letter.bytes + mark.bytes);
            }
        }
        expectSameLines(number, lines, resaved(number, crlfLines(lines)));
    }
    EXPECT_GE(pagesWithMarks, 4u); // 874, 1255, 1256 and 1258 at least
}

TEST(AnsiRoundTrip, VietnameseWithTonesApartSavesBack)
{
    // "Tiếng Việt có dấu", "Đỗ ỉ ở ậ": the letters the page holds, tone marks apart.
    const std::string bytes = "Ti\xea\xecng Vi\xea\xf2t c\xf3 d\xe2\xecu\r\n"
                              "\xd0\xf4\xde i\xd2 \xf5\xd2 \xe2\xf2\r\n";
    LineList list(1258);
    list.loadFromBytes(bytes);
    EXPECT_EQ(list.line(0), u"Ti\u1ebfng Vi\u1ec7t c\u00f3 d\u1ea5u");
    EXPECT_EQ(list.line(1), u"\u0110\u1ed7 \u1ec9 \u1edf \u1ead");
    EXPECT_EQ(list.unmappableCount(), 0u);
    EXPECT_EQ(hex(list.toBytes()), hex(bytes));
}

// A letter carrying any number of marks, some of which the page holds only inside a letter:
// loading moves the first mark of each class into the letter where it can, and saving must find
// the form the page holds however long the run, without trying every combination of its marks.
TEST(AnsiRoundTrip, LetterWithALongRunOfMarksSavesBackToTheSameLines)
{
    const std::string dotBelow = "\xf2", acute = "\xec", grave = "\xcc";
    auto repeated = [](const std::string &piece, std::size_t count) {
        std::string text;
        for (std::size_t k = 0; k < count; ++k)
            text += piece;
        return text;
    };
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        // y with diaeresis and 85 dots below: loads as y with dot below, the other dots and a
        // diaeresis, which 1258 holds only in the letter.
        {"y diaeresis, 85 dots below", "\xff" + repeated(dotBelow, 85)},
        {"e circumflex, alternating dots and acutes", "\xea" + repeated(dotBelow + acute, 5000)},
        {"a, graves then dots", "a" + repeated(grave, 300) + repeated(dotBelow, 300)},
        {"many letters with marks", repeated("\xe2" + dotBelow + acute + acute + " ", 2000)},
    };
    for (const auto &c : cases) {
        LineList first(1258);
        first.loadFromBytes(c.bytes);
        EXPECT_EQ(first.unmappableCount(), 0u) << c.what;
        LineList second(1258);
        second.loadFromBytes(first.toBytes());
        ASSERT_EQ(second.count(), first.count()) << c.what;
        EXPECT_TRUE(second.line(0) == first.line(0)) << c.what;
    }
}

// Any bytes at all, in every page: loading, saving and loading again gives the lines of the first
// load. Nothing is lost, although a decomposed sequence the page also holds composed may be
// written composed.
TEST(AnsiRoundTrip, ArbitraryBytesLoadSaveAndLoadToTheSameLines)
{
    std::mt19937 random(20240917);
    for (const int number : CodePage::supported()) {
        const CodePage &page = *CodePage::find(number);
        // Half the strings are random bytes; the other half are built from the characters where
        // normalisation has something to do (marks, and letters that carry marks), which random
        // bytes bring together too seldom.
        std::vector<std::string> pieces{"a", "e", "o", " "};
        for (const PageCharacter &character : characters(page)) {
            const std::u16string alone(1, character.unit);
            if (nfdata::combiningClass(character.unit) != 0 || decomposed(alone) != alone)
                pieces.push_back(character.bytes);
        }
        int failures = 0;
        for (int round = 0; round < 4000 && failures < 5; ++round) {
            std::string bytes;
            for (std::size_t n = random() % 16; n > 0; --n) {
                if (round % 2)
                    bytes += pieces[random() % pieces.size()];
                else
                    bytes += char(random() % 256);
            }
            LineList first(number);
            first.loadFromBytes(bytes);
            LineList second(number);
            second.loadFromBytes(first.toBytes());
            bool same = first.count() == second.count();
            for (int i = 0; same && i < first.count(); ++i)
                same = first.line(i) == second.line(i);
            if (!same || first.unmappableCount() != 0) {
                ++failures;
                ADD_FAILURE() << number << ": " << hex(bytes) << "resaved as "
                              << hex(first.toBytes());
            }
        }
    }
}

// Best fits of 874 would write these symbols as line breaks and other control bytes: the line
// would split on the next load and every later line would move. They are counted and written as
// the default character instead.
TEST(AnsiRoundTrip, ASymbolWithoutAPlaceInThePageNeverSplitsItsLine)
{
    LineList list(874);
    list.append(u"A\u266aB\u25d9C\u2642D\u2640E");
    list.append(u"next");
    list.setSaveFormat(SaveFormat::Ansi);
    EXPECT_EQ(list.unmappableCount(), 4u);
    LineList reloaded(874);
    reloaded.loadFromBytes(list.toBytes());
    ASSERT_EQ(reloaded.count(), 2);
    EXPECT_EQ(reloaded.line(0), u"A?B?C?D?E");
    EXPECT_EQ(reloaded.line(1), u"next");
}
