// Fuzzes the words a translation is checked by: any pair of texts gives words in order, inside
// the text, none empty and none overlapping, and where the word table reads a text it finds the
// words ICU finds.
#include "fuzz/FuzzCheck.h"
#include "spelling/CheckedWords.h"
#include "spelling/WordBreaks.h"

#include <cstdint>
#include <string>

using namespace verbalis;
using verbalis::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const verbalis::fuzz::TextPair input(data, size);
    const std::u16string_view dest = input.first;
    const std::u16string_view source = input.second;

    std::size_t end = 0;
    for (const WordSpan span : checkedWords(dest, source)) {
        check(span.length > 0 && span.start >= end && span.start + span.length <= dest.size());
        end = span.start + span.length;
        check(!wordOf(dest, span).empty());
    }

    std::vector<WordSpan> byTable, byIcu;
    if (letterWordsByTable(dest, byTable)) {
        letterWordsByIcu(dest, byIcu);
        check(byTable == byIcu);
    }
    return 0;
}
