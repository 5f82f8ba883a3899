// The checks of a translation against its source, a table of cases per kind of problem, and the
// per-entry state and counts kept over a whole document.
#include "document/TranslationChecks.h"
#include "document/LineList.h"
#include "document/TranslationProgress.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

using namespace verbalis;

namespace
{

struct CheckCase {
    const char16_t *source;
    const char16_t *translation;
    const char *detail; // nullptr: the texts agree
};

// Runs one check over a table: whether it fires, what it says, and that it fires alone in
// the full set of checks when it is the only difference the case means to show.
void expectCheck(ProblemKind kind, std::initializer_list<CheckCase> cases)
{
    const TranslationCheck &check = translationCheck(kind);
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(testing::Message() << check.name << " case " << (&c - cases.begin()));
        EXPECT_EQ(check.differs(c.source, c.translation), c.detail != nullptr);
        if (c.detail) {
            EXPECT_EQ(check.describe(c.source, c.translation), c.detail);
        }
        EXPECT_EQ((problemMaskOf(c.source, c.translation) & problemBit(kind)) != 0,
                  c.detail != nullptr);
    }
}

} // namespace

TEST(TranslationChecks, PlaceholdersAreComparedAsAMultiset)
{
    expectCheck(ProblemKind::Placeholders,
                {
                    {u"%1 of %2", u"%2 von %1", nullptr},
                    {u"%1 of %2", u"%1 von", "source %1 %2, translation %1"},
                    {u"%1 and %1", u"%1 und", "source %1 %1, translation %1"},
                    {u"Copy", u"Kopie %1", "source none, translation %1"},
                    {u"%99 left", u"%99 übrig", nullptr},
                    {u"%10", u"%1", "source %10, translation %1"},
                    // Two digits at most: %100 is %10 followed by "0".
                    {u"%100", u"%10", nullptr},
                    // %0 is no placeholder, %% is printf's percent sign.
                    {u"%0 %%1", u"", nullptr},
                    {u"50%", u"50 %", nullptr},
                    {u"Timeout: %1s", u"Zeit: %1 s", nullptr},
                    // A placeholder followed by a full stop is still a placeholder.
                    {u"Saved as %1.png", u"Als %1.png gespeichert", nullptr},
                    {u"Saved as %1.png", u"Gespeichert", "source %1, translation none"},
                });
}

// "%" and digits before a conversion letter is a printf conversion with a width, unless the pair
// holds a placeholder and only the reading as a placeholder followed by a letter makes the two
// texts agree. The checks that fire are the ones the case names; the other of the two must
// stay quiet.
TEST(TranslationChecks, DigitsBeforeAConversionLetterAreAWidth)
{
    struct Case {
        const char16_t *source;
        const char16_t *translation;
        ProblemMask mask;
    };
    constexpr ProblemMask Placeholders = problemBit(ProblemKind::Placeholders);
    constexpr ProblemMask Printf = problemBit(ProblemKind::PrintfConversions);
    const Case cases[] = {
        // Width and flags differ, the conversion is the same.
        {u"Total: %10s", u"Gesamt: %-10s", 0},
        {u"%5d files", u"%d Dateien", 0},
        {u"%8.3f|%12ld|%2x", u"%.1f|%ld|%02x", 0},
        {u"%1s %1d %1x", u"%s %d %x", 0},
        // Every C conversion letter takes a width, with any length modifier.
        {u"%2o %2e %2E %2g %2G %2a %2A %2F %2n %2c %2p %2i %2u %2X",
         u"%o %e %E %g %G %a %A %F %n %c %p %i %u %X", 0},
        {u"%3hhd %3hd %3lld %3jd %3zd %3td %3Lf", u"%hhd %hd %lld %jd %zd %td %Lf", 0},
        // The conversion must still agree in kind and order.
        {u"%5d files", u"%5s Dateien", Printf},
        {u"%10s of %3d", u"%3d von %10s", Printf},
        {u"%5ld", u"%5d", Printf},
        // A unit written straight after a placeholder reads as a letter when a placeholder is
        // there and only that makes the texts agree: a translation may put a space before it.
        {u"Timeout: %1s", u"Zeit: %1s", 0},
        {u"Timeout: %1s", u"Zeit: %1 s", 0},
        {u"Width: %1px, %2GB", u"Breite: %1 px, %2 GB", 0},
        {u"%10s|%2d", u"%10 s|%2 d", 0},
        // When neither reading agrees, the width reading is the one reported.
        {u"%1s left", u"%2 übrig", Placeholders | Printf},
        {u"%5d files", u"%s Dateien", Printf},
        // Without a conversion letter after them the digits are a placeholder as before,
        // "%1.png" included (a full stop needs digits to be a precision there).
        {u"%1 of %2", u"%2 von %1", 0},
        {u"%1.png", u"%1.png", 0},
        {u"%1 files", u"%d files", Placeholders | Printf},
        {u"%1y %2q", u"%1 %2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(int(problemMaskOf(c.source, c.translation) & (Placeholders | Printf)),
                  int(c.mask));
    }
    EXPECT_EQ(translationCheck(ProblemKind::PrintfConversions).describe(u"%10s %5ld", u"%-10s"),
              "source %s %ld, translation %s");
    EXPECT_EQ(translationCheck(ProblemKind::Placeholders).describe(u"%1s left", u"%2 übrig"),
              "source none, translation %2");
    EXPECT_EQ(translationCheck(ProblemKind::PrintfConversions).describe(u"%1s left", u"%2 übrig"),
              "source %s, translation none");
}

TEST(TranslationChecks, PrintfConversionsMustKeepTheirOrderAndKind)
{
    expectCheck(ProblemKind::PrintfConversions,
                {
                    {u"%s has %d files", u"%s hat %d Dateien", nullptr},
                    {u"%s has %d files", u"%d Dateien in %s", "source %s %d, translation %d %s"},
                    {u"%s", u"", "source %s, translation none"},
                    // Flags, width and precision may change; the length modifier may not.
                    {u"%-8.3f|%+05d|%#x|%*s|%.*s", u"%f|%d|%x|%s|%s", nullptr},
                    // A percent sign before a word is no conversion with a space flag.
                    {u"100% done", u"100 % erledigt", nullptr},
                    {u"50% discount on %s", u"%s: 50 % Rabatt", nullptr},
                    {u"%ld", u"%d", "source %ld, translation %d"},
                    {u"%lld %hd %zu %hhx", u"%lld %hd %zu %hhx", nullptr},
                    {u"%X %x", u"%x %X", "source %X %x, translation %x %X"},
                    {u"%c %p %u", u"%c %p %u", nullptr},
                    {u"%o %e %g %a", u"%o %e %g %a", nullptr},
                    {u"%Lf %jd %td", u"%f %d %d", "source %Lf %jd %td, translation %f %d %d"},
                    {u"100%%", u"100 %", "source %%, translation none"},
                    // Not conversions: an unknown letter, a lone % at the end, placeholders.
                    {u"%y %q %", u"", nullptr},
                    {u"%1 %2", u"%2 %1", nullptr},
                });
}

TEST(TranslationChecks, AnAcceleratorOnOneSideOnly)
{
    expectCheck(ProblemKind::Accelerator,
                {
                    {u"&File", u"&Datei", nullptr},
                    {u"&File", u"Da&tei", nullptr},
                    {u"&File", u"Datei", "source 1, translation 0"},
                    {u"File", u"&Datei", "source 0, translation 1"},
                    // A lone "&" before a space is an ampersand, as "&&" is.
                    {u"Save && close", u"Sichern & schließen", nullptr},
                    {u"Tom & Jerry", u"Tom und Jerry", nullptr},
                    {u"Save && close", u"Sichern && schließen", nullptr},
                    {u"A&&&B", u"A&&B", "source 1, translation 0"},
                    // A final "&" marks nothing.
                    {u"Tom&", u"Tom", nullptr},
                    // Two against one is not "one and none".
                    {u"&a &b", u"&a", nullptr},
                });
}

TEST(TranslationChecks, SpacesAtEitherEnd)
{
    expectCheck(ProblemKind::LeadingSpaces,
                {
                    {u"  indented", u"  eingerückt", nullptr},
                    {u"  indented", u" eingerückt", "source 2, translation 1"},
                    {u"Name:", u" Name:", "source 0, translation 1"},
                    {u"Name: ", u"Name:", nullptr},
                    {u"a b", u"a  b", nullptr},
                    {u"   ", u" ", "source 3, translation 1"},
                });
    expectCheck(ProblemKind::TrailingSpaces, {
                                                 {u"Name: ", u"Name: ", nullptr},
                                                 {u"Name: ", u"Name:", "source 1, translation 0"},
                                                 {u" x", u"x", nullptr},
                                                 {u"x", u"x\u00A0", nullptr},
                                             });
}

TEST(TranslationChecks, AFinalMarkOnOneSideOnly)
{
    expectCheck(ProblemKind::FinalPunctuation,
                {
                    {u"Done.", u"Fertig.", nullptr},
                    {u"Done.", u"Fertig", "source \".\", translation none"},
                    {u"Name", u"Name:", "source none, translation \":\""},
                    {u"Really?", u"Wirklich!", nullptr},
                    {u"Wait\u2026", u"Warten...", nullptr},
                    {u"Open\u2026", u"Öffnen", "source \"\u2026\", translation none"},
                    // Looked for before trailing spaces, which are a check of their own.
                    {u"Name: ", u"Name:", nullptr},
                    {u"Name: ", u"Name", "source \":\", translation none"},
                    // Full-width and Arabic forms end a sentence too.
                    {u"Done.", u"\u5B8C\u4E86\u3002", nullptr},
                    {u"Why?", u"\u0644\u0645\u0627\u0630\u0627\u061F", nullptr},
                    {u"Name:", u"\u540D\u524D\uFF1A", nullptr},
                    {u"x;", u"y", nullptr},
                });
}

TEST(TranslationChecks, EntriesAreCheckedOnlyWhenBothSidesHaveText)
{
    struct Case {
        const char16_t *sourceLine;
        const char16_t *destLine;
        ProblemMask mask;
    };
    const Case cases[] = {
        {u"A%1 files.", u"", 0},
        {u"A%1 files.", u"A", 0},
        {u"", u"A%1", 0},
        {u"A", u"Ax.", 0},
        // The marker is not text: a lower marker (not translated) is still checked.
        {u"B%1 files.", u"ADateien",
         problemBit(ProblemKind::Placeholders) | problemBit(ProblemKind::FinalPunctuation)},
        {u"A %s:", u"A%d",
         problemBit(ProblemKind::PrintfConversions) | problemBit(ProblemKind::LeadingSpaces) |
             problemBit(ProblemKind::FinalPunctuation)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(entryProblemMask(c.sourceLine, c.destLine), c.mask);
        EXPECT_EQ(entryProblems(c.sourceLine, c.destLine).size(),
                  static_cast<std::size_t>(std::popcount(unsigned(c.mask))));
    }
    const std::vector<Problem> problems = entryProblems(u"A&Open %1", u"AÖffnen");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], (Problem{ProblemKind::Placeholders, "source %1, translation none"}));
    EXPECT_EQ(problems[1], (Problem{ProblemKind::Accelerator, "source 1, translation 0"}));
}

TEST(TranslationChecks, KindsHaveDistinctNamesWithoutSpaces)
{
    std::set<std::string> names;
    for (const TranslationCheck &check : translationChecks()) {
        EXPECT_EQ(&translationCheck(check.kind), &check);
        EXPECT_EQ(std::string(check.name).find_first_of(" \t"), std::string::npos);
        names.insert(check.name);
    }
    EXPECT_EQ(names.size(), std::size_t(ProblemKindCount));
}

namespace
{

LineList lines(std::initializer_list<const char16_t *> texts)
{
    LineList list(1252);
    for (const char16_t *text : texts)
        list.append(text);
    return list;
}

} // namespace

TEST(TranslationProgress, CountsTheWorkAndItsProblems)
{
    // 0-9 headers (one with a problem); 10 translated; 11 untranslated (marker below the
    // source's) with a problem; 12 no source text; 13 untranslated, empty; 14 translated with
    // two problems.
    LineList source = lines({u"A0", u"A1", u"A2", u"A3", u"A4", u"A5", u"A6", u"A7", u"A8", u"A9.",
                             u"Bten", u"B%1 eleven", u"", u"Athirteen", u"A&Open:"});
    LineList dest = lines({u"A0", u"", u"", u"", u"", u"", u"", u"", u"", u"A9", u"Bzehn", u"Aelf",
                           u"Axx", u"", u"AÖffnen"});
    TranslationProgress progress;
    progress.rebuild(source, dest);

    EXPECT_EQ(progress.entryCount(), 15);
    EXPECT_EQ(progress.workCount(), 4);
    EXPECT_EQ(progress.translatedCount(), 2);
    EXPECT_EQ(progress.untranslatedCount(), 2);
    EXPECT_EQ(progress.percentTranslated(), 50);
    EXPECT_EQ(progress.problemCount(), 4);
    EXPECT_EQ(progress.status(9), EntryStatus::Header);
    EXPECT_EQ(progress.status(10), EntryStatus::Translated);
    EXPECT_EQ(progress.status(11), EntryStatus::Untranslated);
    EXPECT_EQ(progress.status(12), EntryStatus::NoText);
    EXPECT_EQ(progress.status(13), EntryStatus::Untranslated);
    EXPECT_EQ(progress.problems(9), problemBit(ProblemKind::FinalPunctuation));
    EXPECT_EQ(progress.problems(11), problemBit(ProblemKind::Placeholders));
    EXPECT_EQ(progress.problems(14),
              problemBit(ProblemKind::Accelerator) | problemBit(ProblemKind::FinalPunctuation));

    // One entry changes: the counts follow it, both ways.
    progress.update(13, source.line(13), u"Adreizehn");
    EXPECT_EQ(progress.translatedCount(), 3);
    EXPECT_EQ(progress.untranslatedCount(), 1);
    EXPECT_EQ(progress.percentTranslated(), 75);
    progress.update(14, source.line(14), u"A&Öffnen:");
    EXPECT_EQ(progress.problemCount(), 2);
    progress.update(11, source.line(11), u"B%1 elf");
    EXPECT_EQ(progress.status(11), EntryStatus::Translated);
    EXPECT_EQ(progress.problemCount(), 1);
    progress.update(14, source.line(14), u"A");
    EXPECT_EQ(progress.status(14), EntryStatus::Untranslated);
    EXPECT_EQ(progress.translatedCount(), 3);
    EXPECT_EQ(progress.untranslatedCount(), 1);
    EXPECT_EQ(progress.problemCount(), 1);
    EXPECT_THROW(progress.update(15, u"A", u"A"), std::out_of_range);
}

TEST(TranslationProgress, PercentIsRoundedDownAndFullWithoutWork)
{
    TranslationProgress progress;
    EXPECT_EQ(progress.percentTranslated(), 100);
    LineList source =
        lines({u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"A", u"Aa", u"Ab", u"Ac"});
    LineList dest = lines({u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"Ax", u"Ay", u""});
    progress.rebuild(source, dest);
    EXPECT_EQ(progress.percentTranslated(), 66);
    progress.clear();
    EXPECT_EQ(progress.entryCount(), 0);
    EXPECT_EQ(progress.workCount(), 0);
}
