// The tokens of a memory text, the score of a match and the adaptation of its translation, as
// tables of texts.
#include "document/Utf8.h"
#include "memory/MatchScore.h"

#include <gtest/gtest.h>

using namespace verbalis;

namespace
{

// The tokens of a text as "W:word N:1 P:%1 .:?", each with its kind.
std::string tokensOf(std::u16string_view text)
{
    std::string out;
    for (const Token &token : memoryTokens(text)) {
        static constexpr const char *Kinds[] = {"W:", "N:", "P:", ".:"};
        out += (out.empty() ? "" : " ") + std::string(Kinds[static_cast<int>(token.kind)]) +
               utf8Of(token.text);
    }
    return out;
}

int score(std::u16string_view a, std::u16string_view b)
{
    return matchScore(matchText(a), matchText(b));
}

} // namespace

TEST(MemoryTokens, WordsNumbersPlaceholdersAndMarks)
{
    const struct {
        const char16_t *text;
        const char *tokens;
    } cases[] = {
        {u"Open &file...", "W:Open W:file .:..."},
        {u"Da&tei", "W:Datei"},
        {u"&1 Page", "N:1 W:Page"},
        {u"Tom && Jerry", "W:Tom .:& W:Jerry"},
        {u"Tom & Jerry &", "W:Tom .:& W:Jerry .:&"},
        {u"Delete 1,000 files (2.5 MB)?", "W:Delete N:1,000 W:files .:( N:2.5 W:MB .:) .:?"},
        {u"Version 3.", "W:Version N:3 .:."},
        {u"%1 of %2: %-5.2f%%", "P:%1 W:of P:%2 .:: P:%-5.2f P:%%"},
        {u"Done: 100%", "W:Done .:: N:100 .:%"},
        {u"mp3 3D snake_case", "W:mp3 N:3 W:D W:snake_case"},
        {u"Größe:\u00A05\u202FMB", "W:Größe .:: N:5 W:MB"},
        {u"«Ça va» — oui…", ".:« W:Ça W:va .:» .:— W:oui .:…"},
        {u"保存文件", "W:保 W:存 W:文 W:件"},
        {u"Line one\u2028line two", "W:Line W:one W:line W:two"},
        {u"\U0001F600 ok", ".:\U0001F600 W:ok"},
        // a mark repeated is one token; different marks are one each
        {u"--- separator ---", ".:--- W:separator .:---"},
        {u"Wait… (!?)", "W:Wait .:… .:( .:! .:? .:)"},
        // a placeholder, or a conversion, followed by letters: the letters are a word
        {u"Huge (%1x%2)", "W:Huge .:( P:%1 W:x P:%2 .:)"},
        {u"%1s and %12px, %sfoo", "P:%1 W:s W:and P:%12 W:px .:, P:%s W:foo"},
        {u"%5.2f%% %ld %1.png", "P:%5.2f P:%% P:%ld P:%1 .:. W:png"},
        {u"  \t ", ""},
        {u"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokensOf(c.text), c.tokens) << utf8Of(c.text);
}

TEST(MatchScore, AbsoluteScoresOfPairs)
{
    const struct {
        const char16_t *memory;
        const char16_t *current;
        int score;
    } cases[] = {
        // identical, also once both are in Normalization Form C
        {u"Open file", u"Open file", 100},
        {u"Cafe\u0301 menu", u"Caf\u00E9 menu", 100},
        {u"", u"", 100},
        // identical but for case, accelerator or spaces
        {u"Open File", u"open file", 99},
        {u"&Open file", u"Open file", 99},
        {u"Open &file", u"&Open file", 99},
        {u"Open  file ", u"Open file", 99},
        {u"File :", u"File:", 99},
        {u"&Save AS", u"save as", 99},
        // one token of four, three, two changed
        {u"Save the current file", u"Save the selected file", 75},
        {u"Delete selected rows", u"Delete selected columns", 66},
        {u"Save changes?", u"Save changes.", 66},
        {u"Open file", u"Close file", 50},
        // numbers and placeholders count as tokens
        {u"Delete 3 files", u"Delete 5 files", 66},
        {u"%1 of %2 done", u"%1 of %3 done", 75},
        // one token more or less
        {u"a b c d e f g h i j", u"a b c d e f g h i", 90},
        {u"Open", u"Open...", 50},
        // reordered words: two edits each
        {u"one two three four five", u"one three two four five", 60},
        {u"red green blue", u"blue green red", 33},
        // a case change inside a longer difference is a changed token
        {u"Open File now", u"open files now", 33},
        // nothing in common
        {u"", u"Open", 0},
        {u"Open", u"Schließen", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(score(c.memory, c.current), c.score)
            << utf8Of(c.memory) << " / " << utf8Of(c.current);
        EXPECT_EQ(score(c.current, c.memory), c.score) << "reversed: " << utf8Of(c.memory);
    }
}

TEST(MatchScore, TranslationsAdaptedToNumbersAndPlaceholders)
{
    const struct {
        const char16_t *memorySource;
        const char16_t *translation;
        const char16_t *current;
        const char16_t *offered;
        bool adapted;
    } cases[] = {
        {u"Delete 3 files", u"3 Dateien löschen", u"Delete 5 files", u"5 Dateien löschen", true},
        {u"Move 2 of 2", u"2 von 2 verschieben", u"Move 3 of 3", u"3 von 3 verschieben", true},
        {u"%1 of %2", u"%1 von %2", u"%2 of %1", u"%2 von %1", true},
        {u"%s: %d items", u"%s: %d Elemente", u"%s: %ld items", u"%s: %ld Elemente", true},
        {u"Copied 1,000 rows in 2.5 s", u"1,000 Zeilen in 2.5 s kopiert",
         u"Copied 20 rows in 0.5 s", u"20 Zeilen in 0.5 s kopiert", true},
        // not one to one: 1 would become both 1 and 2
        {u"Page 1 of 1", u"Seite 1 von 1", u"Page 1 of 2", u"Seite 1 von 1", false},
        // two values would become one
        {u"Page 1 of 2", u"Seite 1 von 2", u"Page 3 of 3", u"Seite 1 von 2", false},
        // the translation spells the number out
        {u"Copy 2 files", u"Zwei Dateien kopieren", u"Copy 3 files", u"Zwei Dateien kopieren",
         false},
        // a different count or kind of values
        {u"Delete 3 files", u"3 Dateien löschen", u"Delete 3 of 5 files", u"3 Dateien löschen",
         false},
        {u"Wait 5 seconds", u"5 Sekunden warten", u"Wait %1 seconds", u"5 Sekunden warten", false},
        // nothing differs
        {u"Delete 3 files", u"3 Dateien löschen", u"Remove 3 files", u"3 Dateien löschen", false},
        // "%1" next to a letter stays a placeholder of its own when it is replaced
        {u"Size %1x%2", u"Größe %1x%2", u"Size %3x%4", u"Größe %3x%4", true},
        // a value that would run into the digits beside it
        {u"Wait %d s", u"%d0 s warten", u"Wait %1 s", u"%d0 s warten", false},
        // a number inside a word is no number of its own
        {u"Play 2 mp3 files", u"2 mp3-Dateien abspielen", u"Play 4 mp3 files",
         u"4 mp3-Dateien abspielen", true},
    };
    for (const auto &c : cases) {
        const AdaptedTranslation result =
            adaptTranslation(matchText(c.memorySource), c.translation, matchText(c.current));
        EXPECT_EQ(utf8Of(result.text), utf8Of(c.offered)) << utf8Of(c.current);
        EXPECT_EQ(result.adapted, c.adapted) << utf8Of(c.current);
    }
}
