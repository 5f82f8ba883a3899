// What the Find, Go-to and Replace dialogs search: the main window's grid, the document's code
// page, the Edit menu's Find next and the program's message box; Replace stores into the
// document and asks through the window.
#pragma once

#include "search/ReplaceTarget.h"

#include <functional>

class QAction;

namespace verbalis
{

class Document;
class TStrGridW;

class GridSearchTarget : public ReplaceTarget
{
public:
    GridSearchTarget(TStrGridW &grid, QAction &findNext, std::function<const CodePage &()> codePage,
                     std::function<void(const QString &)> showMessage, Document &document,
                     std::function<bool(const std::vector<ReplacePreviewEntry> &)> confirmReplace);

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
    void EndCellEdit() override;
    void ReplaceTexts(const std::vector<RowText> &texts) override;
    bool ConfirmReplace(const std::vector<ReplacePreviewEntry> &entries) override;

private:
    TStrGridW &m_grid;   // not owned
    QAction &m_findNext; // not owned
    std::function<const CodePage &()> m_codePage;
    std::function<void(const QString &)> m_showMessage;
    Document &m_document; // not owned
    std::function<bool(const std::vector<ReplacePreviewEntry> &)> m_confirmReplace;
};

} // namespace verbalis
