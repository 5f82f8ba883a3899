// The document's recovery file: writing the lines that differ from the saved file, offering
// them back after a kill or a crash, and removing the file as soon as no line differs.
#include "document/Document.h"

#include "document/AtomicFile.h"
#include "document/RecoveryFile.h"

#include <limits>
#include <unistd.h>

namespace verbalis
{

std::string Document::recoveryPath() const
{
    if (m_recoveryFolder.empty() || m_recoveryDocument.empty())
        return {};
    return m_recoveryFolder + "/" + recoveryFileName(m_recoveryDocument);
}

std::vector<std::pair<int, std::u16string>> Document::unsavedLines() const
{
    std::vector<std::pair<int, std::u16string>> lines;
    if (!m_history.modified())
        return lines;
    for (const auto &[index, saved] : m_history.savedTextOfChangedLines()) {
        const std::u16string_view now = m_destLines.line(index);
        if (now != saved)
            lines.emplace_back(index, std::u16string(now));
    }
    return lines;
}

void Document::writeRecovery()
{
    const std::string path = recoveryPath();
    if (path.empty())
        return;
    RecoveryContent content{m_recoveryDocument, {}};
    for (auto &[index, text] : unsavedLines())
        content.lines.push_back({index, std::move(text)});
    if (content.lines.empty()) {
        // Edited back to what the file holds. A file of an earlier run that the user has not
        // answered yet is not ours to remove.
        if (m_recoveryOurs)
            removeRecovery();
        return;
    }
    writeRecoveryFile(path, content);
    m_recoveryOurs = true;
}

void Document::closeDocument()
{
    if (m_changesDeclined) {
        removeRecovery();
        m_changesDeclined = false;
    } else {
        writeRecovery(); // a cancelled Save As: kept for the next start
    }
}

void Document::removeRecovery()
{
    const std::string path = recoveryPath();
    if (!path.empty())
        unlink(path.c_str()); // a file that is not there is just as good
}

void Document::offerRecovery()
{
    const std::string path = recoveryPath();
    if (path.empty())
        return;
    RecoveryFileState found = readRecoveryFile(path, std::numeric_limits<std::uint64_t>::max());
    if (!found.exists()) {
        m_recoveryOurs = true;
        return;
    }
    // A destination saved after the recovery file was written already holds what it could add.
    if (m_recoveryForDestination) {
        const auto saved = fileModifiedTime(m_recoveryDocument);
        if (saved && found.modified <= *saved)
            return;
    }
    if (found.content && found.content->documentPath != m_recoveryDocument)
        return; // another document whose name hashes alike
    bool fits = found.content.has_value();
    if (fits) {
        for (const RecoveredLine &line : found.content->lines)
            fits = fits && line.index < m_destLines.count() && line.index < m_sourceLines.count();
    }
    if (!fits) {
        // Never applied in part: a damaged file is left as it is for the user to look at.
        m_prompts.reportRecoveryProblem(path, RecoveryProblem::Damaged);
        return;
    }
    const bool restore = m_prompts.askRestoreRecovery(found.modified);
    if (recoveryPath() != path)
        return; // the run ended while the question was open: the file stays as it is
    m_recoveryOurs = true;
    if (!restore) {
        removeRecovery();
        return;
    }
    // Every index was checked above; the restored lines are one step that undo takes back.
    std::vector<std::pair<int, std::u16string>> lines;
    for (RecoveredLine &line : found.content->lines)
        lines.emplace_back(line.index, std::move(line.text));
    changeLines("restore", std::move(lines));
}

} // namespace verbalis
