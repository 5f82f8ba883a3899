// The words of a translation that the spell checker is asked about.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// A word in UTF-16 code units of the visible destination text. An accelerator's "&" inside the
// word lies within the span.
struct WordSpan {
    std::size_t start, length;

    bool operator==(const WordSpan &) const = default;
};

// The words of destText by the Unicode word boundaries (UAX #29), in order, leaving out what is
// never checked: placeholders (%1 … %99), printf conversions, numbers and words with digits,
// URLs and e-mail addresses, words in capitals only, and words that the source text holds too.
// An accelerator's "&" (document/Accelerator.h) does not split the word ("Da&tei").
std::vector<WordSpan> checkedWords(std::u16string_view destText, std::u16string_view sourceText);

// The same into words (cleared first), whose room is kept from call to call.
void checkedWords(std::u16string_view destText, std::u16string_view sourceText,
                  std::vector<WordSpan> &words);

// The word a span covers, as the spell checker gets it: without an accelerator's "&".
std::u16string wordOf(std::u16string_view destText, WordSpan span);

} // namespace verbalis
