// The words of a translation that are checked, and the verdicts of the real Debian dictionaries
// (en_US, de_DE) on them, one table of texts each.
#include "TestFiles.h"
#include "document/Utf8.h"
#include "spelling/CheckedWords.h"
#include "spelling/Dictionaries.h"
#include "spelling/DocumentSpelling.h"
#include "spelling/SpellChecker.h"
#include "spelling/WordBreaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>

#include <unicode/uchar.h>

using namespace verbalis;

namespace
{

std::string utf8(std::u16string_view text)
{
    std::string out;
    appendUtf8(out, text);
    return out;
}

// The checked words of a text as the spell checker gets them, joined by "|".
std::string checked(std::u16string_view dest, std::u16string_view source = u"")
{
    std::string out;
    for (const WordSpan span : checkedWords(dest, source))
        out += (out.empty() ? "" : "|") + utf8(wordOf(dest, span));
    return out;
}

Dictionary systemDictionary(const char *name)
{
    std::optional<Dictionary> found =
        dictionaryFor(name, installedDictionaries({"/usr/share/hunspell"}));
    if (!found)
        ADD_FAILURE() << name << " is missing: run scripts/install-deps.sh";
    return found.value_or(Dictionary{});
}

struct SpellCase {
    const char16_t *dest;
    const char16_t *source;
    const char *marked; // the misspelled words, joined by "|"
};

void expectMarked(const char *dictionary, std::initializer_list<SpellCase> cases)
{
    DocumentSpelling spelling(systemDictionary(dictionary), nullptr);
    for (const SpellCase &c : cases)
        spelling.misspelled(c.dest, c.source); // queues the words
    spelling.waitForVerdicts();
    for (const SpellCase &c : cases) {
        SCOPED_TRACE(utf8(c.dest));
        std::string marked;
        for (const WordSpan span : spelling.misspelled(c.dest, c.source))
            marked += (marked.empty() ? "" : "|") +
                      utf8(std::u16string_view(c.dest).substr(span.start, span.length));
        EXPECT_EQ(marked, c.marked);
    }
}

} // namespace

TEST(CheckedWords, LeaveOutWhatIsNeverChecked)
{
    struct Case {
        const char16_t *dest;
        const char16_t *source;
        const char *words;
    };
    const Case cases[] = {
        {u"Open the fiel", u"", "Open|the|fiel"},
        // Placeholders and printf conversions, with or without a letter right behind.
        {u"Copy %1 of %2 fiels", u"", "Copy|of|fiels"},
        {u"%s fiels, %-5.2f%% done, %ld items, %10s", u"", "fiels|done|items"},
        {u"%1files", u"", ""},
        // Accelerators: before a word, inside one, and "&&" as an ampersand.
        {u"&Datei", u"", "Datei"},
        {u"Da&tei speichern", u"", "Datei|speichern"},
        {u"Salz && Pfeffer", u"", "Salz|Pfeffer"},
        // Numbers and words with digits.
        {u"Version 2.5 of 10 MP3s for x64", u"", "Version|of|for"},
        // URLs and e-mail addresses.
        {u"See https://example.org/helpp or write to helpp@example.org now", u"",
         "See|or|write|to|now"},
        {u"Visit www.exmaple.com", u"", "Visit"},
        // Words in capitals only.
        {u"Press OK or ESCAPE, not Escape", u"", "Press|or|not|Escape"},
        // Words of the source text: names and product terms stay as they are.
        {u"Kestrova Verbalis beenden", u"Quit Kestrova Verbalis", "beenden"},
        {u"Verbalisierung", u"Verbalis", "Verbalisierung"},
        {u"\u00D6l und Motor", u"Motor\u00F6l? \u00D6l!", "und|Motor"},
        {u"Datei Kestrova's Fenster", u"Datei-Manager: Kestrova's window", "Fenster"},
        {u"eins zwei Kestrova",
         u"a b c d e f g h i j k l m n o p q r s t u v w x y z ab ac ad ae "
         u"af ag ah ai Kestrova zwei",
         "eins"},
        // Apostrophes keep a word whole; hyphens split it.
        {u"don't and don\u2019t", u"", "don't|and|don\u2019t"},
        {u"Benutzer-Konfiguration", u"", "Benutzer|Konfiguration"},
        // A decomposed umlaut stays in its word.
        {u"Gro\u0308\u00DFe", u"", "Gro\u0308\u00DFe"},
        {u"", u"", ""},
        {u"   ... !", u"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(utf8(c.dest));
        EXPECT_EQ(checked(c.dest, c.source), c.words);
    }
}

TEST(CheckedWords, SpansCoverTheWordAndItsAccelerator)
{
    const std::u16string text = u"&Datei Da&tei";
    const std::vector<WordSpan> spans = checkedWords(text, u"");
    EXPECT_EQ(spans, (std::vector<WordSpan>{{1, 5}, {7, 6}}));
}

TEST(DocumentSpelling, MarksWhatTheEnglishDictionaryLacks)
{
    expectMarked("en_US", {
                              {u"Open the fiel", u"", "fiel"},
                              {u"Don't save the chnages", u"", "chnages"},
                              {u"don\u2019t", u"", ""},
                              {u"Copy %1 of %2 items", u"", ""},
                              {u"&Open recnt", u"", "recnt"},
                              {u"Frobnicate the widget", u"Frobnicate", ""},
                          });
}

TEST(DocumentSpelling, MarksWhatTheGermanDictionaryLacks)
{
    expectMarked("de_DE", {
                              {u"&Datei \u00F6ffnen", u"", ""},
                              {u"Da&tei", u"", ""},
                              {u"Dtei \u00F6ffnen", u"", "Dtei"},
                              // Composed and decomposed umlauts are the same word.
                              {u"Gr\u00F6\u00DFe", u"", ""},
                              {u"Gro\u0308\u00DFe", u"", ""},
                              {u"Gro\u0308sse", u"", "Gro\u0308sse"},
                              {u"E-Mail-Adresse", u"", ""},
                              {u"Konfigurtion speichern", u"", "Konfigurtion"},
                              {u"%1 Dateien gel\u00F6scht", u"", ""},
                              // The English dictionary is not asked: "file" is no German word.
                              {u"Datei file", u"", "file"},
                          });
}

TEST(DocumentSpelling, SuggestsAndIgnores)
{
    DocumentSpelling spelling(systemDictionary("de_DE"), nullptr);
    const std::vector<std::u16string> suggestions = spelling.suggestions(u"Konfigurtion");
    ASSERT_FALSE(suggestions.empty());
    EXPECT_LE(suggestions.size(), 5u);
    EXPECT_EQ(suggestions.front(), u"Konfiguration");

    spelling.misspelled(u"Konfigurtion", u"");
    spelling.waitForVerdicts();
    EXPECT_EQ(spelling.misspelled(u"Konfigurtion", u"").size(), 1u);
    spelling.ignore(u"Konfigurtion");
    EXPECT_TRUE(spelling.misspelled(u"Konfigurtion", u"").empty());
}

TEST(SpellChecker, ADictionaryInAnotherEncodingGetsAndGivesItsOwnBytes)
{
    // Hunspell compares bytes in the dictionary's encoding: UTF-8 words are converted for it.
    test::TempDir dir;
    test::writeFile(dir.file("xx_XX.aff"), "SET ISO8859-1\nTRY \xF6\xDF\n");
    test::writeFile(dir.file("xx_XX.dic"), "2\nGr\xF6\xDF"
                                           "e\nStra\xDF"
                                           "e\n");
    const std::unique_ptr<SpellChecker> checker =
        SpellChecker::open({"xx_XX", dir.file("xx_XX.aff"), dir.file("xx_XX.dic")});
    EXPECT_TRUE(checker->isCorrect(u"Gr\u00F6\u00DFe"));
    EXPECT_TRUE(checker->isCorrect(u"Gro\u0308\u00DFe"));
    EXPECT_FALSE(checker->isCorrect(u"Grosse"));
    EXPECT_FALSE(checker->isCorrect(u"Gr\u0151\u00DFe")); // a letter Latin-1 lacks
    const std::vector<std::u16string> suggestions = checker->suggestions(u"Gr\u00F6sse");
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"Gr\u00F6\u00DFe"),
              suggestions.end());
    checker->accept(u"Stra\u00DFenbahn");
    checker->accept(u"\u0150rs");
    EXPECT_TRUE(checker->isCorrect(u"Stra\u00DFenbahn"));
    EXPECT_TRUE(checker->isCorrect(u"\u0150rs"));
}

TEST(WordBreaks, TheTableFindsTheWordsIcuFinds)
{
    // Random texts over the characters the table knows, with the ones whose rules join words
    // (apostrophes, full stops, "·", "_", commas between digits) often: the table must give what
    // ICU gives, text by text.
    const std::u16string alphabet =
        u"aZ\u00C9éß\u0101\u0100\u024F\u00AA\u00B5\u00BA09_.'\u2019\u2018\u2024"
        u"\u00B7\u2027,;: -!?%&@w\"\u201E\u201C\u2026\u00D7\u00F7\u20AC"
        u"\u00A0\t";
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        for (unsigned n = random() % 12; n > 0; --n)
            text += alphabet[random() % alphabet.size()];
        std::vector<WordSpan> byTable, byIcu, plain;
        ASSERT_TRUE(letterWordsByTable(text, byTable));
        letterWordsByIcu(text, byIcu);
        ASSERT_EQ(byTable, byIcu) << utf8(text);
        // The fast road of checkedWords: the same words, those without a lower-case letter left
        // out.
        if (plainCheckedWords(text, plain)) {
            std::erase_if(byIcu, [&text](WordSpan span) {
                return std::none_of(text.begin() + span.start,
                                    text.begin() + span.start + span.length,
                                    [](char16_t c) { return u_islower(c); });
            });
            ASSERT_EQ(plain, byIcu) << utf8(text);
        }
    }
    // What the table does not know goes to ICU: a soft hyphen, combining marks, other scripts.
    std::vector<WordSpan> words;
    for (const char16_t *text :
         {u"Wort\u00ADtrennung", u"Gro\u0308\u00DFe", u"\u0424\u0430\u0439\u043B"})
        EXPECT_FALSE(letterWordsByTable(text, words));
    letterWords(u"Wort\u00ADtrennung", words);
    EXPECT_EQ(words, (std::vector<WordSpan>{{0, 13}}));
}
