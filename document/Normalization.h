// Normalization Form C over the Unicode 3.0 character data, one UTF-16 code unit at a time.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// True when text is already in the normal form (checked exactly, without building a new string).
bool isNormalized(std::u16string_view text);

// Brings text to the normal form in place. Text that is already normal is left untouched,
// without allocating.
void normalize(std::u16string &text);

// The normal form of text.
std::u16string normalized(std::u16string_view text);

// The full canonical decomposition of text, canonically ordered (Normalization Form D): two texts
// are canonically equivalent when their decompositions are equal.
std::u16string decomposed(std::u16string_view text);

} // namespace verbalis
