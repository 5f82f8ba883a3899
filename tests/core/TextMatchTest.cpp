// Tests of the Find comparison (code page conversion and a-z fold) and of the row search.
#include "search/core/TextMatch.h"
#include "document/CodePage.h"
#include "search/core/RowSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace verbalis;

namespace
{

// Throws for an unknown number, so a code page that is not there fails the test with its number
// instead of dereferencing null.
const CodePage &page(int number)
{
    const CodePage *codePage = CodePage::find(number);
    if (!codePage)
        throw std::runtime_error("code page " + std::to_string(number) + " is missing");
    return *codePage;
}

struct MatchCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char *name;
    int codePage;
    std::u16string pattern;
    std::u16string cell;
    bool matches;
};

// The fold takes 20 hex from the bytes 61 to 7A. The backtick (60) and the brace (7B) lie just
// outside: a range one byte too wide would turn them into "@" (40) and "[" (5B), which those two
// cases would catch.
const MatchCase matchCases[] = {
    {"LettersMatchInEitherCase", 1252, u"abc", u"xABCx", true},
    {"MixedCaseCell", 1252, u"abc", u"Abc", true},
    {"UpperPatternLowerCell", 1252, u"ZEBRA", u"a zebra", true},
    {"RunMustBeContiguous", 1252, u"abc", u"a-b-c", false},
    {"PatternLongerThanCell", 1252, u"abcd", u"abc", false},
    {"BacktickBelowRangeNotFolded", 1252, u"`", u"@", false},
    {"BraceAboveRangeNotFolded", 1252, u"{", u"[", false},
    {"AccentedLettersKeepCase", 1252, u"\u00C9", u"\u00E9", false},
    {"AccentedLettersKeepCaseReverse", 1252, u"\u00E4", u"\u00C4", false},
    {"AccentedLetterSameCase", 1252, u"caf\u00E9", u"CAF\u00E9!", true},
    {"HighByteNotFolded", 1252, u"\u00FF", u"\u0178", false},
    // U+0100 and U+0101 have the best fits 'A' and 'a' in 1252.
    {"BestFitMatchesItsReplacement", 1252, u"a", u"\u0100", true},
    {"BestFitInPattern", 1252, u"\u0101bc", u"ABC", true},
    {"MissingCharacterMatchesQuestionMark", 1252, u"?", u"\u4E2D", true},
    {"MissingCharactersMatchEachOther", 1252, u"x\u4E2D", u"X\u6587", true},
    {"QuestionMarkInCellMatchesMissing", 1252, u"\u4E2D", u"what?", true},
    {"EmptyPattern", 1252, u"", u"abc", false},
    {"EmptyCell", 1252, u"abc", u"", false},
    {"BothEmpty", 1252, u"", u"", false},
    // Katakana A is 83 41 and Di is 83 61 in 932: the fold raises the trail byte 61 to 41.
    {"DoubleByteTrailBytesAreFolded", 932, u"\u30A2", u"\u30C2", true},
    {"DoubleByteTrailMatchesSingleLetter", 932, u"a", u"\u30C2", true},
    {"DoubleByteOtherCharacter", 932, u"\u30A2", u"\u30C1", false},
    {"DoubleByteBestFit", 932, u"E", u"caf\u00E9", true},
};

class MatchTable : public testing::TestWithParam<MatchCase>
{
};

// Checks each case by both routes, the cell as UTF-16 and the cell already converted and folded,
// which must agree. Pattern and cell have to go through the same code page for their bytes to be
// comparable.
TEST_P(MatchTable, MatchesAsFoldedAnsiBytes)
{
    const MatchCase &c = GetParam();
    const FoldedPattern pattern(page(c.codePage), c.pattern);
    EXPECT_EQ(pattern.matches(c.cell), c.matches);
    EXPECT_EQ(pattern.matchesFolded(foldForSearch(page(c.codePage), c.cell)), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchTable, testing::ValuesIn(matchCases),
                         [](const testing::TestParamInfo<MatchCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(FoldForSearch, RaisesOnlyLowercaseAsciiBytes)
{
    // "a" and "z" are raised, their neighbours and the byte E9 stay, U+0101 becomes "a" and then
    // "A", and the Chinese character becomes "?". The expected literal is split after \xE9 because
    // a hex escape would take the following "A" as another digit.
    EXPECT_EQ(foldForSearch(page(1252), u"az`{AZ\u00E9\u0101\u4E2D"), "AZ`{AZ\xE9"
                                                                      "A?");
    // U+30C2 is 83 61 in 932, and its second byte is raised just like the real "a" after it.
    EXPECT_EQ(foldForSearch(page(932), u"\u30C2a"), "\x83\x41"
                                                    "A");
    // The text already in the buffer keeps its lower case: only what is appended gets folded.
    std::string out = "ab";
    appendFoldedForSearch(page(1252), u"cd", out);
    EXPECT_EQ(out, "abCD");
}

// A single space is a pattern to search for; only text of no length counts as empty.
TEST(FoldedPattern, EmptyOnlyForEmptyText)
{
    EXPECT_TRUE(FoldedPattern(page(1252), u"").empty());
    EXPECT_FALSE(FoldedPattern(page(1252), u" ").empty());
}

// A grid of rows with cells in columns 0..3, counting the cell reads.
class FakeRows : public RowSource
{
public:
    explicit FakeRows(std::vector<std::array<std::u16string, 4>> rows) : m_rows(std::move(rows))
    {
        // Gives each row a revision of its own, starting at 1, in a vector that runs parallel to
        // m_rows.
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_revisions.push_back(m_nextRevision++);
    }

    int rowCount() override { return int(m_rows.size()); }
    // Logs the read as column, then row. The view points into the stored string, so it holds only
    // until that cell is set or a row is appended.
    std::u16string_view cellText(int column, int row) override
    {
        reads.push_back({column, row});
        return m_rows[std::size_t(row)][std::size_t(column)];
    }
    // Not logged in reads: asking for a revision is not a cell read.
    std::uint64_t rowRevision(int row) override { return m_revisions[std::size_t(row)]; }

    // Raises the revision of the whole row, even when the new text equals the old.
    void setCell(int column, int row, std::u16string text)
    {
        m_rows[std::size_t(row)][std::size_t(column)] = std::move(text);
        m_revisions[std::size_t(row)] = m_nextRevision++;
    }
    // Both vectors must grow together, or rowRevision would index past the end for the new row.
    void appendRow(std::array<std::u16string, 4> row)
    {
        m_rows.push_back(std::move(row));
        m_revisions.push_back(m_nextRevision++);
    }

    // Public so that a test can clear it between searches and compare the exact order of reads.
    std::vector<std::pair<int, int>> reads;

private:
    std::vector<std::array<std::u16string, 4>> m_rows;
    std::vector<std::uint64_t> m_revisions;
    // One counter serves all rows and only goes up, so no revision is handed out twice.
    std::uint64_t m_nextRevision = 1;
};

// Column 0, the index, is left out, so its digits are not found.
const std::vector<int> allColumns = {1, 2, 3};

FakeRows sampleRows()
{
    return FakeRows({
        {u"0", u"menu", u"File", u"Datei"},
        {u"3", u"hint", u"Open a file", u"Eine Datei \u00F6ffnen"},
        {u"4", u"key", u"Open", u"\u00D6ffnen"},
        {u"7", u"open here", u"Close", u"Schlie\u00DFen"},
    });
}

TEST(RowSearch, FindsFirstMatchingRowFromStartRow)
{
    struct Case {
        std::u16string pattern;
        std::vector<int> columns;
        int firstRow;
        int expected;
    };
    // "open" from row 2 finds "Open" there, and from row 3 it finds "open here" in column 1. The
    // capital U+00D6 is not folded, so that pattern fits row 2 but would not fit row 1. A start at
    // or past the row count of 4 gives -1, as do an empty column list and an empty pattern.
    const Case cases[] = {
        {u"open", allColumns, 0, 1},  {u"open", allColumns, 2, 2},
        {u"open", allColumns, 3, 3},  {u"open", {1}, 0, 3},
        {u"open", {3}, 0, -1},        {u"\u00F6ffnen", {3}, 0, 1},
        {u"\u00D6FFNEN", {3}, 2, 2},  {u"datei", allColumns, 1, 1},
        {u"0", allColumns, 0, -1}, // the Index column is not in the list
        {u"open", allColumns, 4, -1}, {u"open", allColumns, 99, -1},
        {u"open", {}, 0, -1},         {u"", allColumns, 0, -1},
    };
    for (const Case &c : cases) {
        // New rows and a new search for each case, so that nothing cached by one case can affect
        // the next.
        FakeRows rows = sampleRows();
        RowSearch search;
        const FoldedPattern pattern(page(1252), c.pattern);
        EXPECT_EQ(search.findRow(rows, pattern, c.columns, c.firstRow), c.expected)
            << "pattern of " << c.pattern.size() << " units from row " << c.firstRow;
    }
}

TEST(RowSearch, ExaminesColumnsInOrderAndStopsAtTheFirstMatch)
{
    FakeRows rows({{u"0", u"a", u"b", u"c"}, {u"1", u"xx", u"hit", u"hit"}});
    RowSearch search;
    EXPECT_EQ(search.findRow(rows, FoldedPattern(page(1252), u"hit"), allColumns, 0), 1);
    // Row 0 is read in full because nothing matches. In row 1 the hit in column 2 ends the search,
    // so column 3 is not read although it matches too.
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}};
    EXPECT_EQ(rows.reads, expected);
}

TEST(RowSearch, SeesCellsAsTheyNowRead)
{
    FakeRows rows = sampleRows();
    RowSearch search;
    const FoldedPattern pattern(page(1252), u"zebra");
    // A miss has to go through all four rows, which leaves the text of each one in the cache for
    // the steps below.
    EXPECT_EQ(search.findRow(rows, pattern, allColumns, 0), -1);

    rows.setCell(2, 2, u"Zebra");
    EXPECT_EQ(search.findRow(rows, pattern, allColumns, 0), 2);
    // Row 2 stops matching while row 0 starts to. The search ends at row 0, so the new text of row
    // 2 is still unread afterwards.
    rows.setCell(2, 2, u"Horse");
    rows.setCell(3, 0, u"zebras");
    EXPECT_EQ(search.findRow(rows, pattern, allColumns, 0), 0);

    // Only row 2 changed since its cells were last read; the other rows come from the cache.
    rows.reads.clear();
    EXPECT_EQ(search.findRow(rows, FoldedPattern(page(1252), u"close"), allColumns, 0), 3);
    // All three columns of row 2 are read again though only column 2 was set, because the revision
    // belongs to the row and not to the cell. The changed pattern costs no further reads.
    const std::vector<std::pair<int, int>> reread = {{1, 2}, {2, 2}, {3, 2}};
    EXPECT_EQ(rows.reads, reread);

    // The appended row has index 4; the "9" is only its text in column 0. Row 0 loses its match at
    // the same time, so the hit must come from the new row.
    rows.appendRow({u"9", u"", u"zebra crossing", u""});
    rows.setCell(3, 0, u"none");
    EXPECT_EQ(search.findRow(rows, pattern, allColumns, 0), 4);
}

TEST(RowSearch, FoldsAgainWhenTheCodePageChanges)
{
    // U+0141 is 'L' in 1252 but a letter of its own in 1250.
    FakeRows rows({{u"0", u"", u"\u0141", u""}});
    RowSearch search;
    // The row's revision stays the same through all three searches, so only the code page can tell
    // the cache that its bytes no longer apply. Going back to 1252 must find the row again.
    EXPECT_EQ(search.findRow(rows, FoldedPattern(page(1252), u"l"), allColumns, 0), 0);
    EXPECT_EQ(search.findRow(rows, FoldedPattern(page(1250), u"l"), allColumns, 0), -1);
    EXPECT_EQ(search.findRow(rows, FoldedPattern(page(1252), u"l"), allColumns, 0), 0);
}

TEST(RowSearch, StaysCorrectWhileManyEditsPileUpInTheCache)
{
    // Enough rewritten text to make the cache compact its buffer several times.
    const int rowCount = 400;
    std::vector<std::array<std::u16string, 4>> initial;
    for (int row = 0; row < rowCount; ++row)
        initial.push_back({u"", u"", std::u16string(1000, u'x') + char16_t(u'0' + row % 10), u""});
    FakeRows rows(std::move(initial));
    RowSearch search;
    const std::vector<int> source = {2};
    for (int round = 0; round < 12; ++round) {
        // Moves the needle between rounds: 0, 37, 74 and so on up to 370, then 407 % 400 = 7.
        const int target = (round * 37) % rowCount;
        for (int row = 0; row < rowCount; ++row) {
            std::u16string text(1000, u'x');
            text += row == target ? u"needle" : u"hay";
            // Each row gets a new revision in every round, so text cached in an earlier round may
            // not be used again.
            rows.setCell(2, row, text);
        }
        ASSERT_EQ(search.findRow(rows, FoldedPattern(page(1252), u"NEEDLE"), source, 0), target);
        // Starts at the needle's own row, which has no "xhay", so the hit is the row after it: 38
        // for a target of 37. If the needle were in the last row, nothing would follow and the
        // result would be -1.
        ASSERT_EQ(search.findRow(rows, FoldedPattern(page(1252), u"xhay"), source, target),
                  target == rowCount - 1 ? -1 : target + 1);
    }
    // The limit is 8 MiB; one folded copy of the 400 rows takes about 400 KB, at one byte per
    // character in 1252.
    EXPECT_LT(search.cacheBytes(), std::size_t(8) << 20);
}

} // namespace
