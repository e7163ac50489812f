// The game's millisecond clock (32 bits, wraps after about 49.7 days) and sleeping.
// Compare clock values only through ClockDiff/ClockReached, which stay right across the wrap.
#pragma once

#include <cstdint>

namespace plat::os {

uint32_t ClockMs();
void SleepMs(uint32_t ms);

// later - earlier as a signed distance; right as long as the two lie within 24 days of each other.
inline int32_t ClockDiff(uint32_t later, uint32_t earlier) {
    return static_cast<int32_t>(later - earlier);
}
inline bool ClockReached(uint32_t now, uint32_t due) {
    return ClockDiff(now, due) >= 0;
}

// Asks the system for millisecond-exact sleeps; a hint, never undone.
void RequestFineSleep();

// Tests replace the clock and the sleep to check pacing; null restores the real ones.
struct ClockHooks {
    uint32_t (*now)();
    void (*sleep)(uint32_t ms);
};
void SetClockHooks(const ClockHooks* hooks);

} // namespace plat::os
