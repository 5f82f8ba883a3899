// What the grid's model reads: entries, each with the texts of its cells and its row colour.
#pragma once

#include "document/GridColumn.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace verbalis
{

// The model maps each grid row to an entry and asks here whenever a cell is drawn or read, so
// the texts stay where they are kept and are never copied into the grid.
class GridRows
{
public:
    virtual ~GridRows() = default;

    // The entries that get a row, in order: those whose source has text, or all of them.
    virtual std::vector<int> shownEntries(bool all) const = 0;
    // The number the Index cell shows.
    virtual int lineIndex(int entry) const = 0;
    // The text of a Comment, Source Language or Destination Language cell; valid until the
    // entry next changes.
    virtual std::u16string_view cellText(GridColumn column, int entry) const = 0;
    // The colour the entry's row has by its texts; nullopt for none.
    virtual std::optional<std::uint32_t> rowColor(int entry) const = 0;
    // Stores a finished edit of the Destination Language cell. Throws Error; then nothing is
    // changed.
    virtual void setDestinationText(int entry, std::u16string_view text) = 0;
    // Changes whenever the entry's texts change and is never handed out again.
    virtual std::uint64_t revision(int entry) const = 0;

    // Rows that know the translation rules and checks say more; rows of plain texts do not.
    // The entries still to translate, in order.
    virtual std::vector<int> untranslatedEntries() const { return {}; }
    // Whether the checks found problems in the entry's translation: cheap, asked at every paint.
    virtual bool hasProblems(int) const { return false; }
    // The problems, one a line, for the Index cell's tooltip (UTF-8).
    virtual std::string problemDescription(int) const { return {}; }
};

} // namespace verbalis
