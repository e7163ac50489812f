// The 16-bit input bits of the key-data messages: the four directions and the nine buttons of a ControlInput.
#pragma once

#include "protocol/control_input.h"

#include <cstdint>

constexpr uint16_t kInputLeft = 1u << 0;
constexpr uint16_t kInputUp = 1u << 1;
constexpr uint16_t kInputRight = 1u << 2;
constexpr uint16_t kInputDown = 1u << 3;
// Button 9 is bit 7; buttons 8 down to 1 are bits 8 to 15 (button 1 is bit 15). Bits 4 to 6 stay zero.
constexpr uint16_t kInputButton9 = 1u << 7;

// The bit of button b (1 to 9).
constexpr uint16_t InputButtonBit(int button) {
    return button == 9 ? kInputButton9 : static_cast<uint16_t>(1u << (16 - button));
}

uint16_t EncodeInputBits(const ControlInput& input);
ControlInput DecodeInputBits(uint16_t bits);
