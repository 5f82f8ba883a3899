// SIGTERM, SIGHUP and SIGINT, delivered in the event loop where the program can keep what was
// typed and end cleanly, instead of at an arbitrary instruction where it can do neither.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace verbalis
{

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the three signals until destroyed; one object at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether a signal has come, delivering any that waits (received is emitted first): for
    // code that runs before the event loop does.
    bool pending();

signals:
    void received(int signalNumber);

private:
    void readSignal();

    bool m_received = false;

    QSocketNotifier *m_notifier = nullptr; // owned as a child
};

} // namespace verbalis
