// Key presses with auto-repeat over a 256-byte key state; one repeat table for every caller.
#pragma once

#include <cstdint>

// One repeat entry per virtual key of the 256-byte key state.
constexpr int kKeyRepeatKeys = 256;

// 1 on the first call that sees the key down (bit 7), then again once interval milliseconds have passed while it
// stays down; a call that sees it up re-arms it. Two callers testing one key in one frame share a single press.
int32_t KeyPressed(const uint8_t* keyState, uint8_t key, uint32_t interval);
