// The document's file commands and edit write-back.
#include "document/Document.h"

#include "document/Error.h"
#include "document/LineBreaks.h"
#include "document/TranslationRules.h"
#include "document/TypedLine.h"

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

std::u16string sanitizedTypedText(std::u16string_view typed)
{
    std::u16string text;
    text.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char16_t c = typed[i];
        if (c == 0x000D && i + 1 < typed.size() && typed[i + 1] == 0x000A) {
            text.push_back(u' ');
            ++i;
        } else if (isLineBreak(c) || c == 0) {
            text.push_back(u' ');
        } else {
            text.push_back(c);
        }
    }
    return text;
}

Document::Document(DocumentUi &ui, int codePage)
    : m_ui(ui), m_codePage(codePage), m_sourceLines(codePage), m_destLines(codePage),
      m_commentLines(codePage)
{
}

bool Document::confirmSaveChanges()
{
    if (!m_modified)
        return true;
    if (!m_ui.askSaveChanges()) {
        dropRecovery(); // the user chose to drop the changes
        return true;
    }
    // A cancelled Save As lets the command go on; a declined lossy save stops it.
    const SaveResult result = save();
    if (result == SaveResult::Cancelled)
        writeRecovery(); // the changes are about to be dropped, but were never declined
    return result != SaveResult::Declined;
}

void Document::newDocument()
{
    if (!confirmSaveChanges())
        return;

    // Read everything first, so that a source file that cannot be read changes nothing.
    LineList source(m_codePage);
    source.loadFromFile(m_sourcePath);
    LineList comment(m_codePage);
    try {
        comment.loadFromFile(commentPathFor(m_sourcePath));
    } catch (...) {
        // Comments only help: a comment file that is missing, unreadable or too large for
        // memory just means no comments.
        comment.clear();
    }
    comment.padTo(source.count());

    m_destLines.clear(); // keeps its save format
    m_destLines.padTo(source.count());
    TranslationProgress progress;
    progress.rebuild(source, m_destLines);
    m_sourceLines = std::move(source);
    m_commentLines = std::move(comment);
    m_progress = std::move(progress);
    renewRevisions();

    m_ui.setSaveEnabled(false);
    m_ui.setFindNextEnabled(false);
    m_ui.fillGrid();
    m_modified = false;
    startRecovery(m_sourcePath);
    m_recoveryForDestination = false;
    offerRecovery();
}

void Document::open()
{
    if (!confirmSaveChanges())
        return;
    std::optional<std::string> path = m_ui.chooseDestinationFile(m_destinationPath);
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
    TranslationProgress progress;
    progress.rebuild(m_sourceLines, dest);
    m_destLines = std::move(dest);
    m_progress = std::move(progress);
    renewRevisions();
    m_destinationPath = path;

    m_ui.setSaveEnabled(false);
    m_ui.setFindNextEnabled(false);
    m_ui.fillGrid();
    m_modified = false;
    startRecovery(m_destinationPath);
    m_recoveryForDestination = true;
    offerRecovery();
}

SaveResult Document::save()
{
    if (!m_destinationPath.empty())
        return saveDestination(m_destinationPath);
    return saveAs();
}

SaveResult Document::saveAs()
{
    std::optional<std::string> path = m_ui.chooseSaveAsFile(m_saveAsDialogPath);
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
        if (!m_ui.askSaveLossy(lossy, m_destLines.codePage()))
            return SaveResult::Declined;
    }
    m_destLines.saveToFile(path);
    m_modified = false;
    m_ui.setSaveEnabled(false);
    // Nothing differs from the file now; from here on the recovery file is named after it.
    removeRecovery();
    startRecovery(path);
    m_recoveryForDestination = true;
    removeRecovery();
    return SaveResult::Saved;
}

bool Document::setDestinationText(int index, std::u16string_view typed)
{
    m_ui.setSaveEnabled(true);
    m_modified = true;
    const std::u16string line = typedLine(m_sourceLines.line(index), typed);
    const std::u16string_view before = m_destLines.line(index);
    if (!m_savedLines.contains(index))
        m_savedLines.emplace(index, std::u16string(before));
    m_destLines.replaceLine(index, line);
    touchLine(index);
    m_progress.update(index, m_sourceLines.line(index), m_destLines.line(index));
    m_ui.destinationEdited();
    return isTranslated(index, m_sourceLines.line(index), m_destLines.line(index));
}

void Document::restoreDestinationLine(int index, std::u16string_view line)
{
    const std::u16string_view sourceLine = m_sourceLines.line(index); // throws before a change
    if (!m_savedLines.contains(index))
        m_savedLines.emplace(index, std::u16string(m_destLines.line(index)));
    m_destLines.replaceLine(index, line);
    touchLine(index);
    m_progress.update(index, sourceLine, m_destLines.line(index));
    m_ui.destinationEdited();
}

void Document::setModified(bool modified)
{
    m_modified = modified;
    m_ui.setSaveEnabled(modified);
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
