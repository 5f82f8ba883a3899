// Filling the translation grid from a document's rows.
#include "GridFill.h"

#include "GridRows.h"
#include "TStrGridW.h"

namespace verbalis
{

void FillGrid(TStrGridW &grid, GridRows &rows, bool showEmptyLines, bool untranslatedOnly)
{
    grid.ClearRows();
    // Closed however the fill ends, so that the cursor comes back.
    GridUpdateBracket bracket(grid);
    grid.ShowRows(rows, untranslatedOnly ? rows.untranslatedEntries()
                                         : rows.shownEntries(showEmptyLines));
}

} // namespace verbalis
