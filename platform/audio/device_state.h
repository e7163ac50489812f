// What the device shares with its voices; voices hold it weakly, so a voice that outlives its device is inert.
#pragma once

#include "platform/math/types.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

namespace plat::audio {

class Voice;

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool current = false;
    bool batchedUpdates = false; // AL_SOFT_deferred_updates: a commit reaches the mixer in one piece
    bool directChannels = false; // AL_SOFT_direct_channels
    int liveVoices = 0;
    std::vector<Voice*> deferredVoices;

    bool pendingPosition = false;
    bool pendingVelocity = false;
    bool pendingOrientation = false;
    bool pendingDoppler = false;
    math::Vec3 position;
    math::Vec3 velocity;
    math::Vec3 front;
    math::Vec3 top;
    float doppler = 1.0f;
};

// The game's left-handed coordinates to OpenAL's right-handed ones: the z axis turns around.
inline void ToAl(const math::Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

inline math::Vec3 FromAl(const ALfloat v[3]) {
    return {v[0], v[1], -v[2]};
}

} // namespace plat::audio
