// The translation document: the three line lists, the Modified flag, the paths and the file
// commands New, Open, Save and Save As.
#pragma once

#include "document/LineList.h"
#include "document/TranslationProgress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace verbalis
{

// What the document needs of the window: answers, file names and command states. The main
// window implements it with real dialogs; tests with scripted answers.
class DocumentUi
{
public:
    virtual ~DocumentUi() = default;

    // "Save changes of Destination Language?" — true for Yes.
    virtual bool askSaveChanges() = 0;
    // count characters cannot be stored in the code page — true to save anyway.
    virtual bool askSaveLossy(std::size_t count, int codePage) = 0;
    // The destination file to open, offering initial; nullopt when cancelled.
    virtual std::optional<std::string> chooseDestinationFile(const std::string &initial) = 0;
    // The file to save as, offering initial; nullopt when cancelled.
    virtual std::optional<std::string> chooseSaveAsFile(const std::string &initial) = 0;

    // "Restore unsaved changes from <savedAt>?" — true for Yes.
    virtual bool askRestoreRecovery(std::chrono::system_clock::time_point savedAt) = 0;
    // The recovery file at path is damaged or unreadable and was not applied.
    virtual void reportDamagedRecovery(const std::string &path) = 0;

    virtual void setSaveEnabled(bool enabled) = 0;
    virtual void setFindNextEnabled(bool enabled) = 0;
    // Rebuilds the grid from the document's lists.
    virtual void fillGrid() = 0;
    // A destination line was changed by an edit: the recovery file is due to be written.
    virtual void destinationEdited() = 0;
};

enum class SaveResult {
    Saved,
    Cancelled, // the user cancelled the file dialog
    Declined   // the user declined to lose characters the code page cannot hold
};

// The comment file that belongs to a source file: the path up to and including its last ".",
// followed by "comment"; "comment" when the path holds no ".".
std::string commentPathFor(const std::string &sourcePath);

// The destination text as it may be stored in a line: each CR LF pair and each line break or
// U+0000 becomes one space.
std::u16string sanitizedTypedText(std::u16string_view typed);

class Document
{
public:
    Document(DocumentUi &ui, int codePage);

    const LineList &sourceLines() const { return m_sourceLines; }
    const LineList &destLines() const { return m_destLines; }
    const LineList &commentLines() const { return m_commentLines; }
    int codePage() const { return m_codePage; }

    // A stamp of entry index's lines that changes whenever they change (New and Open included)
    // and is never handed out again, so that views may keep what they made of a line.
    std::uint64_t lineRevision(int index) const;

    // Status and problems of every entry, current after New, Open and every change of a line.
    const TranslationProgress &progress() const { return m_progress; }

    bool modified() const { return m_modified; }
    // Sets Modified and the enabled state of Save together: for undo and redo, which know
    // when the lines are back where they were saved.
    void setModified(bool modified);
    const std::string &sourcePath() const { return m_sourcePath; }
    void setSourcePath(const std::string &path) { m_sourcePath = path; }
    const std::string &destinationPath() const { return m_destinationPath; }

    // Each command throws Error when a file cannot be read or written; what it changed before
    // stays changed, and nothing is left half-done.

    // Asks before unsaved changes are dropped and saves on Yes. False when the command that
    // asked must stop (the user declined a lossy save).
    bool confirmSaveChanges();
    void newDocument();
    void open();
    // Open without its dialog: path is the file the user chose.
    void openFile(const std::string &path);
    SaveResult save();
    SaveResult saveAs();
    SaveResult saveDestination(const std::string &path);

    // Writes a finished edit of entry index back: the source line's marker followed by the typed
    // text. Returns true when the row now counts as translated and should be coloured so.
    bool setDestinationText(int index, std::u16string_view typed);
    // Puts back a destination line exactly as it was (marker included), for undo and redo.
    // Leaves Modified to the caller. Throws Error outside the list.
    void restoreDestinationLine(int index, std::u16string_view line);

    // The recovery file keeps the destination lines that differ from the saved file. New, Open
    // and Save name it after the document's file (the source file for a new translation); New
    // and Open offer one left behind, Save and a declined save question remove it.

    // The folder of recovery files; empty (the default) keeps none.
    void setRecoveryFolder(std::string folder) { m_recoveryFolder = std::move(folder); }
    // The document's recovery file; empty when none is kept.
    std::string recoveryPath() const;
    // Writes the lines that differ from the saved file, or removes the file when edits made
    // none differ. Does nothing before the first edit since New, Open or Save, so that a file
    // left by an earlier run stays until the user has been asked about it. Throws Error when
    // the file cannot be written.
    void writeRecovery();
    void removeRecovery();

private:
    // New stamps for every entry: the lists were replaced.
    void renewRevisions();
    void touchLine(int index);
    void loadDestination(const std::string &path);
    void startRecovery(const std::string &documentPath);
    // Removes the recovery file and forgets the edits it would hold.
    void dropRecovery();
    void offerRecovery();

    DocumentUi &m_ui;
    int m_codePage;
    LineList m_sourceLines;
    LineList m_destLines;
    LineList m_commentLines;
    TranslationProgress m_progress;
    // Entry i's stamp is m_revisionBase + i until the entry is changed; then it is kept here.
    // Edits are few against the entries, so the map stays small.
    std::uint64_t m_revisionBase = 0;
    std::uint64_t m_nextRevision = 0;
    std::unordered_map<int, std::uint64_t> m_changedRevisions;
    bool m_modified = false;
    std::string m_sourcePath;
    std::string m_destinationPath;
    std::string m_saveAsDialogPath; // the Save As dialog keeps its own last choice

    std::string m_recoveryFolder;
    std::string m_recoveryDocument;        // the file the recovery file is named after, absolute
    bool m_recoveryForDestination = false; // else a new translation of the source file
    std::map<int, std::u16string> m_savedLines; // changed lines as the saved file has them
};

} // namespace verbalis
