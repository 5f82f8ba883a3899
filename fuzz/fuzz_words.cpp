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
    // Little-endian UTF-16 units; the first U+2028 parts the translation from its source.
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const std::size_t split = units.find(u'\u2028');
    const std::u16string_view all(units);
    const std::u16string_view dest = all.substr(0, split);
    const std::u16string_view source =
        split == std::u16string_view::npos ? std::u16string_view() : all.substr(split + 1);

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
