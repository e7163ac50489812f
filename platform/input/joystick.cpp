// SDL2 joysticks as game controllers: axis scaling, hat angles, and taking an unplugged controller back.
#include "platform/input/joystick.h"

#include "platform/os/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace plat::input {

namespace {

// Reads SDL joysticks into the fixed controller record and finds a matching controller again after
// unplugging. Open puts each object on a shared list, which Reacquire consults before taking a
// device, and the destructor removes it. Read reports what SDL fetched last, so Poll comes first
// when fresh values are wanted. SDL's joystick system has to be started before Open and stay up
// while any Joystick lives.
constexpr int32_t kRawMin = -32768;
constexpr int32_t kRawSpan = 65535;

// Every open Joystick, so a re-acquire never takes a controller another slot already holds.
std::vector<const Joystick*>& OpenJoysticks() {
    // The pointers do not own their objects.
    static std::vector<const Joystick*> open;
    return open;
}

JoystickInfo MakeInfo(SDL_Joystick* handle) {
    JoystickInfo info{};
    const SDL_JoystickGUID guid = SDL_JoystickGetGUID(handle);
    static_assert(sizeof guid.data == sizeof info.guid);
    std::memcpy(info.guid, guid.data, sizeof info.guid);
    const char* name = SDL_JoystickName(handle);
    const std::string cp932 = plat::os::Utf8ToCp932(name ? name : "");
    // The copy stops one byte short of the zeroed field, so a long name is cut but still
    // terminated.
    std::strncpy(info.name, cp932.c_str(), sizeof info.name - 1);
    return info;
}

// Equal units of one model can share a GUID, so a match alone does not tell which unit it is;
// Reacquire therefore asks HeldByOther as well.
bool SameGuid(const JoystickInfo& info, int deviceIndex) {
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    return std::memcmp(info.guid, guid.data, sizeof info.guid) == 0;
}

void ReadAxes(SDL_Joystick* handle, JoystickState* state) {
    int32_t* const axes[kStateAxes] = {&state->x,  &state->y,  &state->z,         &state->rx,
                                       &state->ry, &state->rz, &state->slider[0], &state->slider[1]};
    const int count = std::min(SDL_JoystickNumAxes(handle), kStateAxes);
    // All eight fields are written, so a missing axis reads as centred and not as a stale value;
    // axes past the eighth are ignored.
    for (int i = 0; i < kStateAxes; ++i)
        *axes[i] = i < count ? ScaleAxis(SDL_JoystickGetAxis(handle, i)) : 0;
}

void ReadHatsAndButtons(SDL_Joystick* handle, JoystickState* state) {
    const int hats = std::min(SDL_JoystickNumHats(handle), kStateHats);
    for (int i = 0; i < kStateHats; ++i)
        state->hat[i] = i < hats ? HatAngle(SDL_JoystickGetHat(handle, i)) : kHatCentred;
    const int buttons = std::min(SDL_JoystickNumButtons(handle), kStateButtons);
    for (int i = 0; i < kStateButtons; ++i)
        state->buttons[i] = (i < buttons && SDL_JoystickGetButton(handle, i)) ? kButtonDown : 0;
}

void ClearMotion(JoystickState* state) {
    // Zeroes everything from vx to the end of the record, which relies on the motion fields coming
    // last: a field added after vx would be wiped on each Read.
    constexpr size_t motionOffset = offsetof(JoystickState, vx);
    std::memset(reinterpret_cast<uint8_t*>(state) + motionOffset, 0, sizeof(JoystickState) - motionOffset);
}

} // namespace

bool StartJoysticks() {
    return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

void StopJoysticks() {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int CountJoysticks() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK))
        return 0;
    // SDL reports an error as a negative count, taken here as no controllers.
    return std::max(SDL_NumJoysticks(), 0);
}

int32_t ScaleAxis(int16_t raw) {
    // Linear from the full SDL range onto -1000..1000, rounded to nearest so both ends are reached exactly.
    const int32_t offset = static_cast<int32_t>(raw) - kRawMin;
    const int32_t span = kAxisMax - kAxisMin;
    // Raw 0 gives 65568767 / 65535 = 1000, so 0 after the shift; raw 32767 gives 2000, so 1000.
    // The largest product is about 131 million and fits 32 bits.
    return (offset * span + kRawSpan / 2) / kRawSpan + kAxisMin;
}

uint32_t HatAngle(uint8_t sdlHat) {
    // SDL's diagonals are two direction bits combined; contradictory pairs such as up with down
    // fall through to centred.
    switch (sdlHat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return kHatCentred;
    }
}

std::unique_ptr<Joystick> Joystick::Open(int deviceIndex) {
    SDL_Joystick* handle = SDL_JoystickOpen(deviceIndex);
    if (!handle)
        return nullptr;
    if (SDL_JoystickNumAxes(handle) < 0 || SDL_JoystickNumButtons(handle) < 0 || SDL_JoystickNumHats(handle) < 0) {
        SDL_JoystickClose(handle);
        return nullptr;
    }
    std::unique_ptr<Joystick> joystick(new Joystick(handle));
    // Stored while the device is present, because Reacquire compares against it after the device
    // has gone.
    joystick->info_ = MakeInfo(handle);
    OpenJoysticks().push_back(joystick.get());
    return joystick;
}

Joystick::~Joystick() {
    auto& open = OpenJoysticks();
    // Taken off the list before the handle closes, so HeldByOther cannot meet a closed handle.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    SDL_JoystickClose(handle_);
}

void Joystick::Poll() {
    // SDL updates every open joystick at once, so one call serves all Joystick objects.
    SDL_JoystickUpdate();
}

bool Joystick::Read(JoystickState* state) const {
    if (!SDL_JoystickGetAttached(handle_))
        return false;
    ReadAxes(handle_, state);
    ReadHatsAndButtons(handle_, state);
    ClearMotion(state);
    return true;
}

// Compares instance ids, which name one connection of one device, while device indices shift as
// controllers come and go. Detached holders are passed over, as they no longer occupy a device.
bool Joystick::HeldByOther(int instanceId) const {
    for (const Joystick* j : OpenJoysticks()) {
        if (j != this && SDL_JoystickGetAttached(j->handle_) && SDL_JoystickInstanceID(j->handle_) == instanceId)
            return true;
    }
    return false;
}

bool Joystick::Reacquire() {
    if (SDL_JoystickGetAttached(handle_))
        return true;
    const int count = CountJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SameGuid(info_, i) || HeldByOther(SDL_JoystickGetDeviceInstanceID(i)))
            continue;
        SDL_Joystick* handle = SDL_JoystickOpen(i);
        if (!handle)
            continue;
        // The old handle closes only after the new one has opened, so a failed attempt leaves
        // handle_ valid for the next try. The list entry stays right, since it points to this
        // object and not to the handle.
        SDL_JoystickClose(handle_);
        handle_ = handle;
        return true;
    }
    return false;
}

} // namespace plat::input
