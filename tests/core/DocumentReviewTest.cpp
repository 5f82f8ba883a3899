// Marking an entry as needing review and taking the mark away: the marker, the step and the
// counts.
#include "DocumentFixture.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace verbalis;
using verbalis::test::Fixture;
using verbalis::test::kvl;
using verbalis::test::readFile;
using verbalis::test::writeFile;

namespace
{

// Lines 0 to 9 are headers. 10: marker B; 11: A; 12: no source text; 13: the lowest marker,
// U+0001; 14: the euro sign, which code page 1252 holds but not the unit below it; 15: A.
std::vector<std::u16string> reviewSource()
{
    std::vector<std::u16string> lines(10, u"Akopf");
    lines.insert(lines.end(), {u"Bzehn", u"Aelf", u"A", u"\u0001dreizehn", u"\u20ACvierzehn",
                               u"Af\u00FCnfzehn"});
    return lines;
}

// 10, 13 and 14 translated, 11 marked for review, 12 a text without source text, 15 empty.
std::vector<std::u16string> reviewDestination()
{
    std::vector<std::u16string> lines(10, u"");
    lines[3] = u"Akopf";
    lines.insert(lines.end(),
                 {u"Bten", u"@eleven", u"Atwelve", u"\u0001thirteen", u"\u20ACfourteen", u""});
    return lines;
}

struct ReviewFixture : Fixture {
    ReviewFixture()
    {
        writeFile(dir.file("English.kvl"), kvl(reviewSource()));
        writeFile(dir.file("German.kvl"), kvl(reviewDestination()));
        doc.newDocument();
        ui.openChoices = {dir.file("German.kvl")};
        doc.open();
    }
    std::u16string dest(int index) const { return std::u16string(doc.destLines().line(index)); }
};

} // namespace

TEST(ReviewMark, KeepsTheTextAndMovesTheCountsInOneStepEach)
{
    ReviewFixture f;
    const TranslationProgress &progress = f.doc.progress();
    // Work: 10, 11, 13, 14, 15. Line 11 has text but does not count as translated.
    EXPECT_EQ(progress.translatedCount(), 3);
    EXPECT_EQ(progress.untranslatedCount(), 2);
    EXPECT_EQ(progress.needsReviewCount(), 1);
    EXPECT_TRUE(progress.needsReview(11));
    EXPECT_EQ(progress.status(11), EntryStatus::Untranslated);
    EXPECT_FALSE(progress.needsReview(15)); // untranslated, but nothing to review

    EXPECT_TRUE(f.doc.setNeedsReview(10, true));
    EXPECT_EQ(f.dest(10), u"Aten"); // the unit below the source marker
    EXPECT_EQ(f.doc.history().undoName(), "review mark of line 10");
    EXPECT_TRUE(f.doc.modified());
    EXPECT_TRUE(progress.needsReview(10));
    EXPECT_EQ(progress.status(10), EntryStatus::Untranslated);
    EXPECT_EQ(progress.translatedCount(), 2);
    EXPECT_EQ(progress.untranslatedCount(), 3);
    EXPECT_EQ(progress.needsReviewCount(), 2);

    EXPECT_TRUE(f.doc.setNeedsReview(11, false));
    EXPECT_EQ(f.dest(11), u"Aeleven"); // the source marker
    EXPECT_EQ(progress.status(11), EntryStatus::Translated);
    EXPECT_TRUE(f.doc.setNeedsReview(14, true));
    EXPECT_EQ(f.dest(14), u"\u20ABfourteen"); // a UTF-16 file stores any marker
    EXPECT_EQ(progress.needsReviewCount(), 2);
    EXPECT_EQ(f.doc.history().position(), 3u);

    // Already as asked: no step.
    EXPECT_TRUE(f.doc.setNeedsReview(10, true));
    EXPECT_TRUE(f.doc.setNeedsReview(11, false));
    EXPECT_EQ(f.doc.history().position(), 3u);

    // Each mark is undone and redone on its own, marker and counts with it.
    f.doc.undo();
    f.doc.undo();
    EXPECT_EQ(f.dest(11), u"@eleven");
    EXPECT_EQ(f.dest(14), u"\u20ACfourteen");
    EXPECT_EQ(progress.needsReviewCount(), 2);
    f.doc.undo();
    EXPECT_EQ(f.dest(10), u"Bten");
    EXPECT_EQ(progress.translatedCount(), 3);
    EXPECT_EQ(progress.needsReviewCount(), 1);
    EXPECT_FALSE(f.doc.modified());
    f.doc.redo();
    EXPECT_EQ(f.dest(10), u"Aten");
    EXPECT_EQ(progress.needsReviewCount(), 2);
}

TEST(ReviewMark, ImpossibleMarksChangeNothing)
{
    struct Case {
        const char *name;
        int index;
    };
    const Case cases[] = {
        {"header line with text", 3}, {"no source text", 12},        {"lowest source marker", 13},
        {"no destination text", 15},  {"before the first line", -1}, {"past the last line", 16},
    };
    ReviewFixture f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(f.doc.canMarkForReview(c.index));
        EXPECT_FALSE(f.doc.setNeedsReview(c.index, true));
        EXPECT_FALSE(f.doc.setNeedsReview(c.index, false));
    }
    EXPECT_EQ(f.doc.history().position(), 0u);
    EXPECT_FALSE(f.doc.modified());
    EXPECT_EQ(f.dest(13), u"\u0001thirteen");
    EXPECT_TRUE(f.doc.canMarkForReview(11)); // marked already: the mark can be taken away
    EXPECT_TRUE(f.doc.canMarkForReview(10));

    // A text typed into an entry takes the source marker: only the source decides.
    EXPECT_TRUE(f.doc.canMarkTypedText(15));
    EXPECT_TRUE(f.doc.canMarkTypedText(11));
    for (const int index : {3, 12, 13, -1, 16})
        EXPECT_FALSE(f.doc.canMarkTypedText(index)) << index;
}

TEST(ReviewMark, AnAnsiFileGetsAMarkerItsCodePageHolds)
{
    ReviewFixture f;
    // Line 14 in code page 1252: 0x80 is the euro sign.
    std::string ansi;
    for (int i = 0; i < 14; ++i)
        ansi += "\r\n";
    ansi += std::string("\x80") + "fourteen\r\n";
    writeFile(f.dir.file("ansi.kvl"), ansi);
    f.ui.openChoices = {f.dir.file("ansi.kvl")};
    f.doc.open();
    EXPECT_TRUE(f.doc.setNeedsReview(14, true));
    // U+20AB is not in 1252; the nearest unit below the euro sign that it holds is U+203A.
    EXPECT_EQ(f.dest(14), u"\u203Afourteen");
    EXPECT_EQ(f.doc.save(), SaveResult::Saved);
    const std::string marked = std::string("\r\n\x9B") + "fourteen\r\n";
    EXPECT_NE(readFile(f.dir.file("ansi.kvl")).find(marked), std::string::npos);

    // Read back, the entry still needs review.
    f.ui.openChoices = {f.dir.file("ansi.kvl")};
    f.doc.open();
    EXPECT_TRUE(f.doc.progress().needsReview(14));
}
