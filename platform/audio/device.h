// The sound output: an OpenAL Soft device and context, and the listener of 3D sound. Positions and directions
// are in the game's left-handed coordinates; deferred settings wait for CommitDeferredSettings.
#pragma once

#include "platform/audio/wave_format.h"
#include "platform/math/types.h"

#include <cstdint>
#include <memory>

namespace plat::audio {

struct DeviceState;
class SampleBuffer;

enum class Apply { kNow, kDeferred };

class Listener {
public:
    void SetPosition(const math::Vec3& position, Apply apply);
    void SetVelocity(const math::Vec3& velocity, Apply apply);
    void SetOrientation(const math::Vec3& front, const math::Vec3& top, Apply apply);
    void SetDopplerFactor(float factor, Apply apply);
    // Applies every deferred setting of the listener and of every voice of the device together.
    void CommitDeferredSettings();

    // The settings in effect (not the deferred ones).
    math::Vec3 GetPosition() const;
    math::Vec3 GetVelocity() const;
    void GetOrientation(math::Vec3* front, math::Vec3* top) const;
    float GetDopplerFactor() const;

private:
    friend class Device;
    DeviceState* state_ = nullptr;
};

class Device {
public:
    // Opens the output device: the default one, or the one named by SetDeviceNameForTesting. Null when none opens.
    static std::unique_ptr<Device> Open();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The mixing context with room for many voices; false when the device refuses one.
    bool CreateContext();
    // Makes the context the one every later call goes to; false without a context.
    bool MakeCurrent();
    // Null until the context is current.
    Listener* GetListener();

    // Room for size bytes of samples in the format, shared by every voice made from it. Null when the format
    // cannot be played (spatial samples must be mono) or the size is outside the limits.
    std::shared_ptr<SampleBuffer> CreateSamples(const WaveFormat& format, uint32_t size, bool spatial);

    // Voices and samples made here; the count the tests use to see nothing leaks.
    int LiveVoices() const;

private:
    Device() = default;
    std::shared_ptr<DeviceState> state_;
    Listener listener_;
};

// Name of the device Open uses; null (the default) for the system's default device. For tests.
void SetDeviceNameForTesting(const char* name);

// Hundredths of a decibel, 0 full and -10000 silent, to a linear gain.
float VolumeToGain(int32_t volume);

} // namespace plat::audio
