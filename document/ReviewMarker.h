// The destination marker that keeps an entry's text while saying that it needs review.
#pragma once

#include <optional>
#include <string_view>

namespace verbalis
{

class CodePage;

// The marker for a destination line whose text needs review: the line's own marker when it is
// already below the source line's marker; else the nearest code unit below the source marker
// that a line can start with (not U+0000, a line break or a surrogate) and, for an ANSI file
// (page not null), that the code page holds exactly. nullopt when there is none, as for a
// source marker U+0001: such an entry can only be translated or empty.
std::optional<char16_t> reviewMarker(std::u16string_view sourceLine, std::u16string_view destLine,
                                     const CodePage *page);

// Whether c can be a line's marker: a line can start with it.
bool canBeMarker(char16_t c);

} // namespace verbalis
