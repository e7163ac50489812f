// OpenAL Soft device, context and listener.
#include "platform/audio/device.h"

#include "platform/audio/device_state.h"
#include "platform/audio/voice.h"

#include <AL/alext.h>

#include <cmath>
#include <string>

namespace plat::audio {

namespace {

// The game expects no voice limit worth speaking of: a battle with pilots holds hundreds of voices.
constexpr ALCint kMonoSources = 1024;
constexpr ALCint kStereoSources = 256;

std::string& TestDeviceName() {
    static std::string name;
    return name;
}
bool& UseTestDeviceName() {
    static bool use = false;
    return use;
}

// Sends OpenAL only the settings marked pending, then clears all four marks. Since every setter
// shares these marks, one call with Apply::kNow also sends whatever earlier calls had deferred.
void ApplyListener(DeviceState* s) {
    ALfloat v[3];
    if (s->pendingPosition) {
        ToAl(s->position, v);
        alListenerfv(AL_POSITION, v);
    }
    if (s->pendingVelocity) {
        ToAl(s->velocity, v);
        alListenerfv(AL_VELOCITY, v);
    }
    if (s->pendingOrientation) {
        // OpenAL takes the orientation as six floats in one call, front first and then up, so
        // changing either vector sends both.
        ALfloat orientation[6];
        ToAl(s->front, orientation);
        ToAl(s->top, orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    if (s->pendingDoppler)
        alDopplerFactor(s->doppler);
    s->pendingPosition = s->pendingVelocity = s->pendingOrientation = s->pendingDoppler = false;
}

} // namespace

// Null goes back to the system's default device. The choice is read in Device::Open, so a device
// already open keeps the one it has.
void SetDeviceNameForTesting(const char* name) {
    UseTestDeviceName() = name != nullptr;
    TestDeviceName() = name ? name : "";
}

// Volume counts hundredths of a decibel, and gain is 10^(volume / 2000): -2000 is -20 dB and gives
// 0.1, -600 gives about 0.5. The two ends are cut off first, so silence is exactly 0 and nothing
// is amplified above 1.
float VolumeToGain(int32_t volume) {
    if (volume <= kVolumeSilent)
        return 0.0f;
    if (volume >= kVolumeFull)
        return 1.0f;
    return float(std::pow(10.0, double(volume) / 2000.0));
}

std::unique_ptr<Device> Device::Open() {
    ALCdevice* alDevice = alcOpenDevice(UseTestDeviceName() ? TestDeviceName().c_str() : nullptr);
    if (!alDevice)
        return nullptr;
    std::unique_ptr<Device> device(new Device());
    device->state_ = std::make_shared<DeviceState>();
    device->state_->device = alDevice;
    // The listener borrows the state by plain pointer, so it must not be used after its Device is
    // gone.
    device->listener_.state_ = device->state_.get();
    return device;
}

Device::~Device() {
    DeviceState* s = state_.get();
    if (s->context) {
        // OpenAL wants a context released before it is destroyed, and destroyed before its device
        // is closed, so these steps keep that order.
        if (s->current)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(s->context);
    }
    alcCloseDevice(s->device);
    // Voices and samples still held by someone see the state expire and leave OpenAL alone.
}

// Calling this again keeps the existing context. It does not make the context current; MakeCurrent
// must follow before the listener or samples can be had.
bool Device::CreateContext() {
    if (state_->context)
        return true;
    // The list is pairs of name and value, ended by the 0.
    const ALCint attributes[] = {ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES, kStereoSources, 0};
    state_->context = alcCreateContext(state_->device, attributes);
    return state_->context != nullptr;
}

bool Device::MakeCurrent() {
    if (!state_->context || alcMakeContextCurrent(state_->context) != ALC_TRUE)
        return false;
    state_->current = true;
    // Extension queries and the distance model act on the current context, so they come only after
    // the switch has succeeded.
    state_->batchedUpdates = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE;
    state_->directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

Listener* Device::GetListener() {
    if (!state_->current)
        return nullptr;
    // The listener of a fresh device stands at the origin, facing +z with +y up.
    alGetError();
    // The alGetError above drops any older error, so the check at the end judges only these calls.
    // Each call of GetListener puts the listener back to this pose, so callers should keep the
    // pointer instead of asking again.
    listener_.SetPosition({0, 0, 0}, Apply::kNow);
    listener_.SetVelocity({0, 0, 0}, Apply::kNow);
    listener_.SetOrientation({0, 0, 1}, {0, 1, 0}, Apply::kNow);
    return alGetError() == AL_NO_ERROR ? &listener_ : nullptr;
}

std::shared_ptr<SampleBuffer> Device::CreateSamples(const WaveFormat& format, uint32_t size, bool spatial) {
    if (!state_->current || !IsPlayableFormat(format, spatial))
        return nullptr;
    if (size < kMinSampleBytes || size > kMaxSampleBytes)
        return nullptr;
    std::shared_ptr<SampleBuffer> samples(new SampleBuffer());
    // Clears an older error that would otherwise be taken for a failure of alGenBuffers. The
    // buffer gets only its name here, with format and size noted beside it; no sound data is
    // uploaded yet.
    alGetError();
    alGenBuffers(1, &samples->id_);
    if (alGetError() != AL_NO_ERROR)
        return nullptr;
    samples->state_ = state_;
    samples->format_ = format;
    samples->size_ = size;
    samples->spatial_ = spatial;
    return samples;
}

int Device::LiveVoices() const {
    return state_->liveVoices;
}

// The setters store the value and mark it pending. Unless applied now, it waits for
// CommitDeferredSettings or for the next setter that applies at once.
void Listener::SetPosition(const math::Vec3& position, Apply apply) {
    state_->position = position;
    state_->pendingPosition = true;
    if (apply == Apply::kNow)
        ApplyListener(state_);
}

void Listener::SetVelocity(const math::Vec3& velocity, Apply apply) {
    state_->velocity = velocity;
    state_->pendingVelocity = true;
    if (apply == Apply::kNow)
        ApplyListener(state_);
}

void Listener::SetOrientation(const math::Vec3& front, const math::Vec3& top, Apply apply) {
    state_->front = front;
    state_->top = top;
    state_->pendingOrientation = true;
    if (apply == Apply::kNow)
        ApplyListener(state_);
}

void Listener::SetDopplerFactor(float factor, Apply apply) {
    state_->doppler = factor;
    state_->pendingDoppler = true;
    if (apply == Apply::kNow)
        ApplyListener(state_);
}

void Listener::CommitDeferredSettings() {
    static const auto deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    static const auto processUpdates =
        reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    // Without the extension the same changes are still made, only one by one, so the mixer may
    // catch some of them earlier than others.
    const bool batch = state_->batchedUpdates && deferUpdates && processUpdates;
    if (batch)
        deferUpdates();
    ApplyListener(state_);
    std::vector<Voice*> voices;
    // Swapping empties the shared list before any voice runs, so a voice that queues itself again
    // lands in the next commit and cannot upset this loop. The list holds plain pointers, so every
    // queued voice must still be alive here.
    voices.swap(state_->deferredVoices);
    for (Voice* voice : voices)
        voice->ApplyDeferred();
    if (batch)
        processUpdates();
}

// The getters ask OpenAL and not the stored state, so a deferred value does not show until it has
// been applied. The zeros are what comes back if the query fails.
math::Vec3 Listener::GetPosition() const {
    ALfloat v[3] = {0, 0, 0};
    alGetListenerfv(AL_POSITION, v);
    return FromAl(v);
}

math::Vec3 Listener::GetVelocity() const {
    ALfloat v[3] = {0, 0, 0};
    alGetListenerfv(AL_VELOCITY, v);
    return FromAl(v);
}

void Listener::GetOrientation(math::Vec3* front, math::Vec3* top) const {
    ALfloat v[6] = {0, 0, 0, 0, 0, 0};
    alGetListenerfv(AL_ORIENTATION, v);
    *front = FromAl(v);
    *top = FromAl(v + 3);
}

float Listener::GetDopplerFactor() const {
    return alGetFloat(AL_DOPPLER_FACTOR);
}

} // namespace plat::audio
