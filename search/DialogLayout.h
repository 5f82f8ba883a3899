// The fixed-size look the search dialogs share, and labels that grow to fit their text.
#pragma once

#include <QDialog>
#include <QLabel>

#include <algorithm>

namespace verbalis
{

// The window flags of a fixed dialog with a title bar and a close box.
constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                             Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                             Qt::MSWindowsFixedSizeDialogHint;

// Name, caption, fixed client size, font and the button-face background of a dialog.
inline void setUpFixedDialog(QDialog *dialog, const char *name, const char *caption, QSize size,
                             const char *fontName, int fontPixels)
{
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(QLatin1String(caption));
    dialog->setFixedSize(size);
    QFont dialogFont{QString::fromLatin1(fontName)};
    dialogFont.setPixelSize(fontPixels);
    dialog->setFont(dialogFont);
    QPalette background = dialog->palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    dialog->setPalette(background);
}

// Labels grow to fit their text, as the dialogs' labels always did, whatever font the system
// substitutes for the designed one.
// Widens label to its text where the design width is too narrow, and the dialog with it so the
// label stays inside by the margin it had on the left.
inline void fitLabelToText(QLabel *label, QDialog *dialog)
{
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()),
                  std::max(label->height(), needed.height()));
    const int right = label->geometry().right() + 1 + label->x();
    if (right > dialog->width())
        dialog->setFixedWidth(right);
}

// A control of a dialog's declared layout: its name and its place in the parent.
template <typename Widget>
Widget *makeControl(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace verbalis
