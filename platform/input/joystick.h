// Game controllers over SDL2 joysticks, read into the fixed 272-byte controller record the game was built around.
// Needs no window: only SDL's joystick system is started.
#pragma once

#include <cstdint>
#include <memory>

struct _SDL_Joystick;

namespace plat::input {

constexpr int kStateAxes = 8; // x, y, z, rx, ry, rz and two sliders, in SDL's axis order
constexpr int kStateHats = 4;
constexpr int kStateButtons = 128;
constexpr int32_t kAxisMin = -1000;
constexpr int32_t kAxisMax = 1000;
// A hat reads as hundredths of a degree clockwise from up, or this value when centred.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;
constexpr uint8_t kButtonDown = 0x80;

// One controller reading. Axes run kAxisMin..kAxisMax; a button byte is kButtonDown while held. Missing axes
// and buttons read 0, missing hats centred; the motion fields (velocity, acceleration, force) have no SDL
// source and read 0.
struct JoystickState {
    int32_t x, y, z;
    int32_t rx, ry, rz;
    int32_t slider[2];
    uint32_t hat[kStateHats];
    uint8_t buttons[kStateButtons];
    int32_t vx, vy, vz, vrx, vry, vrz;
    int32_t vslider[2];
    int32_t ax, ay, az, arx, ary, arz;
    int32_t aslider[2];
    int32_t fx, fy, fz, frx, fry, frz;
    int32_t fslider[2];
};
static_assert(sizeof(JoystickState) == 272, "controller record layout");

// What identifies a controller across unplugging: its product id and its name (CP932).
struct JoystickInfo {
    uint8_t guid[16];
    char name[260];
};

// Starts and stops SDL's joystick system (counted, so tests and the game may both hold it).
bool StartJoysticks();
void StopJoysticks();
// Controllers attached now; device indices run 0..count-1 in enumeration order.
int CountJoysticks();

// SDL reports an axis as -32768..32767; the game wants kAxisMin..kAxisMax, centre 0.
int32_t ScaleAxis(int16_t raw);
// SDL's hat direction bits as a hat reading.
uint32_t HatAngle(uint8_t sdlHat);

class Joystick {
public:
    // Null when the device cannot be opened or its axes, buttons and hats cannot be counted.
    static std::unique_ptr<Joystick> Open(int deviceIndex);
    ~Joystick();

    Joystick(const Joystick&) = delete;
    Joystick& operator=(const Joystick&) = delete;

    const JoystickInfo& Info() const { return info_; }
    // Fetches new readings from the devices.
    void Poll();
    // Fills the axes, hats and buttons. False when the controller is gone; the state is then untouched.
    bool Read(JoystickState* state) const;
    // After unplugging: takes the same kind of controller back once one is attached that no other Joystick
    // holds. True when the controller is (again) attached.
    bool Reacquire();

private:
    explicit Joystick(_SDL_Joystick* handle) : handle_(handle) {}
    bool HeldByOther(int instanceId) const;
    _SDL_Joystick* handle_;
    JoystickInfo info_{};
};

} // namespace plat::input
