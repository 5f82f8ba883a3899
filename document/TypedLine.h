// The destination line a typed text makes, whether it was typed into the grid or came back from
// another translation tool.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// The source line's marker (a space for an empty source line) followed by the text with each
// CR LF pair, line break and U+0000 as one space. The line list puts it into normal form when
// it stores it.
std::u16string typedLine(std::u16string_view sourceLine, std::u16string_view typed);

// The same into line, whose capacity is kept for the next one.
void assignTypedLine(std::u16string &line, std::u16string_view sourceLine,
                     std::u16string_view typed);

} // namespace verbalis
