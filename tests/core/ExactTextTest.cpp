// The memory's exact forms of a text: through UTF-8 with lone surrogates, and escaped for a store
// of valid Unicode only, every text of a few telling units comes back unit for unit.
#include "memory/ExactText.h"
#include "document/Utf8.h"

#include <gtest/gtest.h>

using namespace verbalis;

namespace
{

// Every text of up to four of these units: both surrogates alone and paired, the escape's own
// units, a noncharacter and ASCII.
std::vector<std::u16string> everyShortText()
{
    const char16_t units[] = {u'a', 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFDD0, 0xE000, 0xE7FF, 0xFFFF};
    std::vector<std::u16string> texts = {u""};
    for (std::size_t from = 0, length = 1; length <= 4; ++length) {
        const std::size_t to = texts.size();
        for (std::size_t i = from; i < to; ++i)
            for (char16_t unit : units)
                texts.push_back(texts[i] + unit);
        from = to;
    }
    return texts;
}

bool isValidUnicode(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (isSurrogate(text[i]) && isLoneSurrogate(text, i))
            return false;
    return true;
}

} // namespace

TEST(ExactText, EveryShortTextComesBackUnitForUnit)
{
    for (const std::u16string &text : everyShortText()) {
        const std::string bytes = exactUtf8(text);
        EXPECT_EQ(exactUtf16(bytes), text) << utf8Of(text);
        const std::u16string escaped = loneSurrogatesEscaped(text);
        EXPECT_TRUE(isValidUnicode(escaped)) << bytes;
        EXPECT_EQ(loneSurrogatesRestored(escaped), text) << bytes;
        if (isValidUnicode(text)) {
            // What the stores held before for valid text, they hold still.
            EXPECT_EQ(bytes, utf8Of(text));
            if (text.find(u'\xFDD0') == text.npos)
                EXPECT_EQ(escaped, text);
        }
    }
}

TEST(ExactText, BytesThatAreNeitherUtf8NorASurrogateBecomeReplacementCharacters)
{
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"a\xFFz", u"a\uFFFDz"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},                 // overlong
        {"\xE2\x82", u"\uFFFD\uFFFD"},                 // cut short
        {"\xED\xA0\x80\xE2\x82\xAC", u"\xD800\u20AC"}, // a surrogate, then UTF-8
        {"\xF0\x9F\x98\x80\xED\xB0", u"\U0001F600\uFFFD\uFFFD"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exactUtf16(c.bytes), c.text) << c.bytes;
}
