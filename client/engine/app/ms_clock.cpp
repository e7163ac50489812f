// Routes the engine's timers to the platform clock unless a test has installed its own.
#include "client/engine/app/ms_clock.h"

#include "platform/os/clock.h"

namespace {
MsClockFn installedClock = nullptr;
}

uint32_t MsClockNow() {
    return installedClock ? installedClock() : plat::os::ClockMs();
}

MsClockFn SetMsClock(MsClockFn clock) {
    const MsClockFn previous = installedClock ? installedClock : plat::os::ClockMs;
    installedClock = clock;
    return previous;
}
