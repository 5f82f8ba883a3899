// A line of text as one line of printable UTF-8, and back: for kvl dump and the recovery file;
// and a text of a file as kvl's messages show it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace verbalis
{

// Appends text as UTF-8 with "\\" for a backslash and "\uXXXX" (upper-case digits) for control
// characters (U+0000 to U+001F, U+007F to U+009F) and for surrogates without their partner,
// which UTF-8 cannot carry. What is written holds no line break and no control byte.
void appendEscapedText(std::string &out, std::u16string_view text);

// UTF-8 from a file as one line of a message: escaped as appendEscapedText escapes a line (a
// byte that is not part of well-formed UTF-8 as U+FFFD), and cut after maxCharacters characters
// with "…" and the full length: "abc… (5000 characters)".
void appendShownText(std::string &out, std::string_view utf8, std::size_t maxCharacters = 200);
inline std::string shownText(std::string_view utf8)
{
    std::string out;
    appendShownText(out, utf8);
    return out;
}

// The text appendEscapedText wrote; the digits of "\uXXXX" may be of either case. nullopt for
// anything it cannot have written: another escape, a short one, a control byte from U+0000 to
// U+001F or U+007F as it is, or bytes that are not well-formed UTF-8.
std::optional<std::u16string> parseEscapedText(std::string_view escaped);

} // namespace verbalis
