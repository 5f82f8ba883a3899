// Keeping what was typed when the run ends other than by a close: the recovery file written a few
// seconds after each change, the termination signals and the end of the desktop session.
#pragma once

#include "app/window/RecoveryTimer.h"
#include "document/Document.h"

#include <QObject>
#include <QString>

class QSessionManager;

namespace verbalis
{

class SessionHost;

// Follows the document itself: every change makes the recovery file due while lines differ
// from the saved file.
class SessionKeeper : public QObject, public DocumentListener
{
    Q_OBJECT

public:
    // Listens to document from here until it goes.
    SessionKeeper(Document &document, SessionHost &host, int quietMs = RecoveryTimer::QuietMs,
                  int longestMs = RecoveryTimer::LongestMs, QObject *parent = nullptr);
    ~SessionKeeper() override;

    // DocumentListener. The history moved: the recovery file is due while lines differ from
    // the saved file; the document itself removes it when none do.
    void historyChanged() override;
    // A change of lines: whatever the end of the session settled no longer holds.
    void linesChanged(const std::vector<int> &, LineChangeCause) override
    {
        m_changesSettled = false;
    }

    // True when the end of the session dealt with the changes: the close that follows asks
    // nothing.
    bool changesSettled() const { return m_changesSettled; }
    // True once the run is ending on a signal: no dialog may be shown any more.
    bool terminated() const { return m_terminated; }

    // The system asked the program to end (SIGTERM, SIGHUP, SIGINT): an edit still open is
    // finished, unsaved changes go to the recovery file and ending() is emitted. The caller
    // then leaves the event loop.
    void terminate();
    // The session is ending (the user logs out). With interaction allowed, unsaved changes are
    // asked about as closing does; without, they go to the recovery file.
    void commitData(bool interactionAllowed);
    void commitDataRequest(QSessionManager &manager);
    // The window closes: nothing more is due.
    void closing() { m_timer.cancel(); }
    // Writes the recovery file now; false when that failed (reported once through
    // recoveryFailed, if report).
    bool writeRecovery(bool report);

signals:
    // The recovery file could not be written (text: why); said once until a write works again.
    void recoveryFailed(const QString &text);
    // The run ends now, without a question: the window writes its settings and closes.
    void ending();

private:
    Document &m_document; // not owned
    SessionHost &m_host;
    RecoveryTimer m_timer;
    bool m_recoveryFailed = false; // the last write failed and was reported
    bool m_changesSettled = false;
    bool m_terminated = false;
};

} // namespace verbalis
