// Sample memory shared by several voices, and the voices that play it: volume, looping, 3D position and the
// inverse-distance attenuation between a minimum and a maximum distance.
#pragma once

#include "platform/audio/device.h"
#include "platform/audio/wave_format.h"
#include "platform/math/types.h"

#include <cstdint>
#include <memory>

namespace plat::audio {

constexpr int32_t kVolumeFull = 0;
constexpr int32_t kVolumeSilent = -10000;

class SampleBuffer {
public:
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    // Write access to the whole block; null when memory is short or a voice already plays it.
    uint8_t* Lock(uint32_t* size);
    // Hands the written samples to the mixer; false when that fails (they stay silent).
    bool Unlock();

    const WaveFormat& format() const { return format_; }
    uint32_t size() const { return size_; }
    bool spatial() const { return spatial_; }

private:
    friend class Device;
    friend class Voice;
    SampleBuffer() = default;

    std::weak_ptr<DeviceState> state_;
    WaveFormat format_;
    uint32_t size_ = 0;
    bool spatial_ = false;
    unsigned id_ = 0;
    std::unique_ptr<uint8_t[]> staging_;
    bool uploaded_ = false;
    int users_ = 0;
};

class Voice {
public:
    // Null when the mixer has no voice left.
    static std::unique_ptr<Voice> Create(std::shared_ptr<SampleBuffer> samples);
    // Another voice over the same samples, with the default settings.
    std::unique_ptr<Voice> Duplicate() const;
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    bool IsSpatial() const { return samples_->spatial(); }
    SampleBuffer* Samples() const { return samples_.get(); }

    // Hundredths of a decibel, clamped to kVolumeSilent .. kVolumeFull.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const { return volume_; }
    // The next Play starts at the first sample.
    void Rewind();
    // False when the samples were never unlocked or the device is gone.
    bool Play(bool loop);
    void Stop();
    bool IsPlaying() const;

    // 3D settings; ignored by voices that are not spatial.
    void SetPosition(const math::Vec3& position, Apply apply);
    void SetMinDistance(float distance, Apply apply);
    void SetMaxDistance(float distance, Apply apply);
    // The settings in effect (not the deferred ones).
    math::Vec3 GetPosition() const;
    float GetMinDistance() const;
    float GetMaxDistance() const;

    // Called by the listener's commit.
    void ApplyDeferred();

private:
    explicit Voice(std::shared_ptr<SampleBuffer> samples) : samples_(std::move(samples)) {}
    void Defer();

    std::shared_ptr<SampleBuffer> samples_;
    std::weak_ptr<DeviceState> state_;
    unsigned source_ = 0;
    bool bound_ = false;
    int32_t volume_ = kVolumeFull;

    bool pendingPosition_ = false;
    bool pendingMin_ = false;
    bool pendingMax_ = false;
    bool queued_ = false;
    math::Vec3 position_;
    float minDistance_ = 0;
    float maxDistance_ = 0;
};

} // namespace plat::audio
