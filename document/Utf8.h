// UTF-8 to and from the UTF-16 lines of a language file.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

inline bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// True when text[at] is half of a surrogate pair that has no other half.
bool isLoneSurrogate(std::u16string_view text, std::size_t at);

void appendUtf8(std::string &out, char32_t c);

// Appends text as UTF-8; a surrogate without its partner becomes U+FFFD (callers that must keep
// one escape it first).
void appendUtf8(std::string &out, std::u16string_view text);

// Appends the UTF-16 form of UTF-8 bytes. False (out then holds a part) when the bytes are not
// well-formed UTF-8: overlong forms, encoded surrogates and values above U+10FFFF are refused.
bool appendUtf16(std::u16string &out, std::string_view utf8);

// Four upper-case hexadecimal digits.
std::string hex4(char16_t unit);

// The code unit of exactly four hexadecimal digits, or -1.
int parseHex4(std::string_view digits);

} // namespace verbalis
