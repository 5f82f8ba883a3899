// Keeping what was typed when the run ends other than by a close: the recovery file written a few
// seconds after each change, the termination signals and the end of the desktop session.
#pragma once

#include "app/window/RecoveryTimer.h"

#include <QObject>
#include <QString>

#include <functional>

class QSessionManager;

namespace verbalis
{

class Document;

// What the keeper needs of the window.
struct SessionWindow {
    std::function<void()> finishEdit;               // ends a cell edit in progress as Enter does
    std::function<void(const QString &)> showError; // the standard error box
    std::function<bool()> confirmSaveChanges;       // the save question; false stops the close
    std::function<void()> closeNow;                 // writes the settings; no question any more
};

class SessionKeeper : public QObject
{
    Q_OBJECT

public:
    SessionKeeper(Document &document, SessionWindow window, int quietMs = RecoveryTimer::QuietMs,
                  int longestMs = RecoveryTimer::LongestMs, QObject *parent = nullptr);

    // The history moved: the recovery file is due while lines differ from the saved file; the
    // document itself removes it when none do.
    void historyChanged();
    // A change of lines: whatever the end of the session settled no longer holds.
    void linesChanged() { m_changesSettled = false; }

    // True when the end of the session dealt with the changes: the close that follows asks
    // nothing.
    bool changesSettled() const { return m_changesSettled; }
    // True once the run is ending on a signal: no dialog may be shown any more.
    bool terminated() const { return m_terminated; }

    // The system asked the program to end (SIGTERM, SIGHUP, SIGINT): an edit still open is
    // finished, unsaved changes go to the recovery file and the window closes without a
    // question. The caller then leaves the event loop.
    void terminate();
    // The session is ending (the user logs out). With interaction allowed, unsaved changes are
    // asked about as closing does; without, they go to the recovery file.
    void commitData(bool interactionAllowed);
    void commitDataRequest(QSessionManager &manager);
    // The window closes: nothing more is due.
    void closing() { m_timer.cancel(); }
    // Writes the recovery file now; false when that failed (reported once, if showError).
    bool writeRecovery(bool showError);

private:
    Document &m_document; // not owned
    SessionWindow m_window;
    RecoveryTimer m_timer;
    bool m_recoveryFailed = false; // the last write failed and was reported
    bool m_changesSettled = false;
    bool m_terminated = false;
};

} // namespace verbalis
