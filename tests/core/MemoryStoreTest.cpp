// The stores of the memory, the SQLite file and the team memory on PostgreSQL, held to the same
// cases: one unit per languages and texts, candidates that miss nothing a full scan finds,
// concordance, removal, transactions. Then the SQLite file's own: two programs on one file and a
// damaged file.
#include "OddTexts.h"
#include "PostgresTestDatabase.h"
#include "TestFiles.h"

#include "document/Error.h"
#include "document/Utf8.h"
#include "memory/CandidatePlan.h"
#include "memory/MatchScore.h"
#include "memory/MemorySuggestions.h"
#include "memory/PostgresMemoryStore.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace verbalis;
using verbalis::test::PostgresTestDatabase;
using verbalis::test::TempDir;
using verbalis::test::writeFile;

namespace
{

const LanguagePair EnDe{"en", "de"};

// Both dates get the same time; a test that needs them apart sets lastUsed itself. The defaults
// let a case name only what matters to it.
MemoryUnit unit(std::u16string source, std::u16string translation, std::int64_t time = 1000,
                std::string file = "de.kvl", int index = 10, const LanguagePair &languages = EnDe)
{
    return {languages.source,
            languages.target,
            std::move(source),
            std::move(translation),
            std::move(file),
            index,
            time,
            time};
}

// "score source → translation" of each suggestion, best first.
std::vector<std::string> listed(const std::vector<Suggestion> &suggestions)
{
    // Plain lines make a failed comparison readable. They hold the score, both texts and the
    // adapted mark, but not file, index or dates, so units differing only in those look alike.
    // s.text is the text offered, which for an adapted suggestion differs from the stored
    // translation.
    std::vector<std::string> lines;
    for (const Suggestion &s : suggestions)
        lines.push_back(std::to_string(s.score) + " " + utf8Of(s.unit.source) + " → " +
                        utf8Of(s.text) + (s.adapted ? " (adapted)" : ""));
    return lines;
}

std::vector<std::string> sources(const std::vector<MemoryUnit> &units)
{
    std::vector<std::string> texts;
    for (const MemoryUnit &u : units)
        texts.push_back(utf8Of(u.source));
    return texts;
}

enum class StoreKind { Sqlite, Postgres };

// Each case runs on both stores; the PostgreSQL one gets a fresh database of its own.
class MemoryStores : public testing::TestWithParam<StoreKind>
{
protected:
    // The database is made only for the PostgreSQL runs and only after the skip check. open() goes
    // by whether it is there, not by the parameter.
    void SetUp() override
    {
        if (GetParam() == StoreKind::Postgres) {
            SKIP_WITHOUT_POSTGRES();
            m_database.emplace();
        }
    }

    // A store on the test's memory; every call is one more program using it.
    std::unique_ptr<MemoryStore> open()
    {
        if (m_database)
            return std::make_unique<PostgresMemoryStore>(m_database->url());
        return std::make_unique<SqliteMemoryStore>(m_dir.file("memory.sqlite"));
    }

private:
    // Both outlive the stores a test opens, since the locals of a test body are destroyed before
    // the fixture's members.
    TempDir m_dir;
    std::optional<PostgresTestDatabase> m_database;
};

// The empty first argument leaves the suite name without a prefix, and the lambda names the runs,
// as in "RemovesByLanguagesOrByFile/Sqlite" instead of "/0".
INSTANTIATE_TEST_SUITE_P(, MemoryStores, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const testing::TestParamInfo<StoreKind> &info) {
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

} // namespace

TEST_P(MemoryStores, OneUnitPerLanguagesSourceAndTranslation)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    // The first number counts new units, the second those already there. One source with two
    // translations, or in two language pairs, makes separate units.
    EXPECT_EQ(
        store.add({unit(u"Open file", u"Datei öffnen", 2000, "a.kvl", 12),
                   unit(u"Open file", u"Datei aufmachen", 2000),
                   unit(u"Open file", u"Ouvrir le fichier", 2000, "fr.kvl", 3, {"en", "fr"})}),
        (AddCounts{3, 0}));
    // Again, in another normal form, from another file, earlier and later: only the dates change.
    MemoryUnit again = unit(u"Open file", u"Datei o\u0308ffnen", 1500, "b.kvl", 40);
    // The translation spells ö as o and a combining diaeresis, which must be taken for the same
    // text. The dates are set apart so that each can be seen to move by itself.
    again.lastUsed = 3000;
    EXPECT_EQ(store.add({again}), (AddCounts{0, 1}));
    // 2500 lies between the dates now kept, 1500 and 3000, so it moves neither, yet the unit still
    // counts as met again.
    EXPECT_EQ(store.add({unit(u"Open file", u"Datei öffnen", 2500)}), (AddCounts{0, 1}));

    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{{"en", "de"}, 2}, {{"en", "fr"}, 1}}));
    const std::vector<MemoryUnit> found = store.concordance(EnDe, u"öffnen", 50);
    ASSERT_EQ(found.size(), 1u);
    // File and index stay those of the first add. The first date is the earliest of 2000, 1500 and
    // 2500, the last use the latest of 2000, 3000 and 2500.
    EXPECT_EQ(found[0],
              (MemoryUnit{"en", "de", u"Open file", u"Datei öffnen", "a.kvl", 12, 1500, 3000}));

    // The unit passed has another file, index and dates than the stored one: languages and texts
    // alone decide which unit is marked.
    store.markUsed(unit(u"Open file", u"Datei öffnen"), 5000);
    store.markUsed(unit(u"Not there", u"Nicht da"), 5000); // nothing to mark
    EXPECT_EQ(store.concordance(EnDe, u"öffnen", 50)[0].lastUsed, 5000);
}

TEST_P(MemoryStores, SuggestionsAreScoredBestFirstAndAtMostFive)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    store.add({unit(u"Delete 3 selected files", u"3 ausgewählte Dateien löschen", 1000),
               unit(u"delete 5 selected files", u"5 ausgewählte Dateien löschen", 200),
               unit(u"Delete the selected files", u"Die ausgewählten Dateien löschen", 300),
               unit(u"Delete selected files", u"Ausgewählte Dateien löschen", 400),
               unit(u"Delete all files", u"Alle Dateien löschen", 500),
               unit(u"Delete 5 selected files", u"5 gewählte Dateien löschen", 600),
               unit(u"Delete 5 selected files now", u"5 gewählte Dateien jetzt löschen", 700),
               unit(u"Open 5 selected files", u"5 gewählte Dateien öffnen", 800),
               unit(u"Rename files", u"Dateien umbenennen", 900)});
    // The scores fit the share of words kept: one word more among five gives 80, one changed among
    // four gives 75, and a difference in case alone costs one point. The two at 75 stand newest
    // first, 1000 before 800. In the adapted one the 3 of the stored translation has become the 5
    // of the text asked for.
    EXPECT_EQ(listed(suggestions(store, EnDe, u"Delete 5 selected files")),
              (std::vector<std::string>{
                  "100 Delete 5 selected files → 5 gewählte Dateien löschen",
                  "99 delete 5 selected files → 5 ausgewählte Dateien löschen",
                  "80 Delete 5 selected files now → 5 gewählte Dateien jetzt löschen",
                  "75 Delete 3 selected files → 5 ausgewählte Dateien löschen (adapted)",
                  "75 Open 5 selected files → 5 gewählte Dateien öffnen",
              }));
    // At a minimum of 100 even the unit that differs only in the case of one letter, at 99, is
    // left out.
    EXPECT_EQ(listed(suggestions(store, EnDe, u"Delete 5 selected files", 100)).size(), 1u);
    EXPECT_TRUE(suggestions(store, EnDe, u"Something else entirely").empty());
    EXPECT_TRUE(suggestions(store, {"en", "fr"}, u"Delete 5 selected files").empty());
}

// Units made from a small vocabulary and variations of each other, as the texts of one program's
// versions are: recall of the index against scoring every unit.
TEST_P(MemoryStores, CandidatesMissNothingAFullScanFinds)
{
    // The fixed seed gives the same texts on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(18);
    const std::vector<std::u16string> words = {
        u"Open",    u"file",     u"files",  u"Save",     u"changes", u"the",    u"selected",
        u"current", u"document", u"folder", u"Delete",   u"Copy",    u"to",     u"clipboard",
        u"cannot",  u"be",       u"found",  u"Settings", u"Show",    u"hidden", u"&Edit",
        u"View",    u"Help",     u"About",  u"Print",    u"preview", u"page",   u"of",
        u"%1",      u"%s",       u"?",      u"...",      u":",       u"Error",  u"while",
        u"reading", u"writing",  u"Undo",   u"Redo",     u"Replace", u"all",    u"Find",
        u"next",    u"previous", u"Close",  u"window",   u"New",     u"tab",    u"Größe",
        u"Ändern"};
    // Gives 0 to n - 1. n must be at least 1, as n - 1 would wrap round for 0; the lists passed in
    // are never empty.
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const auto sentence = [&] {
        // Two to ten tokens, about one in ten of them a single digit, so that numbers take part in
        // the matching too.
        std::vector<std::u16string> tokens(2 + pick(9));
        for (std::u16string &token : tokens)
            token = pick(10) == 0 ? std::u16string(1, static_cast<char16_t>(u'0' + pick(10)))
                                  : words[pick(words.size())];
        return tokens;
    };
    const auto vary = [&](std::vector<std::u16string> tokens) {
        // Zero to three edits, so a variation may equal its base and exact matches occur as well.
        for (std::size_t edits = pick(4); edits > 0; --edits) {
            const std::size_t at = pick(tokens.size());
            switch (pick(4)) {
            case 0:
                tokens[at] = words[pick(words.size())];
                break;
            case 1:
                tokens.insert(tokens.begin() + at, words[pick(words.size())]);
                break;
            case 2:
                // The last token is never erased: the next edit still needs one to pick, and no
                // text becomes empty.
                if (tokens.size() > 1)
                    tokens.erase(tokens.begin() + at);
                break;
            default: // the case of a letter
                // Setting bit 0x20 maps A-Z onto a-z for the check, and flipping it changes the
                // case: O (0x4F) becomes o (0x6F). Tokens starting with a digit, a sign or Ä are
                // left alone.
                if (char16_t &c = tokens[at][0]; (c | 0x20) >= u'a' && (c | 0x20) <= u'z')
                    c ^= 0x20;
                break;
            }
        }
        return tokens;
    };
    const auto join = [](const std::vector<std::u16string> &tokens) {
        std::u16string text;
        for (const std::u16string &token : tokens)
            text += (text.empty() ? u"" : u" ") + token;
        return text;
    };

    std::vector<std::vector<std::u16string>> bases;
    std::vector<MemoryUnit> all;
    for (int i = 0; i < 400; ++i) {
        bases.push_back(sentence());
        // The first of the eight is the base itself, the other seven are variations of it.
        for (int v = 0; v < 8; ++v) {
            const std::u16string source = join(v == 0 ? bases.back() : vary(bases.back()));
            // The letter a to h after the T keeps equal sources of one base apart as separate
            // units. The T at the front also lets a concordance search for "T" list the whole
            // memory. i * 8 + v gives each unit its own time.
            all.push_back(unit(source,
                               u"T" + std::u16string(1, static_cast<char16_t>(u'a' + v)) + source,
                               i * 8 + v));
        }
    }
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    store.add(all);
    // Different bases can still yield the same source and translation, which the store merges. The
    // comparison must therefore use what the store holds, not what was generated.
    all.clear();
    // Makes sure the search for "T" really returns every unit before its result serves as the full
    // scan; the limit lies far above the 3200 units generated.
    for (const PairCount &count : store.stats())
        ASSERT_EQ(count.units, store.concordance(EnDe, u"T", 100000).size());
    const std::vector<MemoryUnit> stored = store.concordance(EnDe, u"T", 100000);

    // The full scan: every unit scored once per text, for all three thresholds.
    std::vector<MatchText> scanned;
    for (const MemoryUnit &u : stored)
        scanned.push_back(matchText(u.source));
    std::size_t candidateCount = 0, matches = 0;
    for (int q = 0; q < 300; ++q) {
        const std::u16string text = join(vary(bases[pick(bases.size())]));
        const MatchText current = matchText(text);
        std::vector<int> scores;
        for (const MatchText &source : scanned)
            scores.push_back(matchScore(source, current));
        for (int minScore : {60, 75, 100}) {
            std::vector<MemoryUnit> scoring;
            for (std::size_t i = 0; i < stored.size(); ++i)
                if (scores[i] >= minScore)
                    scoring.push_back(stored[i]);
            // The candidates may include units that score too low, since ranking drops them. With
            // SIZE_MAX lifting the limit on the count, the two lists agree only if no scoring unit
            // was missed.
            const std::vector<MemoryUnit> found = candidates(store, EnDe, text, minScore);
            candidateCount += found.size();
            EXPECT_EQ(listed(rankSuggestions(found, text, minScore, SIZE_MAX)),
                      listed(rankSuggestions(scoring, text, minScore, SIZE_MAX)))
                << utf8Of(text) << " at " << minScore;
            // Counted so that the test cannot pass on empty lists alone: the total must exceed 300
            // at the end.
            matches += scoring.size();
            // The best five, asked for at falling minimum scores, are the scan's best five.
            EXPECT_EQ(listed(suggestions(store, EnDe, text, minScore)),
                      listed(rankSuggestions(scoring, text, minScore, DefaultSuggestionCount)))
                << utf8Of(text) << " at " << minScore;
        }
    }
    // The index reads a small part of the memory, not all of it.
    EXPECT_GT(matches, 300u);
    // 300 texts at three thresholds make 900 lookups, so on average a lookup must hand over less
    // than a quarter of the memory.
    EXPECT_LT(candidateCount, 900 * stored.size() / 4) << candidateCount << " candidates";
    std::cout << candidateCount / 900 << " candidates of " << stored.size() << " units a lookup\n";
}

// Many units of the text's length hold one of its words and nothing else of it: the index must
// not hand each of them over to be scored.
TEST_P(MemoryStores, CandidatesLeaveOutUnitsSharingOneWord)
{
    const std::vector<std::u16string> words = {u"alpha", u"beta", u"gamma", u"delta", u"epsilon"};
    std::vector<MemoryUnit> units;
    int filler = 0;
    for (const std::u16string &word : words)
        for (int i = 0; i < 100; ++i, ++filler) {
            // One of the five words, then four fillers made from the position k and the running
            // number. Number 27 gives "wabb wbbb wcbb wdbb", so no filler occurs in two units, and
            // each unit has five words like the text looked up.
            std::u16string text = word;
            for (int k = 0; k < 4; ++k)
                text += u" w" + std::u16string(1, char16_t(u'a' + k)) +
                        std::u16string(1, char16_t(u'a' + filler % 26)) +
                        std::u16string(1, char16_t(u'a' + filler / 26));
            units.push_back(unit(text, u"T " + text));
        }
    units.push_back(unit(u"alpha beta gamma delta zeta", u"Treffer"));
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    store.add(units);

    // The candidates themselves are checked, not the ranked suggestions, because ranking would
    // hide needless ones. Only the unit sharing four of the five words may come back.
    const std::vector<MemoryUnit> found =
        candidates(store, EnDe, u"alpha beta gamma delta epsilon", DefaultMinScore);
    EXPECT_EQ(sources(found), std::vector<std::string>{"alpha beta gamma delta zeta"});
}

TEST_P(MemoryStores, ConcordanceIgnoresCaseAndListsTheNewestFirst)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    store.add({unit(u"Open File", u"Datei öffnen", 100),
               unit(u"Save file", u"Datei speichern", 300), unit(u"Profile", u"Profil", 200),
               unit(u"Say \"hi\"", u"Sag \"hallo\"", 400), unit(u"50% done", u"50 % fertig", 500),
               unit(u"File", u"Fichier", 600, "fr.kvl", 1, {"en", "fr"})});
    // Both the source and the translation are searched: "DATEI" occurs only in translations.
    // Quotes and % stand for themselves and not for query syntax. The limit keeps the newest, so
    // "file" with 2 loses the unit of time 100, and an empty text finds nothing rather than
    // everything.
    const struct {
        const char16_t *text;
        std::size_t limit;
        std::vector<std::string> sources;
    } cases[] = {
        {u"FILE", 50, {"Save file", "Profile", "Open File"}},
        {u"file", 2, {"Save file", "Profile"}},
        {u"DATEI", 50, {"Save file", "Open File"}},
        {u"\"hi\"", 50, {"Say \"hi\""}},
        {u"0%", 50, {"50% done"}},
        {u"Pr", 50, {"Profile"}},
        {u"nowhere", 50, {}},
        {u"", 50, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sources(store.concordance(EnDe, c.text, c.limit)), c.sources) << utf8Of(c.text);
}

// One fold for every script, the same in both stores, whether the trigram index serves the
// search (three characters or more, folded) or the texts are read (one or two).
TEST_P(MemoryStores, ConcordanceFoldsCaseTheSameWayInEveryScript)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    store.add({unit(u"Oil", u"Öl", 100), unit(u"Anger", u"Ärger", 200),
               unit(u"Hedgehog", u"Ёж", 300), unit(u"Street", u"Straße", 400),
               unit(u"Virus", u"Ιός", 500), unit(u"Road", u"ΟΔΟΣ", 600),
               unit(u"Add", u"Ավելացնել", 700), unit(u"Door", u"Kapı", 800),
               unit(u"DOOR", u"KAPI", 900), unit(u"\uFB01le", u"Datei", 1000)});
    // Short and long searches are mixed so that both ways of searching are covered: "öl" is read
    // from the texts, "ÄRGER" goes through the index. Where several units match, they come newest
    // first, as Road (600) before Virus (500).
    const struct {
        const char16_t *text;
        std::vector<std::string> sources;
    } cases[] = {
        {u"öl", {"Oil"}},
        {u"ÖL", {"Oil"}},
        {u"är", {"Anger"}},
        {u"ÄRGER", {"Anger"}},
        {u"ёж", {"Hedgehog"}},
        {u"Ё", {"Hedgehog"}},
        {u"STRASSE", {"Street"}}, // ß folds to ss
        {u"ß", {"Street"}},
        {u"ss", {"Street"}},
        {u"ΙΌΣ", {"Virus"}},
        {u"ιός", {"Virus"}},
        {u"οδος", {"Road"}}, // final sigma, capital and small sigma are one
        {u"ς", {"Road", "Virus"}},
        {u"Σ", {"Road", "Virus"}},
        {u"ա", {"Add"}},
        {u"ԱՎԵԼ", {"Add"}},
        {u"ավելացնել", {"Add"}},
        {u"FILE", {"\uFB01le"}}, // the ligature folds to its letters
        {u"fi", {"\uFB01le"}},
        // The fold is the same for every language: dotless ı is a letter of its own, and I is
        // the capital of i.
        {u"kapı", {"Door"}},
        {u"KAPI", {"DOOR"}},
        {u"ı", {"Door"}},
        {u"I", {"\uFB01le", "DOOR", "Virus", "Oil"}},
        {u"İ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sources(store.concordance(EnDe, c.text, 50)), c.sources) << utf8Of(c.text);
}

TEST_P(MemoryStores, RemovesByLanguagesOrByFile)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    store.add({unit(u"Open file", u"Datei öffnen", 1, "a.kvl"),
               unit(u"Open files", u"Dateien öffnen", 1, "b.kvl"),
               unit(u"Close file", u"Datei schließen", 1, "a.kvl"),
               unit(u"Open file", u"Ouvrir le fichier", 1, "a.kvl", 1, {"en", "fr"})});
    // Languages and file must both fit: the French unit also comes from a.kvl but stays, as the
    // stats below show.
    EXPECT_EQ(store.remove(EnDe, std::string("a.kvl")), 2u);
    EXPECT_EQ(sources(candidates(store, EnDe, u"Open file", 50)),
              (std::vector<std::string>{"Open files"}));
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{{"en", "de"}, 1}, {{"en", "fr"}, 1}}));
    // Without a file every unit of the pair goes. A pair the memory does not know counts 0 and is
    // no error.
    EXPECT_EQ(store.remove(EnDe, std::nullopt), 1u);
    EXPECT_EQ(store.remove({"xx", "yy"}, std::nullopt), 0u);
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{{"en", "fr"}, 1}}));
    // Candidates and concordance find units in different ways, so both are asked whether a removed
    // unit still turns up.
    EXPECT_TRUE(candidates(store, EnDe, u"Open files", 50).empty());
    EXPECT_TRUE(store.concordance(EnDe, u"Open", 50).empty());
    // Added again, they are found again through fresh postings.
    store.add({unit(u"Open file", u"Datei öffnen")});
    EXPECT_EQ(listed(suggestions(store, EnDe, u"Open files", 50)),
              (std::vector<std::string>{"50 Open file → Datei öffnen"}));
}

TEST_P(MemoryStores, GoesThroughItsUnitsInTheOrderAddedOfTheLanguagesAsked)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    // The French and the reversed pair stand between the German ones, so that filtering by
    // language and keeping the order are tested together.
    const std::vector<MemoryUnit> units = {
        unit(u"Open", u"Öffnen", 100, "a.kvl", 10),
        unit(u"Open", u"Ouvrir", 200, "fr.kvl", 11, {"en", "fr"}),
        unit(u"Öffnen", u"Open", 300, "en.kvl", 12, {"de", "en"}),
        unit(u"Close", u"Schließen", 400, "b.kvl", 13),
    };
    store.add(units);
    // std::nullopt on a side means any language there.
    const auto visited = [&store](std::optional<std::string> source,
                                  std::optional<std::string> target) {
        std::vector<MemoryUnit> found;
        store.forEachUnit(source, target, [&found](const MemoryUnit &u) { found.push_back(u); });
        return found;
    };
    EXPECT_EQ(visited(std::nullopt, std::nullopt), units);
    EXPECT_EQ(visited("en", std::nullopt), (std::vector<MemoryUnit>{units[0], units[1], units[3]}));
    EXPECT_EQ(visited(std::nullopt, "en"), (std::vector<MemoryUnit>{units[2]}));
    EXPECT_EQ(visited("en", "de"), (std::vector<MemoryUnit>{units[0], units[3]}));
    EXPECT_TRUE(visited("de", "fr").empty());
    EXPECT_TRUE(visited("xx", std::nullopt).empty());
}

// Texts that are not valid Unicode, and noncharacters, come back unit for unit: each is a unit
// of its own, found and marked by its exact texts.
TEST_P(MemoryStores, KeepsEveryTextUnitForUnit)
{
    // The store is closed and opened again before reading, so the texts compared come from the
    // database and not from anything the first store held.
    const std::vector<MemoryUnit> units = verbalis::test::oddTextUnits();
    {
        const std::unique_ptr<MemoryStore> store = open();
        EXPECT_EQ(store->add(units), (AddCounts{units.size(), 0}));
    }
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    std::vector<MemoryUnit> found;
    store.forEachUnit(std::nullopt, std::nullopt,
                      [&found](const MemoryUnit &u) { found.push_back(u); });
    EXPECT_EQ(found, units);
    // Every unit must be recognised as its own. Were lone surrogates replaced on writing, "Open
    // \xD800 file" and "Open \xDC00 file" would become one text and the counts would fall short.
    EXPECT_EQ(store.add(units), (AddCounts{0, units.size()}));
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{EnDe, units.size()}}));

    for (const MemoryUnit &u : units) {
        const std::vector<MemoryUnit> matches = candidates(store, EnDe, u.source, 50);
        EXPECT_NE(std::find(matches.begin(), matches.end(), u), matches.end()) << utf8Of(u.source);
    }
    // Only the second unit may change, though another differs from it just in the lone surrogate.
    store.markUsed(units[1], 9000);
    found.clear();
    store.forEachUnit(std::nullopt, std::nullopt,
                      [&found](const MemoryUnit &u) { found.push_back(u); });
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].lastUsed, i == 1 ? 9000 : units[i].lastUsed) << i;
    EXPECT_EQ(sources(store.concordance(EnDe, u"GRÖSSE ÄNDERN", 50)),
              (std::vector<std::string>{"Größe ändern \U0001F600 file"}));
}

TEST_P(MemoryStores, ATransactionIsKeptWholeOrNotAtAll)
{
    const std::unique_ptr<MemoryStore> opened = open();
    MemoryStore &store = *opened;
    {
        // Leaving the block without commit() undoes both adds, the index entries behind the
        // candidates included.
        MemoryTransaction transaction(store);
        store.add({unit(u"Open", u"Öffnen")});
        store.add({unit(u"Close", u"Schließen")});
        EXPECT_EQ(store.stats().size(), 1u); // seen inside
    }                                        // not committed
    EXPECT_TRUE(store.stats().empty());
    EXPECT_TRUE(candidates(store, EnDe, u"Open", 100).empty());
    {
        MemoryTransaction transaction(store);
        store.add({unit(u"Open", u"Öffnen")});
        // Removing from a file that has no units changes nothing, and must not end the transaction
        // or lose the add before it.
        store.remove(EnDe, std::string("other.kvl"));
        transaction.commit();
    }
    EXPECT_EQ(store.stats(), (std::vector<PairCount>{{{"en", "de"}, 1}}));
}

TEST(MemoryStore, TwoProgramsUseOneFileAtOnce)
{
    TempDir dir;
    const std::string path = dir.file("memory.sqlite");
    SqliteMemoryStore reader(path);
    // Each call opens a store of its own, as a SQLite connection must not be used across a fork.
    // Units are added one at a time, so the two programs keep competing for the file.
    const auto addMany = [&path](const std::u16string &tag) {
        SqliteMemoryStore store(path);
        for (int i = 0; i < 100; ++i) {
            std::u16string number;
            for (char digit : std::to_string(i))
                number += static_cast<char16_t>(digit);
            store.add({unit(tag + u" " + number, u"Übersetzung")});
        }
    };
    const pid_t child = fork();
    if (child == 0) {
        // No exception may leave the child, or its copy of the test runner would carry on with the
        // tests. _exit also skips destructors and output buffers copied from the parent, so the
        // child does not close the parent's reader.
        try {
            addMany(u"child");
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    addMany(u"parent");
    // Stays -1 if waiting fails, which does not pass for a normal exit.
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The tags keep the texts of the two programs apart, so 200 means that no add of either was
    // lost.
    EXPECT_EQ(reader.stats(), (std::vector<PairCount>{{EnDe, 200}}));

    // A reader is not held up by another program's open transaction, and sees it once committed.
    SqliteMemoryStore writer(path);
    // The pending unit stays invisible to the other connection, 200 before the commit and 201
    // after it, and the first stats() must return without waiting for the writer.
    writer.begin();
    writer.add({unit(u"Pending", u"Ausstehend")});
    EXPECT_EQ(reader.stats(), (std::vector<PairCount>{{EnDe, 200}}));
    writer.commit();
    EXPECT_EQ(reader.stats(), (std::vector<PairCount>{{EnDe, 201}}));
}

TEST(MemoryStore, AFileThatCannotBeUsedIsRefusedWithAMessage)
{
    TempDir dir;
    // Long enough for a database file, but without the header SQLite expects at the start.
    writeFile(dir.file("damaged.sqlite"), std::string(8192, 'x'));
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("damaged.sqlite"), "\" cannot be opened: the file is damaged."},
        {dir.file("missing/memory.sqlite"), "\" cannot be opened: unable to open database file."},
    };
    for (const auto &c : cases) {
        // The constructor itself must throw. The message is put together from the common start,
        // the path and the case's ending, which begins with the closing quote.
        try {
            SqliteMemoryStore store(c.path);
            ADD_FAILURE() << c.path << " was opened";
        } catch (const Error &error) {
            EXPECT_EQ(error.text(), "The translation memory \"" + c.path + c.message);
        }
    }
}

TEST(MemoryStore, LivesInTheUsersDataFolder)
{
    // Saved before the change and put back after it, since later tests in the same process see the
    // same environment.
    const std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", "/tmp/data", 1);
    EXPECT_EQ(userMemoryPath(), "/tmp/data/Verbalis/memory.sqlite");
    old.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", old.c_str(), 1);
}
