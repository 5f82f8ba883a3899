// Layout of the generated code page tables (generated/CodePageTables.cpp) that CodePage reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace verbalis {

// In CodePageData::bytes: the byte starts a pair. In a trail block: the pair has no mapping.
inline constexpr char16_t leadByteMark = 0xffff;
inline constexpr char16_t noPair = 0xffff;
// In a single-byte page's unitBlocks: the page lacks the unit, but it has an equivalent form or is
// a combining mark that may belong to one.
inline constexpr std::uint16_t attentionFlag = 0x100;

// A code unit the page cannot hold exactly, and the canonically equivalent sequence of the page's
// own characters written in its place.
struct EquivalentForm {
    char16_t unit;
    std::uint8_t length;
    std::uint16_t parts[4]; // the bytes of each character, as in CodePageData::unitBlocks
};

struct CodePageData {
    int number;
    bool doubleByte;
    char16_t defaultUnicode;
    std::uint16_t defaultBytes; // two bytes when above 0xff, lead byte in the high half

    // What each single byte reads as: a code unit, defaultUnicode where the table has none,
    // or leadByteMark.
    const char16_t *bytes;

    // Code unit to bytes: unitBlocks[unitIndex[unit >> 8] * 256 + (unit & 0xff)]. Units the
    // table lacks hold defaultBytes, which itself round-trips. On double-byte pages values above
    // 0xff are two bytes; on single-byte pages attentionFlag may be set besides the byte.
    const std::uint16_t *unitIndex;
    const std::uint16_t *unitBlocks;

    // Double-byte pages only: pairBlocks[pairIndex[lead] * 256 + trail], noPair where unmapped.
    const std::uint16_t *pairIndex;
    const char16_t *pairBlocks;

    // Ascending by unit.
    const EquivalentForm *equivalents;
    std::size_t equivalentCount;
};

// Every supported code page, ascending by number.
extern const CodePageData *const codePageTables[];
extern const std::size_t codePageTableCount;

} // namespace verbalis
