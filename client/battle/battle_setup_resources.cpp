// The battle's stage from its map script, the sound slots with their 3D distances, and the music.
#include "client/battle/battle_setup.h"

#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/engine/sound/sound_manager.h"
#include "client/world/battle_scene.h"
#include "client/world/map_cell.h"

#include <string>

namespace {

// Picks the battle's stage folder and music, then loads the map script and the sound slots.
// LoadBattleStage gets the folder from BattleStageFolder, refills scene.stage and builds the map
// grid. LoadBattleSounds fills the effect slots, then passes that same scene.stage to
// BattleMusicFile, so the stage has to be loaded first or its music names are not those of this
// battle.
constexpr const char kBlitzStage[] = "map/City_tac";
constexpr const char kMapScript[] = "Script.spt";
constexpr const char kSoundFolder[] = "Sound";
// Relative to the sound folder: SoundPath turns "MyBgm/a.ogg" into the start folder plus
// "/Sound/MyBgm/a.ogg".
constexpr const char kOwnMusicFolder[] = "MyBgm/";
// Slots run from 0 to 100 and the last one holds the music, so a new row of kBattleSounds needs a
// free slot below 100.
constexpr int32_t kBattleSoundSlots = 101;
constexpr int32_t kMusicSlot = 100;
constexpr int32_t kEffectsCategory = 0;
constexpr int32_t kVoicesCategory = 1;
constexpr int32_t kMusicCategory = 2;
constexpr int32_t kMusicNone = -1;
constexpr int32_t kMusicRandom = -2;

// The distances are used just for rows with is3D set; the flat sounds carry 0 in both.
struct BattleSoundFile {
    int32_t slot;
    const char* file;
    bool is3D;
    int duplicates;
    float minDistance, maxDistance;
};

const BattleSoundFile kBattleSounds[] = {
    {0, "shot.wav", true, 20, 5, 1000},
    {1, "asioto.wav", true, 10, 10, 1000},
    {2, "tyakuti.wav", true, 10, 10, 1000},
    {3, "explode_m.wav", true, 10, 20, 1000},
    {4, "explode_l.wav", true, 10, 40, 2000},
    {5, "burner_f15.wav", true, 10, 10, 1000},
    {6, "shot2.wav", true, 10, 5, 1000},
    {7, "BeamHit.wav", true, 10, 5, 1000},
    {8, "Fannel.wav", true, 10, 5, 1000},
    {9, "sword.wav", true, 10, 5, 1000},
    {10, "sword2.wav", true, 10, 5, 1000},
    {11, "BeamHit2.wav", true, 10, 5, 1000},
    {12, "guard.wav", true, 10, 5, 1000},
    {13, "Bullet.wav", true, 10, 5, 1000},
    {14, "burst01.wav", true, 10, 15, 1000},
    {15, "BulletHit.wav", true, 10, 5, 1000},
    {16, "BeamReflect.wav", true, 10, 15, 1000},
    {17, "Henkei.wav", true, 10, 15, 1000},
    {97, "PI2.wav", false, 10, 0, 0},
    {98, "PI.wav", false, 10, 0, 0},
    {99, "cursor27.wav", false, 2, 0, 0},
};

std::string SoundPath(const std::string& name) {
    return std::string(GetApp().startDirectory) + "/" + kSoundFolder + "/" + name;
}

} // namespace

// Blitz tactics ignores stageIndex. In the other modes the index is checked against the list's
// count and the array's capacity, so a count larger than the array cannot lead to a read past its
// end. An empty result means no stage.
std::string BattleStageFolder(const App& app) {
    if (app.gameMode == kGameModeBlitzTactics)
        return kBlitzStage;
    const NameList& list = app.gameMode == kGameModeOnline ? app.netStageFolders : app.stageFolders;
    if (app.stageIndex < 0 || app.stageIndex >= list.count || app.stageIndex >= kNameListCapacity)
        return "";
    return list.name[app.stageIndex];
}

void LoadBattleStage(BattleScene& scene) {
    const App& app = GetApp();
    // Reset comes before the folder is known, so a bad stage index leaves a reset stage instead of
    // the previous script's data. The grid below is built in both cases.
    scene.stage.Reset();
    const std::string folder = BattleStageFolder(app);
    if (!folder.empty()) {
        const std::string script = std::string(app.startDirectory) + "/" + folder + "/" + kMapScript;
        scene.stage.LoadMapScript(script.c_str(), kDataFileKey);
    }
    BuildMapGrid(scene);
}

// The player's own list comes first, then one of the stage's names; an empty result means no
// music.
std::string BattleMusicFile(const App& app, const StageRecord& stage) {
    const int32_t listed = int32_t(app.bgmList.size());
    if (listed > 0 && app.bgmChoice != kMusicNone) {
        int32_t entry = app.bgmChoice;
        // The draw uses RandomNextAux because RandomNext feeds the online sync byte. The unsigned
        // remainder stays inside the list: draw 7 with 3 files gives entry 1.
        if (entry == kMusicRandom)
            entry = int32_t(RandomNextAux() % uint32_t(listed));
        // A choice past the list (a list that shrank since) plays the stage's music instead.
        if (entry >= 0 && entry < listed)
            return kOwnMusicFolder + app.bgmList[size_t(entry)];
    }
    // The filled names are packed to the front so that each gets its turn. With "", "a", "", "b"
    // the count is 2, and draw 5 gives index 1, which is "b".
    const char* names[kBgmNames];
    uint32_t count = 0;
    for (const auto& name : stage.bgmNames) {
        if (name[0])
            names[count++] = name;
    }
    // Has to be tested before the remainder below, which would divide by zero.
    if (count == 0)
        return "";
    return names[RandomNextAux() % count];
}

void LoadBattleSounds(BattleScene& scene) {
    const App& app = GetApp();
    SoundManager& sm = GetSoundManager();
    sm.AllocateSounds(kBattleSoundSlots);
    sm.SetCategoryVolume(kEffectsCategory, SoundManager::VolumeFromSetting(app.volumeSe));
    sm.SetCategoryVolume(kVoicesCategory, SoundManager::VolumeFromSetting(app.volumeVoice));
    sm.SetCategoryVolume(kMusicCategory, SoundManager::VolumeFromSetting(app.volumeBgm));
    for (const BattleSoundFile& f : kBattleSounds) {
        Sound* sound = sm.GetSound(f.slot);
        // A slot that cannot be had is skipped, and the remaining sounds still load.
        if (!sound)
            continue;
        sound->LoadWave(SoundPath(f.file).c_str(), f.is3D ? 1 : 0, f.duplicates);
        if (f.is3D)
            sound->SetDistances(f.minDistance, f.maxDistance);
    }
    const std::string music = BattleMusicFile(app, scene.stage);
    Sound* slot = sm.GetSound(kMusicSlot);
    if (music.empty() || !slot || !slot->LoadOgg(SoundPath(music).c_str(), 0, 0))
        return;
    // Online the music waits until every player is ready.
    if (app.gameMode != kGameModeOnline)
        sm.Play(kMusicSlot, kMusicCategory, 1);
}
