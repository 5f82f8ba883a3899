// The recovery timer, termination and the end of the desktop session.
#include "app/window/SessionKeeper.h"

#include "app/window/SessionHost.h"
#include "document/Error.h"

#include <QSessionManager>

#include <exception>

namespace verbalis
{

SessionKeeper::SessionKeeper(Document &document, SessionHost &host, int quietMs, int longestMs,
                             QObject *parent)
    : QObject(parent), m_document(document), m_host(host),
      m_timer([this] { writeRecovery(true); }, quietMs, longestMs, this)
{
    m_document.addListener(this);
}

SessionKeeper::~SessionKeeper()
{
    m_document.removeListener(this);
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

bool SessionKeeper::writeRecovery(bool report)
{
    try {
        m_document.writeRecovery();
        m_recoveryFailed = false;
        return true;
    } catch (...) {
        const std::string text = exceptionText(std::current_exception());
        // Reported once, not at every edit, until a write works again.
        if (report && !m_recoveryFailed && !m_terminated)
            emit recoveryFailed(QString::fromStdString(text));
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
    m_host.finishEdit();
    m_terminated = true;
    m_timer.cancel();
    // What differs from the saved file goes to the recovery file; when nothing does, the file
    // is removed.
    writeRecovery(false);
    // A dialog still open answers No when the event loop ends; that must not count as
    // declining the changes, so nothing touches the recovery file from here on.
    m_document.setRecoveryFolder({});
    emit ending();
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
    m_host.finishEdit();
    if (!m_document.modified())
        return;
    m_timer.cancel();
    if (!interactionAllowed) {
        m_changesSettled = writeRecovery(false);
        return;
    }
    m_changesSettled = m_host.confirmSaveChanges();
}

} // namespace verbalis
