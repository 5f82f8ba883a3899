// The main window's commands on the current entry's translation: Needs Review, which marks it
// for review or takes the mark away, and Copy Source, which starts it from the source text.
#include "app/window/MainFormUnit.h"

#include "document/TranslationRules.h"
#include "grid/TStrGridW.h"

#include <QAction>

namespace verbalis
{

namespace
{

// Whether the entry a row shows has a text that needs review; false for no entry (-1).
bool entryNeedsReview(const Document &document, int entry)
{
    const TranslationProgress &progress = document.progress();
    return entry >= 0 && entry < progress.entryCount() && progress.needsReview(entry);
}

} // namespace

void TMainForm::createReviewActions()
{
    miNeedsReview = new QAction("Needs Review", this);
    miNeedsReview->setObjectName("miNeedsReview");
    miNeedsReview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    miNeedsReview->setCheckable(true);
    miNeedsReview->setEnabled(false);
    // The check mark is the entry's: the handler changes the entry, and the mark follows it.
    connect(miNeedsReview, &QAction::triggered, this, [this] { miNeedsReviewClick(); });

    miCopySource = new QAction("Copy Source", this);
    miCopySource->setObjectName("miCopySource");
    miCopySource->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(miCopySource, &QAction::triggered, this, &TMainForm::miCopySourceClick);

    for (QAction *action : {miNeedsReview, miCopySource}) {
        action->setToolTip(action->text());
        action->setStatusTip(action->text());
    }
    // An open cell may get a text to mark before its edit is written back.
    connect(Grid, &TStrGridW::OnEditingChanged, this, &TMainForm::updateReviewAction);
}

void TMainForm::miNeedsReviewClick()
{
    // The edit in progress is written back first: the mark goes on what was typed.
    endCellEdit();
    if (const int row = Grid->CurrentDataRow(); row >= 0) {
        const int entry = entryOfRow(row);
        guarded([&] { m_document->setNeedsReview(entry, !entryNeedsReview(*m_document, entry)); });
    }
    updateReviewAction();
}

void TMainForm::miCopySourceClick()
{
    endCellEdit();
    const int row = Grid->CurrentDataRow();
    if (row < 0)
        return;
    const int entry = entryOfRow(row);
    if (isHeaderLine(entry))
        return;
    guarded([&] {
        const std::u16string_view source = m_document->sourceLines().line(entry);
        if (!hasText(source))
            return;
        // A typed edit, as if the translator had typed the source text into the cell.
        m_document->setDestinationText(entry, visibleText(source));
        Grid->RefreshRow(row);
    });
}

void TMainForm::updateReviewAction()
{
    if (!miNeedsReview || !m_document)
        return;
    const int row = Grid->CurrentDataRow();
    const int entry = row >= 0 ? entryOfRow(row) : -1;
    miNeedsReview->setChecked(entryNeedsReview(*m_document, entry));
    // While the cell is open, its shortcut must reach the handler, which writes the edit back
    // before it marks: what counts then is whether a typed text could be marked.
    miNeedsReview->setEnabled(Grid->IsEditing() ? m_document->canMarkTypedText(entry)
                                                : m_document->canMarkForReview(entry));
}

} // namespace verbalis
