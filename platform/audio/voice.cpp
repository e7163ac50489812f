// OpenAL sources over shared buffers. A source takes its buffer at its first play, once the samples are in.
#include "platform/audio/voice.h"

#include "platform/audio/device_state.h"

#include <AL/alext.h>

#include <algorithm>
#include <new>

namespace plat::audio {

namespace {

// Direct3D's defaults for a new 3D buffer.
constexpr float kDefaultMinDistance = 1.0f;
constexpr float kDefaultMaxDistance = 1.0e9f;

// Anything that is not mono counts as stereo and anything not 8-bit as 16-bit, so the answer holds
// only for formats IsPlayableFormat accepts.
ALenum AlFormat(const WaveFormat& format) {
    if (format.channels == 1)
        return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

} // namespace

// Each voice holds a shared reference and detaches its source before dropping it, so no source
// made by a Voice still uses the buffer here; OpenAL refuses to delete one in use.
SampleBuffer::~SampleBuffer() {
    if (!state_.expired() && id_)
        alDeleteBuffers(1, &id_);
}

uint8_t* SampleBuffer::Lock(uint32_t* size) {
    // Once a voice has bound the buffer, OpenAL no longer accepts new data for it, so write access
    // ends with the first Play of any voice sharing it.
    if (state_.expired() || users_ > 0)
        return nullptr;
    if (!staging_) {
        // A failed allocation is a lock failure, not a crash.
        staging_.reset(new (std::nothrow) uint8_t[size_]);
        if (!staging_)
            return nullptr;
        // A new block starts as silence, which is the midpoint 0x80 for unsigned 8-bit samples and
        // 0 for signed 16-bit ones. Samples uploaded earlier are not read back; a second Lock
        // before Unlock returns the same block with its contents kept.
        std::fill_n(staging_.get(), size_, uint8_t(format_.bitsPerSample == 8 ? 0x80 : 0));
    }
    *size = size_;
    return staging_.get();
}

bool SampleBuffer::Unlock() {
    if (state_.expired() || !staging_)
        return false;
    // The mixer takes whole frames only.
    const uint32_t frames = size_ / format_.blockAlign;
    // Clears any older error, so the check below reflects this upload alone. With 10 bytes and a
    // block size of 4, 2 frames or 8 bytes are sent.
    alGetError();
    alBufferData(id_, AlFormat(format_), staging_.get(), ALsizei(frames * format_.blockAlign),
                 ALsizei(format_.samplesPerSec));
    // alBufferData has made its own copy, so the staging block goes whether or not the upload
    // worked; after a failure the caller must Lock and write the samples again.
    staging_.reset();
    uploaded_ = alGetError() == AL_NO_ERROR;
    return uploaded_;
}

std::unique_ptr<Voice> Voice::Create(std::shared_ptr<SampleBuffer> samples) {
    std::shared_ptr<DeviceState> state = samples ? samples->state_.lock() : nullptr;
    if (!state)
        return nullptr;
    std::unique_ptr<Voice> voice(new Voice(std::move(samples)));
    alGetError();
    alGenSources(1, &voice->source_);
    if (alGetError() != AL_NO_ERROR)
        return nullptr;
    // Set only once the source exists. When alGenSources fails, the voice dies with an empty
    // state_, so its destructor touches neither OpenAL nor the live count.
    voice->state_ = state;
    ++state->liveVoices;
    const ALuint s = voice->source_;
    const ALfloat origin[3] = {0, 0, 0};
    alSourcefv(s, AL_POSITION, origin);
    alSourcefv(s, AL_VELOCITY, origin);
    if (voice->IsSpatial()) {
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
        alSourcef(s, AL_REFERENCE_DISTANCE, kDefaultMinDistance);
        alSourcef(s, AL_MAX_DISTANCE, kDefaultMaxDistance);
    } else {
        // A 2D voice sits on the listener and is never attenuated by distance; its channels go straight to the
        // speakers of the same name, as a plain sound buffer's do.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        if (state->directChannels)
            alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    return voice;
}

std::unique_ptr<Voice> Voice::Duplicate() const {
    return Create(samples_);
}

Voice::~Voice() {
    std::shared_ptr<DeviceState> state = state_.lock();
    if (!state)
        return;
    auto& deferred = state->deferredVoices;
    // Every entry must go, because the list holds raw pointers and a voice can be in it twice:
    // ApplyDeferred clears queued_ without removing the entry, so a later Defer adds another.
    deferred.erase(std::remove(deferred.begin(), deferred.end(), this), deferred.end());
    alSourceStop(source_);
    // Detaching the buffer drops the source's hold on it before samples_ is released, which may
    // delete the buffer.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    if (bound_)
        --samples_->users_;
    --state->liveVoices;
}

void Voice::SetVolume(int32_t volume) {
    // The clamped value is kept even when the device is gone, so GetVolume still reports it.
    volume_ = std::clamp(volume, kVolumeSilent, kVolumeFull);
    if (!state_.expired())
        alSourcef(source_, AL_GAIN, VolumeToGain(volume_));
}

void Voice::Rewind() {
    if (!state_.expired())
        alSourceRewind(source_);
}

bool Voice::Play(bool loop) {
    if (state_.expired())
        return false;
    if (!bound_) {
        // A refusal leaves the voice unbound, so Play can be tried again after a successful
        // Unlock.
        if (!samples_->uploaded_)
            return false;
        alSourcei(source_, AL_BUFFER, ALint(samples_->id_));
        bound_ = true;
        ++samples_->users_;
    }
    // A voice that starts takes its own deferred settings with it, so it never starts where it last played.
    if (pendingPosition_ || pendingMin_ || pendingMax_)
        ApplyDeferred();
    alGetError();
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source_);
    return alGetError() == AL_NO_ERROR;
}

void Voice::Stop() {
    if (!state_.expired())
        alSourceStop(source_);
}

bool Voice::IsPlaying() const {
    if (state_.expired())
        return false;
    // The starting value makes a query that fails count as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Puts the voice on the device's list for the next commit; queued_ stops several deferred settings
// from adding it repeatedly.
void Voice::Defer() {
    std::shared_ptr<DeviceState> state = state_.lock();
    if (!state || queued_)
        return;
    state->deferredVoices.push_back(this);
    queued_ = true;
}

void Voice::SetPosition(const math::Vec3& position, Apply apply) {
    if (!IsSpatial())
        return;
    position_ = position;
    pendingPosition_ = true;
    if (apply == Apply::kNow)
        ApplyDeferred();
    else
        Defer();
}

void Voice::SetMinDistance(float distance, Apply apply) {
    if (!IsSpatial())
        return;
    minDistance_ = distance;
    pendingMin_ = true;
    if (apply == Apply::kNow)
        ApplyDeferred();
    else
        Defer();
}

void Voice::SetMaxDistance(float distance, Apply apply) {
    if (!IsSpatial())
        return;
    maxDistance_ = distance;
    pendingMax_ = true;
    if (apply == Apply::kNow)
        ApplyDeferred();
    else
        Defer();
}

// Sends every pending setting, not just the newest: a position set with kNow also puts an earlier
// deferred minimum distance into effect. With nothing pending it does nothing but clear queued_,
// so a repeated call is harmless.
void Voice::ApplyDeferred() {
    queued_ = false;
    if (state_.expired())
        return;
    if (pendingPosition_) {
        ALfloat v[3];
        ToAl(position_, v);
        alSourcefv(source_, AL_POSITION, v);
    }
    if (pendingMin_)
        alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    if (pendingMax_)
        alSourcef(source_, AL_MAX_DISTANCE, maxDistance_);
    pendingPosition_ = pendingMin_ = pendingMax_ = false;
}

// Reads the source itself, so a deferred position does not show until applied. Without a device
// the result is the origin, as the distance getters return 0.
math::Vec3 Voice::GetPosition() const {
    ALfloat v[3] = {0, 0, 0};
    if (!state_.expired())
        alGetSourcefv(source_, AL_POSITION, v);
    return FromAl(v);
}

float Voice::GetMinDistance() const {
    ALfloat d = 0;
    if (!state_.expired())
        alGetSourcef(source_, AL_REFERENCE_DISTANCE, &d);
    return d;
}

float Voice::GetMaxDistance() const {
    ALfloat d = 0;
    if (!state_.expired())
        alGetSourcef(source_, AL_MAX_DISTANCE, &d);
    return d;
}

} // namespace plat::audio
