// The splash screen: the program's picture in a borderless window centred on the screen.
#include "app/window/SplashUnit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace verbalis
{

TSplashForm::TSplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("SplashForm");
    setWindowTitle("Verbalis splash ...");
    setFixedSize(500, 279);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, 500, 279);
    Image1->setPixmap(QPixmap(":/splash.bmp"));
    Image1->setAccessibleName("Verbalis");
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

} // namespace verbalis
