// Program entry: splash screen, the windows, at least 800 ms of splash, then the message loop,
// and the file given on the command line.
#include "app/CommandLine.h"
#include "app/MainFormUnit.h"
#include "app/SplashUnit.h"
#include "app/TerminationSignals.h"
#include "app/VerbalisApplication.h"
#include "grid/FlashRow.h"
#include "search/FindUnit.h"
#include "search/GotoUnit.h"

#include <QTimer>

int main(int argc, char **argv)
{
    using namespace verbalis;
    constexpr std::uint32_t SplashMinimumMs = 800;

    VerbalisApplication application(argc, argv);
    // Lets Wayland compositors and docks find the menu entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrova.Verbalis"));

    // From here on SIGTERM, SIGHUP and SIGINT end the run cleanly: what was typed is kept and
    // the settings are written, also while a question at start-up is open.
    TerminationSignals termination;
    bool terminated = false;
    QObject::connect(&termination, &TerminationSignals::received, [&terminated] {
        terminated = true;
        QCoreApplication::exit(0); // leaves every event loop, a modal dialog's too
    });

    auto *splash = new TSplashForm;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    const std::uint32_t start = TickCount();

    MainFormOptions options;
    options.termination = &termination; // the window keeps what was typed, then ends
    MainForm = new TMainForm(std::move(options));
    if (MainForm->StartupCancelled() || termination.pending()) {
        if (!MainForm->StartupCancelled())
            MainForm->Terminate(); // the settings are written, unless that happened already
        delete splash;
        delete MainForm;
        return 0;
    }

    GotoForm = new TGotoForm(&MainForm->searchTarget(), MainForm);
    FindForm = new TFindForm(&MainForm->searchTarget(), MainForm);

    WaitInEventLoop(start, SplashMinimumMs);
    splash->close();
    splash->deleteLater();

    if (!terminated) {
        MainForm->show();
        if (const std::optional<QString> file = commandLineFile(QCoreApplication::arguments()))
            QTimer::singleShot(0, MainForm, [file] { MainForm->OpenFile(*file); });
        QApplication::exec();
    }
    delete MainForm; // the dialogs are its children
    return 0;
}
