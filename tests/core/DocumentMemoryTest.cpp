// The document's own entries as suggestions: what an opened file holds, every change of a
// translation as soon as it is made (before and after the index is complete), the same
// suggestions a scan of the entries finds, and the merge with a store's answers.
#include "DocumentFixture.h"
#include "TestFiles.h"

#include "document/Utf8.h"
#include "memory/DocumentMemory.h"
#include "memory/ProjectUnits.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

#include <random>

using namespace verbalis;
using namespace verbalis::test;

namespace
{

const LanguagePair EnDe{"en", "de"};
constexpr std::int64_t Now = 1'700'000'000;

// "score source → translation", with " (this file)" for the document's own, best first.
std::vector<std::string> listed(const std::vector<Suggestion> &suggestions)
{
    std::vector<std::string> lines;
    for (const Suggestion &s : suggestions)
        lines.push_back(std::to_string(s.score) + " " + utf8Of(s.unit.source) + " → " +
                        utf8Of(s.text) + (s.fromThisFile ? " (this file)" : ""));
    return lines;
}

std::vector<std::u16string> headed(const std::vector<std::u16string> &entries)
{
    std::vector<std::u16string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(u"Xheader");
    lines.insert(lines.end(), entries.begin(), entries.end());
    return lines;
}

// English.kvl with the sources after ten header lines, and German.kvl opened with the
// destinations (when given) or made by New.
struct OwnEntries {
    TempDir dir;
    ScriptedUi ui;
    Document doc{ui, 1252};
    std::unique_ptr<DocumentMemory> memory;

    OwnEntries(const std::vector<std::u16string> &sources,
               const std::vector<std::u16string> &dests = {})
    {
        ui.attach(doc);
        writeFile(dir.file("English.kvl"), kvl(headed(sources)));
        doc.setSourcePath(dir.file("English.kvl"));
        doc.newDocument();
        if (!dests.empty()) {
            writeFile(dir.file("German.kvl"), kvl(headed(dests)));
            doc.openFile(dir.file("German.kvl"));
        }
        memory = std::make_unique<DocumentMemory>(doc);
    }
    std::vector<std::string> lookUp(int entry, int minScore = DefaultMinScore)
    {
        const std::u16string_view source = doc.sourceLines().line(entry).substr(1);
        return listed(memory->suggestions(EnDe, matchText(source), entry, Now, minScore));
    }
};

} // namespace

// An opened file's translated entries are suggested once the index is built: never an entry to
// itself, nor a header line or an entry marked for review, and texts two entries share once.
TEST(DocumentMemory, OpenedFilesTranslatedEntriesAreSuggested)
{
    OwnEntries own({u"ASubmit Bug Report",   // 10
                    u"ASubmit Bug Report",   // 11
                    u"ASubmit a Bug Report", // 12
                    u"ASubmit Bug Report",   // 13: marked for review
                    u"ASubmit Bug Report",   // 14: the same texts as 10
                    u"AClose"},              // 15
                   {u"AFehler melden", u"", u"AEinen Fehler melden", u"0Fehler melden?",
                    u"AFehler melden", u"ASchlie\u00dfen"});
    EXPECT_TRUE(own.lookUp(11).empty()) << "nothing before the index is built";
    EXPECT_TRUE(own.memory->buildSome(1000));

    EXPECT_EQ(own.lookUp(11), (std::vector<std::string>{
                                  "100 Submit Bug Report → Fehler melden (this file)",
                                  "75 Submit a Bug Report → Einen Fehler melden (this file)"}));
    // Entry 10 is not its own suggestion; 14 holds the same texts.
    EXPECT_EQ(own.lookUp(10)[0], "100 Submit Bug Report → Fehler melden (this file)");
    EXPECT_EQ(own.lookUp(12),
              (std::vector<std::string>{"75 Submit Bug Report → Fehler melden (this file)"}));

    const std::vector<Suggestion> found =
        own.memory->suggestions(EnDe, matchText(u"Close"), -1, Now);
    ASSERT_EQ(found.size(), 1u);
    const MemoryUnit &unit = found[0].unit;
    EXPECT_EQ(unit.sourceLanguage, "en");
    EXPECT_EQ(unit.targetLanguage, "de");
    EXPECT_EQ(unit.file, own.dir.file("German.kvl"));
    EXPECT_EQ(unit.index, 15);
    EXPECT_EQ(unit.added, 0);
    EXPECT_EQ(unit.lastUsed, Now - 1);

    // What was typed comes before what the file held, at the same score.
    own.doc.setDestinationText(11, u"Fehlerbericht senden");
    EXPECT_EQ(own.lookUp(13)[0], "100 Submit Bug Report → Fehlerbericht senden (this file)");
    EXPECT_EQ(own.lookUp(13)[1], "100 Submit Bug Report → Fehler melden (this file)");
}

// Every way a translation changes is seen by the next lookup: while the index is still being
// built (the changed entries are looked through) and once it is complete.
TEST(DocumentMemory, EveryChangeOfATranslationIsSuggestedAtOnce)
{
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "built" : "while building");
        OwnEntries own({u"ASubmit Bug Report", u"ASubmit Bug Report", u"AQuit"});
        if (built) {
            ASSERT_TRUE(own.memory->buildSome(1000));
        }
        const std::string melden = "100 Submit Bug Report → Fehler melden (this file)";
        const std::string senden = "100 Submit Bug Report → Fehlerbericht senden (this file)";
        const struct {
            const char *step;
            std::function<void(Document &)> make;
            std::vector<std::string> expected;
        } steps[] = {
            {"typed", [](Document &d) { d.setDestinationText(10, u"Fehler melden"); }, {melden}},
            {"typed again",
             [](Document &d) { d.setDestinationText(10, u"Fehlerbericht senden"); },
             {senden}},
            {"cleared", [](Document &d) { d.setDestinationText(10, u""); }, {}},
            {"undone", [](Document &d) { d.undo(); }, {senden}},
            {"redone", [](Document &d) { d.redo(); }, {}},
            {"replaced",
             [](Document &d) {
                 d.changeLines("replace", {{10, u"AFehler melden"}});
             },
             {melden}},
            {"marked for review", [](Document &d) { d.setNeedsReview(10, true); }, {}},
            {"translated again", [](Document &d) { d.setNeedsReview(10, false); }, {melden}},
        };
        for (const auto &step : steps) {
            step.make(own.doc);
            EXPECT_EQ(own.lookUp(11), step.expected) << step.step;
        }
        // Nothing else is found, and the quiet entry stays quiet.
        EXPECT_TRUE(own.lookUp(12).empty());
        own.memory->buildSome(1000);
        EXPECT_EQ(own.lookUp(11), std::vector<std::string>{melden});
    }
}

// New or Open starts over: the earlier file's translations are no longer suggested.
TEST(DocumentMemory, OpenStartsOver)
{
    OwnEntries own({u"ASubmit Bug Report", u"ASubmit Bug Report"});
    own.memory->buildSome(1000);
    own.doc.setDestinationText(10, u"Fehler melden");
    ASSERT_EQ(own.lookUp(11).size(), 1u);
    writeFile(own.dir.file("French.kvl"), kvl(headed({u"", u"ASignaler un bogue"})));
    own.ui.saveAnswers.push_back(false);
    own.doc.openFile(own.dir.file("French.kvl"));
    EXPECT_FALSE(own.memory->built());
    EXPECT_TRUE(own.lookUp(10).empty());
    own.memory->buildSome(1000);
    EXPECT_EQ(own.lookUp(10),
              (std::vector<std::string>{"100 Submit Bug Report → Signaler un bogue (this file)"}));
}

// The index plans its candidates as a store does and must find what a scan of every translated
// entry finds: the same scores, in the same order, at each minimum score.
TEST(DocumentMemory, FindsWhatAScanOfTheEntriesFinds)
{
    std::mt19937 random(7);
    const auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    const std::vector<std::u16string> words = {
        u"open", u"file", u"the", u"save", u"Close", u"window", u"new",  u"folder", u"a",
        u"all",  u"%1",   u"of",  u"to",   u"edit",  u"View",   u"help", u"&Quit",  u"..."};
    const auto sentence = [&] {
        std::u16string text;
        for (std::size_t n = 1 + pick(7); n > 0; --n)
            text += (text.empty() ? u"" : u" ") + words[pick(words.size())];
        return text;
    };
    std::vector<std::u16string> sources, dests;
    for (int i = 0; i < 600; ++i) {
        sources.push_back(u"A" + sentence());
        // Two in three translated, some with the same texts as another.
        dests.push_back(i % 3 == 2 ? u"" : u"AT" + std::u16string(1, char16_t(u'a' + i % 5)));
    }
    OwnEntries own(sources, dests);
    // Built in small slices, as the window builds it.
    int slices = 1;
    while (!own.memory->buildSome(7))
        ++slices;
    EXPECT_GT(slices, 80);
    const auto compare = [&](const std::u16string &text, int except) {
        std::vector<MemoryUnit> scanned;
        std::set<std::u16string> seen;
        for (int entry = 10; entry < 610; ++entry) {
            const std::u16string_view dest = own.doc.destLines().line(entry);
            const std::u16string source(own.doc.sourceLines().line(entry).substr(1));
            if (entry == except || dest.size() < 2 ||
                !seen.insert(source + u'\0' + std::u16string(dest.substr(1))).second)
                continue;
            scanned.push_back(
                {"en", "de", source, std::u16string(dest.substr(1)), "", entry, 0, Now});
        }
        for (const int minScore : {60, 75, 100}) {
            std::vector<Suggestion> expected = rankSuggestions(scanned, text, minScore, 5);
            for (Suggestion &s : expected)
                s.fromThisFile = true;
            EXPECT_EQ(listed(own.memory->suggestions(EnDe, matchText(text), except, Now, minScore)),
                      listed(expected))
                << utf8Of(text) << " at " << minScore;
        }
    };
    for (int q = 0; q < 200; ++q) {
        const int except = 10 + int(pick(sources.size()));
        compare(q % 2 ? sources[std::size_t(except - 10)].substr(1) : sentence(), except);
    }
    // Texts of marks and placeholders with one word, or none: many entries share the marks, and
    // only those that share the word (or the whole text but for case and spaces) may be
    // suggested.
    const std::vector<std::u16string> marks = {u"%1", u"..."};
    for (int q = 0; q < 100; ++q) {
        std::vector<std::u16string> parts;
        for (std::size_t n = 1 + pick(5); n > 0; --n)
            parts.push_back(marks[pick(marks.size())]);
        if (q % 5 != 0)
            parts.insert(parts.begin() + std::ptrdiff_t(pick(parts.size() + 1)),
                         words[pick(words.size())]);
        std::u16string text;
        for (const std::u16string &part : parts)
            text += (text.empty() ? u"" : u" ") + part;
        compare(text, 10 + int(pick(sources.size())));
    }
}

// A word thousands of entries hold is not read for every candidate; the few that share only the
// text's placeholders and marks are still told from those that share the word as well.
TEST(DocumentMemory, ACommonWordIsLookedForAmongTheCandidates)
{
    std::vector<std::u16string> sources(3000, u"Athe end"), dests(3000, u"");
    sources.insert(sources.end(), {u"A%2 ... the", u"A%2 ... %3", u"A%2 the"});
    dests.insert(dests.end(), {u"AT1", u"AT2", u"AT3"});
    OwnEntries own(sources, dests);
    own.memory->buildSome(100000);
    EXPECT_EQ(listed(own.memory->suggestions(EnDe, matchText(u"%2 ... the"), -1, Now)),
              (std::vector<std::string>{"100 %2 ... the → T1 (this file)",
                                        "66 %2 the → T3 (this file)"}));
}

// The store's answers and the file's are ranked together by score; a unit both hold is shown
// once, as this file's, and no more than five are shown.
TEST(DocumentMemory, MergesWithTheStoresAnswers)
{
    TempDir dir;
    SqliteMemoryStore store(dir.file("memory.sqlite"));
    store.add(
        {{"en", "de", u"Submit Bug Report", u"Fehler melden", "Other.kvl", 3, 100, 100},
         {"en", "de", u"Submit Bug Reports", u"Fehlerberichte senden", "Other.kvl", 4, 100, 100},
         {"en", "de", u"Submit a new Bug Report", u"Neuen Fehler melden", "Other.kvl", 5, 100, 100},
         {"en", "de", u"Submit &Bug Report", u"&Fehler melden", "Other.kvl", 6, 100, 100}});
    OwnEntries own({u"ASubmit Bug Report", u"ASubmit the Bug Report", u"ASubmit Bug Report"},
                   {u"AFehler melden", u"ADen Fehler melden", u""});
    own.memory->buildSome(1000);
    const MatchText text = matchText(u"Submit Bug Report");
    const std::vector<Suggestion> merged =
        mergeSuggestions(suggestions(store, EnDe, text.text),
                         own.memory->suggestions(EnDe, text, 12, Now), text, EnDe);
    EXPECT_EQ(listed(merged),
              (std::vector<std::string>{"100 Submit Bug Report → Fehler melden (this file)",
                                        "99 Submit &Bug Report → &Fehler melden",
                                        "75 Submit the Bug Report → Den Fehler melden (this file)",
                                        "66 Submit Bug Reports → Fehlerberichte senden",
                                        "60 Submit a new Bug Report → Neuen Fehler melden"}));
    EXPECT_EQ(merged[0].unit.file, own.dir.file("German.kvl"));

    std::vector<Suggestion> many;
    for (int i = 0; i < 6; ++i)
        many.push_back({80,
                        {"en", "de", u"Submit Bug Report " + std::u16string(1, char16_t(u'a' + i)),
                         u"x", "", -1, 0, 0},
                        u"x",
                        false,
                        false});
    EXPECT_EQ(mergeSuggestions(many, {}, text, EnDe).size(), DefaultSuggestionCount);
}

// Merged, the answers keep the order the store gives them for the document's project: at equal
// scores the document's own and a unit from a file beside it come before one from elsewhere,
// however much later that one was used.
TEST(DocumentMemory, MergedSuggestionsPreferTheDocumentsProject)
{
    OwnEntries own({u"ASubmit Bug Reports"}, {u"ADen Fehler melden"});
    own.memory->buildSome(1000);
    const std::string project = projectFolderOf(own.doc.destinationPath());
    TempDir dir;
    SqliteMemoryStore store(dir.file("memory.sqlite"));
    store.add({{"en", "de", u"Submit Bug Reports", u"Berichte senden", own.dir.file("Other.kvl"), 3,
                100, 100},
               {"en", "de", u"Submit Bug Reports", u"Berichte melden", "/elsewhere/Other.kvl", 3,
                100, Now + 50}});
    const MatchText text = matchText(u"Submit Bug Report");
    const std::vector<Suggestion> merged = mergeSuggestions(
        suggestions(store, EnDe, text.text, DefaultMinScore, DefaultSuggestionCount, project),
        own.memory->suggestions(EnDe, text, -1, Now), text, EnDe, DefaultMinScore,
        DefaultSuggestionCount, project);
    EXPECT_EQ(listed(merged),
              (std::vector<std::string>{"66 Submit Bug Reports → Den Fehler melden (this file)",
                                        "66 Submit Bug Reports → Berichte senden",
                                        "66 Submit Bug Reports → Berichte melden"}));
}
