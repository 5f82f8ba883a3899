// The full canonical decomposition of a text, worked out the plain way straight from the tables,
// for tests, fuzz targets and benchmarks to hold the normaliser against.
#pragma once

#include "document/generated/NormalizationData.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace verbalis::test
{

// Every unit decomposed (Hangul by arithmetic), then a stable sort of every run of marks by
// combining class.
inline std::u16string referenceDecomposition(std::u16string_view text)
{
    using namespace nfdata;
    std::u16string units;
    for (const char16_t unit : text) {
        const unsigned syllable = unit - 0xAC00u;
        if (syllable < 11172) {
            units += char16_t(0x1100 + syllable / 588);
            units += char16_t(0x1161 + syllable % 588 / 28);
            if (syllable % 28)
                units += char16_t(0x11A7 + syllable % 28);
        } else if (const unsigned offset = decompositionOffset(unit)) {
            units.append(kDecompositionPool + offset + 1, kDecompositionPool[offset]);
        } else {
            units += unit;
        }
    }
    const auto byClass = [](char16_t a, char16_t b) {
        return combiningClass(a) < combiningClass(b);
    };
    for (std::size_t i = 0; i < units.size();) {
        std::size_t j = i;
        while (j < units.size() && combiningClass(units[j]) != 0)
            ++j;
        std::stable_sort(units.begin() + std::ptrdiff_t(i), units.begin() + std::ptrdiff_t(j),
                         byClass);
        i = j + 1;
    }
    return units;
}

} // namespace verbalis::test
