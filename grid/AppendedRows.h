// Rows the program appends one at a time with their own texts, apart from any document.
#pragma once

#include "grid/GridRows.h"

#include <string>
#include <vector>

namespace verbalis
{

// The texts of AppendRow's rows. These rows have no colour of their own by their texts; only
// SetRowColor gives them one.
class AppendedRows : public GridRows
{
public:
    void clear();
    // Returns the new entry's number.
    int append(int index, std::u16string_view comment, std::u16string_view source,
               std::u16string_view dest);
    int count() const { return static_cast<int>(m_entries.size()); }

    std::vector<int> shownEntries(bool all) const override;
    int lineIndex(int entry) const override { return m_entries[std::size_t(entry)].index; }
    std::u16string_view cellText(GridColumn column, int entry) const override;
    std::optional<std::uint32_t> rowColor(int) const override { return std::nullopt; }
    void setDestinationText(int entry, std::u16string_view text) override;
    std::uint64_t revision(int entry) const override
    {
        return m_entries[std::size_t(entry)].revision;
    }

private:
    struct Entry {
        int index;
        std::u16string comment, source, dest;
        std::uint64_t revision;
    };

    std::vector<Entry> m_entries;
    // Never reset: a stamp is never handed out twice, not even after clear().
    std::uint64_t m_revisionCounter = 0;
};

} // namespace verbalis
