// The shared next-repeat table behind KeyPressed.
#include "client/engine/input/key_repeat.h"

#include "client/engine/app/ms_clock.h"

namespace {
constinit uint32_t nextRepeat[kKeyRepeatKeys] = {};
}

int32_t KeyPressed(const uint8_t* keyState, uint8_t key, uint32_t interval) {
    if (!(keyState[key] & 0x80)) {
        // Zero is never later than the clock, so the next press counts at once.
        nextRepeat[key] = 0;
        return 0;
    }
    const uint32_t now = MsClockNow();
    // With interval 200, a press at 1000 stores 1200; held calls return 0 until then.
    if (now >= nextRepeat[key]) {
        nextRepeat[key] = now + interval;
        return 1;
    }
    return 0;
}
