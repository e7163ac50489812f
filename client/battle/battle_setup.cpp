// BattleScene::Setup: every task of the battle, the render targets, the random seed, the combatants of the mode,
// the battle pictures, the stage, the sounds and music, and the online start report, in that order.
#include "client/battle/battle_setup.h"

#include "client/battle/battle_frame_tasks.h"
#include "client/battle/battle_hooks.h"
#include "client/battle/battle_textures.h"
#include "client/battle/game_mode.h"
#include "client/battle/render/render_passes.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/online/client_messages.h"
#include "platform/gfx/device.h"
#include "platform/window/key_map.h"

#include <iterator>
#include <string>

namespace {

using plat::gfx::TextureFormat;

constexpr int kShadowSizes[] = {0, 512, 1024, 2048};
// Fog distances are multiples of the effective far value: with 100 the fog starts at 900 and ends
// at 3000.
constexpr float kFogStartFar = 9.0f;
constexpr float kFogEndFar = 30.0f;
constexpr int kBattleCallbackSlot = 0;
constexpr int kResetTypeRecords = 20;
constexpr int kMeasureFontSlot = 1;
constexpr const char kCubeMapFile[] = "Texture/CubeMap.dds";

// The environment map the battle hands to App::envCubeMap; released with the battle.
Texture g_envCubeMap;

// The two intro tasks are the only ones whose Init is called here; it creates the picture and fade
// overlays that their updates write to from the first frame.
void CreateCommonTasks(BattleScene& s) {
    CreateBattleTask<BattleStartBanner>(s, kBattleIntroKey)->Init();
    CreateBattleTask<BattleFadeIn>(s, kBattleIntroKey)->Init();
    CreateBattleTask<BattleKeys>(s, kBattleKeysKey);
    CreateBattleTask<BattleUpdate>(s, kBattleUpdateKey);
    CreateBattleTask<CollisionPass>(s, kCollisionPassKey);
    CreateBattleTask<CameraUpdate>(s, kCameraUpdateKey);
    CreateBattleTask<ListenerUpdate>(s, kListenerUpdateKey);
    CreateRenderPassTasks(s);
    CreateOverlayTasks(s);
}

// Level 2 gives a 1024 map, and levels past the table fall back to 0. Runs before CreateSurfaces
// and SetShadowBias, which both read shadowSize.
void SetShadows(BattleScene& s, const App& app) {
    const int level = app.shadow < std::size(kShadowSizes) ? app.shadow : 0;
    s.shadowSize = kShadowSizes[level];
    s.shadowsOn = s.shadowSize > 0 ? 1 : 0;
}

// Must come before SetupModeCombatants, or the units just placed would be dropped from the lists
// again.
void EmptyLists(BattleScene& s, App& app) {
    app.chatLog.Reset();
    s.combatants.Reset();
    s.removals.Reset();
    s.attackObjects.Reset();
    s.drawQueue.Reset();
    s.effects.Reset();
    s.fieldObjects.Reset();
    s.wrecks.Reset();
}

// A negative bias makes the sampler choose larger mip levels, so texture level 0 gives the
// sharpest map, and levels other than 0 and 1 leave the choice alone.
float LodBias(int32_t textureLevel) {
    if (textureLevel == 0)
        return -1.0f;
    if (textureLevel == 1)
        return -0.5f;
    return 0.0f;
}

// The shadow surfaces come last because the function returns early when shadows are off.
// Screen-sized surfaces are skipped while the width or height is not positive.
void CreateSurfaces(BattleScene& s, App& app) {
    if (app.width > 0 && app.height > 0) {
        s.shotSurface.CreateBlank(uint32_t(app.width), uint32_t(app.height), 1, 0, TextureFormat::kX8R8G8B8,
                                  kPoolManaged);
        s.screenTarget.CreateBlank(uint32_t(app.width), uint32_t(app.height), 1, plat::gfx::kUsageRenderTarget,
                                   TextureFormat::kA8R8G8B8, kPoolDefault);
    }
    const std::string cube = std::string(app.startDirectory) + "/" + kCubeMapFile;
    // The App is pointed at the map only when the file loads; otherwise envCubeMap keeps the value
    // it had.
    if (g_envCubeMap.LoadFile(cube.c_str(), kTextureDefault, kTextureDefault, 1, 0, plat::gfx::PixelFormat::kUnknown,
                              kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr))
        app.envCubeMap = &g_envCubeMap;
    for (Texture& t : s.bloomTargets)
        t.CreateBlank(kBloomTargetSize, kBloomTargetSize, 1, plat::gfx::kUsageRenderTarget, TextureFormat::kA8R8G8B8,
                      kPoolDefault);
    if (s.shadowSize <= 0)
        return;
    const uint32_t size = uint32_t(s.shadowSize);
    s.shadowTarget.CreateBlank(size, size, 1, plat::gfx::kUsageRenderTarget, TextureFormat::kR32F, kPoolDefault);
    if (plat::gfx::Device* device = GetGraphicsManager().device.get())
        s.shadowDepth = device->CreateDepthSurface(s.shadowSize, s.shadowSize);
}

// The shadow lookup's texture bias; the half-texel offset centres the samples.
void SetShadowBias(BattleScene& s) {
    // Clip coordinates from -1 to 1 become texture coordinates from 0 to 1 with y turned over: y =
    // 1 gives 0 before the half texel. A 1024 map adds 0.5 / 1024, about 0.00049.
    const float o = s.shadowSize > 0 ? 0.5f + 0.5f / float(s.shadowSize) : 0.5f;
    plat::math::Matrix& m = s.lightViewProjBias;
    m = plat::math::Matrix{};
    m.m[0][0] = 0.5f;
    m.m[1][1] = -0.5f;
    m.m[3][0] = o;
    m.m[3][1] = o;
    m.m[3][3] = 1.0f;
}

// Clears the team counts that placing the combatants raises, so it has to run before them.
void ResetTypes(BattleScene& s) {
    for (int i = 0; i < kResetTypeRecords; ++i)
        s.robotTypes[i].Reset();
    for (RobotType& t : s.battleshipTypes)
        t.Reset();
    for (int t = 0; t < kBattleTeams; ++t) {
        s.teamStartUnits[t] = 0;
        s.teamUnitsLeft[t] = 0;
    }
}

SetupKeys ReadSetupKeys(App& app) {
    uint8_t keys[kKeyStateSize] = {};
    app.UpdateKeyState(keys);
    SetupKeys held;
    held.up = (keys[plat::window::vk::kUp] & 0x80) != 0;
    held.right = (keys[plat::window::vk::kRight] & 0x80) != 0;
    return held;
}

void RunSetup(BattleScene& s) {
    App& app = GetApp();
    CreateCommonTasks(s);
    app.syncState = 0;
    SetShadows(s, app);
    EmptyLists(s, app);
    // A fixed seed for whatever draws before the mode's set-up, which seeds again: from the clock
    // offline, from the App's battle seed online.
    RandomSeed(1);
    if (app.demoPlay == 1)
        RandomSeed(ClockSeed());
    s.mapLodBias = LodBias(app.textureLevel);
    CreateSurfaces(s, app);
    GraphicsManager& gm = GetGraphicsManager();
    gm.resetCallbacks[kBattleCallbackSlot] = &BattleScene::OnDeviceReset;
    gm.lostCallbacks[kBattleCallbackSlot] = &BattleScene::OnDeviceLost;
    SetShadowBias(s);
    const float far = float(EffectiveFar(app));
    gm.SetFog(far * kFogStartFar, far * kFogEndFar, s.stage.clearColour);
    ResetTypes(s);
    // Cleared before the mode's set-up, since an online battle with chat installs its handler
    // there.
    app.textInputHandler = nullptr;
    SetupModeCombatants(s, ReadSetupKeys(app));
    LoadBattleTextureTables(s);
    s.sky.mesh = &s.stage.skyMesh;
    LoadBattleStage(s);
    LoadBattleSounds(s);
    app.textInput.SetMeasureDC(&gm.fonts[kMeasureFontSlot]);
    // Sent last, after the set-up of units, stage and sounds has run on this client.
    if (app.gameMode == kGameModeOnline)
        SendBattleStart(app.lobby);
}

} // namespace

// An installed set-up replaces the whole sequence; nothing of RunSetup runs beside it.
void BattleScene::Setup() {
    if (BattleSetupFn installed = InstalledBattleSetup()) {
        installed(*this);
        return;
    }
    RunSetup(*this);
}

// The folder list and the fixed type table both bound the index; the -1 of a random draw without
// folders is rejected too.
bool ValidRobotType(int32_t type) {
    const int32_t count = GetApp().robotFolders.count;
    return type >= 0 && type < count && type < kRobotTypeCount;
}
