// Controller enumeration and polling over the platform's joysticks.
#include "client/engine/input_manager.h"

#include "platform/os/text.h"

#include <cstdio>
#include <memory>

namespace {

// "DirectInput8オブジェクトの作成に失敗"
constexpr char kCreateFailed[] = "DirectInput8\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xcc\x8d\xec\x90\xac"
                                 "\x82\xc9\x8e\xb8\x94\x73";
constexpr char kCaption[] = "DirectInput";

void ShowFailure(plat::window::Window* /*owner*/, const char* textCp932) {
    std::fprintf(stderr, "%s: %s\n", kCaption, plat::os::Cp932ToUtf8(textCp932).c_str());
}

} // namespace

InputManager& GetInputManager() {
    static InputManager instance;
    return instance;
}

int InputManager::Init(plat::window::Window* window) {
    controllerCount = 0;
    if (!plat::input::StartJoysticks()) {
        ShowFailure(window, kCreateFailed);
        return 0;
    }
    joystickSystem = true;
    // SDL needs no data format, cooperation level, axis range or buffer per controller: those steps cannot fail
    // here, and the axis range is applied when a controller is read.
    const int attached = plat::input::CountJoysticks();
    for (int i = 0; i < attached && controllerCount < kMaxControllers; ++i) {
        std::unique_ptr<plat::input::Joystick> joystick = plat::input::Joystick::Open(i);
        if (!joystick)
            continue;
        instances[controllerCount] = joystick->Info();
        controllers[controllerCount] = joystick.release();
        present[controllerCount] = 1;
        ++controllerCount;
    }
    return 1;
}

void InputManager::Release() {
    for (int i = 0; i < kMaxControllers; ++i) {
        delete controllers[i];
        controllers[i] = nullptr;
        present[i] = 0;
    }
    controllerCount = 0;
    if (joystickSystem)
        plat::input::StopJoysticks();
    joystickSystem = false;
}

int InputManager::PollJoystick(plat::input::JoystickState* state, int index) {
    if (index < 0 || index >= kMaxControllers || !present[index])
        return 0;
    plat::input::Joystick* joystick = controllers[index];
    joystick->Poll();
    if (!joystick->Read(state))
        joystick->Reacquire();
    return 1;
}
