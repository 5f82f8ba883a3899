// The line list's table of spans: packed words, the padding in blocks.
#include "document/LineTable.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace verbalis
{

const std::uint64_t *LineTable::emptyBlock()
{
    // Never written: a block that is to change is copied first. Zeros read as empty lines.
    static const std::uint64_t zeros[BlockSize] = {};
    return zeros;
}

void LineTable::set(std::size_t index, Span span)
{
    std::uint64_t *word;
    if (index < m_dense.size()) {
        word = &m_dense[index];
    } else {
        const std::size_t padding = index - m_dense.size();
        const std::uint64_t *&block = m_blocks[padding >> BlockBits];
        if (block == emptyBlock()) {
            if (span.offset == 0 && span.length == 0)
                return; // it is so already
            void *own = std::calloc(BlockSize, sizeof(std::uint64_t));
            if (!own)
                throw std::bad_alloc();
            block = static_cast<const std::uint64_t *>(own);
        }
        // Every block but the shared empty one is the table's own.
        word = const_cast<std::uint64_t *>(block) + (padding & BlockMask);
    }
    if ((*word & LengthMask) == LengthMask && !packs(span))
        m_wide[std::size_t(*word >> LengthBits)] = span; // the slot is used again
    else
        *word = pack(span);
}

void LineTable::grow(std::size_t count)
{
    if (count <= m_size)
        return;
    // The lines of a block past size() are still zeros: a new block is, and only set() writes.
    const std::size_t padding = count - m_dense.size();
    m_blocks.resize((padding + BlockMask) >> BlockBits, emptyBlock());
    m_size = count;
}

void LineTable::update(const std::function<Span(Span)> &change)
{
    // No span grows, so none that packed needs the side table now: nothing here allocates.
    std::vector<Span> wide;
    wide.reserve(m_wide.size());
    wide.swap(m_wide); // wide now holds the spans, m_wide the room for them
    auto updateWord = [&](std::uint64_t &word) {
        const auto length = std::uint32_t(word & LengthMask);
        const Span span = length == LengthMask ? wide[std::size_t(word >> LengthBits)]
                                               : Span{word >> LengthBits, length};
        word = pack(change(span));
    };
    for (std::uint64_t &word : m_dense)
        updateWord(word);
    for (const std::uint64_t *block : m_blocks) {
        if (block == emptyBlock())
            continue;
        auto *own = const_cast<std::uint64_t *>(block);
        for (std::size_t i = 0; i < BlockSize; ++i)
            updateWord(own[i]);
    }
}

void LineTable::clear()
{
    freeBlocks();
    m_dense = PodBuffer<std::uint64_t>();
    m_blocks = std::vector<const std::uint64_t *>();
    m_size = 0;
    m_wide = std::vector<Span>();
}

void LineTable::swap(LineTable &other) noexcept
{
    m_dense.swap(other.m_dense);
    m_blocks.swap(other.m_blocks);
    std::swap(m_size, other.m_size);
    m_wide.swap(other.m_wide);
}

void LineTable::freeBlocks()
{
    for (const std::uint64_t *block : m_blocks) {
        if (block != emptyBlock())
            std::free(const_cast<std::uint64_t *>(block));
    }
}

std::size_t LineTable::memoryUsage() const
{
    std::size_t ownBlocks = 0;
    for (const std::uint64_t *block : m_blocks)
        ownBlocks += block != emptyBlock();
    return (m_dense.capacity() + ownBlocks * BlockSize) * sizeof(std::uint64_t) +
           m_blocks.capacity() * sizeof(const std::uint64_t *) + m_wide.capacity() * sizeof(Span);
}

} // namespace verbalis
