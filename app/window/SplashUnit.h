// The splash screen shown while the program starts.
#pragma once

#include <QWidget>

class QLabel;

namespace verbalis
{

class TSplashForm : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashForm(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
};

} // namespace verbalis
