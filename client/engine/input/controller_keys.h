// How the first game controller presses keys in a frame's key state: the stick the arrows, mapped buttons the
// actions' default keys.
#pragma once

#include <cstdint>

class InputManager;

// Axis travel (of 1000) beyond which the stick presses an arrow key; exactly the threshold presses nothing.
constexpr int32_t kStickThreshold = 300;
// joyButtons entry of an action with no button.
constexpr uint8_t kNoButton = 255;
constexpr uint8_t kKeyDownBit = 0x80;

// Polls controller 0 and sets the down bit of the keys it presses; it never clears a bit, so keys held on the
// keyboard stay down. joyButtons and actionKeys hold one entry per action. Adds nothing when the controller is
// absent or cannot be read.
void AddControllerKeys(InputManager& input, uint8_t* keys, const uint8_t* joyButtons, const uint8_t* actionKeys);
