// The words of a text by the Unicode word boundaries (UAX #29): ICU's word break iterator, and
// for texts of Latin letters and common punctuation a table of our own that finds the same words
// several times faster.
#pragma once

#include "spelling/CheckedWords.h"

#include <string_view>
#include <vector>

namespace verbalis
{

// The word segments of text that hold a letter and no digit, in order, appended to words.
void letterWords(std::u16string_view text, std::vector<WordSpan> &words);

// The same through ICU alone.
void letterWordsByIcu(std::u16string_view text, std::vector<WordSpan> &words);
// The same through the table; false (words untouched) when text holds a character the table
// does not know, for which ICU must be asked.
bool letterWordsByTable(std::u16string_view text, std::vector<WordSpan> &words);

// The fast road of checkedWords for the common text: one the table knows, without "%", "&", "@",
// ":" or a word beginning "www.". Its word segments with a letter, a lower-case letter and no
// digit, in words (cleared first); false for any other text, with words then holding a part.
bool plainCheckedWords(std::u16string_view text, std::vector<WordSpan> &words);

} // namespace verbalis
