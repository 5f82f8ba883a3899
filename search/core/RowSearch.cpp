// The row search of Find and Find next, and the cache that spares folding unchanged cells again.
#include "search/core/RowSearch.h"

#include "document/CodePage.h"
#include "search/core/TextMatch.h"

#include <cstddef>

namespace verbalis
{

namespace
{

// Garbage below this size is not worth a copy of the live texts.
constexpr std::size_t minimumGarbageToCompact = std::size_t(1) << 20;

} // namespace

int RowSearch::findRow(RowSource &source, const FoldedPattern &pattern,
                       std::span<const int> columns, int firstRow)
{
    if (pattern.empty() || columns.empty())
        return -1;
    const int rowCount = source.rowCount();
    const CodePage &codePage = pattern.codePage();
    // The number is compared as well as the address, since a different page could be found at the
    // same address. Any mismatch drops all columns: their texts were folded for another page, or
    // their slots no longer stand for the same rows.
    if (&codePage != m_codePage || codePage.number() != m_codePageNumber ||
        rowCount != m_rowCount) {
        clear();
        m_codePage = &codePage;
        m_codePageNumber = codePage.number();
        m_rowCount = rowCount;
    }
    // Every column is sized before the first row is read, because preparedCell() indexes columns
    // and slots without checking. Slots added here start as notPrepared.
    for (const int column : columns) {
        if (column < 0)
            continue;
        if (std::size_t(column) >= m_columns.size())
            m_columns.resize(std::size_t(column) + 1);
        m_columns[std::size_t(column)].cells.resize(std::size_t(rowCount));
    }

    for (int row = firstRow < 0 ? 0 : firstRow; row < rowCount; ++row) {
        const std::uint64_t revision = source.rowRevision(row);
        for (const int column : columns) {
            if (column < 0)
                continue;
            if (pattern.matchesFolded(preparedCell(source, column, row, revision)))
                return row;
        }
    }
    return -1;
}

void RowSearch::clear()
{
    // A null page equals no pattern's page, so the next findRow() sets the cache up anew.
    m_columns.clear();
    m_codePage = nullptr;
    m_codePageNumber = 0;
    m_rowCount = -1;
}

std::size_t RowSearch::cacheBytes() const
{
    std::size_t bytes = 0;
    for (const Column &column : m_columns)
        bytes += column.arena.capacity() + column.cells.capacity() * sizeof(Slot);
    return bytes;
}

// The view points into the column's arena or into m_scratch and holds only until the next call,
// which may move or overwrite either.
std::string_view RowSearch::preparedCell(RowSource &source, int column, int row,
                                         std::uint64_t revision)
{
    Column &cache = m_columns[std::size_t(column)];
    Slot &slot = cache.cells[std::size_t(row)];
    if (slot.length != notPrepared && slot.revision == revision)
        return std::string_view(cache.arena.data() + slot.offset, slot.length);

    m_scratch.clear();
    appendFoldedForSearch(*m_codePage, source.cellText(column, row), m_scratch);
    // The outdated text is counted as garbage and its slot unmarked before any compaction;
    // otherwise compact() would copy it as live text.
    if (slot.length != notPrepared) {
        cache.garbage += slot.length;
        slot.length = notPrepared;
    }
    // With 1 MiB of garbage, an arena of 2 MiB is compacted and one of 3 MiB is not, so a copy
    // gives back at least half of the arena.
    if (cache.garbage >= minimumGarbageToCompact && cache.garbage * 2 >= cache.arena.size())
        compact(cache);
    if (cache.arena.size() + m_scratch.size() >= notPrepared) {
        compact(cache);
        // Offsets are 32 bits; a column this large is searched without being kept.
        if (cache.arena.size() + m_scratch.size() >= notPrepared)
            return m_scratch;
    }
    if (cache.arena.empty())
        cache.arena.reserve(std::size_t(m_rowCount) * 32); // most cells are short texts
    slot.revision = revision;
    slot.offset = std::uint32_t(cache.arena.size());
    // The check above keeps the arena's end below UINT32_MAX, so offset and length fit and no real
    // length equals notPrepared.
    slot.length = std::uint32_t(m_scratch.size());
    cache.arena.append(m_scratch.data(), m_scratch.size());
    return std::string_view(cache.arena.data() + slot.offset, slot.length);
}

// Copies the live texts in row order, which also brings texts folded again later, and so appended
// at the end, back between their neighbours.
void RowSearch::compact(Column &column)
{
    PodBuffer<char> arena;
    arena.reserve(column.arena.size() - column.garbage);
    for (Slot &slot : column.cells) {
        if (slot.length == notPrepared)
            continue;
        const std::uint32_t offset = std::uint32_t(arena.size());
        arena.append(column.arena.data() + slot.offset, slot.length);
        slot.offset = offset;
    }
    column.arena.swap(arena);
    column.garbage = 0;
}

} // namespace verbalis
