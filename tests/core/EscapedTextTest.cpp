// A line as printable UTF-8 and back: what kvl dump prints and the recovery file holds.
#include "document/EscapedText.h"

#include <gtest/gtest.h>

using namespace verbalis;

namespace
{

TEST(EscapedText, EscapesWhatATerminalCannotShowAndReadsItBack)
{
    struct Case {
        std::u16string text;
        const char *escaped;
    };
    const Case cases[] = {
        {u"", ""},
        {u"plain \u00e4\u00df \u4e2d \U0001F600",
         "plain \xC3\xA4\xC3\x9F \xE4\xB8\xAD \xF0\x9F\x98\x80"},
        {u"a\\b\\\\", "a\\\\b\\\\\\\\"},
        {u"\\u0041 is text", "\\\\u0041 is text"},
        {std::u16string(u"\0\t\x1f", 3), "\\u0000\\u0009\\u001F"},
        {u"\x7f\u0080\u0085\u009f\u00a0", "\\u007F\\u0080\\u0085\\u009F\xC2\xA0"},
        // Surrogates: a pair is one character, a lone one in either order is escaped.
        {std::u16string(u"x") + char16_t(0xDBFF) + u"y", "x\\uDBFFy"},
        {std::u16string(1, char16_t(0xDC00)) + char16_t(0xD800), "\\uDC00\\uD800"},
        {std::u16string(1, char16_t(0xD800)) + u"\U0001F600", "\\uD800\xF0\x9F\x98\x80"},
        {u"\u2028 stays", "\xE2\x80\xA8 stays"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        std::string out = "kept ";
        appendEscapedText(out, c.text);
        EXPECT_EQ(out, std::string("kept ") + c.escaped);
        const auto back = parseEscapedText(c.escaped);
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == c.text);
    }
    EXPECT_EQ(parseEscapedText("\\u00e4\\u00C4"), u"\u00e4\u00c4"); // either case of digits
}

// A file's text in a message: escaped as a line is, bytes that are not UTF-8 as U+FFFD, and cut
// after a number of characters (a surrogate pair is one, never split) with the full length.
TEST(EscapedText, ShownTextIsEscapedAndCut)
{
    const std::string x199(199, 'x');
    const struct {
        std::string utf8;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"a\tb\x1B[2J\\", "a\\u0009b\\u001B[2J\\\\"},
        {"\xC3\xA4\xFF\xC3(\xE2\x80", "\xC3\xA4\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD"},
        {x199 + "y", x199 + "y"},
        {x199 + "yz", x199 + "y\xE2\x80\xA6 (201 characters)"},
        {x199 + "\xF0\x9F\x98\x80\xC3\xA4\xC3\xA4",
         x199 + "\xF0\x9F\x98\x80\xE2\x80\xA6 (202 characters)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        std::string out = "kept ";
        appendShownText(out, c.utf8);
        EXPECT_EQ(out, "kept " + c.shown);
    }
}

} // namespace
