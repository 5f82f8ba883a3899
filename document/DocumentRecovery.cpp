// The document's recovery file: writing the lines that differ from the saved file, offering
// them back after a kill or a crash, and removing the file as soon as no line differs.
#include "document/Document.h"

#include "document/AtomicFile.h"
#include "document/RecoveryFile.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace verbalis
{

std::uint64_t Document::recoveryLimit() const
{
    // A recovery file holds at most one line per entry. A translation is seldom more than
    // four times as long as its source; the lines of the file as loaded count too, and a
    // little room is left for short sources.
    std::uint64_t units = 65536;
    for (int i = 0; i < m_sourceLines.count(); ++i)
        units += 4 * std::uint64_t(m_sourceLines.lineLength(i));
    for (int i = 0; i < m_destLines.count(); ++i)
        units += std::uint64_t(m_destLines.lineLength(i));
    return largestRecoveryBytes(std::uint64_t(m_sourceLines.count()), units);
}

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
    RecoveryContent content{m_recoveryDocument, {}, m_sourceStamp};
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
    // Most New and Open find no file: the limit, a pass over every line, is worked out only
    // when there is one to read.
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found) {
        m_recoveryOurs = true;
        return;
    }
    RecoveryFileState found = readRecoveryFile(path, recoveryLimit());
    if (!found.exists()) {
        m_recoveryOurs = true;
        return;
    }
    if (found.status != RecoveryFileStatus::Found) {
        // Never read, or never applied in part: the file is left as it is for the user.
        m_prompts.reportRecoveryProblem(path, found.status);
        return;
    }
    // A destination saved after the recovery file was written already holds what it could add.
    if (m_recoveryForDestination) {
        const auto saved = fileModifiedTime(m_recoveryDocument);
        if (saved && found.modified <= *saved)
            return;
    }
    if (found.content->documentPath != m_recoveryDocument)
        return; // another document whose name hashes alike
    if (found.content->source != m_sourceStamp)
        return; // written while another source file (or another state of it) was loaded
    bool fits = true;
    for (const RecoveredLine &line : found.content->lines)
        fits = fits && line.index < m_destLines.count() && line.index < m_sourceLines.count();
    if (!fits) {
        // Never applied in part: a damaged file is left as it is for the user to look at.
        m_prompts.reportRecoveryProblem(path, RecoveryFileStatus::Damaged);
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
