// Eight units at a time: most units end nothing, and one test clears them all.
#include "document/LineScan.h"

#include "document/LineBreaks.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace verbalis
{

namespace
{

using Units = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t Width = sizeof(Units) / sizeof(char16_t);

Units load(const char16_t *p)
{
    Units units;
    std::memcpy(&units, p, sizeof units);
    return units;
}

bool any(Units mask)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The first set lane of mask, which has one.
std::size_t first(Units mask)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &mask, sizeof halves);
    if constexpr (std::endian::native == std::endian::little) {
        return halves[0] ? std::size_t(std::countr_zero(halves[0])) / 16
                         : Width / 2 + std::size_t(std::countr_zero(halves[1])) / 16;
    } else {
        for (std::size_t lane = 0; lane < Width; ++lane) {
            if (mask[lane])
                return lane;
        }
        return Width;
    }
}

// Lanes holding LF, VT, FF, CR, U+2028 or U+2029.
Units breakLanes(Units units)
{
    const Units controls = Units((units - 0x000A) < 4);
    const Units separators = Units((units & 0xFFFE) == 0x2028);
    return controls | separators;
}

} // namespace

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

std::size_t findLineBreak(const char16_t *data, std::size_t from, std::size_t end)
{
    std::size_t i = from;
    for (; i + Width <= end; i += Width) {
        const Units lanes = breakLanes(load(data + i));
        if (any(lanes))
            return i + first(lanes);
    }
    while (i < end && !isLineBreak(data[i]))
        ++i;
    return i;
}

} // namespace verbalis
