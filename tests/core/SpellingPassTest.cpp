// The background pass over a whole document and the spelling flags it leaves.
#include "TestFiles.h"

#include "document/LineList.h"
#include "document/TranslationProgress.h"
#include "spelling/Dictionaries.h"
#include "spelling/DocumentSpelling.h"
#include "spelling/SpellingFlags.h"

#include <gtest/gtest.h>

using namespace verbalis;

namespace
{

Dictionary german()
{
    return dictionaryFor("de_DE", installedDictionaries({"/usr/share/hunspell"})).value();
}

} // namespace

namespace
{

// Lines joined as the editor stores them (UTF-16 with U+2028 between lines).
void load(LineList &lines, const std::vector<std::u16string> &texts)
{
    std::u16string joined;
    for (const std::u16string &text : texts)
        joined += (joined.empty() ? u"" : u"\u2028") + text;
    lines.loadFromBytes(verbalis::test::utf16le(joined));
}

DocumentSpelling::Pass runPass(DocumentSpelling &spelling, const LineList &source,
                               const LineList &dest, SpellingFlags &flags)
{
    DocumentSpelling::Pass pass;
    while ((pass = spelling.continueCheck(source, dest, flags, 3)) !=
           DocumentSpelling::Pass::Done) {
        if (pass == DocumentSpelling::Pass::Waiting)
            spelling.waitForVerdicts();
    }
    return pass;
}

} // namespace

TEST(DocumentSpelling, TheBackgroundPassFlagsMisspelledEntries)
{
    std::vector<std::u16string> sourceTexts(10, u"Aheader"), destTexts(10, u"AKonfigurtion");
    sourceTexts.insert(sourceTexts.end(),
                       {u"AOpen", u"ASave", u"A", u"AClose", u"AQuit Verbalis", u"AHelp"});
    destTexts.insert(destTexts.end(), {u"A\u00D6ffnen", u"ASpeichrn", u"ADtei", u"A",
                                       u"AVerbalis beenden", u"aHilfe Konfigurtion"});
    LineList source(1252), dest(1252);
    load(source, sourceTexts);
    load(dest, destTexts);
    TranslationProgress progress;
    progress.rebuild(source, dest);
    const int checksOnly = progress.problemCount();

    SpellingFlags flags;
    DocumentSpelling spelling(german(), nullptr);
    spelling.checkDocument(14, 15);
    runPass(spelling, source, dest, flags);
    // Header lines, entries without source or destination text are not checked; an entry marked
    // for review is.
    std::vector<int> flagged;
    for (int i = 0; i < progress.entryCount(); ++i)
        if (flags.problem(i))
            flagged.push_back(i);
    EXPECT_EQ(flagged, (std::vector<int>{11, 15}));
    EXPECT_EQ(progress.problemCount() + flags.problemCount(), checksOnly + 2);
    EXPECT_EQ(spelling.misspelledWords(source.line(15), dest.line(15)), "Konfigurtion");

    // Only while a dictionary is in use.
    flags.setActive(false);
    EXPECT_EQ(progress.problemCount() + flags.problemCount(), checksOnly);
    EXPECT_FALSE(flags.problem(11));
    flags.setActive(true);

    // An edit: the entry is judged again from the verdicts known.
    dest.replaceLine(11, u"ASpeichern");
    progress.update(11, source.line(11), dest.line(11));
    bool pending = false;
    EXPECT_FALSE(entryMisspelled(spelling, 11, source.line(11), dest.line(11), pending));
    EXPECT_TRUE(pending); // a new word: asked for now, answered later
    spelling.waitForVerdicts();
    flags.set(11, entryMisspelled(spelling, 11, source.line(11), dest.line(11), pending));
    EXPECT_FALSE(pending);
    EXPECT_EQ(progress.problemCount() + flags.problemCount(), checksOnly + 1);

    // Open starts over: the flags go with the old document.
    flags.clear();
    EXPECT_EQ(flags.flaggedCount(), 0);
}

TEST(DocumentSpelling, TheWholeCheckJudgesAsThePassAndNamesEveryWrongWord)
{
    std::vector<std::u16string> sourceTexts(10, u"Aheader"), destTexts(10, u"AKonfigurtion");
    sourceTexts.insert(sourceTexts.end(), {u"AOpen", u"ASave", u"AClose", u"AQuit", u"AHelp"});
    destTexts.insert(destTexts.end(), {u"A\u00D6ffnen", u"ASpeichrn Dtei Speichrn",
                                       u"ASchlie\u00DFen", u"ABe&endn", u"A"});
    LineList source(1252), dest(1252);
    load(source, sourceTexts);
    load(dest, destTexts);

    DocumentSpelling spelling(german(), nullptr);
    SpellingFlags passFlags;
    spelling.checkDocument(0, -1);
    runPass(spelling, source, dest, passFlags);

    // A word known to be wrong before the check: the words after it are judged all the same.
    DocumentSpelling whole(german(), nullptr);
    whole.misspelled(u"Speichrn", u"");
    whole.waitForVerdicts();
    SpellingFlags flags;
    MisspelledWords words;
    whole.checkWholeDocument(source, dest, flags, &words);
    EXPECT_TRUE(flags.active());
    for (int i = 0; i < source.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flags.problem(i), passFlags.problem(i));
        // Header lines are never judged.
        EXPECT_EQ(words.of(i),
                  i < 10 ? "" : spelling.misspelledWords(source.line(i), dest.line(i)));
    }
    EXPECT_EQ(flags.problemCount(), 2);
    EXPECT_EQ(words.of(11), "Speichrn, Dtei");
    EXPECT_EQ(words.of(13), "Beendn");
    EXPECT_EQ(words.of(10), "");
}
