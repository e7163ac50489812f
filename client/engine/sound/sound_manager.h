// The sound device, the 3D listener, ten volume categories and the sounds a scene registers.
#pragma once

#include "client/engine/sound/sound.h"
#include "platform/audio/device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace plat::window {
class Window;
}

class SoundManager {
public:
    SoundManager() = default;
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // 1 when sound is ready; 0 after a failure shown in a message box, and sound stays off.
    int Init(plat::window::Window* window);
    void Release();
    void AllocateSounds(int32_t n);
    // Sound i, or null when i is not a registered sound (indexes may come from scripts or the network).
    Sound* GetSound(int32_t i);
    void Play(int32_t i, int32_t category, int loop);
    SoundBuffer* Play3D(int32_t i, float x, float y, float z, int32_t category, int loop);
    void SetCategoryVolume(int32_t category, int32_t volume);
    // All ten at once, for the configuration; missing entries are full volume.
    void SetCategoryVolumes(const std::array<int32_t, kSoundCategories>& categoryVolumes);
    // A Config.ini volume setting (100 full, 0 silent) in hundredths of a decibel.
    static int32_t VolumeFromSetting(int32_t setting) { return (setting - 100) * 100; }
    // Volume a buffer of the category plays at.
    int32_t CategoryVolume(int32_t category) const;

    plat::window::Window* window = nullptr;
    // Null when sound is unavailable.
    std::unique_ptr<plat::audio::Device> device;
    int32_t count = 0;
    Sound* sounds = nullptr;
    int32_t volumes[kSoundCategories] = {};
    plat::audio::Listener* listener = nullptr;
};

SoundManager& GetSoundManager();
// False once the process-wide manager was destroyed at exit: sounds still held by later statics (the pilots' voices
// in App) must not reach it then.
bool SoundManagerAlive();

// Failure texts of sound in a message box, caption "DirectSoundエラー".
void ShowSoundError(plat::window::Window* owner, const std::string& textCp932);
// Bad sound files are reported on stderr and skipped.
void ReportBadSoundFile(const char* fileName, const std::string& why);
