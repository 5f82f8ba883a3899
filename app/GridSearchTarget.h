// What the Find and Go-to dialogs search: the main window's grid, the document's code page, the
// Edit menu's Find next and the program's message box.
#pragma once

#include "search/SearchTarget.h"

#include <functional>

class QAction;

namespace verbalis
{

class TStrGridW;

class GridSearchTarget : public SearchTarget
{
public:
    GridSearchTarget(TStrGridW &grid, QAction &findNext,
                     std::function<const CodePage &()> codePage,
                     std::function<void(const QString &)> showMessage);

    int DataRowCount() override;
    std::u16string_view CellText(int column, int row) override;
    int CellInt(int column, int row) override;
    int RowOfLine(int line) override;
    int CurrentDataRow() override;
    void SelectDataRow(int row) override;
    void FlashRow(int row) override;
    std::uint64_t RowRevision(int row) override;
    const CodePage &AnsiCodePage() override;
    void SetMenuFindNextEnabled(bool enabled) override;
    void ShowMessage(const QString &text) override;

private:
    TStrGridW &m_grid;   // not owned
    QAction &m_findNext; // not owned
    std::function<const CodePage &()> m_codePage;
    std::function<void(const QString &)> m_showMessage;
};

} // namespace verbalis
