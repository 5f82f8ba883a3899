// Texts kept unit for unit by stores whose own text types would change them: a surrogate without
// its partner (which UTF-8 has no form for), U+FFFE and U+FFFF come back exactly as they went in,
// and every text that is valid Unicode is stored as the plain UTF-8 it always was.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// Text as UTF-8, a lone surrogate written as the three bytes of its unit's value (as for any
// other unit of the BMP). Holds no other bytes than UTF-8 where the text is valid Unicode.
std::string exactUtf8(std::u16string_view text);

// The units exactUtf8 wrote. Bytes that are neither UTF-8 nor a lone surrogate's three bytes
// become U+FFFD, one for each byte.
std::u16string exactUtf16(std::string_view bytes);

// For a store that holds only valid Unicode: text with each lone surrogate written as U+FDD0 (a
// noncharacter, meant for a program's own use) and one of U+E000..U+E7FF, its value above
// U+D800. A U+FDD0 followed by what would read as such a pair, or by another U+FDD0, is written
// twice. Texts without a lone surrogate and without U+FDD0 stay as they are.
std::u16string loneSurrogatesEscaped(std::u16string_view text);

// The text loneSurrogatesEscaped was given.
std::u16string loneSurrogatesRestored(std::u16string_view text);

} // namespace verbalis
