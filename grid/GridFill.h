// Filling the translation grid from a document's rows.
#pragma once

namespace verbalis
{

class GridRows;
class TStrGridW;

// Rebuilds every row: one per entry whose source line has text (every entry when
// showEmptyLines; only the untranslated entries when untranslatedOnly). Only the row map is
// built; the cells are read from rows when drawn. Rows must outlive the grid or its next rebuild.
void FillGrid(TStrGridW &grid, GridRows &rows, bool showEmptyLines, bool untranslatedOnly = false);

} // namespace verbalis
