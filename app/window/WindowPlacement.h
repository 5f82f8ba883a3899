// Where the main window goes: the stored place, on a screen.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

class QWidget;

namespace verbalis
{

// The window's rectangle (its frame's top left, its client area's size) for the stored one, kept
// on a screen: the one whose available area the window's frame covers most, else the first area
// (the primary screen's). The size is shrunk until the frame fits that area, then the window is
// moved just as far as it takes for the frame to lie inside it. frame: the frame's margins
// around the client area, as far as they are known. areas: the screens' available areas, the
// primary screen's first; with none, the largest area a widget can have.
QRect placeOnScreen(int left, int top, int width, int height, const QMargins &frame,
                    const QList<QRect> &areas);

// Moves and sizes the top-level window as placeOnScreen has it over the application's screens,
// with the frame the window has as far as it is known (none before the window is shown).
void placeOnScreen(QWidget &window, int left, int top, int width, int height);

// As placeOnScreen, for a window being shown: a window manager tells the frame only after it
// has framed the window, so whenever the window's frame turns out other than the one it was
// placed with while the window still stands where it was put, it is placed again with that
// frame. Once the user has moved or sized it, it stays where it is.
void keepFrameOnScreen(QWidget &window, int left, int top, int width, int height);

} // namespace verbalis
