// The main window's translator commands: undo and redo, the moves to the next untranslated
// entry or problem, Untranslated Only, and the status bar that shows the progress.
#include "app/window/MainFormUnit.h"

#include "app/window/MemorySession.h"
#include "app/window/SpellingSession.h"
#include "grid/TStrGridW.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace verbalis
{

namespace
{

const char *const UndoCaption = "Undo";
const char *const RedoCaption = "Redo";

// The caption of Undo or Redo naming the step it would take: "Undo edit of line 42".
QString stepCaption(const char *caption, const std::string &step)
{
    return step.empty()
               ? QString::fromLatin1(caption)
               : QString::fromLatin1(caption) + QLatin1Char(' ') + QString::fromStdString(step);
}

// The cell editor open in the grid, if any.
QLineEdit *openCellEditor(TStrGridW &grid)
{
    if (!grid.IsEditing())
        return nullptr;
    return qobject_cast<QLineEdit *>(QApplication::focusWidget());
}

} // namespace

void TMainForm::createWorkflowActions()
{
    auto action = [this](QAction *&target, const char *name, const QString &caption,
                         void (TMainForm::*handler)()) {
        target = new QAction(caption, this);
        target->setObjectName(name);
        target->setToolTip(caption);
        target->setStatusTip(caption);
        connect(target, &QAction::triggered, this, handler);
    };
    action(miUndo, "miUndo", UndoCaption, &TMainForm::miUndoClick);
    action(miRedo, "miRedo", RedoCaption, &TMainForm::miRedoClick);
    action(miNextUntranslated, "miNextUntranslated", "Next Untranslated",
           &TMainForm::miNextUntranslatedClick);
    action(miPreviousUntranslated, "miPreviousUntranslated", "Previous Untranslated",
           &TMainForm::miPreviousUntranslatedClick);
    action(miNextProblem, "miNextProblem", "Next Problem", &TMainForm::miNextProblemClick);
    action(miPreviousProblem, "miPreviousProblem", "Previous Problem",
           &TMainForm::miPreviousProblemClick);
    action(miUntranslatedOnly, "miUntranslatedOnly", "Untranslated Only",
           &TMainForm::miUntranslatedOnlyClick);

    miUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    miRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    miNextUntranslated->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    miPreviousUntranslated->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J));
    miNextProblem->setShortcut(QKeySequence(Qt::Key_F8));
    miPreviousProblem->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    miUntranslatedOnly->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    miUntranslatedOnly->setCheckable(true);
    // The check mark flips in the handler, as with the other View items.
    disconnect(miUntranslatedOnly, &QAction::triggered, this, nullptr);
    connect(miUntranslatedOnly, &QAction::triggered, this, [this](bool checked) {
        miUntranslatedOnly->setChecked(!checked);
        miUntranslatedOnlyClick();
    });

    miUndo->setEnabled(false);
    miRedo->setEnabled(false);
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    lblLine = new QLabel(bar);
    lblLine->setObjectName("lblLine");
    lblProgress = new QLabel(bar);
    lblProgress->setObjectName("lblProgress");
    // A little room at both ends, so that neither text touches the window's edge.
    lblLine->setContentsMargins(4, 0, 4, 0);
    lblProgress->setContentsMargins(4, 0, 6, 0);
    bar->addWidget(lblLine, 1);
    bar->addPermanentWidget(lblProgress);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMainForm::GridCurrentChanged);
}

int TMainForm::entryOfRow(int row)
{
    return Grid->CellInt(IndexColumn, row);
}

int TMainForm::rowOfEntry(int entry)
{
    const int row = Grid->RowOfLine(entry);
    return row >= 0 && entryOfRow(row) == entry ? row : -1;
}

bool TMainForm::isUntranslatedEntry(int entry) const
{
    const TranslationProgress &progress = m_document->progress();
    return entry >= 0 && entry < progress.entryCount() &&
           progress.status(entry) == EntryStatus::Untranslated;
}

bool TMainForm::hasProblems(int entry) const
{
    const TranslationProgress &progress = m_document->progress();
    return entry >= 0 && entry < progress.entryCount() &&
           (progress.problems(entry) != 0 ||
            (m_spelling && m_spelling->entryHasSpellingProblem(entry)));
}

void TMainForm::moveToMatchingRow(int step, bool (TMainForm::*matches)(int entry) const,
                                  const char *noneText)
{
    endCellEdit();
    const int rows = Grid->DataRowCount();
    const int current = Grid->CurrentDataRow();
    // From the row after (before) the current one around to the current row itself; without a
    // current row, from the first (last) row.
    for (int n = 1; n <= rows; ++n) {
        const int row = current < 0 ? (step > 0 ? n - 1 : rows - n)
                                    : ((current + step * n) % rows + rows) % rows;
        if ((this->*matches)(entryOfRow(row))) {
            const QModelIndex target = Grid->model()->index(row, DestinationColumn);
            Grid->setCurrentIndex(target);
            Grid->scrollTo(target);
            Grid->setFocus();
            return;
        }
    }
    ShowMessage(QString::fromLatin1(noneText));
}

void TMainForm::miNextUntranslatedClick()
{
    guarded([this] {
        moveToMatchingRow(1, &TMainForm::isUntranslatedEntry, "All entries are translated!");
    });
}

void TMainForm::miPreviousUntranslatedClick()
{
    guarded([this] {
        moveToMatchingRow(-1, &TMainForm::isUntranslatedEntry, "All entries are translated!");
    });
}

void TMainForm::miNextProblemClick()
{
    guarded([this] { moveToMatchingRow(1, &TMainForm::hasProblems, "No problems found!"); });
}

void TMainForm::miPreviousProblemClick()
{
    guarded([this] { moveToMatchingRow(-1, &TMainForm::hasProblems, "No problems found!"); });
}

void TMainForm::miUndoClick()
{
    // An open cell editor takes back its own typing first, as Ctrl+Z does inside it.
    if (QLineEdit *editor = openCellEditor(*Grid)) {
        editor->undo();
        return;
    }
    guarded([this] { m_document->undo(); });
}

void TMainForm::miRedoClick()
{
    if (QLineEdit *editor = openCellEditor(*Grid)) {
        editor->redo();
        return;
    }
    guarded([this] { m_document->redo(); });
}

void TMainForm::updateHistoryActions()
{
    const EditHistory &history = m_document->history();
    miSave->setEnabled(m_document->modified());
    miUndo->setEnabled(history.canUndo());
    miRedo->setEnabled(history.canRedo());
    miUndo->setText(stepCaption(UndoCaption, history.undoName()));
    miRedo->setText(stepCaption(RedoCaption, history.redoName()));
}

void TMainForm::linesChanged(const std::vector<int> &indexes, LineChangeCause cause)
{
    // A grid edit repaints its own row; other changes repaint every row they touched.
    if (cause != LineChangeCause::Edit) {
        for (int entry : indexes) {
            if (const int row = rowOfEntry(entry); row >= 0)
                Grid->RefreshRow(row);
        }
    }
    // Undo and redo show the entry they changed, also one the grid had no row for.
    if ((cause == LineChangeCause::Undo || cause == LineChangeCause::Redo) && !indexes.empty())
        showChangedEntry(indexes.front());
    updateStatusBar();
}

void TMainForm::historyChanged()
{
    updateHistoryActions();
}

void TMainForm::miUntranslatedOnlyClick()
{
    endCellEdit();
    miUntranslatedOnly->setChecked(!miUntranslatedOnly->isChecked());
    guarded([this] { FillGrid(); });
}

void TMainForm::showChangedEntry(int entry)
{
    int row = rowOfEntry(entry);
    // Untranslated Only keeps a row that no longer counts as untranslated, and shows one that
    // comes back; the other views show every entry they ever show.
    if (row < 0 && miUntranslatedOnly->isChecked())
        row = Grid->ShowLine(entry, entry);
    if (row < 0)
        return;
    const QModelIndex target = Grid->model()->index(row, DestinationColumn);
    Grid->setCurrentIndex(target);
    Grid->scrollTo(target);
}

void TMainForm::GridCurrentChanged()
{
    const int row = Grid->CurrentDataRow();
    lblLine->setText(row >= 0 ? QStringLiteral("Line %1").arg(entryOfRow(row)) : QString());
    updateReviewAction();
    updateMemoryPanel();
}

void TMainForm::updateStatusBar()
{
    updateProgress();
    GridCurrentChanged();
}

void TMainForm::updateProgress()
{
    const TranslationProgress &progress = m_document->progress();
    lblProgress->setText(
        QStringLiteral("Translated: %1 of %2 (%3%) \u00B7 Untranslated: %4 "
                       "\u00B7 Needs review: %5 \u00B7 Problems: %6")
            .arg(progress.translatedCount())
            .arg(progress.workCount())
            .arg(progress.percentTranslated())
            .arg(progress.untranslatedCount())
            .arg(progress.needsReviewCount())
            .arg(progress.problemCount() + (m_spelling ? m_spelling->spellingProblemCount() : 0)));
    emit progressShown();
}

} // namespace verbalis
