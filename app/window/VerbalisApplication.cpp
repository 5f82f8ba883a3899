// The application object and its last line of defence against escaping errors.
#include "app/window/VerbalisApplication.h"

#include "app/window/MainFormUnit.h"
#include "document/Error.h"

#include <QMessageBox>

namespace verbalis
{

namespace
{

void showEscapedError(const QString &text)
{
    // With no main window to own the error box, a plain message box is shown instead.
    if (MainForm) {
        MainForm->ShowErrorBox(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

VerbalisApplication::VerbalisApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool VerbalisApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The exception must be fetched inside the handler, while it is still the current one.
        showEscapedError(QString::fromStdString(exceptionText(std::current_exception())));
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}

} // namespace verbalis
