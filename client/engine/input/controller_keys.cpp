// Controller 0 pressing keys: arrows from the stick, action keys from the configured buttons.
#include "client/engine/input/controller_keys.h"

#include "client/engine/app/app.h"
#include "client/engine/input/input_manager.h"

namespace {

// Windows key codes of the arrow keys.
constexpr uint8_t kKeyLeft = 37;
constexpr uint8_t kKeyUp = 38;
constexpr uint8_t kKeyRight = 39;
constexpr uint8_t kKeyDown = 40;

void AddStickKeys(const plat::input::JoystickState& state, uint8_t* keys) {
    if (state.x < -kStickThreshold)
        keys[kKeyLeft] |= kKeyDownBit;
    if (state.y < -kStickThreshold)
        keys[kKeyUp] |= kKeyDownBit;
    if (state.x > kStickThreshold)
        keys[kKeyRight] |= kKeyDownBit;
    if (state.y > kStickThreshold)
        keys[kKeyDown] |= kKeyDownBit;
}

void AddButtonKeys(const plat::input::JoystickState& state, uint8_t* keys, const uint8_t* joyButtons,
                   const uint8_t* actionKeys) {
    for (int i = 0; i < kActionCount; ++i) {
        const uint8_t button = joyButtons[i];
        if (button == kNoButton || button >= plat::input::kStateButtons)
            continue;
        if (state.buttons[button] != 0)
            keys[actionKeys[i]] |= kKeyDownBit;
    }
}

} // namespace

void AddControllerKeys(InputManager& input, uint8_t* keys, const uint8_t* joyButtons, const uint8_t* actionKeys) {
    // Cleared first: a controller that cannot be read leaves the record as it is, and so presses nothing.
    plat::input::JoystickState state{};
    if (input.PollJoystick(&state, 0) == 0)
        return;
    AddStickKeys(state, keys);
    AddButtonKeys(state, keys, joyButtons, actionKeys);
}
