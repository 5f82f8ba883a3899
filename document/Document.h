// The translation document: the three line lists, the Modified flag, the paths and the file
// commands New, Open, Save and Save As.
#pragma once

#include "document/EditHistory.h"
#include "document/LineList.h"
#include "document/RecoveryFile.h"
#include "document/TranslationProgress.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verbalis
{

// What the document asks of the user: questions, file choices and reports. The main window
// implements it with real dialogs; tests with scripted answers.
class DocumentPrompts
{
public:
    virtual ~DocumentPrompts() = default;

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
    // The recovery file at path was found but not applied, for the reason given (Damaged,
    // Unreadable, TooLarge, NotRegular or ForeignOwner).
    virtual void reportRecoveryProblem(const std::string &path, RecoveryFileStatus problem) = 0;
};

// Why a step changed lines.
enum class LineChangeCause {
    Edit,   // a typed edit of one line (setDestinationText)
    Change, // a new step of whole lines (changeLines): restored, replaced, ...
    Undo,
    Redo
};

// What the document tells whoever follows it: the window and each part that keeps something
// about the lines (the recovery file's timer, the spell check, the translation memory). Every
// method has an empty default.
//
// The order: listeners are told in the order they were added, each change to every listener
// before the next change is told. A listener added while a change is being told hears the next
// change; one removed meanwhile hears nothing more.
//
// When a listener throws, the others are still told, the command finishes its own work (the
// history, the recovery file, the next notices of the same command) and then rethrows the
// first error; later errors of the same command are dropped. So a failure in one part never
// leaves the document half-changed nor another part, such as the status bar, stale.
class DocumentListener
{
public:
    virtual ~DocumentListener() = default;

    // New or Open replaced every line; the history starts anew.
    virtual void linesReplaced() {}
    // A step was made, undone or redone; indexes are the lines it changed.
    virtual void linesChanged(const std::vector<int> &indexes, LineChangeCause cause)
    {
        (void)indexes;
        (void)cause;
    }
    // Modified, what undo and redo would do, or the saved position changed.
    virtual void historyChanged() {}
    // The destination lines were written to path and are now what the file holds.
    virtual void saved(const std::string &path) { (void)path; }
};

enum class SaveResult {
    Saved,
    Cancelled, // the user cancelled the file dialog
    Declined   // the user declined to lose characters the code page cannot hold
};

// The comment file that belongs to a source file: the path up to and including its last ".",
// followed by "comment"; "comment" when the path holds no ".".
std::string commentPathFor(const std::string &sourcePath);

class Document
{
public:
    Document(DocumentPrompts &prompts, int codePage);

    // Who is told of changes, in the order added (see DocumentListener); none by default. Not
    // owned: a listener removes itself before it goes. Adding one twice tells it once.
    void addListener(DocumentListener *listener);
    void removeListener(DocumentListener *listener);

    const LineList &sourceLines() const { return m_sourceLines; }
    const LineList &destLines() const { return m_destLines; }
    const LineList &commentLines() const { return m_commentLines; }
    int codePage() const { return m_codePage; }

    // A stamp of entry index's lines that changes whenever they change (New and Open included)
    // and is never handed out again, so that views may keep what they made of a line.
    std::uint64_t lineRevision(int index) const;

    // Status and problems of every entry, current after New, Open and every change of a line.
    const TranslationProgress &progress() const { return m_progress; }

    // Every change of the destination lines since New or Open, and where the file was saved.
    const EditHistory &history() const { return m_history; }
    // True while the destination lines hold a change that has not been saved.
    bool modified() const { return m_history.modified(); }

    const std::string &sourcePath() const { return m_sourcePath; }
    void setSourcePath(const std::string &path) { m_sourcePath = path; }
    const std::string &destinationPath() const { return m_destinationPath; }

    // Each command throws Error when a file cannot be read or written; what it changed before
    // stays changed, and nothing is left half-done.

    // Asks before unsaved changes are dropped and saves on Yes. False when the command that
    // asked must stop (the user declined a lossy save). A No counts once the command goes on
    // to replace the document (replaceDocument, or closeDocument).
    bool confirmSaveChanges();
    void newDocument();
    void open();
    // Open without its dialog: path is the file the user chose.
    void openFile(const std::string &path);
    SaveResult save();
    SaveResult saveAs();
    SaveResult saveDestination(const std::string &path);

    // Writes a finished edit of entry index back as one step: the source line's marker
    // followed by the typed text. Nothing happens when the line stays as it is. Returns true
    // when the row now counts as translated.
    bool setDestinationText(int index, std::u16string_view typed);
    // Replaces whole destination lines (marker included) as one step named after verb
    // ("replace" makes "replace in 12 lines"). Lines that stay as they are are left out; no
    // step is made when none changes. Throws Error, before any change, for an index outside
    // the list.
    void changeLines(const std::string &verb, std::vector<std::pair<int, std::u16string>> lines,
                     StepNaming naming = StepNaming::ByLine);
    // Marks entry index as needing review (its destination line takes the marker reviewMarker
    // gives) or, with review false, as translated again (the source line's marker), keeping the
    // text; one step "review mark of line 42". Nothing happens when the entry already is as
    // asked. False, changing nothing, when it cannot be: a header line, no source or destination
    // text, or no marker below the source's that the file can store.
    bool setNeedsReview(int index, bool review);
    // Whether entry index can be marked as needing review, or already is.
    bool canMarkForReview(int index) const;
    // Whether a text typed into entry index could be marked as needing review.
    bool canMarkTypedText(int index) const;
    // Takes back (makes again) the history's last (next) step; false when there is none.
    bool undo();
    bool redo();

    // The recovery file keeps the destination lines that differ from the saved file. New, Open
    // and Save name it after the document's file (the source file for a new translation); New
    // and Open offer one left behind. It is removed as soon as no line differs.

    // The folder of recovery files; empty (the default) keeps none.
    void setRecoveryFolder(std::string folder) { m_recoveryFolder = std::move(folder); }
    // The document's recovery file; empty when none is kept.
    std::string recoveryPath() const;
    // Writes the lines that differ from the saved file, or removes the file when none do.
    // Throws Error when the file cannot be written.
    void writeRecovery();
    // The document is closed: a No to the save question removes the recovery file, changes
    // neither saved nor declined are written to it.
    void closeDocument();
    // The lines that differ from the saved file, with their text now, by index.
    std::vector<std::pair<int, std::u16string>> unsavedLines() const;

private:
    // New stamps for every entry: the lists were replaced.
    void renewRevisions();
    void touchLine(int index);
    void loadDestination(const std::string &path);
    // The ending New and Open share: the lists become the document's (source and comment
    // stay when null), with a new history.
    void replaceDocument(LineList *source, LineList *comment, LineList dest,
                         const std::string &recoveryDocument, bool forDestination);
    // Makes the changes one step named after verb, and records it.
    void makeStep(const std::string &verb, std::vector<LineChange> changes, LineChangeCause cause,
                  StepNaming naming = StepNaming::ByLine);
    // Puts lines in place (before when undoing, else after) and tells the listener.
    void applyChanges(const EditStep &step, LineChangeCause cause);
    void historyMoved();
    // Tells every listener, in order; the first error is kept for rethrowListenerError.
    template <typename Notice> void tell(Notice notice);
    // Rethrows the first error a listener threw during the command, if any.
    void rethrowListenerError();
    void removeRecovery();
    void offerRecovery();
    // Whether entry index lies past the header lines and within the lists, with source text.
    bool isWorkEntry(int index) const;
    // The marker that makes entry index need review with destLine as its line; nullopt when
    // none can.
    std::optional<char16_t> reviewMarkerFor(int index, std::u16string_view destLine) const;
    // The largest recovery file the document's lines allow.
    std::uint64_t recoveryLimit() const;

    DocumentPrompts &m_prompts;
    std::vector<DocumentListener *> m_listeners;
    std::exception_ptr m_listenerError; // the first a listener threw in the running command
    int m_codePage;
    LineList m_sourceLines;
    LineList m_destLines;
    LineList m_commentLines;
    TranslationProgress m_progress;
    EditHistory m_history;
    // Entry i's stamp is m_revisionBase + i until the entry is changed; then it is kept here.
    // Edits are few against the entries, so the map stays small.
    std::uint64_t m_revisionBase = 0;
    std::uint64_t m_nextRevision = 0;
    std::unordered_map<int, std::uint64_t> m_changedRevisions;
    std::string m_sourcePath;
    std::string m_destinationPath;
    std::string m_saveAsDialogPath; // the Save As dialog keeps its own last choice
    bool m_changesDeclined = false; // the last save question was answered No

    std::string m_recoveryFolder;
    std::string m_recoveryDocument;        // the file the recovery file is named after, absolute
    bool m_recoveryForDestination = false; // else a new translation of the source file
    SourceStamp m_sourceStamp;             // the source file as New read it
    // The recovery file at recoveryPath() is ours to replace or remove: written by us, or
    // answered when offered. A damaged one nobody has seen yet stays.
    bool m_recoveryOurs = false;
};

} // namespace verbalis
