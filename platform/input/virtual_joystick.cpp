// Virtual controllers through SDL_JoystickAttachVirtual; each holds its own reference to the joystick system.
#include "platform/input/virtual_joystick.h"

#include "platform/input/joystick.h"

#include <SDL2/SDL.h>

namespace plat::input {

namespace {
// Adds a virtual game controller to SDL, opens it, and feeds it axis, button and hat values
// through the open handle. Attach starts the joystick system once, and either its failure path or
// the destructor stops it once. SDL detaches by device index, which can shift as devices come and
// go, so the index is looked up afresh from the instance id, with -1 when the device is gone.
int DeviceIndexOf(SDL_JoystickID id) {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            return i;
    }
    return -1;
}
} // namespace

std::unique_ptr<VirtualJoystick> VirtualJoystick::Attach(int axes, int buttons, int hats) {
    if (!StartJoysticks())
        return nullptr;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    SDL_Joystick* handle = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (!handle) {
        // The attach can succeed and the open still fail; the device must then be withdrawn before
        // the joystick system is released.
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        StopJoysticks();
        return nullptr;
    }
    return std::unique_ptr<VirtualJoystick>(new VirtualJoystick(handle));
}

VirtualJoystick::~VirtualJoystick() {
    // Detach reads the instance id from the handle, so it has to run before the close.
    Detach();
    SDL_JoystickClose(handle_);
    StopJoysticks();
}

bool VirtualJoystick::SetAxis(int axis, int16_t raw) {
    return attached_ && SDL_JoystickSetVirtualAxis(handle_, axis, raw) == 0;
}

bool VirtualJoystick::SetButton(int button, bool down) {
    return attached_ && SDL_JoystickSetVirtualButton(handle_, button, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool VirtualJoystick::SetHat(int hat, uint8_t sdlHat) {
    return attached_ && SDL_JoystickSetVirtualHat(handle_, hat, sdlHat) == 0;
}

void VirtualJoystick::Detach() {
    if (!attached_)
        return;
    attached_ = false;
    const int index = DeviceIndexOf(SDL_JoystickInstanceID(handle_));
    if (index >= 0)
        SDL_JoystickDetachVirtual(index);
}

} // namespace plat::input
