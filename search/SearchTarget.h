// What the Find and Go-to dialogs need of the main window and its grid.
#pragma once

#include "document/GridColumn.h"

#include <QString>

#include <cstdint>
#include <string_view>

namespace verbalis
{

class CodePage;

// Rows and columns are data rows and data columns of the grid (GridColumn). The main window
// implements this over its grid, so that the dialogs never depend on the window class itself.
class SearchTarget
{
public:
    virtual ~SearchTarget() = default;

    virtual int DataRowCount() = 0;
    // Valid until the grid next changes.
    virtual std::u16string_view CellText(int column, int row) = 0;
    // The cell read as a decimal integer; throws when it is not one.
    virtual int CellInt(int column, int row) = 0;
    // The first row whose Index is at least line (rows are in ascending Index); -1 for none.
    virtual int RowOfLine(int line) = 0;
    // -1 when the current cell is on no data row.
    virtual int CurrentDataRow() = 0;
    // Ignores rows outside 0 .. DataRowCount() - 1.
    virtual void SelectDataRow(int row) = 0;
    // Blinks the row; returns when the blinking has finished (processing events meanwhile).
    virtual void FlashRow(int row) = 0;
    // A stamp that changes whenever a cell of the row changes and is never handed out again,
    // so that the search may keep prepared cell texts between runs.
    virtual std::uint64_t RowRevision(int row) = 0;
    // The ANSI code page in which texts are compared.
    virtual const CodePage &AnsiCodePage() = 0;
    // The Edit menu's "Find next" (miFindnext).
    virtual void SetMenuFindNextEnabled(bool enabled) = 0;
    // A message box titled "Kestrova Verbalis" with an OK button and no icon; returns when it
    // has been closed.
    virtual void ShowMessage(const QString &text) = 0;
};

} // namespace verbalis
