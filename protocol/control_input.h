// One frame's controls of a fighting unit: a numeric-keypad direction and nine button flags.
#pragma once

#include <cstdint>

constexpr uint8_t kDirectionNeutral = 5;
constexpr int kControlButtonCount = 9;

struct ControlInput {
    uint8_t direction = kDirectionNeutral;     // 1 to 9 as on a numeric keypad, 5 neutral
    uint8_t buttons[kControlButtonCount] = {}; // each 0 or 1; buttons[0] is button 1
};
static_assert(sizeof(ControlInput) == 10);
