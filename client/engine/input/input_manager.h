// The game controllers: up to 16 enumerated at start-up, of which the first drives play and the key dialog.
#pragma once

#include "platform/input/joystick.h"

#include <cstdint>

namespace plat::window {
class Window;
}

constexpr int kMaxControllers = 16;

// The message box when the joystick system cannot start: "DirectInput8オブジェクトの作成に失敗" under "DirectInput".
// The other set-up steps of a controller have no SDL counterpart that can fail.
inline constexpr char kInputCreateFailed[] = "DirectInput8\x83I\x83u\x83W\x83"
                                             "F\x83N\x83g\x82\xcc\x8d\xec\x90\xac"
                                             "\x82\xc9\x8e\xb8\x94s";
inline constexpr char kInputFailureCaption[] = "DirectInput";

// One plain instance behind GetInputManager, all zero until Init. Keys are read from the window layer's key
// state, so unlike controllers there is no keyboard device here: one that is made but never read stands for
// nothing on SDL.
class InputManager {
public:
    // 1, or 0 after a message box (owner window, which may be null) when the joystick system cannot start.
    int Init(plat::window::Window* window);
    // Closes every present controller, then stops the joystick system; each only when it exists.
    void Release();
    // 0 when controller index is absent. Otherwise 1: the state is read into the caller's record, or, when the
    // controller is unplugged, it is looked for again and the record keeps what the caller put in it.
    int PollJoystick(plat::input::JoystickState* state, int index);

    bool joystickSystem; // stands for the DirectInput object: true while SDL's joystick system is held
    plat::input::Joystick* controllers[kMaxControllers];
    plat::input::JoystickInfo instances[kMaxControllers];
    int32_t controllerCount;
    int32_t present[kMaxControllers];
};

InputManager& GetInputManager();
