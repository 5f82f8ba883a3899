// The marker that says an entry's text needs review.
#include "document/ReviewMarker.h"
#include "document/CodePage.h"
#include "document/TranslationRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace verbalis
{
namespace
{

TEST(ReviewMarker, ChoosesAMarkerBelowTheSourceThatALineCanStartWith)
{
    struct Case {
        std::u16string source;
        std::u16string dest;
        std::optional<char16_t> marker;
    };
    const Case cases[] = {
        {u"BText", u"BText", u'A'},  // translated: the unit before the source marker
        {u"BText", u"ZText", u'A'},  // a marker above the source's counts as translated too
        {u"BText", u"", u'A'},       // empty line
        {u"BText", u"!Guess", u'!'}, // already below: its own marker stays
        {u"\u000EText", u"\u000EText", u'\u0009'}, // CR, FF, VT and LF cannot start a line
        {u"\u202AText", u"", u'\u2027'},           // nor U+2029 and U+2028
        {u"\uE000Text", u"", u'\uD7FF'},           // nor a lone surrogate
        {u"\u0002Text", u"x", u'\u0001'},
        {u"\u0001Text", u"\u0001Text", std::nullopt}, // the lowest marker: nothing lies below
        {u"\u000BText", u"x", u'\u0009'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.source.begin(), c.source.end()));
        EXPECT_EQ(reviewMarker(c.source, c.dest, nullptr), c.marker);
    }
}

TEST(ReviewMarker, AnAnsiFileGetsAMarkerItsCodePageHolds)
{
    const CodePage *page = CodePage::find(1252);
    ASSERT_NE(page, nullptr);
    // U+20AB, the unit below the euro sign, is not in 1252: the marker is one the page holds.
    const auto marker = reviewMarker(u"\u20ACText", u"", page);
    ASSERT_TRUE(marker.has_value());
    EXPECT_LT(*marker, u'\u20AC');
    const std::u16string_view unit(&*marker, 1);
    EXPECT_EQ(page->replacedCount(unit), 0u);
    EXPECT_EQ(page->toUtf16(page->toFileBytes(unit)), unit);
    EXPECT_EQ(reviewMarker(u"BText", u"", page), u'A');
}

TEST(ReviewMarker, NeedsReviewIsTextThatDoesNotCountAsTranslated)
{
    EXPECT_TRUE(needsReview(10, u"BText", u"AText"));
    EXPECT_FALSE(needsReview(10, u"BText", u"BText"));
    EXPECT_FALSE(needsReview(10, u"BText", u"A"));    // no text: untranslated, not for review
    EXPECT_FALSE(needsReview(10, u"B", u"AText"));    // no source text: nothing to translate
    EXPECT_FALSE(needsReview(9, u"BText", u"AText")); // header line
}

} // namespace
} // namespace verbalis
