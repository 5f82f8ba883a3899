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

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr; // owned as a child
};

} // namespace verbalis
