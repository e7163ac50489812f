// The millisecond clock of the engine's timers (key repeat, frame counter); tests put a fake one in its place.
#pragma once

#include <cstdint>

using MsClockFn = uint32_t (*)();

// Milliseconds of the installed clock; wraps after about 49 days, so compare differences only.
uint32_t MsClockNow();
// Installs a clock (null puts the system clock back); returns the one it replaces.
MsClockFn SetMsClock(MsClockFn clock);
