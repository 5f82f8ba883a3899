// Blinking a grid row while the application keeps handling events.
#include "FlashRow.h"

#include "GridColors.h"
#include "TStrGridW.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace verbalis
{

std::uint32_t TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void WaitInEventLoop(std::uint32_t start, std::uint32_t milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire a little early
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
    for (std::uint32_t elapsed = TickCount() - start; elapsed <= milliseconds;
         elapsed = TickCount() - start) {
        timer.start(int(milliseconds - elapsed + 1));
        loop.exec();
    }
}

void FlashRow(TStrGridW &grid, int row)
{
    constexpr std::uint32_t Pause = 100;
    // The grid may be rebuilt or deleted by whatever runs during a pause, so it is looked at
    // anew after each one. The flash is drawn over the row and never stands in for its colour,
    // so an edit made meanwhile shows its own colour as soon as the flash ends.
    const QPointer<TStrGridW> guard(&grid);
    const std::uint64_t generation = grid.Generation();
    const auto rowExists = [&] {
        return guard && guard->Generation() == generation && row >= 0 &&
               row < guard->DataRowCount();
    };
    if (!rowExists())
        return;
    for (int blink = 0; blink < 3; ++blink) {
        if (!rowExists())
            return;
        guard->SetFlash(row, ColorFlash);
        WaitInEventLoop(TickCount(), Pause);
        if (!rowExists())
            return;
        guard->SetFlash(-1, ColorFlash);
        WaitInEventLoop(TickCount(), Pause);
    }
}

} // namespace verbalis
