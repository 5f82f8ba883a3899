// When the recovery file is written: a few seconds after the last edit, and at the latest every
// thirty seconds while editing goes on.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace verbalis
{

class RecoveryTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 3000;
    static constexpr int LongestMs = 30000;

    RecoveryTimer(std::function<void()> write, int quietMs = QuietMs, int longestMs = LongestMs,
                  QObject *parent = nullptr);

    // An edit: waits for quietMs without one more, but no longer than longestMs after the first
    // edit since the last write.
    void noteEdit();
    // Nothing is due any more (the edits were written or saved some other way).
    void cancel();
    bool pending() const { return m_quiet.isActive(); }

private:
    void timeout();

    std::function<void()> m_write;
    QTimer m_quiet;
    QTimer m_longest;
};

} // namespace verbalis
