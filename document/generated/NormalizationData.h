// Declarations of the generated Unicode 3.0 normalisation tables (NormalizationTables.cpp).
#pragma once

#include <cstdint>

namespace verbalis::nfdata {

// Every per-unit table is two-stage: an index of block numbers by (unit >> kBlockShift), then
// blocks of kBlockSize values, as most blocks of the BMP are alike (mostly all zero).
inline constexpr unsigned kUnitCount = 0x10000;
inline constexpr unsigned kBlockShift = 6;
inline constexpr unsigned kBlockSize = 1u << kBlockShift;

// No code unit below this one may change under normalisation.
inline constexpr char16_t kFirstMayChange = 0x0300;
// The longest full canonical decomposition of one code unit (Hangul syllables give 3).
inline constexpr unsigned kMaxDecomposition = 4;

// Bit (unit & 63) of kMayChangeWords[kMayChangeIndex[unit >> 6]] is set when a text holding the
// unit may change under normalisation. A text splits before every unit without the bit into
// pieces that normalise independently of each other.
extern const std::uint8_t kMayChangeIndex[kUnitCount >> 6];
extern const std::uint64_t kMayChangeWords[];

// Canonical combining class.
extern const std::uint8_t kClassIndex[kUnitCount >> kBlockShift];
extern const std::uint8_t kClassBlocks[][kBlockSize];

// Offset into kDecompositionPool of the full canonical decomposition, stored as its length
// followed by its units; 0 when the unit has none. Hangul syllables are decomposed by arithmetic.
extern const std::uint8_t kDecompositionIndex[kUnitCount >> kBlockShift];
extern const std::uint16_t kDecompositionBlocks[][kBlockSize];
extern const char16_t kDecompositionPool[];

// Pair number in kComposePairs where the (second, composite) pairs of a first unit begin, ending
// with a 0 second; 0 when the unit begins no pair. Hangul composition is done by arithmetic.
extern const std::uint8_t kComposeIndex[kUnitCount >> kBlockShift];
extern const std::uint16_t kComposeBlocks[][kBlockSize];
extern const char16_t kComposePairs[];

inline bool mayChange(char16_t unit)
{
    return (kMayChangeWords[kMayChangeIndex[unit >> 6]] >> (unit & 63)) & 1;
}

inline unsigned combiningClass(char16_t unit)
{
    return kClassBlocks[kClassIndex[unit >> kBlockShift]][unit & (kBlockSize - 1)];
}

inline unsigned decompositionOffset(char16_t unit)
{
    return kDecompositionBlocks[kDecompositionIndex[unit >> kBlockShift]][unit & (kBlockSize - 1)];
}

inline unsigned composeOffset(char16_t unit)
{
    return kComposeBlocks[kComposeIndex[unit >> kBlockShift]][unit & (kBlockSize - 1)];
}

} // namespace verbalis::nfdata
