// A document's lookups answered from every pair of the memory that serves it, whatever the
// regions: suggestions, the concordance and pre-translation through both stores, the document's
// own regions first among equal scores, scripts kept apart, the held pairs counted again after an
// add, and what a lookup says when the memory holds only other languages.
#include "PostgresTestDatabase.h"
#include "TestFiles.h"

#include "document/LineList.h"
#include "document/Utf8.h"
#include "memory/AnyRegionMemory.h"
#include "memory/MemorySuggestions.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/Pretranslation.h"
#include "memory/ServingPairs.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace verbalis;
using verbalis::test::PostgresTestDatabase;
using verbalis::test::TempDir;

namespace
{

MemoryUnit unit(const LanguagePair &languages, std::u16string source, std::u16string translation,
                std::int64_t time)
{
    return {languages.source,
            languages.target,
            std::move(source),
            std::move(translation),
            "x.kvl",
            1,
            time,
            time};
}

// Units of one source text in several spellings of English and German, the most recently used
// of them the least near to an "en-US"/"de-DE" document, and units in other scripts.
std::vector<MemoryUnit> regionalUnits()
{
    return {
        unit({"en", "de"}, u"Open the file", u"Datei öffnen", 3000),
        unit({"en-US", "de-DE"}, u"Open the file", u"Öffne die Datei", 1000),
        unit({"en-US", "de-AT"}, u"Open the file", u"Datei aufmachen", 2000),
        unit({"en", "sr-Latn"}, u"Open the file", u"Otvori datoteku", 1000),
        unit({"en", "zh-Hans"}, u"Open the file", u"打开文件", 1000),
        unit({"de", "en"}, u"Datei schließen", u"Close the file", 1000),
    };
}

// "translation [label]" of each suggestion, best first.
std::vector<std::string> listed(const std::vector<Suggestion> &found, const LanguagePair &document)
{
    std::vector<std::string> lines;
    for (const Suggestion &s : found) {
        const std::string label = regionLabel(s.unit, document);
        lines.push_back(std::to_string(s.score) + " " + utf8Of(s.text) +
                        (label.empty() ? "" : " [" + label + "]"));
    }
    return lines;
}

enum class StoreKind { Sqlite, Postgres };

class MemoryRegions : public testing::TestWithParam<StoreKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == StoreKind::Postgres) {
            SKIP_WITHOUT_POSTGRES();
            m_database.emplace();
        }
    }

    std::unique_ptr<MemoryStore> openRaw()
    {
        if (m_database)
            return std::make_unique<PostgresMemoryStore>(m_database->url());
        return std::make_unique<SqliteMemoryStore>(m_dir.file("memory.sqlite"));
    }

    // A store over the test's memory, its held pairs shared with the others opened with held.
    AnyRegionMemory open(std::shared_ptr<HeldPairs> held = std::make_shared<HeldPairs>())
    {
        return AnyRegionMemory(openRaw(), std::move(held));
    }

private:
    TempDir m_dir;
    std::optional<PostgresTestDatabase> m_database;
};

INSTANTIATE_TEST_SUITE_P(, MemoryRegions, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const testing::TestParamInfo<StoreKind> &info) {
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace

TEST_P(MemoryRegions, SuggestionsComeFromEveryRegionTheOwnFirst)
{
    AnyRegionMemory memory = open();
    addCommitted(memory, regionalUnits());
    struct Case {
        LanguagePair document;
        std::vector<std::string> suggested;
    };
    const Case cases[] = {
        // Own regions first, then one language apart, then two; among those the latest used.
        {{"en-US", "de-DE"},
         {"100 Öffne die Datei", "100 Datei aufmachen [de-AT]", "100 Datei öffnen [en → de]"}},
        {{"en", "de"},
         {"100 Datei öffnen", "100 Datei aufmachen [en-US → de-AT]",
          "100 Öffne die Datei [en-US → de-DE]"}},
        {{"en-GB", "de-CH"},
         {"100 Datei öffnen [en → de]", "100 Datei aufmachen [en-US → de-AT]",
          "100 Öffne die Datei [en-US → de-DE]"}},
        {{"en_us", "DE_at"},
         {"100 Datei aufmachen", "100 Öffne die Datei [de-DE]", "100 Datei öffnen [en → de]"}},
        // A language without a script takes any; one script never another.
        {{"en-US", "sr"}, {"100 Otvori datoteku [en → sr-Latn]"}},
        {{"en", "sr-Latn-RS"}, {"100 Otvori datoteku [sr-Latn]"}},
        {{"en", "sr-Cyrl"}, {}},
        {{"en", "zh-Hant"}, {}},
        {{"en", "zh-Hans-CN"}, {"100 打开文件 [zh-Hans]"}},
        // The languages the other way round serve nothing.
        {{"de-DE", "en-US"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.document.source + " → " + c.document.target);
        EXPECT_EQ(listed(suggestions(memory, c.document, u"Open the file"), c.document),
                  c.suggested);
    }
    // A lesser match: the same order among the units that score alike.
    std::vector<std::string> lesser;
    for (const Suggestion &s : suggestions(memory, {"en-US", "de-DE"}, u"Open the file now"))
        lesser.push_back(utf8Of(s.text));
    EXPECT_EQ(lesser,
              (std::vector<std::string>{"Öffne die Datei", "Datei aufmachen", "Datei öffnen"}));
}

TEST_P(MemoryRegions, TheSameTextsInSeveralRegionsAreOneSuggestionOfTheNearest)
{
    AnyRegionMemory memory = open();
    addCommitted(memory, {unit({"en", "de"}, u"Open the file", u"Datei öffnen", 3000),
                          unit({"en-GB", "de-AT"}, u"Open the file", u"Datei öffnen", 2000),
                          unit({"en-US", "de-DE"}, u"Open the file", u"Datei öffnen", 1000),
                          unit({"en", "de-AT"}, u"Open the file", u"Datei aufmachen", 1000)});
    const LanguagePair germany{"en-US", "de-DE"}, austria{"en-GB", "de-AT"};
    EXPECT_EQ(listed(suggestions(memory, germany, u"Open the file"), germany),
              (std::vector<std::string>{"100 Datei öffnen", "100 Datei aufmachen [en → de-AT]"}));
    EXPECT_EQ(listed(suggestions(memory, austria, u"Open the file"), austria),
              (std::vector<std::string>{"100 Datei öffnen", "100 Datei aufmachen [en → de-AT]"}));
    EXPECT_EQ(listed(suggestions(memory, {"en", "de-CH"}, u"Open the file"), {"en", "de-CH"}),
              (std::vector<std::string>{"100 Datei öffnen [de]", "100 Datei aufmachen [de-AT]"}));
}

TEST_P(MemoryRegions, SearchAndPretranslationServeTheDocumentsLanguages)
{
    AnyRegionMemory memory = open();
    addCommitted(memory, {unit({"en", "de"}, u"Open the file", u"Datei öffnen", 1000),
                          unit({"en", "de"}, u"Save the file", u"Datei speichern", 3000),
                          unit({"en-GB", "de-AT"}, u"Close the file", u"Datei zumachen", 2000),
                          unit({"en", "sr-Latn"}, u"Open the file", u"Otvori datoteku", 4000)});
    const LanguagePair document{"en-US", "de-DE"};

    // Newest first over every pair that serves the document, none of another.
    std::vector<std::string> found;
    for (const MemoryUnit &u : memory.concordance(document, u"FILE", 50))
        found.push_back(utf8Of(u.translation));
    EXPECT_EQ(found,
              (std::vector<std::string>{"Datei speichern", "Datei zumachen", "Datei öffnen"}));
    EXPECT_EQ(memory.concordance(document, u"FILE", 2).size(), 2u);
    EXPECT_TRUE(memory.concordance({"en", "sr-Cyrl"}, u"file", 50).empty());

    LineList source(1252), dest(1252);
    for (int i = 0; i < 10; ++i) {
        source.append(u"\x02header");
        dest.append(u"\x02header");
    }
    for (const char16_t *text : {u"Open the file", u"Close the file", u"Quit"}) {
        source.append(u"\x02" + std::u16string(text));
        dest.append(u"");
    }
    const PretranslationResult result = pretranslate(source, dest, memory, document, 100);
    std::vector<std::pair<int, std::string>> lines;
    for (const auto &[index, line] : result.lines)
        lines.emplace_back(index, utf8Of(line.substr(1)));
    EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{{10, "Datei öffnen"},
                                                               {11, "Datei zumachen"}}));
    EXPECT_EQ(result.exact, 2u);
}

TEST_P(MemoryRegions, APairAddedByAnotherStoreOfTheProgramIsSeenAtTheNextLookup)
{
    auto held = std::make_shared<HeldPairs>();
    AnyRegionMemory lookups = open(held), adds = open(held);
    addCommitted(adds, {unit({"en", "fr"}, u"Open the file", u"Ouvrir le fichier", 1000)});
    const LanguagePair document{"en-US", "de-DE"};
    EXPECT_TRUE(suggestions(lookups, document, u"Open the file").empty());
    EXPECT_EQ(languagesNote(document, lookups.stats()),
              "en-US → de-DE: none; the memory holds en → fr: 1 unit");

    // Into a transaction of its own, and inside one that is then committed.
    addCommitted(adds, {unit({"en", "de-AT"}, u"Open the file", u"Datei aufmachen", 1000)});
    EXPECT_EQ(suggestions(lookups, document, u"Open the file").size(), 1u);
    inTransaction(adds, [&] { adds.add({unit({"en", "de"}, u"Open the file", u"Öffnen", 1000)}); });
    EXPECT_EQ(suggestions(lookups, document, u"Open the file").size(), 2u);
    EXPECT_EQ(languagesNote(document, lookups.stats()), "");

    adds.remove({"en", "de-AT"}, std::nullopt);
    adds.remove({"en", "de"}, std::nullopt);
    EXPECT_TRUE(lookups.concordance(document, u"file", 50).empty());
    EXPECT_NE(languagesNote(document, lookups.stats()), "");
}

TEST(MemoryRegionsNote, SaysWhatTheMemoryHoldsWhenNoPairServes)
{
    const LanguagePair document{"en-US", "de-DE"};
    struct Case {
        std::vector<PairCount> held;
        std::string note;
    };
    const Case cases[] = {
        {{}, ""},
        {{{{"en", "de"}, 6960}}, ""},
        {{{{"en", "de"}, 0}, {{"en", "fr"}, 3}},
         "en-US → de-DE: none; the memory holds en → fr: 3 units"},
        {{{{"en", "fr"}, 6960}}, "en-US → de-DE: none; the memory holds en → fr: 6,960 units"},
        {{{{"de", "en"}, 1}, {{"en", "fr"}, 1234567}},
         "en-US → de-DE: none; the memory holds en → fr: 1,234,567 units and de → en: 1 unit"},
        {{{{"de", "en"}, 999},
          {{"en", "es"}, 1000},
          {{"en", "fr"}, 12},
          {{"en", "it"}, 5},
          {{"en", "nl"}, 5},
          {{"en", "sr-Cyrl"}, 2}},
         "en-US → de-DE: none; the memory holds en → es: 1,000 units, de → en: 999 units, "
         "en → fr: 12 units, en → it: 5 units and 2 more pairs"},
        // One pair that serves, among others, leaves it to the lookup to say there is nothing.
        {{{{"en", "fr"}, 50}, {{"en-GB", "de-AT"}, 1}}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(languagesNote(document, c.held), c.note);
}
