// Counting the lines of a text eight units at a time.
#include "document/LineScan.h"

namespace verbalis
{

using namespace scan;

TextExtent scanText(const char16_t *data, std::size_t size)
{
    std::size_t breaks = 0;
    std::size_t i = 0;
    // Whole blocks: every break counts, except a LF right after a CR. Set lanes are all ones, so
    // subtracting them counts per lane; the lanes are added up before they can overflow.
    Units counts = {};
    std::size_t blocks = 0;
    auto addUpCounts = [&] {
        for (std::size_t lane = 0; lane < Width; ++lane)
            breaks += counts[lane];
        counts = Units{};
        blocks = 0;
    };
    for (; i + Width <= size; i += Width) {
        const Units units = load(data + i);
        if (any(Units(units == 0)))
            break;
        const Units previous =
            i > 0 ? load(data + i - 1)
                  : Units{0, units[0], units[1], units[2], units[3], units[4], units[5], units[6]};
        const Units pairs = Units(units == 0x000A) & Units(previous == 0x000D);
        counts = counts - breakLanes(units) + pairs;
        if (++blocks == 0xFFFF)
            addUpCounts();
    }
    addUpCounts();
    // The block with the end of the text, or the last few units, one by one.
    bool afterCr = i > 0 && data[i - 1] == 0x000D;
    for (; i < size; ++i) {
        const char16_t c = data[i];
        if (c == 0)
            return {i, breaks};
        if (isLineBreak(c) && !(c == 0x000A && afterCr))
            ++breaks;
        afterCr = c == 0x000D;
    }
    return {size, breaks};
}

} // namespace verbalis
