// The case fold of the memory's text search (the concordance): both stores fold the texts they
// hold and the text searched for with it, so that they find the same units.
#pragma once

#include <string>
#include <string_view>

namespace verbalis
{

// Unicode's full default case fold of text (ICU): "ß" and "ẞ" become "ss", "ﬁ" becomes "fi",
// "Σ", "σ" and "ς" become "σ", "İ" becomes "i" with a combining dot above. It is the same for
// every language: the Turkish dotless "ı" stays itself, and "I" folds to "i", not to "ı".
// Text is taken as it is; the stores hand it over in Normalization Form C.
std::u16string searchFolded(std::u16string_view text);

// The characters (code points) of text, as the trigram index counts them.
std::size_t characterCount(std::u16string_view text);

} // namespace verbalis
