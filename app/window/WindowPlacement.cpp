// Where the main window goes.
#include "app/window/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace verbalis
{

namespace
{

// How much of area the rectangle covers; 64 bits, as stored values may reach far past it.
qint64 overlap(const QRect &area, qint64 left, qint64 top, qint64 width, qint64 height)
{
    const qint64 x1 = std::max<qint64>(area.left(), left);
    const qint64 x2 = std::min<qint64>(qint64(area.left()) + area.width(), left + width);
    const qint64 y1 = std::max<qint64>(area.top(), top);
    const qint64 y2 = std::min<qint64>(qint64(area.top()) + area.height(), top + height);
    return x2 > x1 && y2 > y1 ? (x2 - x1) * (y2 - y1) : 0;
}

// The frame's extent along one axis, shrunk to fit the area's, and where it starts inside it.
struct Span {
    int start;
    int length;
};
Span fit(int start, qint64 length, int areaStart, int areaLength)
{
    const int fitted = int(std::clamp<qint64>(length, 0, areaLength));
    return {std::clamp(start, areaStart, areaStart + areaLength - fitted), fitted};
}

} // namespace

QRect placeOnScreen(int left, int top, int width, int height, const QMargins &frame,
                    const QList<QRect> &areas)
{
    if (areas.isEmpty()) {
        return placeOnScreen(left, top, width, height, frame,
                             {QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)});
    }
    const qint64 frameWidth = std::max(width, 0) + qint64(frame.left()) + frame.right();
    const qint64 frameHeight = std::max(height, 0) + qint64(frame.top()) + frame.bottom();
    QRect area = areas.first();
    qint64 covered = 0;
    for (const QRect &candidate : areas) {
        const qint64 here = overlap(candidate, left, top, frameWidth, frameHeight);
        if (here > covered) {
            covered = here;
            area = candidate;
        }
    }
    const Span x = fit(left, frameWidth, area.left(), area.width());
    const Span y = fit(top, frameHeight, area.top(), area.height());
    return QRect(x.start, y.start, std::max(x.length - frame.left() - frame.right(), 0),
                 std::max(y.length - frame.top() - frame.bottom(), 0));
}

namespace
{

// The margins of the frame around the window's client area, as far as the window system has told
// them.
QMargins frameOf(const QWidget &window)
{
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// The window's place: its frame's top left and its client area's size, as move and resize set
// them and pos and size tell them.
QRect placeOf(const QWidget &window)
{
    return QRect(window.pos(), window.size());
}

// Places the window again when the window system tells a frame other than the one it was
// placed with, as long as it stands where it was put.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget &window, QMargins frame)
        : QObject(&window), m_window(window), m_frame(frame), m_placed(placeOf(window))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            const QMargins frame = frameOf(m_window);
            if (frame != m_frame && placeOf(m_window) == m_placed) {
                m_frame = frame;
                placeOnScreen(m_window, m_placed.left(), m_placed.top(), m_placed.width(),
                              m_placed.height());
                m_placed = placeOf(m_window);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_window;
    QMargins m_frame;
    QRect m_placed;
};

} // namespace

void placeOnScreen(QWidget &window, int left, int top, int width, int height)
{
    QList<QRect> areas;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas << screen->availableGeometry();
    }
    const QRect placed = placeOnScreen(left, top, width, height, frameOf(window), areas);
    window.move(placed.topLeft());
    window.resize(placed.size());
}

void keepFrameOnScreen(QWidget &window, int left, int top, int width, int height)
{
    placeOnScreen(window, left, top, width, height);
    new FrameWatch(window, frameOf(window));
}

} // namespace verbalis
