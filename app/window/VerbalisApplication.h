// The application object: no exception ever crosses the event loop.
#pragma once

#include <QApplication>

namespace verbalis
{

class VerbalisApplication : public QApplication
{
    Q_OBJECT

public:
    VerbalisApplication(int &argc, char **argv);

    // Delivers the event; an error that escapes a handler is shown in the standard error box and
    // the program goes on with its next event.
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace verbalis
