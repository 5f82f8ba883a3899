// UTF-8 to and from the UTF-16 lines of a language file.
#pragma once

#include <cstdint>
#include <cstring>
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

inline bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// Whether text[i] and text[i + 1] are a high and a low surrogate: one character.
inline bool isSurrogatePair(std::u16string_view text, std::size_t i)
{
    return isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
}

// The UTF-8 form of text[i], which is not ASCII; i moves past a surrogate pair. Returns
// nullptr, writing nothing, for a lone surrogate.
inline char *putNonAscii(char *to, std::u16string_view text, std::size_t &i)
{
    const char16_t c = text[i];
    if (c < 0x800) {
        to[0] = static_cast<char>(0xC0 | (c >> 6));
        to[1] = static_cast<char>(0x80 | (c & 0x3F));
        return to + 2;
    }
    if (!isSurrogate(c)) {
        to[0] = static_cast<char>(0xE0 | (c >> 12));
        to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        to[2] = static_cast<char>(0x80 | (c & 0x3F));
        return to + 3;
    }
    if (!isHighSurrogate(c) || i + 1 >= text.size() || !isLowSurrogate(text[i + 1]))
        return nullptr;
    const char32_t code = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[++i] - 0xDC00);
    to[0] = static_cast<char>(0xF0 | (code >> 18));
    to[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    to[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    to[3] = static_cast<char>(0x80 | (code & 0x3F));
    return to + 4;
}

// Text as UTF-8 at to, which has room for three bytes a unit (a pair's four bytes stand for two
// units); returns the end. A surrogate without its partner becomes U+FFFD. Four ASCII units at
// a time where they come in a row.
inline char *putUtf8(char *to, std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= 4) {
            std::uint64_t four;
            std::memcpy(&four, text.data() + i, 8);
            if ((four & 0xFF80FF80FF80FF80u) == 0) {
                for (int k = 0; k < 4; ++k)
                    to[k] = static_cast<char>(text[i + k]);
                to += 4;
                i += 4;
                continue;
            }
        }
        if (text[i] < 0x80)
            *to++ = static_cast<char>(text[i]);
        else if (char *end = putNonAscii(to, text, i))
            to = end;
        else
            to = static_cast<char *>(std::memcpy(to, "\xEF\xBF\xBD", 3)) + 3; // no form in UTF-8
        ++i;
    }
    return to;
}

// True when text[at] is half of a surrogate pair that has no other half.
bool isLoneSurrogate(std::u16string_view text, std::size_t at);

void appendUtf8(std::string &out, char32_t c);

// Appends text as UTF-8; a surrogate without its partner becomes U+FFFD (callers that must keep
// one escape it first).
void appendUtf8(std::string &out, std::u16string_view text);

// Text as UTF-8, as appendUtf8 writes it.
inline std::string utf8Of(std::u16string_view text)
{
    std::string out;
    appendUtf8(out, text);
    return out;
}

// Appends the UTF-16 form of UTF-8 bytes. False (out then holds a part) when the bytes are not
// well-formed UTF-8: overlong forms, encoded surrogates and values above U+10FFFF are refused.
bool appendUtf16(std::u16string &out, std::string_view utf8);

// Four upper-case hexadecimal digits at to; returns the end. The one writer of a code unit in
// hexadecimal, for escapes and markers in every format.
inline char *putHex4(char *to, char16_t unit)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    to[0] = Digits[(unit >> 12) & 0xF];
    to[1] = Digits[(unit >> 8) & 0xF];
    to[2] = Digits[(unit >> 4) & 0xF];
    to[3] = Digits[unit & 0xF];
    return to + 4;
}

// The code unit of exactly four hexadecimal digits, or -1.
int parseHex4(std::string_view digits);

} // namespace verbalis
