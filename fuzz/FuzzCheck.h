// What every fuzz target asserts with: a broken property stops the run where libFuzzer can
// report the input, in every build type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace verbalis::fuzz
{

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The input as little-endian UTF-16 units, parted at the first U+2028 into two texts.
struct TextPair {
    std::u16string units;
    std::u16string_view first, second;

    TextPair(const std::uint8_t *data, std::size_t size)
    {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
        const std::size_t split = units.find(u'\u2028');
        const std::u16string_view all(units);
        first = all.substr(0, split);
        second = split == std::u16string_view::npos ? std::u16string_view() : all.substr(split + 1);
    }
};

} // namespace verbalis::fuzz
