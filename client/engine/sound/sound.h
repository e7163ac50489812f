// A sound: one clip loaded whole into a ring of voices over shared samples, played in turn so that the clip
// can overlap itself, in 2D or at a 3D position.
#pragma once

#include "client/engine/app/task_list.h"
#include "platform/audio/voice.h"

#include <cstdint>
#include <memory>

class WaveFile;

// Categories at or above this play at full volume.
constexpr int32_t kSoundCategories = 10;
// A buffer that never played belongs to no category.
constexpr int32_t kNoSoundCategory = -1;

class SoundBuffer : public ListNode<SoundBuffer> {
public:
    int32_t category = kNoSoundCategory;
    std::unique_ptr<plat::audio::Voice> buffer;
    // The same voice when it plays in 3D; null for 2D sounds.
    plat::audio::Voice* buffer3D = nullptr;
};

class Sound {
public:
    Sound() { buffers.Reset(); }
    ~Sound() { Release(); }
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // 1 when loaded with duplicates + 1 voices; 0 without sound or when loading fails.
    int LoadWave(const char* fileName, int is3D, int duplicates);
    int LoadOgg(const char* fileName, int is3D, int duplicates);
    void Release();

    SoundBuffer* Play(int32_t category, int loop);
    SoundBuffer* Play3D(float x, float y, float z, int32_t category, int loop);
    // As Play3D, but nothing happens while the next voice of the ring still plays.
    SoundBuffer* Play3DIfIdle(float x, float y, float z, int32_t category, int loop);
    void SetDistances(float minimum, float maximum);
    void SetVolumeForCategory(int32_t category, int32_t volume);

    int CreateBuffers(WaveFile& wave, int is3D, int duplicates);

    SoundBuffer* cursor = nullptr;
    TaskList<SoundBuffer> buffers;

private:
    SoundBuffer* StartCursor(int32_t category, int loop, const float* position);
    void AdvanceCursor();
    int FailBuffers(const char* textUtf8);
    int FillFirstBuffer(SoundBuffer* first, WaveFile& wave);
};
