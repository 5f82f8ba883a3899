// The document's file commands and edit write-back.
#include "document/Document.h"

#include "document/AtomicFile.h"
#include "document/Error.h"
#include "document/Normalization.h"
#include "document/TranslationRules.h"
#include "document/TypedLine.h"

#include <algorithm>
#include <utility>

namespace verbalis
{

std::string commentPathFor(const std::string &sourcePath)
{
    std::size_t dot = sourcePath.rfind('.');
    if (dot == std::string::npos)
        return "comment";
    return sourcePath.substr(0, dot + 1) + "comment";
}

Document::Document(DocumentPrompts &prompts, int codePage)
    : m_prompts(prompts), m_codePage(codePage), m_sourceLines(codePage), m_destLines(codePage),
      m_commentLines(codePage)
{
}

void Document::addListener(DocumentListener *listener)
{
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Document::removeListener(DocumentListener *listener)
{
    std::erase(m_listeners, listener);
}

template <typename Notice> void Document::tell(Notice notice)
{
    // A copy, so that a listener may add or remove listeners while it is told.
    const std::vector<DocumentListener *> listeners = m_listeners;
    for (DocumentListener *listener : listeners) {
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            continue; // removed meanwhile
        try {
            notice(*listener);
        } catch (...) {
            if (!m_listenerError)
                m_listenerError = std::current_exception();
        }
    }
}

void Document::rethrowListenerError()
{
    if (std::exception_ptr error = std::exchange(m_listenerError, nullptr))
        std::rethrow_exception(error);
}

bool Document::confirmSaveChanges()
{
    m_changesDeclined = false;
    if (!modified())
        return true;
    if (!m_prompts.askSaveChanges()) {
        // The changes go only when the command goes on to replace the document.
        m_changesDeclined = true;
        return true;
    }
    // A cancelled Save As lets the command go on; a declined lossy save stops it.
    const SaveResult result = save();
    if (result == SaveResult::Cancelled)
        writeRecovery(); // the changes may be about to go, but were never declined
    return result != SaveResult::Declined;
}

void Document::newDocument()
{
    if (!confirmSaveChanges())
        return;

    // Read everything first, so that a source file that cannot be read changes nothing.
    LineList source(m_codePage);
    source.loadFromFile(m_sourcePath);
    // Taken after the read, so that a change of the file since makes it another source.
    SourceStamp stamp = sourceStampOf(m_sourcePath).value_or(SourceStamp{});
    LineList comment(m_codePage);
    try {
        comment.loadFromFile(commentPathFor(m_sourcePath));
    } catch (...) {
        // Comments only help: a comment file that is missing, unreadable or too large for
        // memory just means no comments.
        comment.clear();
    }
    comment.padTo(source.count());
    LineList dest(m_codePage);
    dest.setSaveFormat(m_destLines.saveFormat()); // a new translation keeps the format
    dest.padTo(source.count());
    m_sourceStamp = std::move(stamp);
    replaceDocument(&source, &comment, std::move(dest), m_sourcePath, false);
}

void Document::open()
{
    if (!confirmSaveChanges())
        return;
    std::optional<std::string> path = m_prompts.chooseDestinationFile(m_destinationPath);
    if (!path)
        return;
    loadDestination(*path);
}

void Document::openFile(const std::string &path)
{
    if (!confirmSaveChanges())
        return;
    loadDestination(path);
}

void Document::loadDestination(const std::string &path)
{
    LineList dest(m_codePage);
    dest.loadFromFile(path); // on failure the document and the destination path stay
    dest.padTo(m_sourceLines.count());
    m_destinationPath = path;
    replaceDocument(nullptr, nullptr, std::move(dest), path, true);
}

void Document::replaceDocument(LineList *source, LineList *comment, LineList dest,
                               const std::string &recoveryDocument, bool forDestination)
{
    TranslationProgress progress;
    progress.rebuild(source ? *source : m_sourceLines, dest);

    // The old lines go now: a No to the save question drops what the recovery file kept of them.
    if (m_changesDeclined)
        removeRecovery();
    m_changesDeclined = false;

    if (source)
        m_sourceLines = std::move(*source);
    if (comment)
        m_commentLines = std::move(*comment);
    m_destLines = std::move(dest);
    m_progress = std::move(progress);
    renewRevisions();
    m_history.reset();

    m_recoveryDocument = recoveryDocument.empty() ? std::string() : absolutePath(recoveryDocument);
    m_recoveryForDestination = forDestination;
    m_recoveryOurs = false;
    tell([](DocumentListener &listener) { listener.linesReplaced(); });
    tell([](DocumentListener &listener) { listener.historyChanged(); });
    offerRecovery();
    rethrowListenerError();
}

SaveResult Document::save()
{
    if (!m_destinationPath.empty())
        return saveDestination(m_destinationPath);
    return saveAs();
}

SaveResult Document::saveAs()
{
    std::optional<std::string> path = m_prompts.chooseSaveAsFile(m_saveAsDialogPath);
    if (!path)
        return SaveResult::Cancelled;
    m_saveAsDialogPath = *path;
    SaveResult result = saveDestination(*path);
    if (result == SaveResult::Saved)
        m_destinationPath = *path;
    return result;
}

SaveResult Document::saveDestination(const std::string &path)
{
    if (std::size_t lossy = m_destLines.unmappableCount(); lossy > 0) {
        if (!m_prompts.askSaveLossy(lossy, m_destLines.codePage()))
            return SaveResult::Declined;
    }
    m_destLines.saveToFile(path);
    // Nothing differs from the file now; from here on the recovery file is named after it.
    removeRecovery();
    m_recoveryDocument = absolutePath(path);
    m_recoveryForDestination = true;
    m_recoveryOurs = true;
    removeRecovery();
    m_history.markSaved();
    tell([](DocumentListener &listener) { listener.historyChanged(); });
    tell([&path](DocumentListener &listener) { listener.saved(path); });
    rethrowListenerError();
    return SaveResult::Saved;
}

bool Document::setDestinationText(int index, std::u16string_view typed)
{
    const std::u16string_view sourceLine = m_sourceLines.line(index); // throws before a change
    std::u16string line = typedLine(sourceLine, typed);
    // Compared as the list stores it, so that a text differing only in normal form is no change.
    normalize(line);
    if (m_destLines.line(index) != line) {
        makeStep("edit", {{index, std::u16string(m_destLines.line(index)), std::move(line)}},
                 LineChangeCause::Edit);
    }
    return isTranslated(index, sourceLine, m_destLines.line(index));
}

void Document::changeLines(const std::string &verb,
                           std::vector<std::pair<int, std::u16string>> lines, StepNaming naming)
{
    // Every index is checked first, so that no step is left half-made.
    for (const auto &[index, text] : lines) {
        if (index < 0 || index >= m_destLines.count() || index >= m_sourceLines.count())
            throw Error(listIndexErrorText(index));
    }
    std::vector<LineChange> changes;
    for (auto &[index, text] : lines) {
        normalize(text); // the step keeps the lines as stored
        if (m_destLines.line(index) != text)
            changes.push_back({index, std::u16string(m_destLines.line(index)), std::move(text)});
    }
    if (!changes.empty())
        makeStep(verb, std::move(changes), LineChangeCause::Change, naming);
}

bool Document::undo()
{
    if (!m_history.canUndo())
        return false;
    applyChanges(m_history.undoStep(), LineChangeCause::Undo);
    m_history.stepBack();
    historyMoved();
    rethrowListenerError();
    return true;
}

bool Document::redo()
{
    if (!m_history.canRedo())
        return false;
    applyChanges(m_history.redoStep(), LineChangeCause::Redo);
    m_history.stepForward();
    historyMoved();
    rethrowListenerError();
    return true;
}

void Document::makeStep(const std::string &verb, std::vector<LineChange> changes,
                        LineChangeCause cause, StepNaming naming)
{
    EditStep step{stepName(verb, changes, naming), std::move(changes)};
    applyChanges(step, cause);
    m_changesDeclined = false; // a new change: the next command asks anew
    m_history.push(std::move(step));
    historyMoved();
    rethrowListenerError();
}

void Document::applyChanges(const EditStep &step, LineChangeCause cause)
{
    const bool undoing = cause == LineChangeCause::Undo;
    std::vector<int> indexes;
    indexes.reserve(step.changes.size());
    // In reverse when undoing, so that a step naming a line twice would still come back whole.
    const auto apply = [&](const LineChange &change) {
        m_destLines.replaceLine(change.index, undoing ? change.before : change.after);
        touchLine(change.index);
        m_progress.update(change.index, m_sourceLines.line(change.index),
                          m_destLines.line(change.index));
        indexes.push_back(change.index);
    };
    if (undoing) {
        for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
            apply(*change);
    } else {
        for (const LineChange &change : step.changes)
            apply(change);
    }
    tell([&](DocumentListener &listener) { listener.linesChanged(indexes, cause); });
}

void Document::historyMoved()
{
    // Back at the saved lines: nothing is left for the recovery file to keep.
    if (!m_history.modified() && m_recoveryOurs)
        removeRecovery();
    tell([](DocumentListener &listener) { listener.historyChanged(); });
}

std::uint64_t Document::lineRevision(int index) const
{
    if (!m_changedRevisions.empty()) {
        if (const auto found = m_changedRevisions.find(index); found != m_changedRevisions.end())
            return found->second;
    }
    return m_revisionBase + std::uint64_t(index);
}

void Document::renewRevisions()
{
    m_changedRevisions.clear();
    m_revisionBase = m_nextRevision;
    m_nextRevision += std::uint64_t(m_sourceLines.count());
}

void Document::touchLine(int index)
{
    m_changedRevisions[index] = m_nextRevision++;
}

} // namespace verbalis
