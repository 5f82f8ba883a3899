// Fast scans of UTF-16 text for the loader, eight units at a time: where the text ends, how many
// lines it has, where each line lies. Most units end nothing, and one test clears eight of them.
#pragma once

#include "document/LineBreaks.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace verbalis
{

struct TextExtent {
    std::size_t length; // up to the first U+0000, or all of it
    std::size_t breaks; // line breaks within that length, CR LF counted once
};

TextExtent scanText(const char16_t *data, std::size_t size);

namespace scan
{

using Units = std::uint16_t __attribute__((vector_size(16)));
constexpr std::size_t Width = sizeof(Units) / sizeof(char16_t);

inline Units load(const char16_t *p)
{
    Units units;
    std::memcpy(&units, p, sizeof units);
    return units;
}

// The lanes of a mask (each all ones or all zeros) as one byte each, lane 0 in the lowest byte:
// a narrowing in registers, where spilling the vector to read its halves would stall.
inline std::uint64_t laneBytes(Units mask)
{
    using Bytes = std::uint8_t __attribute__((vector_size(Width)));
    const Bytes narrow = __builtin_convertvector(mask, Bytes);
    std::uint64_t bytes;
    std::memcpy(&bytes, &narrow, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

inline bool any(Units mask)
{
    return laneBytes(mask) != 0;
}

// Lanes holding LF, VT, FF, CR, U+2028 or U+2029.
inline Units breakLanes(Units units)
{
    const Units controls = Units((units - 0x000A) < 4);
    const Units separators = Units((units & 0xFFFE) == 0x2028);
    return controls | separators;
}

// Calls visit(lane) for each set lane of mask, in order.
template <typename Visit> void forEachLane(Units mask, Visit &&visit)
{
    for (std::uint64_t bits = laneBytes(mask) & 0x0101010101010101; bits != 0; bits &= bits - 1)
        visit(std::size_t(std::countr_zero(bits)) / 8);
}

} // namespace scan

// Calls line(from, to) for each line of the text data[start, end) that holds no U+0000, in
// order: a line runs up to the next break; CR LF is one break; a break at the very end starts
// no further line.
template <typename Line>
void forEachLine(const char16_t *data, std::size_t start, std::size_t end, Line &&line)
{
    std::size_t lineStart = start;
    auto atBreak = [&](std::size_t at) {
        // A LF right after a CR ends nothing: the CR ended the line.
        if (data[at] == 0x000A && at == lineStart && at > start && data[at - 1] == 0x000D) {
            lineStart = at + 1;
            return;
        }
        line(lineStart, at);
        lineStart = at + 1;
    };
    std::size_t i = start;
    for (; i + scan::Width <= end; i += scan::Width) {
        scan::forEachLane(scan::breakLanes(scan::load(data + i)),
                          [&](std::size_t lane) { atBreak(i + lane); });
    }
    for (; i < end; ++i) {
        if (isLineBreak(data[i]))
            atBreak(i);
    }
    if (lineStart < end)
        line(lineStart, end);
}

} // namespace verbalis
