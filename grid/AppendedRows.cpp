// The texts of rows appended one at a time.
#include "grid/AppendedRows.h"

#include <numeric>

namespace verbalis
{

// Keeps a copy of each appended row's texts, with the entry number being its place in the vector.
// Numbers therefore start at 0 again after a clear, while revision stamps go on rising. The views
// handed out point into the stored strings, so they must not be kept across an append, an edit of
// that text or a clear.
void AppendedRows::clear()
{
    m_entries.clear();
}

int AppendedRows::append(int index, std::u16string_view comment, std::u16string_view source,
                         std::u16string_view dest)
{
    m_entries.push_back({index, std::u16string(comment), std::u16string(source),
                         std::u16string(dest), ++m_revisionCounter});
    return count() - 1;
}

std::vector<int> AppendedRows::shownEntries(bool) const
{
    std::vector<int> entries(m_entries.size());
    std::iota(entries.begin(), entries.end(), 0);
    return entries;
}

std::u16string_view AppendedRows::cellText(GridColumn column, int entry) const
{
    const Entry &row = m_entries[std::size_t(entry)];
    switch (column) {
    case CommentColumn:
        return row.comment;
    case SourceColumn:
        return row.source;
    case DestinationColumn:
        return row.dest;
    default:
        return {};
    }
}

void AppendedRows::setDestinationText(int entry, std::u16string_view text)
{
    Entry &row = m_entries[std::size_t(entry)];
    row.dest.assign(text);
    // A fresh stamp for each write, even of equal text, shows that the row may differ from what
    // was read before.
    row.revision = ++m_revisionCounter;
}

} // namespace verbalis
