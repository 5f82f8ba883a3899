// Program entry: splash screen, the windows, at least 800 ms of splash, then the message loop.
#include "app/MainFormUnit.h"
#include "app/SplashUnit.h"
#include "app/VerbalisApplication.h"
#include "grid/FlashRow.h"
#include "search/FindUnit.h"
#include "search/GotoUnit.h"

int main(int argc, char **argv)
{
    using namespace verbalis;
    constexpr std::uint32_t SplashMinimumMs = 800;

    VerbalisApplication application(argc, argv);

    auto *splash = new TSplashForm;
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    const std::uint32_t start = TickCount();

    MainForm = new TMainForm;
    if (MainForm->StartupCancelled()) {
        delete splash;
        delete MainForm;
        return 0;
    }
    GotoForm = new TGotoForm(MainForm, MainForm);
    FindForm = new TFindForm(MainForm, MainForm);

    WaitInEventLoop(start, SplashMinimumMs);
    splash->close();
    splash->deleteLater();

    MainForm->show();
    QApplication::exec();
    delete MainForm; // the dialogs are its children
    return 0;
}
