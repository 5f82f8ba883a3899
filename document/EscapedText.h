// A line of text as one line of printable UTF-8, and back: for kvl dump and the recovery file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalis
{

// Appends text as UTF-8 with "\\" for a backslash and "\uXXXX" (upper-case digits) for control
// characters (U+0000 to U+001F, U+007F to U+009F) and for surrogates without their partner,
// which UTF-8 cannot carry. What is written holds no line break and no control byte.
void appendEscapedText(std::string &out, std::u16string_view text);

// The text appendEscapedText wrote; the digits of "\uXXXX" may be of either case. nullopt for
// anything it cannot have written: another escape, a short one, a control byte from U+0000 to
// U+001F or U+007F as it is, or bytes that are not well-formed UTF-8.
std::optional<std::u16string> parseEscapedText(std::string_view escaped);

} // namespace verbalis
