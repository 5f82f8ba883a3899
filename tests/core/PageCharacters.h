// Every character of an ANSI code page, for tests that go through whole pages.
#pragma once

#include "document/CodePage.h"
#include "document/Utf8.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis::test
{

// A character of a code page: the bytes the page writes for it and what they read as.
struct PageCharacter {
    std::string bytes;
    char16_t unit;
};

// Every character of the page that can stand in a line: each byte sequence that reads as one
// code unit which the page writes back as that same sequence (not the aliases of a duplicate,
// not a broken lead byte), line breaks and U+0000 left out.
inline std::vector<PageCharacter> characters(const CodePage &page)
{
    std::vector<PageCharacter> result;
    auto consider = [&](const std::string &bytes) {
        const std::u16string text = page.toUtf16(bytes);
        if (text.size() != 1 || text[0] == 0 || (text[0] >= 0x0a && text[0] <= 0x0d) ||
            text[0] == 0x2028 || text[0] == 0x2029 || page.fromUtf16(text) != bytes)
            return;
        result.push_back({bytes, text[0]});
    };
    for (int first = 0; first < 256; ++first) {
        consider(std::string(1, char(first)));
        if (!page.isDoubleByte())
            continue;
        for (int second = 0; second < 256; ++second)
            consider(std::string{char(first), char(second)});
    }
    return result;
}

// Bytes and code units in hexadecimal, for failure messages.
inline std::string hex(std::string_view bytes)
{
    std::string result;
    char buffer[4];
    for (const char byte : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x ", static_cast<unsigned char>(byte));
        result += buffer;
    }
    return result;
}

inline std::string hex(std::u16string_view text)
{
    std::string result;
    char buffer[5] = {};
    for (const char16_t unit : text) {
        *putHex4(buffer, unit) = ' ';
        result.append(buffer, sizeof buffer);
    }
    return result;
}

} // namespace verbalis::test
