// Pre-translation: which entries are filled, with what marker, the minimum score, the entries
// that are left alone, one lookup per distinct text and Cancel.
#include "TestFiles.h"

#include "document/LineList.h"
#include "document/Utf8.h"
#include "memory/MemorySuggestions.h"
#include "memory/Pretranslation.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <map>

using namespace verbalis;
using verbalis::test::TempDir;

namespace
{

// Tests filling the empty translations of a document from a translation memory. The fixture builds
// a small memory and a pair of line lists whose entries each show one case, and pretranslate
// returns the lines it would store, the counts and the memory units it used, without changing the
// lists. The tests then check which entries are filled at which minimum score, how often the
// memory is asked, and what is left after Cancel. Markers are the first code unit of a line, and a
// fuzzy match is stored with a marker one below that of its source.
const LanguagePair EnDe{"en", "de"};

// A unit that was last used at 1000, the value a later test expects to find unchanged on units
// that were not used.
MemoryUnit unit(std::u16string source, std::u16string translation)
{
    return {"en", "de", std::move(source), std::move(translation), "de.kvl", 10, 1000, 1000};
}

// A store that counts the lookups it passes on.
class CountingStore : public MemoryStore
{
public:
    explicit CountingStore(MemoryStore &store) : m_store(store) {}

    // The lookups made: a lookup counts its text's tokens once, whatever minimum scores it
    // then asks for.
    int lookups() const { return m_lookups; }

    AddCounts add(const std::vector<MemoryUnit> &units, ExistingUnits existing) override
    {
        return m_store.add(units, existing);
    }
    void markUsed(const MemoryUnit &unit, std::int64_t when) override
    {
        m_store.markUsed(unit, when);
    }
    std::vector<std::int64_t> tokenCounts(const LanguagePair &languages,
                                          const std::vector<std::int64_t> &hashes) override
    {
        ++m_lookups;
        return m_store.tokenCounts(languages, hashes);
    }
    std::vector<MemoryUnit> candidateUnits(const LanguagePair &languages,
                                           const CandidateQuery &query) override
    {
        return m_store.candidateUnits(languages, query);
    }
    std::int64_t postingsPerCandidate() const override { return m_store.postingsPerCandidate(); }
    std::vector<MemoryUnit> concordance(const LanguagePair &languages, std::u16string_view text,
                                        std::size_t limit) override
    {
        return m_store.concordance(languages, text, limit);
    }
    std::size_t remove(const LanguagePair &languages,
                       const std::optional<std::string> &file) override
    {
        return m_store.remove(languages, file);
    }
    std::vector<PairCount> stats() override { return m_store.stats(); }
    void forEachUnit(const std::optional<std::string> &source,
                     const std::optional<std::string> &target,
                     const std::function<void(const MemoryUnit &)> &visit) override
    {
        m_store.forEachUnit(source, target, visit);
    }
    void begin() override { m_store.begin(); }
    void commit() override { m_store.commit(); }
    void rollback() override { m_store.rollback(); }

private:
    MemoryStore &m_store;
    int m_lookups = 0;
};

// The memory and both lists are built anew for each test, so marking units as used in one test
// does not show in another.
class PretranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.add({unit(u"Open file", u"Datei öffnen"),
                   unit(u"Save the current file", u"Aktuelle Datei speichern"),
                   unit(u"Close", u"Schließen"), unit(u"Print", u"Drucken")});
        // Ten header lines, the third of which a memory text.
        for (int i = 0; i < 10; ++i) {
            source.append(i == 3 ? u"\x02Open file" : u"\x02header");
            dest.append(u"");
        }
        // Ten lines stand before these, so the first entry has index 10. The expected results name
        // entries by these indexes.
        const std::pair<const char16_t *, const char16_t *> entries[] = {
            {u"\x02Open file", u""},                     // 10 exact
            {u"\x02Save the current file now", u""},     // 11 fuzzy, 80
            {u"\x02OPEN FILE", u""},                     // 12 case only, 99
            {u"\x02Close", u"\x02Zumachen"},             // 13 translated
            {u"\x02Print", u"\x01Drucken?"},             // 14 needs review
            {u"\x02Open file", u"\x01"},                 // 15 a marker, no text
            {u"\x01Save the current file now", u""},     // 16 fuzzy, no marker below U+0001
            {u"\x02Nothing like it in the memory", u""}, // 17 no match
            {u"", u""},                                  // 18 no source text
            {u"\x01Open file", u""},                     // 19 exact, lowest marker
        };
        for (const auto &[s, d] : entries) {
            source.append(s);
            dest.append(d);
        }
    }

    // The lines a pre-translation would store, by index: the marker's number, "|" and the text.
    static std::map<int, std::string> lines(const PretranslationResult &result)
    {
        // Keyed by index, so the comparison does not depend on the order of the result. A line
        // must have at least its marker, since front is read without a check.
        std::map<int, std::string> shown;
        for (const auto &[index, line] : result.lines)
            shown[index] = std::to_string(int(line.front())) + "|" + utf8Of(line.substr(1));
        return shown;
    }

    // Declared before the store, whose file lies in it; members are destroyed in reverse, so the
    // store goes before its folder.
    TempDir dir;
    SqliteMemoryStore store{dir.file("memory.sqlite")};
    LineList source{1252}, dest{1252};
};

} // namespace

TEST_F(PretranslationTest, FillsEmptyUntranslatedEntriesByScore)
{
    struct Case {
        int minScore;
        std::map<int, std::string> lines;
        std::size_t exact, needsReview, withoutMarker;
    };
    // U+0001 is the review marker below a source marker U+0002; none lies below U+0001.
    const std::string Opened = "Datei öffnen", Saved = "Aktuelle Datei speichern";
    // A lower minimum only adds entries. At 99 the match that differs in case joins with marker 1,
    // one below its source's 2. At 80 the fuzzy entry 11 joins the same way, while entry 16 is
    // only counted, because its source marker is 1 and leaves no lower one. Entry 19 also shows
    // marker 1 but counts as exact, having taken it from its source.
    const Case cases[] = {
        {100, {{10, "2|" + Opened}, {15, "2|" + Opened}, {19, "1|" + Opened}}, 3, 0, 0},
        {99,
         {{10, "2|" + Opened}, {12, "1|" + Opened}, {15, "2|" + Opened}, {19, "1|" + Opened}},
         3,
         1,
         0},
        {80,
         {{10, "2|" + Opened},
          {11, "1|" + Saved},
          {12, "1|" + Opened},
          {15, "2|" + Opened},
          {19, "1|" + Opened}},
         3,
         2,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minScore);
        const PretranslationResult result = pretranslate(source, dest, store, EnDe, c.minScore);
        EXPECT_EQ(lines(result), c.lines);
        EXPECT_EQ(result.exact, c.exact);
        EXPECT_EQ(result.needsReview, c.needsReview);
        EXPECT_EQ(result.withoutReviewMarker, c.withoutMarker);
        EXPECT_FALSE(result.cancelled);
    }
    // Another language pair finds nothing.
    EXPECT_TRUE(pretranslate(source, dest, store, {"en", "fr"}, 60).lines.empty());
}

TEST_F(PretranslationTest, LooksUpEachTextOnceAndMarksTheUnitsUsed)
{
    CountingStore counting(store);
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const PretranslationResult result =
        pretranslate(source, dest, counting, EnDe, 80, [&](std::size_t done, std::size_t total) {
            calls.emplace_back(done, total);
            return true;
        });
    // Entries 10, 11, 12, 15, 16, 17 and 19; "Open file" three times, "Save the current file now"
    // twice.
    EXPECT_EQ(counting.lookups(), 4);
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls.back(), (std::pair<std::size_t, std::size_t>{7, 7}));

    ASSERT_EQ(result.usedUnits.size(), 2u);
    markUnitsUsed(store, result.usedUnits, 5000);
    for (const MemoryUnit &used : store.concordance(EnDe, u"e", 50)) {
        const bool wasUsed = used.source == u"Open file" || used.source == u"Save the current file";
        EXPECT_EQ(used.lastUsed, wasUsed ? 5000 : 1000) << utf8Of(used.source);
    }
}

TEST_F(PretranslationTest, CancelLeavesNothingToStore)
{
    int calls = 0;
    // The callback refuses at its third call. The count must then stay at 3, which shows that no
    // further entry is started.
    const PretranslationResult result = pretranslate(
        source, dest, store, EnDe, 80, [&](std::size_t, std::size_t) { return ++calls < 3; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(calls, 3);
    // Matches already found before the refusal are dropped too, so a cancelled run cannot be
    // stored in part.
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.exact + result.needsReview + result.withoutReviewMarker, 0u);
    EXPECT_TRUE(result.usedUnits.empty());
}
