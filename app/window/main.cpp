// Program entry: the command line, splash screen, the windows, at least 800 ms of splash, then
// the message loop, and the file given on the command line.
#include "app/window/CommandLine.h"
#include "app/window/MainFormUnit.h"
#include "app/window/MemoryWorker.h"
#include "app/window/SplashUnit.h"
#include "app/window/TerminationSignals.h"
#include "app/window/VerbalisApplication.h"
#include "grid/FlashRow.h"
#include "search/FindUnit.h"
#include "search/GotoUnit.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace
{

// The window never waits for the memory: a worker still at a job (waiting for another program's
// lock, or finishing an add) is left to it, and the process ends without running the static
// destructors under it. What the add did not commit goes in at the document's next first save.
void endLeavingMemoryWorkers(int status)
{
    if (verbalis::MemoryWorker::leftRunning() == 0)
        return;
    std::fflush(nullptr);
    _exit(status);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace verbalis;
    constexpr std::uint32_t SplashMinimumMs = 800;

    // The names after "--" are files, never Qt's options: Qt does not see them.
    const EndOfOptions endOfOptions = splitAtEndOfOptions(argc, argv);
    int qtArgc = endOfOptions.qtArgc;
    VerbalisApplication application(qtArgc, argv);
    // Once Qt has taken its own options out, what is left is the program's.
    const CommandLine commandLine =
        parseCommandLine(QCoreApplication::arguments(), endOfOptions.files);
    if (commandLine.action != CommandLine::Action::Start) {
        const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
        const QString usage = commandLineUsage(program);
        if (commandLine.action == CommandLine::Action::ShowHelp) {
            std::fputs(qPrintable(usage), stdout);
            return 0;
        }
        std::fputs(
            qPrintable(QStringLiteral("%1: %2\n%3").arg(program, commandLine.mistake, usage)),
            stderr);
        return 2;
    }
    // Lets Wayland compositors and docks find the menu entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrova.Verbalis"));

    // From here on SIGTERM, SIGHUP and SIGINT end the run cleanly: what was typed is kept and
    // the settings are written, also while a question at start-up is open.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, [] {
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
        endLeavingMemoryWorkers(0);
        return 0;
    }

    GotoForm = new TGotoForm(&MainForm->searchTarget(), MainForm);
    FindForm = new TFindForm(&MainForm->searchTarget(), MainForm);

    WaitInEventLoop(start, SplashMinimumMs);
    splash->close();
    splash->deleteLater();

    if (!termination.pending()) {
        MainForm->show();
        if (const std::optional<QString> file = commandLine.file)
            QTimer::singleShot(0, MainForm, [file] { MainForm->OpenFile(*file); });
        QApplication::exec();
    }
    delete MainForm; // the dialogs are its children
    endLeavingMemoryWorkers(0);
    return 0;
}
