// The main window: toolbar, menus, the translation grid and the commands behind them.
#pragma once

#include "app/settings/IniFile.h"
#include "app/settings/SettingsLocation.h"
#include "app/settings/WindowSettings.h"
#include "app/window/MainFormDialogs.h"
#include "app/window/MemorySession.h"
#include "app/window/RecoveryTimer.h"
#include "app/window/SessionHost.h"
#include "app/window/SessionKeeper.h"
#include "document/Document.h"
#include "memory/MemoryStore.h"
#include "search/SearchTarget.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QActionGroup;
class QDockWidget;
class QMenu;
class QProgressDialog;
class QSessionManager;
class QLabel;
class QToolBar;
class QToolButton;

namespace verbalis
{

class DocumentRows;
class GridSearchTarget;
class MemoryPanel;
class MemoryChoice;
class PretranslationRun;
class SpellingSession;
class TerminationSignals;
class TReplaceForm;
class TStrGridW;

// Where the program lives and which dialogs it shows; tests give their own.
struct MainFormOptions {
    QString programFolder;                    // holds English.kvl, and Verbalis.ini when writable
    std::shared_ptr<MainFormDialogs> dialogs; // the platform's dialogs when empty
    // How long the recovery file waits after an edit, and at most while edits go on.
    int recoveryQuietMs = RecoveryTimer::QuietMs;
    int recoveryLongestMs = RecoveryTimer::LongestMs;
    // SIGTERM, SIGHUP and SIGINT end the run cleanly from the moment the window is created,
    // questions at start-up included. Not owned; none in tests that do not need them.
    TerminationSignals *termination = nullptr;
    // The clock that times how long a team memory that is away is left alone; the steady clock
    // when empty.
    std::function<std::chrono::steady_clock::time_point()> memoryClock = {};
    // How long a statement to a team memory may take, a lock wait included, before the memory
    // counts as away.
    std::chrono::milliseconds memoryTimeLimit = MemoryChoice::TimeLimit;
};

// The window follows the document as its last listener: the spell check, the memory and the
// recovery file's keeper, made before it, have heard of a change by the time the window repaints
// the rows and counts.
class TMainForm : public QMainWindow,
                  public DocumentPrompts,
                  public DocumentListener,
                  public SessionHost
{
    Q_OBJECT

public:
    explicit TMainForm(MainFormOptions options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // True when the user cancelled the source file dialog during creation: the program ends.
    bool StartupCancelled() const { return m_startupCancelled; }

    Document &document() { return *m_document; }
    TStrGridW *Grid = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QAction *miNew = nullptr, *miOpen = nullptr, *miSave = nullptr, *miSaveAs = nullptr,
            *miExit = nullptr, *miFind = nullptr, *miFindnext = nullptr, *miGoto = nullptr,
            *Selectfont1 = nullptr, *miShowIndex = nullptr, *ShowEmptyLines = nullptr,
            *miReplace = nullptr;
    QAction *tbSave = nullptr; // the toolbar's Save button: the same action as miSave
    QAction *miUndo = nullptr, *miRedo = nullptr, *miNextUntranslated = nullptr,
            *miPreviousUntranslated = nullptr, *miNextProblem = nullptr,
            *miPreviousProblem = nullptr, *miUntranslatedOnly = nullptr;
    QAction *miNeedsReview = nullptr, *miCopySource = nullptr;
    QAction *miPretranslate = nullptr;
    // View > Spelling Language: "None" and the installed dictionaries, the one in use checked.
    QMenu *miSpellingLanguage = nullptr;
    // View > Suggestions, the panel below the grid it shows, and Ctrl+1 … Ctrl+5, which put a
    // suggestion into the current entry (MainFormMemory.cpp).
    QAction *miSuggestions = nullptr;
    std::array<QAction *, 5> miUseSuggestion{};
    MemoryPanel *SuggestionsPanel = nullptr;
    // Ctrl+Shift+F: the focus to the panel's search field; a window action in no menu.
    QAction *acSearchMemory = nullptr;
    // The status bar's two parts: the current entry on the left, the progress on the right.
    QLabel *lblLine = nullptr, *lblProgress = nullptr;

    // Opens path as the destination file, as File > Open does with the file chosen in its dialog.
    void OpenFile(const QString &path);

    // Ends the run now, without a question (the system asked the program to end): an edit
    // still open is finished, unsaved changes go to the recovery file and the settings are
    // written. The caller then leaves the event loop.
    void Terminate();

    // The session is ending (the user logs out). With interaction allowed, unsaved changes are
    // asked about as closing does; without, they go to the recovery file. Either way the close
    // that follows asks nothing more.
    void SessionCommitData(bool interactionAllowed);

    SessionKeeper &session() { return *m_session; }
    SpellingSession &spelling() { return *m_spelling; }
    // Whether Pre-translate's lookups are still running.
    bool PretranslationRunning() const { return m_pretranslation != nullptr; }
    MemorySession &memory() { return *m_memory; }
    // What the Find and Go-to dialogs search.
    SearchTarget &searchTarget();

    // The standard error box: the text (with a full stop added where the text needs one), the
    // application's title, the stop icon and OK.
    void ShowErrorBox(const QString &text);

    // DocumentPrompts
    bool askSaveChanges() override;
    bool askSaveLossy(std::size_t count, int codePage) override;
    std::optional<std::string> chooseDestinationFile(const std::string &initial) override;
    std::optional<std::string> chooseSaveAsFile(const std::string &initial) override;
    bool askRestoreRecovery(std::chrono::system_clock::time_point savedAt) override;
    void reportRecoveryProblem(const std::string &path, RecoveryFileStatus problem) override;

    // DocumentListener: the window's own work (the grid refilled, the rows repainted, the
    // actions enabled, the status bar).
    void linesReplaced() override;
    void linesChanged(const std::vector<int> &indexes, LineChangeCause cause) override;
    void historyChanged() override;

    // SessionHost
    void finishEdit() override { endCellEdit(); }
    bool confirmSaveChanges() override;
    IniFile *settings() override { return m_settings.get(); }
    std::pair<int, int> shownEntries() override;
    // The document's pair of languages as the memory files it.
    LanguagePair memoryLanguages(const std::string &destinationPath) override;

    // The Edit menu's Find next and the Find dialog's button, switched together.
    void SetFindNextEnabled(bool enabled);
    // A message box titled "Kestrova Verbalis" with an OK button.
    void ShowMessage(const QString &text);
    // The ANSI code page of the document's files and of the settings' text values.
    const CodePage &AnsiCodePage();

    void FillGrid();

    // No context menu of the window's own: it would offer to hide the toolbar.
    QMenu *createPopupMenu() override;

signals:
    // The status bar's progress was written anew from the document's counts.
    void progressShown();

public slots:
    void miNewClick();
    void miOpenClick();
    void miSaveClick();
    void miSaveAsClick();
    void miExitClick();
    void miFindClick();
    void miFindnextClick();
    void miGotoClick();
    void miReplaceClick();
    void Selectfont1Click();
    void miShowIndexClick();
    void ShowEmptyLinesClick();
    void GridColumnClick(int x);
    void GridChange(int x, int y, const QString &oldValue);
    void GridCurrentChanged();
    void miUndoClick();
    void miRedoClick();
    void miNextUntranslatedClick();
    void miPreviousUntranslatedClick();
    void miNextProblemClick();
    void miPreviousProblemClick();
    void miUntranslatedOnlyClick();
    void miNeedsReviewClick();
    void miCopySourceClick();
    void miPretranslateClick();
    void miSuggestionsClick();
    void acSearchMemoryClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    // The keys of the File and Edit items that have none of their own, once all actions exist.
    void assignShortcuts();
    // The undo stack, the commands that move between entries, Untranslated Only and the status
    // bar (MainFormWorkflow.cpp).
    void createWorkflowActions();
    // Needs Review and Copy Source, which act on the current entry (MainFormReview.cpp).
    void createReviewActions();
    // Edit > Pre-translate (MainFormPretranslate.cpp).
    void createPretranslateAction();
    // Asks the memory for the empty untranslated entries on a worker thread, behind a
    // progress dialog; pretranslationFinished stores what it found as one step.
    void startPretranslation(const PretranslateChoice &choice);
    void pretranslationFinished();
    void createStatusBar();
    // The spell check and View > Spelling Language (MainFormSpelling.cpp).
    void createSpelling();
    void fillSpellingMenu();
    // The translation memory: the actions before the menus, the panel and the session once the
    // settings are read (MainFormMemory.cpp).
    void createMemoryActions();
    void createMemory();
    // The panel follows the current entry: its texts, and a lookup when it is another entry.
    void updateMemoryPanel();
    // Puts suggestion number (0 to 4) into the current entry as a typed edit.
    void useSuggestion(int number);
    void searchMemory(const QString &text);
    // The memory's answers: the panel, Use Suggestion and the status bar.
    void showSuggestions(const MemorySession::SuggestionsAnswer &answer);
    void showConcordance(const MemorySession::ConcordanceAnswer &answer);
    // What a save's add (fromSave) or a retry did, in the status bar.
    void showAddAnswer(const MemorySession::AddAnswer &answer, bool fromSave);
    // The session keeper ends the run: the settings are written, nothing more is asked.
    void closeNow();
    // The entry a grid row shows, and the row of an entry (-1 when not shown).
    int entryOfRow(int row);
    int rowOfEntry(int entry);
    // Moves the current cell to the Destination Language cell of the next row in direction
    // step (1 or -1) whose entry matches, wrapping once; shows noneText when there is none.
    void moveToMatchingRow(int step, bool (TMainForm::*matches)(int entry) const,
                           const char *noneText);
    bool isUntranslatedEntry(int entry) const;
    bool hasProblems(int entry) const;
    // After an undo or redo step: the entry's row, brought into view if the grid did not show
    // it, becomes current.
    void showChangedEntry(int entry);
    // Needs Review checked and enabled as the current entry has it.
    void updateReviewAction();
    // Save, Undo and Redo as the history has them.
    void updateHistoryActions();
    // The progress on the right of the status bar, and the current entry's part with it.
    void updateStatusBar();
    void updateProgress();
    void FormCreate();
    // Whether a termination signal has come (and been handled).
    bool terminationPending();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    // Runs a command; a project error ends it and reaches the user in the standard error box.
    bool guarded(const std::function<void()> &command);
    // Ends a cell edit in progress as Enter would, so that no command loses typed text.
    void endCellEdit();

    MainFormOptions m_options;
    std::shared_ptr<MainFormDialogs> m_dialogs;
    SettingsLocation m_settingsLocation;
    std::unique_ptr<IniFile> m_settings;
    WindowSettings m_windowSettings; // as read, within bounds; FormShow takes the widths
    std::unique_ptr<Document> m_document;
    // The parts that follow the document, each a listener of its own, declared after it so
    // that they stop listening before it goes.
    std::unique_ptr<SessionKeeper> m_session;
    std::unique_ptr<DocumentRows> m_documentRows; // what the grid shows of m_document
    std::unique_ptr<GridSearchTarget> m_searchTarget;
    TReplaceForm *m_replaceForm = nullptr; // a child, made by the first Replace
    // Declared after the document, so that its worker stops before the document goes.
    std::unique_ptr<SpellingSession> m_spelling;
    QActionGroup *m_spellingChoices = nullptr; // a child of the menu, made anew as it opens
    // The memory the panel, the saves and Pre-translate use, and whether it is away; shared
    // with their workers.
    std::shared_ptr<MemoryChoice> m_memoryChoice;
    // A running pre-translation, its progress dialog (a child) and the history it started from.
    std::unique_ptr<PretranslationRun> m_pretranslation;
    QProgressDialog *m_pretranslateProgress = nullptr;
    std::pair<std::size_t, std::size_t> m_pretranslationHistory;
    // Declared after the document: its workers end before the document goes.
    std::unique_ptr<MemorySession> m_memory;
    int m_memoryEntry = -1;                   // the entry the Suggestions panel shows; -1 for none
    bool m_memoryFailureShown = false;        // the status bar says an add failed
    QDockWidget *m_suggestionsDock = nullptr; // holds SuggestionsPanel
    bool m_startupCancelled = false;
    bool m_shownOnce = false;
    bool m_closing = false;
};

// The application's title: the program file's name without extension, every letter after the
// first in lower case.
QString ApplicationTitle();

// The title of the program's own message boxes.
inline const char *const MessageTitle = "Kestrova Verbalis";

// The window caption.
inline const char *const MainFormCaption = "Kestrova Verbalis " VERBALIS_VERSION;

} // namespace verbalis

#include "app/window/Forms.h"
