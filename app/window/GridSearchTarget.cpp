// The grid as the Find, Go-to and Replace dialogs search it.
#include "app/window/GridSearchTarget.h"

#include "document/Document.h"
#include "document/TypedLine.h"
#include "qttext/QtText.h"

#include "grid/FlashRow.h"
#include "grid/TStrGridW.h"

#include <QAction>

#include <utility>

namespace verbalis
{

// Adapts the main window to the interface the search dialogs work through. Queries, selection and
// the end of a cell edit go straight to the grid, while messages, the code page and the
// confirmation go through the functions given here. Replacements bypass the grid's cells and are
// stored in the document as one change. The grid, action and document are held by reference and
// must outlive this object, and each function must be set, since calling an empty std::function
// throws.
GridSearchTarget::GridSearchTarget(
    TStrGridW &grid, QAction &findNext, std::function<const CodePage &()> codePage,
    std::function<void(const QString &)> showMessage, Document &document,
    std::function<bool(const std::vector<ReplacePreviewEntry> &)> confirmReplace)
    : m_grid(grid), m_findNext(findNext), m_codePage(std::move(codePage)),
      m_showMessage(std::move(showMessage)), m_document(document),
      m_confirmReplace(std::move(confirmReplace))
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
    // The qualified name reaches the free function; a bare FlashRow would find this member, which
    // takes no grid.
    verbalis::FlashRow(m_grid, row);
}

std::uint64_t GridSearchTarget::RowRevision(int row)
{
    return m_grid.RowRevision(row);
}

const CodePage &GridSearchTarget::AnsiCodePage()
{
    // Asked anew at each call, so a change of code page is seen without telling this object.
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

void GridSearchTarget::EndCellEdit()
{
    m_grid.EndEdit();
}

void GridSearchTarget::ReplaceTexts(const std::vector<RowText> &texts)
{
    // Each text becomes the line a typed edit of the row would make (an entry that needs review
    // still does), all in one step.
    std::vector<std::pair<int, std::u16string>> lines;
    lines.reserve(texts.size());
    for (const RowText &text : texts) {
        // A grid row is not an entry number: the index column says which entry the row shows.
        const int entry = m_grid.CellInt(IndexColumn, text.row);
        const LineList &dest = m_document.destLines();
        // The destination can be shorter than the source. With 8 destination lines, entry 7 passes
        // its own line and entry 8 an empty one.
        lines.emplace_back(
            entry, replacedLine(entry, m_document.sourceLines().line(entry),
                                entry < dest.count() ? dest.line(entry) : std::u16string_view(),
                                u16View(text.text)));
    }
    // Stored only after the loop, so each new line is worked out from the document as it was
    // before the replace.
    m_document.changeLines("replace", std::move(lines));
}

bool GridSearchTarget::ConfirmReplace(const std::vector<ReplacePreviewEntry> &entries)
{
    return m_confirmReplace(entries);
}

} // namespace verbalis
