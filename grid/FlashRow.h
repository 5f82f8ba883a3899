// Blinking a grid row, and the event-loop wait it pauses with.
#pragma once

#include <cstdint>

namespace verbalis
{

class TStrGridW;

// Milliseconds from a steady clock, wrapping at 2^32.
std::uint32_t TickCount();

// Handles events as they come until more than the given milliseconds have passed since start
// (a TickCount() value), sleeping while there are none: a wait that costs no processor time.
void WaitInEventLoop(std::uint32_t start, std::uint32_t milliseconds);

// Draws the row yellow three times over its own colour, which it never changes. Events run
// during the pauses; if the grid is rebuilt or destroyed meanwhile, the flash stops.
void FlashRow(TStrGridW &grid, int row);

} // namespace verbalis
