// The shared integer reader: each caller's syntax admits exactly its own forms.
#include "document/IntegerText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using namespace verbalis;

namespace
{

// With the defaults a sign is admitted, but neither hex digits nor blanks before the number.
constexpr IntegerSyntax Decimal{};
constexpr IntegerSyntax Unsigned{.sign = false};
constexpr IntegerSyntax Settings{.sign = true, .hex = true};
constexpr IntegerSyntax SpinField{.sign = true, .leadingBlanks = true};

} // namespace

TEST(IntegerText, EachSyntaxAdmitsItsOwnForms)
{
    struct Case {
        const char *text;
        IntegerSyntax syntax;
        std::optional<int> expected;
    };
    // 184467440737095516160 is ten times 2 to the power of 64, so a 64-bit sum that wraps would
    // end at 0 and look like a valid result. Hex numbers may use all 32 bits and are read as a bit
    // pattern, so 0x80000000 is INT_MIN although the same number in decimal is out of range. Where
    // both a sign and hex are admitted, they still cannot be combined.
    const Case cases[] = {
        {"0", Decimal, 0},
        {"-2147483648", Decimal, INT_MIN},
        {"2147483647", Decimal, INT_MAX},
        {"2147483648", Decimal, std::nullopt},
        {"-2147483649", Decimal, std::nullopt},
        {"184467440737095516160", Decimal, std::nullopt}, // beyond 64 bits
        {"+-5", Decimal, std::nullopt},
        {"--5", Decimal, std::nullopt},
        {"5 ", Decimal, std::nullopt},
        {" 5", Decimal, std::nullopt},
        {"$10", Decimal, std::nullopt},
        {"-5", Unsigned, std::nullopt},
        {"+5", Unsigned, std::nullopt},
        {"17", Unsigned, 17},
        {"$FFFFFFFF", Settings, -1},
        {"0x80000000", Settings, INT_MIN},
        {"0x100000000", Settings, std::nullopt},
        {"0x+1", Settings, std::nullopt},
        {"-$1", Settings, std::nullopt},
        {"   -12", SpinField, -12},
        {"\t12", SpinField, std::nullopt}, // only blanks are skipped
        {"   ", SpinField, std::nullopt},
        {"0x10", SpinField, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(parseInteger(std::string_view(c.text), c.syntax), c.expected);
    }
}

TEST(IntegerText, Utf16TextIsANumberOnlyInAsciiDigits)
{
    // Called without a syntax, parseInteger takes the sign here.
    EXPECT_EQ(parseInteger(std::u16string_view(u"-42")), -42);
    EXPECT_EQ(parseInteger(std::u16string_view(u"\u0661")), std::nullopt);       // Arabic-Indic one
    EXPECT_EQ(parseInteger(std::u16string_view(u"\uFF11\uFF12")), std::nullopt); // full-width
    EXPECT_EQ(parseInteger(std::u16string_view(u"1\u0100")),
              std::nullopt); // would narrow to a zero byte
    // The value counts, not the length: 101 digits are accepted because the leading zeros add
    // nothing. The joined string is a temporary that lives until the call has returned, so the
    // view into it is valid.
    const std::u16string longText(100, u'0');
    EXPECT_EQ(parseInteger(std::u16string_view(longText + u"7")), 7);
}
