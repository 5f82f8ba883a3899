// Filling the translation grid from the document's line lists.
#include "GridFill.h"

#include "document/LineList.h"

namespace verbalis
{

void FillGrid(TStrGridW &grid, const LineList &source, const LineList &dest,
              const LineList &comment, bool showEmptyLines)
{
    FillGridFrom(grid, source, dest, comment, showEmptyLines);
}

} // namespace verbalis
