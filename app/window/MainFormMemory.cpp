// The main window's translation memory: the Suggestions panel below the grid, View >
// Suggestions, Ctrl+1 … Ctrl+5, the search of the memory, and the entries a save adds to it.
#include "app/window/MainFormUnit.h"

#include "app/settings/IniFile.h"
#include "app/settings/MemorySettings.h"
#include "app/window/MemoryChoice.h"
#include "app/window/MemoryPanel.h"
#include "app/window/MemorySession.h"
#include "app/window/SpellingSession.h"
#include "document/LanguageTag.h"
#include "document/TranslationRules.h"
#include "grid/TStrGridW.h"
#include "memory/MemoryBusy.h"
#include "memory/MemoryLanguages.h"
#include "qttext/QtText.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace verbalis
{

namespace
{

// How long the status bar shows what a save added to the memory.
constexpr int NoticeMs = 10000;

QString memoryError(const std::string &error)
{
    return QStringLiteral("The translation memory cannot be used: %1")
        .arg(QString::fromStdString(error));
}

} // namespace

void TMainForm::createMemoryActions()
{
    miSuggestions = new QAction("Suggestions", this);
    miSuggestions->setObjectName("miSuggestions");
    miSuggestions->setCheckable(true);
    miSuggestions->setChecked(true);
    // The check mark flips in the handler, as with the other View items.
    connect(miSuggestions, &QAction::triggered, this, [this](bool checked) {
        miSuggestions->setChecked(!checked);
        miSuggestionsClick();
    });
    for (int number = 0; number < int(miUseSuggestion.size()); ++number) {
        auto *action = new QAction(QStringLiteral("Suggestion %1").arg(number + 1), this);
        action->setObjectName(QStringLiteral("miUseSuggestion%1").arg(number + 1));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + number)));
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, number] { useSuggestion(number); });
        miUseSuggestion[std::size_t(number)] = action;
    }
}

void TMainForm::createMemory()
{
    // The panel lies in a dock below the grid, which stays the window's central widget: one
    // layout places both, and the border between them can be dragged. It has no title bar and
    // cannot float or close: View > Suggestions shows and hides it.
    SuggestionsPanel = new MemoryPanel(this);
    m_suggestionsDock = new QDockWidget(this);
    m_suggestionsDock->setObjectName("SuggestionsDock");
    m_suggestionsDock->setWindowTitle(QStringLiteral("Suggestions"));
    m_suggestionsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_suggestionsDock->setTitleBarWidget(new QWidget(m_suggestionsDock));
    m_suggestionsDock->setWidget(SuggestionsPanel);
    addDockWidget(Qt::BottomDockWidgetArea, m_suggestionsDock);
    // A fifth of the window's stored height; the grid keeps the rest.
    resizeDocks({m_suggestionsDock}, {m_windowSettings.height / 5}, Qt::Vertical);
    connect(SuggestionsPanel, &MemoryPanel::suggestionActivated, this, &TMainForm::useSuggestion);
    connect(SuggestionsPanel, &MemoryPanel::searchRequested, this, &TMainForm::searchMemory);

    // The memory the settings name (a file or a team memory's URL), else the user's own.
    m_memoryChoice =
        MemoryChoice::fromSettings(*m_settings, m_options.memoryClock, m_options.memoryTimeLimit);
    m_memory = std::make_unique<MemorySession>(*m_document, *this, m_memoryChoice);
    connect(m_memory.get(), &MemorySession::suggestionsReady, this, &TMainForm::showSuggestions);
    connect(m_memory.get(), &MemorySession::concordanceReady, this, &TMainForm::showConcordance);
    connect(m_memory.get(), &MemorySession::added, this,
            [this](const MemorySession::AddAnswer &answer) { showAddAnswer(answer, true); });
    connect(m_memory.get(), &MemorySession::queueSent, this,
            [this](const MemorySession::AddAnswer &answer) { showAddAnswer(answer, false); });

    const bool shown = MemorySettings::read(*m_settings).suggestionsShown;
    miSuggestions->setChecked(shown);
    m_suggestionsDock->setVisible(shown);
}

void TMainForm::showSuggestions(const MemorySession::SuggestionsAnswer &answer)
{
    // The document's own suggestions are shown even when the memory could not answer, with why.
    if (!answer.suggestions.empty() && !answer.error.empty()) {
        SuggestionsPanel->showSuggestions(answer.suggestions, answer.text, answer.languages);
        SuggestionsPanel->showNote(answer.unreachable ? QString::fromStdString(answer.error)
                                                      : memoryError(answer.error));
    } else if (answer.unreachable)
        SuggestionsPanel->showMessage(QString::fromStdString(answer.error));
    else if (!answer.error.empty())
        SuggestionsPanel->showMessage(memoryError(answer.error));
    else if (answer.memoryEmpty)
        SuggestionsPanel->showMessage(QStringLiteral("The translation memory is empty."));
    else if (answer.suggestions.empty() && !answer.languagesNote.empty())
        SuggestionsPanel->showMessage(QString::fromStdString(answer.languagesNote));
    else
        SuggestionsPanel->showSuggestions(answer.suggestions, answer.text, answer.languages);
    for (std::size_t n = 0; n < miUseSuggestion.size(); ++n)
        miUseSuggestion[n]->setEnabled(n < SuggestionsPanel->suggestions().size());
}

void TMainForm::showConcordance(const MemorySession::ConcordanceAnswer &answer)
{
    if (answer.unreachable)
        SuggestionsPanel->showConcordanceMessage(QString::fromStdString(answer.error));
    else if (!answer.error.empty())
        SuggestionsPanel->showConcordanceMessage(memoryError(answer.error));
    else if (!answer.languagesNote.empty())
        SuggestionsPanel->showConcordanceMessage(QString::fromStdString(answer.languagesNote));
    else
        SuggestionsPanel->showConcordance(answer.units);
}

void TMainForm::showAddAnswer(const MemorySession::AddAnswer &answer, bool fromSave)
{
    // A failed add is said once, leading with why, and stays until the next save's answer: a
    // retry that fails again says nothing more.
    QStatusBar *bar = statusBar();
    if (fromSave && m_memoryFailureShown) {
        bar->clearMessage();
        m_memoryFailureShown = false;
    }
    if (answer.unreachable && answer.kept > 0) {
        bar->showMessage(
            QStringLiteral("Team memory not reachable: %1 units kept, to be sent when it is back")
                .arg(answer.kept));
        m_memoryFailureShown = true;
    } else if (answer.unreachable) {
        // A retry that found the server still away: the units stay kept, nothing to say.
    } else if (!answer.error.empty() && !fromSave && answer.willRetry) {
        // A retry of a kept add that failed again: said at the save already.
    } else if (answer.busy) {
        bar->showMessage(QStringLiteral("%1: not added, will retry").arg(MemoryBusy::Reason));
        m_memoryFailureShown = true;
    } else if (!answer.error.empty()) {
        bar->showMessage(
            QStringLiteral("Not added to the translation memory: %1%2")
                .arg(QString::fromStdString(answer.error),
                     answer.willRetry ? QStringLiteral(" It will be tried again.") : QString()));
        m_memoryFailureShown = true;
    } else if (answer.sent > 0) {
        bar->showMessage(QStringLiteral("%1 kept units sent to the team memory").arg(answer.sent),
                         NoticeMs);
    } else if (fromSave && answer.counts.added + answer.retried.added > 0) {
        // What the save added, and what it added of adds kept after a failure.
        bar->showMessage(QStringLiteral("%1 new units in the translation memory")
                             .arg(answer.counts.added + answer.retried.added),
                         NoticeMs);
    } else if (!fromSave && answer.retried.added + answer.retried.updated > 0) {
        bar->showMessage(QStringLiteral("%1 units kept after a failed add are in the "
                                        "translation memory")
                             .arg(answer.retried.added + answer.retried.updated),
                         NoticeMs);
        m_memoryFailureShown = false;
    }
}

void TMainForm::acSearchMemoryClick()
{
    // A hidden panel is shown first, as View > Suggestions shows it.
    if (!miSuggestions->isChecked())
        miSuggestionsClick();
    SuggestionsPanel->edtSearch->setFocus(Qt::ShortcutFocusReason);
    SuggestionsPanel->edtSearch->selectAll();
}

void TMainForm::miSuggestionsClick()
{
    const bool shown = !miSuggestions->isChecked();
    miSuggestions->setChecked(shown);
    m_suggestionsDock->setVisible(shown);
    if (m_settings) {
        MemorySettings settings = MemorySettings::read(*m_settings);
        settings.suggestionsShown = shown;
        settings.write(*m_settings);
    }
    // A hidden panel asks nothing; shown again, it looks up the current entry.
    m_memoryEntry = -1;
    if (!shown) {
        m_memory->cancelLookUp();
        SuggestionsPanel->showEntry(QString(), QString());
        for (QAction *action : miUseSuggestion)
            action->setEnabled(false);
    }
    updateMemoryPanel();
}

LanguagePair TMainForm::memoryLanguages(const std::string &destinationPath)
{
    // Without a language of their own, the source is English and the destination the spell
    // check's language.
    LanguagePair fallback{"en", ""};
    if (m_spelling) {
        const std::string dictionary = m_spelling->activeDictionary();
        fallback.target = languageTag(std::u16string(dictionary.begin(), dictionary.end()));
    }
    return documentLanguages(m_document->sourceLines(), m_document->sourcePath(),
                             m_document->destLines(), destinationPath, fallback);
}

void TMainForm::updateMemoryPanel()
{
    if (!m_memory || !miSuggestions->isChecked())
        return;
    const int row = Grid->CurrentDataRow();
    const int entry = row >= 0 ? entryOfRow(row) : -1;
    if (entry == m_memoryEntry)
        return;
    m_memoryEntry = entry;
    for (QAction *action : miUseSuggestion)
        action->setEnabled(false);
    const LineList &source = m_document->sourceLines();
    if (entry < 0 || entry >= source.count()) {
        m_memory->cancelLookUp();
        SuggestionsPanel->showEntry(QString(), QString());
        return;
    }
    const LineList &comments = m_document->commentLines();
    const std::u16string_view sourceText = visibleText(source.line(entry));
    SuggestionsPanel->showEntry(entry < comments.count() ? toQString(comments.line(entry))
                                                         : QString(),
                                toQString(sourceText));
    // A header line or an entry without source text has nothing to look up.
    if (isHeaderLine(entry) || sourceText.empty()) {
        m_memory->cancelLookUp();
        return;
    }
    const LanguagePair languages = memoryLanguages(m_document->destinationPath());
    if (languages.target.empty()) {
        m_memory->cancelLookUp();
        SuggestionsPanel->showMessage(
            QStringLiteral("No suggestions: the destination's language is not known."));
        return;
    }
    m_memory->lookUp(languages, std::u16string(sourceText), entry);
}

void TMainForm::useSuggestion(int number)
{
    // The edit in progress is written back first, as any command does.
    endCellEdit();
    const int row = Grid->CurrentDataRow();
    if (row < 0 || entryOfRow(row) != m_memoryEntry)
        return;
    const std::vector<Suggestion> &shown = SuggestionsPanel->suggestions();
    if (number < 0 || std::size_t(number) >= shown.size())
        return;
    const Suggestion suggestion = shown[std::size_t(number)];
    guarded([&] {
        // A typed edit, as if the translator had typed the suggestion into the cell.
        m_document->setDestinationText(m_memoryEntry, suggestion.text);
        Grid->RefreshRow(row);
    });
    m_memory->markUsed(suggestion.unit);
}

void TMainForm::searchMemory(const QString &text)
{
    const LanguagePair languages = memoryLanguages(m_document->destinationPath());
    if (languages.target.empty()) {
        SuggestionsPanel->showConcordanceMessage(
            QStringLiteral("The destination's language is not known."));
        return;
    }
    SuggestionsPanel->showConcordanceMessage(QStringLiteral("Searching ..."));
    m_memory->search(languages, std::u16string(u16View(text)));
}

} // namespace verbalis
