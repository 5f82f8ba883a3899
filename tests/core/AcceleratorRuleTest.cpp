// Every reader of accelerators reads a text as Accelerator.h does: the translation checks, the
// memory's tokens and score, and the words the spell check is asked about.
#include "document/Accelerator.h"
#include "document/TranslationChecks.h"
#include "memory/MatchScore.h"
#include "memory/MemoryTokens.h"
#include "spelling/CheckedWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace verbalis;

namespace
{

std::string utf8(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::u16string withoutSpaces(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        if (!isAmpersandSpace(c))
            out += c;
    return out;
}

// The text with its accelerators' "&" deleted and every other "&" as written.
std::u16string withoutAcceleratorMarks(std::u16string_view text)
{
    std::u16string out;
    std::size_t from = 0;
    forEachAmpersand(text, [&](Ampersand ampersand) {
        if (ampersand.kind != AmpersandKind::Accelerator)
            return;
        out.append(text.substr(from, ampersand.position - from));
        from = ampersand.position + 1;
    });
    return out.append(text.substr(from));
}

int score(std::u16string_view a, std::u16string_view b)
{
    return matchScore(matchText(a), matchText(b));
}

} // namespace

TEST(AcceleratorRule, EveryReaderReadsTheSameAmpersands)
{
    struct Case {
        const char16_t *text;
        std::vector<std::size_t> accelerators; // where the accelerators' "&" stand
        const char16_t *shown;
        const char16_t *words; // the spell check's words, "|" between them
    };
    const Case cases[] = {
        {u"&File", {0}, u"File", u"File"},
        {u"Da&tei speichern", {2}, u"Datei speichern", u"Datei|speichern"},
        {u"&\u00DCber", {0}, u"\u00DCber", u"\u00DCber"},
        // "&&" is an ampersand, and so is a lone "&" before a space or at the end.
        {u"Salz && Pfeffer", {}, u"Salz & Pfeffer", u"Salz|Pfeffer"},
        {u"&&Datei", {}, u"&Datei", u"Datei"},
        {u"Tom & Jerry", {}, u"Tom & Jerry", u"Tom|Jerry"},
        {u"Tom &\u00A0Jerry", {}, u"Tom &\u00A0Jerry", u"Tom|Jerry"},
        {u"& Co", {}, u"& Co", u"Co"},
        {u"Speichern &", {}, u"Speichern &", u"Speichern"},
        // Pairs are read from the left: "&&" then an accelerator.
        {u"ab&&&cd", {4}, u"ab&cd", u"ab|cd"},
        {u"R&&D-Abteilung", {}, u"R&D-Abteilung", u"Abteilung"},
        // A digit or a punctuation mark is marked as a letter is.
        {u"Seite &1 von 3", {6}, u"Seite 1 von 3", u"Seite|von"},
        {u"Wirklich&?", {8}, u"Wirklich?", u"Wirklich"},
        {u"&Neu &laden", {0, 5}, u"Neu laden", u"Neu|laden"},
    };
    for (const Case &c : cases) {
        const std::u16string_view text = c.text;
        SCOPED_TRACE(utf8(text));

        // The rule itself.
        std::vector<std::size_t> accelerators;
        forEachAmpersand(text, [&accelerators](Ampersand ampersand) {
            if (ampersand.kind == AmpersandKind::Accelerator)
                accelerators.push_back(ampersand.position);
        });
        EXPECT_EQ(accelerators, c.accelerators);
        EXPECT_EQ(shownText(text), c.shown);
        EXPECT_EQ(acceleratorCount(text), static_cast<int>(c.accelerators.size()));

        // The check: an accelerator problem against a text without any.
        const TranslationCheck &check = translationCheck(ProblemKind::Accelerator);
        EXPECT_EQ(check.differs(text, u"Text"), !c.accelerators.empty());
        EXPECT_EQ(check.describe(text, u"Text"),
                  "source " + std::to_string(c.accelerators.size()) + ", translation 0");

        // The memory: the tokens hold what is shown, the key folds it, and deleting the
        // accelerators costs one point.
        std::u16string tokens;
        for (const Token &token : memoryTokens(text))
            tokens += token.text;
        EXPECT_EQ(tokens, withoutSpaces(c.shown));
        EXPECT_EQ(foldedKey(text), foldedToken(withoutSpaces(c.shown)));
        EXPECT_EQ(score(text, withoutAcceleratorMarks(text)), c.accelerators.empty() ? 100 : 99);

        // The spell check: the words, each as the dictionary gets it.
        std::u16string words;
        for (const WordSpan span : checkedWords(text, u""))
            words += (words.empty() ? u"" : u"|") + wordOf(text, span);
        EXPECT_EQ(words, c.words);
    }
}

// "Tom & Jerry": the ampersand is text on every side. The check finds nothing against a
// translation that says "und"; the memory counts it as a token, as it counts "&&".
TEST(AcceleratorRule, ALoneAmpersandIsText)
{
    EXPECT_TRUE(problemsOf(u"Tom & Jerry", u"Tom und Jerry").empty());
    EXPECT_EQ(score(u"Tom && Jerry", u"Tom & Jerry"), 99);
    EXPECT_EQ(score(u"Tom &Jerry", u"Tom Jerry"), 99);
    EXPECT_EQ(score(u"Tom & Jerry", u"Tom Jerry"), 66);
}
