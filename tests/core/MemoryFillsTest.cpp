// What the memory offers and what Pre-translate fills for texts that real user interfaces hold:
// marks, numbers and placeholders that make no lesser match on their own, "%1x%2" and its
// neighbours,
// translations adapted only where nothing else changes, and exact matches that disagree.
#include "TestFiles.h"

#include "document/Utf8.h"
#include "memory/MemorySuggestions.h"
#include "memory/Pretranslation.h"
#include "memory/ProjectUnits.h"
#include "memory/SqliteMemoryStore.h"

#include <gtest/gtest.h>

using namespace verbalis;
using verbalis::test::TempDir;

namespace
{

const LanguagePair EnDe{"en", "de"};

class MemoryFills : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string other = dir.file("other/German.kvl");
        const auto unit = [](std::u16string source, std::u16string translation, std::string file,
                             std::int64_t used) {
            MemoryUnit made;
            made.sourceLanguage = "en";
            made.targetLanguage = "de";
            made.source = std::move(source);
            made.translation = std::move(translation);
            made.file = std::move(file);
            made.index = 10;
            made.added = 100;
            made.lastUsed = used;
            return made;
        };
        store.add({
            unit(u"Configure Email...", u"E-Mail einrichten ...", other, 100),
            unit(u"--- No Tip ---", u"--- Kein Tipp ---", other, 100),
            unit(u"Save...", u"Speichern ...", other, 100),
            unit(u"Huge (%1x%2)", u"Riesig (%1×%2)", other, 100),
            unit(u"%1 x %2 pixels", u"%1 x %2 Pixel", other, 100),
            unit(u"Delete 3 files", u"3 Dateien löschen", other, 100),
            unit(u"50%", u"50 %", other, 100),
            unit(u"(%s)", u"(%s)", other, 100),
            unit(u"Open file", u"Datei öffnen", other, 100),
            // Exact matches that disagree: one of this project, used long ago, and others.
            unit(u"Right", u"Rechts", project, 100),
            unit(u"Right", u"Pfeil rechts", other, 300),
            unit(u"Delete", u"Löschen", other, 500),
            unit(u"Delete", u"Entf", "German.kvl", 200),
        });
    }

    // The suggestions for text as "score:offered", joined by "; ".
    std::string suggested(std::u16string_view text, int minScore, const std::string &folder)
    {
        std::string shown;
        for (const Suggestion &s :
             suggestions(store, EnDe, text, minScore, DefaultSuggestionCount, folder))
            shown += (shown.empty() ? "" : "; ") + std::to_string(s.score) + ":" + utf8Of(s.text);
        return shown;
    }

    // What Pre-translate writes for an entry of text: "translated: ...", "review: ..." or "".
    std::string filled(std::u16string_view text, int minScore, bool reviewExact = false)
    {
        PretranslationOptions options;
        options.minScore = minScore;
        options.reviewExact = reviewExact;
        options.projectFolder = projectFolderOf(project);
        const PretranslationResult result =
            pretranslate({{10, u"\x02" + std::u16string(text)}}, nullptr, store, EnDe, options);
        if (result.lines.empty())
            return "";
        const std::u16string &line = result.lines.front().second;
        return (line.front() == u'\x02' ? "translated: " : "review: ") + utf8Of(line.substr(1));
    }

    TempDir dir;
    const std::string project = dir.file("kde/German.kvl");
    SqliteMemoryStore store{dir.file("memory.sqlite")};
};

} // namespace

TEST_F(MemoryFills, RealTextsGetOnlyTheFillsTheyShould)
{
    const struct {
        const char16_t *text;
        int minScore;
        const char *suggested;
        const char *filled;
    } cases[] = {
        // "..." is one mark, and a mark shared is no match: before, 60 and 75
        {u"&Browse...", 50, "", ""},
        {u"--- separator ---", 50, "", ""},
        {u"Sheet...", 50, "", ""},
        // numbers, placeholders and marks alone share no word: only the same text is a match
        {u"75%", 50, "", ""},
        {u"(%d)", 50, "", ""},
        {u"( %s )", 50, "99:(%s)", "review: (%s)"},
        // %1 paired with both %1 and %2: the translation as stored, never "Riesig (%2×%2)"
        {u"Huge (%1x%1)", 60, "83:Riesig (%1×%2)", "review: Riesig (%1×%2)"},
        {u"Huge (%3x%4)", 60, "66:Riesig (%3×%4)", "review: Riesig (%3×%4)"},
        // "%1x%2" is %1, "x" and %2: nothing to adapt, and no stray "x"
        {u"%1x%2 pixels", 60, "99:%1 x %2 Pixel", "review: %1 x %2 Pixel"},
        {u"Delete 5 files", 60, "66:5 Dateien löschen", "review: 5 Dateien löschen"},
        // several exact translations: all offered, this project's first, filled for review
        {u"Right", 100, "100:Rechts; 100:Pfeil rechts", "review: Rechts"},
        {u"Delete", 100, "100:Löschen; 100:Entf", "review: Löschen"},
        {u"Open file", 100, "100:Datei öffnen", "translated: Datei öffnen"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(utf8Of(c.text));
        EXPECT_EQ(suggested(c.text, c.minScore, projectFolderOf(project)), c.suggested);
        EXPECT_EQ(filled(c.text, c.minScore), c.filled);
    }
}

TEST_F(MemoryFills, TheProjectsExactMatchComesFirstThenTheLastUsed)
{
    // From another folder, or with no project, the last used comes first; a unit that records
    // only a file's name belongs to no project, even one of that name.
    EXPECT_EQ(suggested(u"Right", 100, projectFolderOf(dir.file("third/German.kvl"))),
              "100:Pfeil rechts; 100:Rechts");
    EXPECT_EQ(suggested(u"Right", 100, ""), "100:Pfeil rechts; 100:Rechts");
    EXPECT_EQ(suggested(u"Delete", 100, projectFolderOf("German.kvl")), "100:Löschen; 100:Entf");
    // The same folder written another way is the same project.
    EXPECT_EQ(suggested(u"Right", 100, projectFolderOf(dir.file("kde/../kde/./German.kvl"))),
              "100:Rechts; 100:Pfeil rechts");
}

TEST_F(MemoryFills, EveryExactFillMayBeMarkedForReview)
{
    EXPECT_EQ(filled(u"Open file", 100, true), "review: Datei öffnen");

    PretranslationOptions options;
    options.reviewExact = true;
    const std::vector<PretranslationEntry> entries = {
        {10, u"\x02Open file"}, {11, u"\x02Right"}, {12, u"\x01Right"}, {13, u"\x02Quit"}};
    const PretranslationResult result = pretranslate(entries, nullptr, store, EnDe, options);
    EXPECT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.exact, 0u);
    EXPECT_EQ(result.needsReview, 2u);
    EXPECT_EQ(result.exactForReview, 2u);
    // U+0001 leaves no marker for review below it: an exact fill for review stays empty.
    EXPECT_EQ(result.withoutReviewMarker, 1u);

    // Without the option, the agreeing exact match counts as translated and the others do not.
    options.reviewExact = false;
    const PretranslationResult plain = pretranslate(entries, nullptr, store, EnDe, options);
    EXPECT_EQ(plain.exact, 1u);
    EXPECT_EQ(plain.needsReview, 1u);
    EXPECT_EQ(plain.exactForReview, 1u);
    EXPECT_EQ(plain.withoutReviewMarker, 1u);
}
