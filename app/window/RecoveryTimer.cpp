// When the recovery file is written.
#include "app/window/RecoveryTimer.h"

#include <utility>

namespace verbalis
{

// Runs two single-shot timers into one slot: whichever ends first stops both and calls write.
RecoveryTimer::RecoveryTimer(std::function<void()> write, int quietMs, int longestMs,
                             QObject *parent)
    : QObject(parent), m_write(std::move(write))
{
    for (QTimer *timer : {&m_quiet, &m_longest}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &RecoveryTimer::timeout);
    }
    m_quiet.setInterval(quietMs);
    m_longest.setInterval(longestMs);
}

void RecoveryTimer::noteEdit()
{
    m_quiet.start(); // restarts
    // Not restarted: edits every 2 s keep putting off the 3 s timer, but this one still fires at
    // 30 s.
    if (!m_longest.isActive())
        m_longest.start();
}

void RecoveryTimer::cancel()
{
    m_quiet.stop();
    m_longest.stop();
}

void RecoveryTimer::timeout()
{
    // Stops the other timer too, which would otherwise write again.
    cancel();
    m_write();
}

} // namespace verbalis
