// Edit > Pre-translate: the empty untranslated entries filled from the user's translation memory,
// its lookups on a worker thread behind a progress dialog, the lines stored as one step.
#include "app/window/MainFormUnit.h"

#include "app/window/MemoryChoice.h"
#include "app/window/PretranslationRun.h"
#include "document/Error.h"
#include "memory/MemoryLanguages.h"
#include "memory/ProjectUnits.h"

#include <QAction>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

namespace verbalis
{

namespace
{

// Ten seconds, for every status bar notice of a run, from nothing to do to the final counts.
constexpr int PretranslationNoticeMs = 10000;
// The progress bar reads the run's count ten times a second.
constexpr int ProgressIntervalMs = 100;

} // namespace

void TMainForm::createPretranslateAction()
{
    miPretranslate = new QAction("Pre-translate ...", this);
    miPretranslate->setObjectName("miPretranslate");
    miPretranslate->setToolTip("Pre-translate");
    miPretranslate->setStatusTip("Fill the empty untranslated entries from the translation memory");
    connect(miPretranslate, &QAction::triggered, this, &TMainForm::miPretranslateClick);
}

void TMainForm::miPretranslateClick()
{
    // Comes before the check for empty entries, so that a text still being typed is in the
    // document and its entry does not count as empty.
    endCellEdit();
    // The pointer is set from the start of a run until pretranslationFinished releases it, so one
    // run at a time is all there can be.
    if (m_pretranslation)
        return;
    const std::optional<PretranslateChoice> choice = m_dialogs->pretranslateChoice(this);
    if (choice)
        guarded([&] { startPretranslation(*choice); });
}

// Checks everything that can refuse the run before it makes the run or the dialog. A throw here
// ends in the error box of guarded in miPretranslateClick and leaves no member set that would
// block the next try.
void TMainForm::startPretranslation(const PretranslateChoice &choice)
{
    const Document &document = *m_document;
    const LanguagePair languages = memoryLanguages(document.destinationPath());
    if (languages.source.empty() || languages.target.empty())
        throw Error("The translation memory cannot be asked: the " +
                    std::string(languages.source.empty() ? "source" : "destination") +
                    " file tells no language in header line 2 or its file name");
    std::vector<PretranslationEntry> entries =
        entriesToPretranslate(document.sourceLines(), document.destLines());
    if (entries.empty()) {
        statusBar()->showMessage("Nothing to pre-translate: no untranslated entry is empty",
                                 PretranslationNoticeMs);
        return;
    }
    // Only a memory that is a file of the user's is looked for on disk; a team memory's location
    // is not tested as a path.
    const MemoryChoice &memory = *m_memoryChoice;
    if (!memory.isTeamMemory() && !std::filesystem::exists(memory.location()))
        throw Error("There is no translation memory yet (" + memory.location() + ")");
    // A team memory found away a moment ago is not asked again: the run would only wait for the
    // server to fail once more.
    if (const std::string away = memory.leftAlone(); !away.empty())
        throw Error(away);

    // Kept for pretranslationFinished, which stores nothing unless both numbers are still the
    // same. With {12, 12} kept here, {13, 13} and {12, 11} are both refused.
    m_pretranslationHistory = {document.history().stepCount(), document.history().position()};
    PretranslationOptions options;
    options.minScore = choice.minScore;
    options.reviewExact = choice.reviewExact;
    options.projectFolder = projectFolderOf(document.destinationPath());
    // The entries and options are moved into the run and must not be read below; the dialog takes
    // its maximum from total() instead.
    m_pretranslation = std::make_unique<PretranslationRun>(m_memoryChoice, std::move(entries),
                                                           reviewCodePage(document.destLines()),
                                                           languages, std::move(options));
    connect(m_pretranslation.get(), &PretranslationRun::finished, this,
            &TMainForm::pretranslationFinished);

    // Window-modal: the document cannot change while the lookups run.
    m_pretranslateProgress = new QProgressDialog("Pre-translating from the translation memory ...",
                                                 "Cancel", 0, int(m_pretranslation->total()), this);
    m_pretranslateProgress->setObjectName("PretranslateProgress");
    m_pretranslateProgress->setWindowTitle(QString::fromLatin1(MessageTitle));
    m_pretranslateProgress->setWindowModality(Qt::WindowModal);
    // Left on, these two would reset and hide the dialog as soon as the value reaches the maximum.
    // It is to stay until pretranslationFinished takes it down.
    m_pretranslateProgress->setAutoClose(false);
    m_pretranslateProgress->setAutoReset(false);
    m_pretranslateProgress->setMinimumDuration(500);
    // Cancel only asks the run to stop. Run and dialog are let go in pretranslationFinished, as
    // after a complete run.
    connect(m_pretranslateProgress, &QProgressDialog::canceled, this, [this] {
        if (m_pretranslation)
            m_pretranslation->cancel();
    });
    // A child of the dialog, so it goes with it. Ticks that come between the end of the run and
    // that deletion find the pointers null and do nothing.
    auto *timer = new QTimer(m_pretranslateProgress);
    connect(timer, &QTimer::timeout, this, [this] {
        if (m_pretranslation && m_pretranslateProgress)
            m_pretranslateProgress->setValue(int(m_pretranslation->done()));
    });
    timer->start(ProgressIntervalMs);
    // Gives the dialog its starting point, from which it estimates whether the run will outlast
    // the half second set above.
    m_pretranslateProgress->setValue(0);
}

// Takes down the run and its dialog, then goes through the outcomes in order: cancelled, failed,
// document changed, no lines, lines to store. Only the last one changes the document. Both members
// must be set on entry, which holds as each run ends here once.
void TMainForm::pretranslationFinished()
{
    // Both are let go later: a modal progress dialog runs events inside setValue, which may be
    // where this is called from.
    PretranslationRun *run = m_pretranslation.release();
    // Covers every return below. The deletion waits for the event loop, so the references into the
    // run's result stay valid to the end of this method.
    auto release = qScopeGuard([run] { run->deleteLater(); });
    // Either one is enough: a Cancel pressed after the last lookup still leaves the document as it
    // was. It is read before the dialog is given up.
    const bool cancelled = m_pretranslateProgress->wasCanceled() || run->result().cancelled;
    m_pretranslateProgress->hide();
    m_pretranslateProgress->deleteLater();
    m_pretranslateProgress = nullptr;

    if (cancelled) {
        statusBar()->showMessage("Pre-translation cancelled: nothing was changed",
                                 PretranslationNoticeMs);
        return;
    }
    if (!run->error().empty()) {
        ShowErrorBox(QString::fromStdString(run->error()));
        return;
    }
    const EditHistory &history = m_document->history();
    // The found lines belong to the document as it stood at the start, so any step made or undone
    // since then drops them all.
    if (m_pretranslationHistory != std::pair(history.stepCount(), history.position())) {
        ShowErrorBox("The document changed while the memory was asked; nothing was "
                     "pre-translated");
        return;
    }
    const PretranslationResult &result = run->result();
    QString notice;
    // The note on languages is told only when no line was found; otherwise the counts are shown
    // without it.
    if (result.lines.empty() && !run->languagesNote().empty()) {
        notice = QStringLiteral("Nothing to pre-translate: %1")
                     .arg(QString::fromStdString(run->languagesNote()));
    } else if (result.lines.empty()) {
        notice = QStringLiteral("Nothing to pre-translate: no match of %1 or more in the memory")
                     .arg(run->minScore());
    } else {
        endCellEdit();
        // When storing fails, guarded has shown the error already; the return then skips both the
        // notice and the marking of units as used.
        if (!guarded([&] {
                m_document->changeLines("pre-translation", result.lines, StepNaming::ByCount);
            }))
            return;
        // The bracket stays open for the optional part below. 12 lines with 7 exact, 5 for review
        // and 2 of those exact read "Pre-translated 12 lines (exact: 7, needs review: 5, of them
        // exact: 2)".
        notice = QStringLiteral("Pre-translated %1 %2 (exact: %3, needs review: %4")
                     .arg(result.lines.size())
                     .arg(result.lines.size() == 1 ? "line" : "lines")
                     .arg(result.exact)
                     .arg(result.needsReview);
        if (result.exactForReview > 0)
            notice += QStringLiteral(", of them exact: %1").arg(result.exactForReview);
        notice += u')';
        // On the memory's add worker: a memory another program holds locked must not freeze
        // the window, and only the units' last-used dates wait.
        m_memory->markUsed(result.usedUnits);
    }
    // Added to whichever notice was built above, also to one that says nothing was pre-translated.
    if (result.withoutReviewMarker > 0)
        notice += QStringLiteral("; %1 left empty, as their source marker leaves no mark for "
                                 "needing review")
                      .arg(result.withoutReviewMarker);
    statusBar()->showMessage(notice, PretranslationNoticeMs);
}

} // namespace verbalis
