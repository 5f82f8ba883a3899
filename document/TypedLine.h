// The destination line a typed text makes, whether it was typed into the grid, came back from
// another translation tool, or is what Replace puts into a cell: the one place this is decided.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// Whether typed holds anything a line cannot: a line break or U+0000.
bool needsTyping(std::u16string_view typed);

// The text as a line can hold it: each CR LF pair, each other line break and each U+0000 as one
// space. The line list puts it into normal form when it stores it.
std::u16string typedText(std::u16string_view typed);

// The source line's marker (a space for an empty source line) followed by typedText(typed).
std::u16string typedLine(std::u16string_view sourceLine, std::u16string_view typed);

// The line Replace makes of entry index's destination line with its new text: typedLine, except
// that an entry that needs review keeps its own marker, and so still needs review.
std::u16string replacedLine(int index, std::u16string_view sourceLine, std::u16string_view destLine,
                            std::u16string_view text);

// The same into line, whose capacity is kept for the next one.
void assignTypedLine(std::u16string &line, std::u16string_view sourceLine,
                     std::u16string_view typed);

} // namespace verbalis
