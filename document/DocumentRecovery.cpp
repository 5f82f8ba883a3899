// The document's recovery file: writing the lines that differ from the saved file, offering
// them back after a kill or a crash, and removing the file when they are saved or dropped.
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

void Document::startRecovery(const std::string &documentPath)
{
    m_recoveryDocument = documentPath.empty() ? std::string() : absolutePath(documentPath);
    m_savedLines.clear();
}

void Document::dropRecovery()
{
    removeRecovery();
    m_savedLines.clear();
}

void Document::writeRecovery()
{
    const std::string path = recoveryPath();
    // Without an edit since the last load or save there is nothing to add to a file that may be
    // there (one the user has not been able to act on yet).
    if (path.empty() || m_savedLines.empty())
        return;
    RecoveryContent content{m_recoveryDocument, {}, {}};
    for (const auto &[index, saved] : m_savedLines) {
        const std::u16string_view now = m_destLines.line(index);
        if (now != saved)
            content.lines.push_back({index, std::u16string(now)});
    }
    if (content.lines.empty()) {
        removeRecovery(); // edited back to what the file holds
        return;
    }
    writeRecoveryFile(path, content);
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
    if (!found.exists())
        return;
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
        m_ui.reportDamagedRecovery(path);
        return;
    }
    if (!m_ui.askRestoreRecovery(found.modified)) {
        removeRecovery();
        return;
    }
    // Every index was checked above, so no line can fail half-way.
    for (const RecoveredLine &line : found.content->lines)
        restoreDestinationLine(line.index, line.text);
    setModified(true);
    m_ui.fillGrid();
}

} // namespace verbalis
