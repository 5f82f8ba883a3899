// The row search of Find and Find next over the grid's cells, with its cache of folded texts.
#pragma once

#include "document/PodBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

class CodePage;
class FoldedPattern;

// The rows and cells that are searched, as they read at the moment of the call.
class RowSource
{
public:
    virtual ~RowSource() = default;

    virtual int rowCount() = 0;
    virtual std::u16string_view cellText(int column, int row) = 0;
    // Changes whenever a cell of the row changes, and is never handed out again afterwards.
    virtual std::uint64_t rowRevision(int row) = 0;
};

// Finds the first row with a matching cell. The folded text of each examined cell is kept for
// the next search and used again only while its row still has the revision it was made from;
// a change of code page or of the row count drops everything.
class RowSearch
{
public:
    // The first row r, firstRow <= r < rowCount, in which one of the given columns matches;
    // the columns are examined in the given order and the first match ends the row. -1 when
    // there is none, also for an empty pattern or no columns.
    int findRow(RowSource &source, const FoldedPattern &pattern, std::span<const int> columns,
                int firstRow);

    void clear();
    // Bytes held by the cache, garbage included.
    std::size_t cacheBytes() const;

private:
    struct Slot {
        std::uint64_t revision = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = notPrepared;
    };
    // The folded cells of one column, back to back in one buffer so that a search runs through
    // memory in order.
    struct Column {
        std::vector<Slot> cells;
        PodBuffer<char> arena;
        std::size_t garbage = 0;
    };
    static constexpr std::uint32_t notPrepared = UINT32_MAX;

    std::string_view preparedCell(RowSource &source, int column, int row, std::uint64_t revision);
    void compact(Column &column);

    std::vector<Column> m_columns; // by data column
    const CodePage *m_codePage = nullptr;
    int m_codePageNumber = 0;
    int m_rowCount = -1;
    std::string m_scratch;
};

} // namespace verbalis
