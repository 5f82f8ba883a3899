// UTF-8 written through a raw pointer into room the caller has made: at most three bytes a
// code unit (a pair's four bytes stand for two units).
#pragma once

#include "document/Utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace verbalis
{

inline bool isSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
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

// Text without lone surrogates as UTF-8; four ASCII units at a time where they come in a row.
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
            to = static_cast<char *>(std::memcpy(to, "\xEF\xBF\xBD", 3)) + 3; // not expected
        ++i;
    }
    return to;
}

// Four upper-case hexadecimal digits.
inline char *putHex4(char *to, char16_t unit)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    to[0] = Digits[(unit >> 12) & 0xF];
    to[1] = Digits[(unit >> 8) & 0xF];
    to[2] = Digits[(unit >> 4) & 0xF];
    to[3] = Digits[unit & 0xF];
    return to + 4;
}

inline char *putText(char *to, std::string_view text)
{
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

} // namespace verbalis
