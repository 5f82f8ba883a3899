// The one reader of whole numbers written as text: settings, the Go-to field, grid cells, kvl.
#pragma once

#include <optional>
#include <string_view>

namespace verbalis
{

// What a caller admits besides plain decimal digits. A decimal must always lie in the signed
// 32-bit range.
struct IntegerSyntax {
    // One "+" or "-" before the digits.
    bool sign = true;
    // "0x", "0X" or "$" followed by hexadecimal digits of at most 32 bits, taken as a two's
    // complement pattern: $FFFFFFFF is -1. No sign goes with it.
    bool hex = false;
    // Blanks (U+0020) before the number are skipped.
    bool leadingBlanks = false;
};

// The number the whole text spells, or nullopt: an empty text, any character that is not part of
// the number (trailing blanks included) and a number out of range all give nullopt.
std::optional<int> parseInteger(std::string_view text, IntegerSyntax syntax = {});
std::optional<int> parseInteger(std::u16string_view text, IntegerSyntax syntax = {});

} // namespace verbalis
