// The grid as the Find and Go-to dialogs search it.
#include "app/GridSearchTarget.h"

#include "grid/FlashRow.h"
#include "grid/TStrGridW.h"

#include <QAction>

#include <utility>

namespace verbalis
{

// Forwards the search dialogs' calls to the grid, the Find next action and two callbacks, and
// keeps no rows, position or code page of its own. Each answer therefore reflects the grid at the
// moment of the call. The grid and the action are held by reference and must outlive this object,
// and both callbacks must be set, since they are called without a test.
GridSearchTarget::GridSearchTarget(TStrGridW &grid, QAction &findNext,
                                   std::function<const CodePage &()> codePage,
                                   std::function<void(const QString &)> showMessage)
    : m_grid(grid), m_findNext(findNext), m_codePage(std::move(codePage)),
      m_showMessage(std::move(showMessage))
{
}

int GridSearchTarget::DataRowCount()
{
    return m_grid.DataRowCount();
}

std::u16string_view GridSearchTarget::CellText(int column, int row)
{
    return m_grid.CellView(column, row);
}

int GridSearchTarget::CellInt(int column, int row)
{
    return m_grid.CellInt(column, row);
}

int GridSearchTarget::RowOfLine(int line)
{
    return m_grid.RowOfLine(line);
}

int GridSearchTarget::CurrentDataRow()
{
    return m_grid.CurrentDataRow();
}

void GridSearchTarget::SelectDataRow(int row)
{
    m_grid.SelectDataRow(row);
}

void GridSearchTarget::FlashRow(int row)
{
    // The qualification is needed: inside the class the member FlashRow hides the free function of
    // that name.
    verbalis::FlashRow(m_grid, row);
}

std::uint64_t GridSearchTarget::RowRevision(int row)
{
    return m_grid.RowRevision(row);
}

const CodePage &GridSearchTarget::AnsiCodePage()
{
    return m_codePage();
}

void GridSearchTarget::SetMenuFindNextEnabled(bool enabled)
{
    m_findNext.setEnabled(enabled);
}

void GridSearchTarget::ShowMessage(const QString &text)
{
    m_showMessage(text);
}

} // namespace verbalis
