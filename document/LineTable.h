// Where each line of a line list lies: eight bytes a line, and next to nothing for the empty lines
// a list is padded with.
#pragma once

#include "document/PodBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace verbalis
{

// A table of spans (offset and length) indexed by line. The lines a list was loaded or built with
// lie in one array; the empty lines it was then padded with lie in blocks of BlockSize lines,
// each the one shared block of zeros until a line in it is set. So padding a list with a million
// empty lines costs a pointer per block, and setting one of them a block. A span packs into
// eight bytes; the rare one that does not (a line of 16 million units or more) is kept aside.
class LineTable
{
public:
    struct Span {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
    };

    LineTable() = default;
    LineTable(const LineTable &) = delete;
    LineTable &operator=(const LineTable &) = delete;
    LineTable(LineTable &&other) noexcept { swap(other); }
    LineTable &operator=(LineTable &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~LineTable() { freeBlocks(); }

    std::size_t size() const { return m_size; }

    // Unchecked: index must lie in 0 .. size() - 1. An empty padding line reads as {0, 0}.
    Span operator[](std::size_t index) const
    {
        const std::uint64_t word = wordAt(index);
        const auto length = std::uint32_t(word & LengthMask);
        if (length == LengthMask) [[unlikely]]
            return m_wide[std::size_t(word >> LengthBits)];
        return {word >> LengthBits, length};
    }
    std::size_t length(std::size_t index) const
    {
        const std::uint64_t word = wordAt(index);
        const auto length = std::uint32_t(word & LengthMask);
        if (length == LengthMask) [[unlikely]]
            return m_wide[std::size_t(word >> LengthBits)].length;
        return length;
    }

    // Unchecked, as operator[]. Costs the same whatever the count of lines.
    void set(std::size_t index, Span span);
    void push_back(Span span)
    {
        if (m_size == m_dense.size()) [[likely]] {
            m_dense.push_back(pack(span));
            ++m_size;
        } else {
            grow(m_size + 1);
            set(m_size - 1, span);
        }
    }
    // Makes room for count lines, before they are appended.
    void reserve(std::size_t count) { m_dense.reserve(count); }
    // Pads the table to count lines with empty lines; never shrinks it.
    void grow(std::size_t count);
    // Replaces the span of every line by change(span); the empty padding lines that were never
    // set are skipped, and change must leave an empty line {0, 0}.
    void update(const std::function<Span(Span)> &change);
    void clear();

    // Heap bytes held, for the benchmarks.
    std::size_t memoryUsage() const;

private:
    static constexpr unsigned BlockBits = 12;
    static constexpr std::size_t BlockSize = std::size_t(1) << BlockBits;
    static constexpr std::size_t BlockMask = BlockSize - 1;
    static constexpr unsigned LengthBits = 24;
    static constexpr std::uint64_t LengthMask = (std::uint64_t(1) << LengthBits) - 1;
    static constexpr std::uint64_t OffsetLimit = std::uint64_t(1) << (64 - LengthBits);

    static const std::uint64_t *emptyBlock();
    static bool packs(Span span) { return span.length < LengthMask && span.offset < OffsetLimit; }

    std::uint64_t wordAt(std::size_t index) const
    {
        if (index < m_dense.size()) [[likely]]
            return m_dense[index];
        const std::size_t padding = index - m_dense.size();
        return m_blocks[padding >> BlockBits][padding & BlockMask];
    }
    std::uint64_t pack(Span span)
    {
        if (packs(span)) [[likely]]
            return span.offset << LengthBits | span.length;
        m_wide.push_back(span);
        return std::uint64_t(m_wide.size() - 1) << LengthBits | LengthMask;
    }
    void swap(LineTable &other) noexcept;
    void freeBlocks();

    // Lines 0 .. m_dense.size() - 1: those the table was filled with before any padding.
    PodBuffer<std::uint64_t> m_dense;
    // The padding lines after them, by blocks: each one allocated on its own or the shared
    // empty block.
    std::vector<const std::uint64_t *> m_blocks;
    std::size_t m_size = 0;
    std::vector<Span> m_wide; // spans too large to pack; a packed word holds the index
};

} // namespace verbalis
