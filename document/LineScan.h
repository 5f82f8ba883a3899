// Fast scans of UTF-16 text for the loader: where the text ends, how many lines it has, where
// the next line ends.
#pragma once

#include <cstddef>

namespace verbalis
{

struct TextExtent {
    std::size_t length; // up to the first U+0000, or all of it
    std::size_t breaks; // line breaks within that length, CR LF counted once
};

TextExtent scanText(const char16_t *data, std::size_t size);

// The index of the first line break at or after from, or end.
std::size_t findLineBreak(const char16_t *data, std::size_t from, std::size_t end);

} // namespace verbalis
