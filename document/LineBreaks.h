// The code units that end a line in a language file.
#pragma once

namespace verbalis
{

// LF, VT, FF, CR, LINE SEPARATOR and PARAGRAPH SEPARATOR end a line; CR LF is one break.
constexpr bool isLineBreak(char16_t c)
{
    return (c >= 0x000A && c <= 0x000D) || c == 0x2028 || c == 0x2029;
}

// A line break, or U+0000, where a language file's text ends: what no line can hold.
constexpr bool endsLineOrText(char16_t c)
{
    return isLineBreak(c) || c == 0;
}

// The separator a UTF-16 file is written with.
constexpr char16_t Utf16LineSeparator = 0x2028;

} // namespace verbalis
