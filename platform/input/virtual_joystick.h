// A software game controller for tests and headless runs: attached through SDL's virtual joystick driver,
// it enumerates and reads like a real one.
#pragma once

#include <cstdint>
#include <memory>

struct _SDL_Joystick;

namespace plat::input {

class VirtualJoystick {
public:
    // Starts the joystick system for as long as the object lives. Null when SDL refuses the device.
    static std::unique_ptr<VirtualJoystick> Attach(int axes, int buttons, int hats);
    ~VirtualJoystick();

    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    // New values are seen by readers after their next poll.
    bool SetAxis(int axis, int16_t raw);
    bool SetButton(int button, bool down);
    bool SetHat(int hat, uint8_t sdlHat);
    // Unplugs the device; the setters fail afterwards.
    void Detach();

private:
    explicit VirtualJoystick(_SDL_Joystick* handle) : handle_(handle) {}
    _SDL_Joystick* handle_;
    bool attached_ = true;
};

} // namespace plat::input
