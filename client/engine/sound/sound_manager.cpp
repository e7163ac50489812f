// SoundManager: bring-up of the device in the order the failure texts name, and the registered sounds.
#include "client/engine/sound/sound_manager.h"

#include "platform/os/message_box.h"
#include "platform/os/text.h"

#include <cstdio>

namespace {

// Opens the audio device, holds the volume of each category and owns the array of sounds that
// callers play by index. Init goes step by step, and a failing step ends here: a message is shown
// and the device is dropped, which the sounds take as sound being off. AllocateSounds then makes
// empty sounds for the caller to load. One manager serves the whole process, and a flag records
// its destruction so that sounds outliving it leave it alone.
int FailInit(SoundManager* manager, const char* textUtf8) {
    ShowSoundError(manager->window, plat::os::Utf8ToCp932(textUtf8));
    // A half-made device would let loads and plays through; sound stays off instead.
    manager->listener = nullptr;
    manager->device.reset();
    return 0;
}

} // namespace

void ShowSoundError(plat::window::Window* /*owner*/, const std::string& textCp932) {
    static const std::string caption = plat::os::Utf8ToCp932("DirectSoundエラー");
    plat::os::ShowMessageBox(textCp932.c_str(), caption.c_str());
}

void ReportBadSoundFile(const char* fileName, const std::string& why) {
    std::fprintf(stderr, "sound: %s: %s\n", plat::os::Cp932ToUtf8(fileName ? fileName : "").c_str(), why.c_str());
}

namespace {
const SoundManager* g_processManager = nullptr;
// A plain bool has no destructor, so it can still be read after the manager is gone.
bool g_managerDestroyed = false;
} // namespace

SoundManager& GetSoundManager() {
    static SoundManager manager;
    // Runs once, on the first call, and lets the destructor tell this manager from any other
    // instance.
    static const bool registered = (g_processManager = &manager, true);
    (void)registered;
    return manager;
}

bool SoundManagerAlive() {
    return !g_managerDestroyed;
}

SoundManager::~SoundManager() {
    // Runs before the flag is set, so the sounds deleted here can still reach the device to stop
    // their voices.
    Release();
    if (this == g_processManager)
        g_managerDestroyed = true;
}

int SoundManager::Init(plat::window::Window* ownerWindow) {
    window = ownerWindow;
    device = plat::audio::Device::Open();
    if (!device)
        return FailInit(this, "DirectSoundオブジェクトの作成に失敗");
    if (!device->CreateContext())
        return FailInit(this, "協調レベルの設定に失敗");
    if (!device->MakeCurrent())
        return FailInit(this, "プライマリバッファの作成に失敗");
    // The listener is a plain pointer obtained from the device, so it is nulled wherever the
    // device is reset.
    listener = device->GetListener();
    if (!listener)
        return FailInit(this, "リスナーの作成に失敗");
    listener->SetDopplerFactor(1.0f, plat::audio::Apply::kNow);
    return 1;
}

void SoundManager::Release() {
    // Sounds go before the device, because their destructors stop voices only while it exists.
    delete[] sounds;
    sounds = nullptr;
    count = 0;
    listener = nullptr;
    device.reset();
}

// Discards the previous sounds first, so earlier Sound pointers become invalid; zero or a negative
// n leaves none.
void SoundManager::AllocateSounds(int32_t n) {
    delete[] sounds;
    sounds = nullptr;
    count = 0;
    if (n > 0) {
        sounds = new Sound[size_t(n)];
        count = n;
    }
}

Sound* SoundManager::GetSound(int32_t i) {
    return i >= 0 && i < count ? &sounds[i] : nullptr;
}

void SoundManager::Play(int32_t i, int32_t category, int loop) {
    if (Sound* sound = GetSound(i))
        sound->Play(category, loop);
}

SoundBuffer* SoundManager::Play3D(int32_t i, float x, float y, float z, int32_t category, int loop) {
    Sound* sound = GetSound(i);
    return sound ? sound->Play3D(x, y, z, category, loop) : nullptr;
}

void SoundManager::SetCategoryVolume(int32_t category, int32_t volume) {
    // Without a device the volume is not stored either, so Init has to come first.
    if (!device || category < 0 || category >= kSoundCategories)
        return;
    volumes[category] = volume;
    for (int32_t i = 0; i < count; ++i)
        sounds[i].SetVolumeForCategory(category, volume);
}

void SoundManager::SetCategoryVolumes(const std::array<int32_t, kSoundCategories>& categoryVolumes) {
    for (int32_t c = 0; c < kSoundCategories; ++c)
        SetCategoryVolume(c, categoryVolumes[size_t(c)]);
}

int32_t SoundManager::CategoryVolume(int32_t category) const {
    if (category < 0 || category >= kSoundCategories)
        return plat::audio::kVolumeFull;
    return volumes[category];
}
