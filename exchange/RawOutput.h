// Output written through a raw pointer into room the caller has made; UTF-8 text goes through
// the core's putUtf8.
#pragma once

#include "document/Utf8.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace verbalis
{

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
