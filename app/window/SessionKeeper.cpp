// The recovery timer, termination and the end of the desktop session.
#include "app/window/SessionKeeper.h"

#include "document/Document.h"
#include "document/Error.h"

#include <QSessionManager>

#include <exception>
#include <utility>

namespace verbalis
{

SessionKeeper::SessionKeeper(Document &document, SessionWindow window, int quietMs, int longestMs,
                             QObject *parent)
    : QObject(parent), m_document(document), m_window(std::move(window)),
      m_timer([this] { writeRecovery(true); }, quietMs, longestMs, this)
{
}

void SessionKeeper::historyChanged()
{
    if (m_terminated)
        return;
    if (m_document.modified())
        m_timer.noteEdit();
    else
        m_timer.cancel(); // back at the saved lines: the document removed the file already
}

bool SessionKeeper::writeRecovery(bool showError)
{
    try {
        m_document.writeRecovery();
        m_recoveryFailed = false;
        return true;
    } catch (...) {
        // Reported once, not at every edit, until a write works again.
        const std::string text = exceptionText(std::current_exception());
        if (showError && !m_recoveryFailed && !m_terminated)
            m_window.showError(QString::fromStdString(text));
        else
            qWarning("%s", text.c_str());
        m_recoveryFailed = true;
        return false;
    }
}

void SessionKeeper::terminate()
{
    if (m_terminated)
        return;
    m_window.finishEdit();
    m_terminated = true;
    m_timer.cancel();
    // What differs from the saved file goes to the recovery file; when nothing does, the file
    // is removed.
    writeRecovery(false);
    // A dialog still open answers No when the event loop ends; that must not count as
    // declining the changes, so nothing touches the recovery file from here on.
    m_document.setRecoveryFolder({});
    m_window.closeNow();
}

void SessionKeeper::commitDataRequest(QSessionManager &manager)
{
    const bool interactionAllowed = manager.allowsInteraction();
    commitData(interactionAllowed);
    if (interactionAllowed)
        manager.release();
}

void SessionKeeper::commitData(bool interactionAllowed)
{
    m_window.finishEdit();
    if (!m_document.modified())
        return;
    m_timer.cancel();
    if (!interactionAllowed) {
        m_changesSettled = writeRecovery(false);
        return;
    }
    m_changesSettled = m_window.confirmSaveChanges();
}

} // namespace verbalis
