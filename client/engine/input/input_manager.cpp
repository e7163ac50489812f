// Controller enumeration and polling over the platform's joysticks.
#include "client/engine/input/input_manager.h"

#include "platform/os/message_box.h"

#include <memory>

namespace {

// Message boxes here have no owner window; the one start-up passes is null anyway.
void ShowFailure(plat::window::Window* /*owner*/, const char* textCp932) {
    plat::os::ShowMessageBox(textCp932, kInputFailureCaption);
}

} // namespace

InputManager& GetInputManager() {
    static InputManager instance;
    return instance;
}

int InputManager::Init(plat::window::Window* window) {
    // A second start would otherwise strand the controllers of the first.
    Release();
    if (!plat::input::StartJoysticks()) {
        ShowFailure(window, kInputCreateFailed);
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
