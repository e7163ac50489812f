// Monotonic millisecond clock and sleeps over clock_gettime and nanosleep.
#include "platform/os/clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

namespace plat::os {

namespace {
std::atomic<const ClockHooks*> g_hooks{nullptr};

uint32_t RealClockMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void RealSleepMs(uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
} // namespace

uint32_t ClockMs() {
    const ClockHooks* h = g_hooks.load();
    return h ? h->now() : RealClockMs();
}

void SleepMs(uint32_t ms) {
    const ClockHooks* h = g_hooks.load();
    if (h)
        h->sleep(ms);
    else
        RealSleepMs(ms);
}

void RequestFineSleep() {
    // Timer slack in nanoseconds: wake-ups as close to the asked time as the scheduler allows.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void SetClockHooks(const ClockHooks* hooks) {
    g_hooks.store(hooks);
}

} // namespace plat::os
