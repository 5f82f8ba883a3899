// Reading whole numbers on std::from_chars.
#include "document/IntegerText.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace verbalis
{

namespace
{

// from_chars on an unsigned type takes neither sign, so a second sign cannot slip through.
template <typename Unsigned> std::optional<Unsigned> parseDigits(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    Unsigned value = 0;
    const char *end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, base);
    // from_chars stops quietly at the first character that is no digit, so "12a" is refused by the
    // pointer check and a value too large for the type by the error code.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> parseInteger(std::string_view text, IntegerSyntax syntax)
{
    if (syntax.leadingBlanks) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
    if (syntax.hex) {
        std::size_t prefix = 0;
        if (text.starts_with("0x") || text.starts_with("0X"))
            prefix = 2;
        else if (text.starts_with('$'))
            prefix = 1;
        if (prefix > 0) {
            const auto value = parseDigits<std::uint32_t>(text.substr(prefix), 16);
            if (!value)
                return std::nullopt;
            // Hex digits give the 32-bit pattern, not a magnitude: "0xFFFFFFFF" becomes -1. A sign
            // before the prefix fails, since "-0x1" falls through to the decimal branch and stops
            // at the "x".
            return static_cast<int>(*value);
        }
    }
    bool negative = false;
    if (syntax.sign && (text.starts_with('+') || text.starts_with('-'))) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto magnitude = parseDigits<std::uint64_t>(text, 10);
    if (!magnitude)
        return std::nullopt;
    // The negative range reaches one further, so "-2147483648" is accepted and "2147483648" is
    // not. Negating in 64 bits below keeps that lowest value from overflowing.
    const std::uint64_t limit = negative ? std::uint64_t(INT32_MAX) + 1 : std::uint64_t(INT32_MAX);
    if (*magnitude > limit)
        return std::nullopt;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(*magnitude))
                    : static_cast<int>(*magnitude);
}

std::optional<int> parseInteger(std::u16string_view text, IntegerSyntax syntax)
{
    // Only ASCII can be part of a number; anything else makes the text no number at all.
    char small[32];
    std::string large;
    char *narrow = small;
    // Length alone does not rule a number out, as leading zeros or permitted blanks can exceed the
    // small buffer. The string is sized once, so the pointer into it stays valid until the call
    // below returns.
    if (text.size() > sizeof small) {
        large.resize(text.size());
        narrow = large.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] > 0x7F)
            return std::nullopt;
        narrow[i] = static_cast<char>(text[i]);
    }
    return parseInteger(std::string_view(narrow, text.size()), syntax);
}

} // namespace verbalis
