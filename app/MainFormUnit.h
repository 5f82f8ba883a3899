// The main window: toolbar, menus, the translation grid and the commands behind them.
#pragma once

#include "app/MainFormDialogs.h"
#include "app/RecoveryTimer.h"
#include "app/settings/IniFile.h"
#include "app/settings/SettingsLocation.h"
#include "app/settings/WindowSettings.h"
#include "document/Document.h"
#include "search/SearchTarget.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QSessionManager;
class QLabel;
class QToolBar;
class QToolButton;
class QUndoStack;

namespace verbalis
{

class DocumentRows;
class TStrGridW;

// Where the program lives and which dialogs it shows; tests give their own.
struct MainFormOptions {
    QString programFolder;                    // holds English.kvl, and Verbalis.ini when writable
    std::shared_ptr<MainFormDialogs> dialogs; // the platform's dialogs when empty
    // How long the recovery file waits after an edit, and at most while edits go on.
    int recoveryQuietMs = RecoveryTimer::QuietMs;
    int recoveryLongestMs = RecoveryTimer::LongestMs;
};

class TMainForm : public QMainWindow, public DocumentUi, public SearchTarget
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
            *Selectfont1 = nullptr, *miShowIndex = nullptr, *ShowEmptyLines = nullptr;
    QAction *tbSave = nullptr; // the toolbar's Save button, switched together with miSave
    QAction *miUndo = nullptr, *miRedo = nullptr, *miNextUntranslated = nullptr,
            *miPreviousUntranslated = nullptr, *miNextProblem = nullptr,
            *miUntranslatedOnly = nullptr;
    // The status bar's two parts: the current entry on the left, the progress on the right.
    QLabel *lblLine = nullptr, *lblProgress = nullptr;
    // Finished destination edits, one step each; its clean index is the saved state.
    QUndoStack *UndoStack = nullptr;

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

    // The standard error box: the text (with a full stop added where the text needs one), the
    // application's title, the stop icon and OK.
    void ShowErrorBox(const QString &text);

    // DocumentUi
    bool askSaveChanges() override;
    bool askSaveLossy(std::size_t count, int codePage) override;
    std::optional<std::string> chooseDestinationFile(const std::string &initial) override;
    std::optional<std::string> chooseSaveAsFile(const std::string &initial) override;
    bool askRestoreRecovery(std::chrono::system_clock::time_point savedAt) override;
    void reportDamagedRecovery(const std::string &path) override;
    void setSaveEnabled(bool enabled) override;
    void setFindNextEnabled(bool enabled) override;
    void fillGrid() override;
    void destinationEdited() override;

    // SearchTarget
    int DataRowCount() override;
    std::u16string_view CellText(int column, int row) override;
    int CellInt(int column, int row) override;
    int CurrentDataRow() override;
    void SelectDataRow(int row) override;
    void FlashRow(int row) override;
    std::uint64_t RowRevision(int row) override;
    int RowOfLine(int line) override;
    const CodePage &AnsiCodePage() override;
    void SetMenuFindNextEnabled(bool enabled) override;
    void ShowMessage(const QString &text) override;

    void FillGrid();

    // No context menu of the window's own: it would offer to hide the toolbar.
    QMenu *createPopupMenu() override;

public slots:
    void miNewClick();
    void miOpenClick();
    void miSaveClick();
    void miSaveAsClick();
    void tbSaveClick();
    void miExitClick();
    void miFindClick();
    void miFindnextClick();
    void miGotoClick();
    void Selectfont1Click();
    void miShowIndexClick();
    void ShowEmptyLinesClick();
    void GridColumnClick(int x);
    void GridChange(int x, int y, const QString &oldValue);
    void RecoveryTimerTimeout();
    void SessionCommitDataRequest(QSessionManager &manager);
    void GridCurrentChanged();
    void miUndoClick();
    void miRedoClick();
    void miNextUntranslatedClick();
    void miPreviousUntranslatedClick();
    void miNextProblemClick();
    void miUntranslatedOnlyClick();
    void UndoStackCleanChanged(bool clean);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    // The undo stack, the commands that move between entries, Untranslated Only and the status
    // bar (MainFormWorkflow.cpp).
    void createWorkflowActions();
    void createStatusBar();
    // After New or Open: a history of the new lines only. Lines that hold changes no step made
    // (restored ones) have no clean step to return to.
    void startHistory();
    // After Save and Save As: the history's current step is the saved state, if it was saved.
    void markSavedState();
    // The entry a grid row shows, and the row of an entry (-1 when not shown).
    int entryOfRow(int row);
    int rowOfEntry(int entry);
    // Moves the current cell to the Destination Language cell of the next row in direction
    // step (1 or -1) whose entry matches, wrapping once; shows noneText when there is none.
    void moveToMatchingRow(int step, bool (TMainForm::*matches)(int entry) const,
                           const char *noneText);
    bool isUntranslatedEntry(int entry) const;
    bool hasProblems(int entry) const;
    // After an undo or redo step: the entry's row becomes current and the window shows its state.
    void showChangedEntry(int entry);
    void updateStatusBar();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    // Runs a command; a project error ends it and reaches the user in the standard error box.
    bool guarded(const std::function<void()> &command);
    // Ends a cell edit in progress as Enter would, so that no command loses typed text.
    void endCellEdit();
    // Writes the recovery file; false when that failed (and was reported, if showError).
    bool writeRecovery(bool showError);

    MainFormOptions m_options;
    std::shared_ptr<MainFormDialogs> m_dialogs;
    SettingsLocation m_settingsLocation;
    std::unique_ptr<IniFile> m_settings;
    WindowSettings m_windowSettings; // as read, within bounds; FormShow takes the widths
    std::unique_ptr<Document> m_document;
    std::unique_ptr<DocumentRows> m_documentRows; // what the grid shows of m_document
    RecoveryTimer *m_recoveryTimer = nullptr; // a child
    bool m_recoveryFailed = false;            // the last write failed and was reported
    bool m_changesSettled = false; // the session's end dealt with them; closing asks nothing
    bool m_terminated = false;     // no dialog may be shown any more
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
inline const char *const MainFormCaption = "Kestrova Verbalis 1.20";

} // namespace verbalis

#include "app/Forms.h"
