// The selection scene's life: the accessor, the initialisation with its files and sounds, the frame with its
// light and projection, the release and the device callbacks of the glow targets.
#include "client/frontend/select/chara_select_scene.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/select/chara_select_tasks.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/clock.h"

#include <algorithm>
#include <cstdio>

using plat::gfx::RenderState;
using plat::gfx::SamplerState;

namespace {

// Keeps the one selection scene behind a file-local pointer, builds it on first request and ties
// its resources to its lifetime. Init queues the tasks, hooks the device callbacks, makes the
// render targets, then loads the files and the sounds, in that order. Each frame enters through
// FrameStep, which hands Render to the pacing code. File names are built in one shared path buffer
// from a start directory copied early in LoadFiles. The static device callbacks find the scene
// through this same pointer, and the destructor clears it last.
CharaSelectScene* g_select = nullptr;

constexpr uint32_t kLoadFilterNone = 1;
constexpr int32_t kSelectSounds = 101;
constexpr int kSoundDuplicates = 3;
constexpr int32_t kSeCategory = 0;
constexpr int32_t kVoiceCategory = 1;
constexpr int32_t kBgmCategory = 2;
// Equals the source rectangle that the robot ring draws from each picture, so changing one size
// means changing the other.
constexpr uint32_t kPictureWidth = 320;
constexpr uint32_t kPictureHeight = 240;
constexpr uint32_t kBloomSize = 128;

// A quarter of pi, which is 45 degrees in radians.
constexpr float kFieldOfView = 0.7853982f;
constexpr float kNearPlane = 0.5f;
constexpr float kFarPlane = 21000.0f;
// Not a unit vector: its length is about 0.91. Setup3D normalises it before giving it to the
// effect.
constexpr plat::math::Vec3 kLightDirection = {0.3f, -0.7f, -0.5f};

} // namespace

CharaSelectScene* GetCharaSelectScene() {
    if (g_select)
        return g_select;
    // The pointer is set before Init runs, so code reached from Init that asks for the scene gets
    // this one instead of building a second.
    g_select = new CharaSelectScene();
    g_select->Init();
    return g_select;
}

CharaSelectScene* CurrentCharaSelectScene() {
    return g_select;
}

CharaSelectScene::CharaSelectScene() {
    glowMaterials.reserve(kSelectGlowMaterials);
}

CharaSelectScene::~CharaSelectScene() {
    // Resources go first, then the tasks, and the pointer last, so a task being destroyed can
    // still reach the scene through CurrentCharaSelectScene.
    Release();
    tasks.Clear();
    if (g_select == this)
        g_select = nullptr;
}

int CharaSelectScene::FrameStep() {
    return PacedFrameStep([this] { return Render(); });
}

int32_t CharaSelectScene::Render() {
    return RunFrame(keys, nullptr, true);
}

int32_t CharaSelectScene::RobotCount() const {
    // The cap keeps an index below this count inside pictures and robotRecords: 60 folders give
    // 50, a negative count gives 0.
    return std::clamp(GetApp().robotFolders.count, 0, kSelectPictures);
}

int32_t CharaSelectScene::StageCount() const {
    return std::clamp(GetApp().stageFolders.count, 0, kNameListCapacity);
}

// The result points into pathBuffer, so the next call overwrites it. Callers here use one path
// before they ask for another.
const char* CharaSelectScene::JoinPath(const char* folder, const char* file) {
    // snprintf returns the length the whole path needs, without the NUL. With 256 bytes, a path of
    // 255 characters passes and one of 256 gives null.
    const int n = std::snprintf(pathBuffer, sizeof pathBuffer, "%s/%s/%s", startDirectory, folder, file);
    // A path cut short would name another file.
    return n >= 0 && n < int(sizeof pathBuffer) ? pathBuffer : nullptr;
}

const char* CharaSelectScene::RobotFile(int32_t robot, const char* file) {
    // Checked against the clamped count, so folders beyond the scene's capacity are refused as
    // well.
    if (robot < 0 || robot >= RobotCount())
        return nullptr;
    return JoinPath(GetApp().robotFolders.name[robot], file);
}

const char* CharaSelectScene::StageFile(int32_t stage, const char* file) {
    if (stage < 0 || stage >= StageCount())
        return nullptr;
    return JoinPath(GetApp().stageFolders.name[stage], file);
}

// Runs once, right after construction. The ring position set at the end is the last robot's index,
// for example 7 with 8 robots, and 0 rather than -1 when the list is empty.
void CharaSelectScene::Init() {
    App& app = GetApp();
    CharaSelectFadeInTask* fadeIn = tasks.CreateOf<CharaSelectFadeInTask>(kSelectTaskKey);
    // The fade task keeps a pointer to its overlay. Both start at alpha 255, so the scene opens
    // fully black.
    fadeIn->overlay = tasks.CreateOf<CharaSelectOverlayTask>(kSelectOverlayKey);
    fadeIn->overlay->alpha = 255;
    tasks.CreateOf<CharaSelectInputTask>(kSelectInputKey);
    tasks.CreateOf<CharaSelectModelTask>(kSelectTaskKey);
    tasks.CreateOf<CharaSelectGlowTargetTask>(kSelectTaskKey);
    tasks.CreateOf<CharaSelectGlowModelTask>(kSelectTaskKey);
    tasks.CreateOf<CharaSelectBloomTask>(kSelectTaskKey);
    tasks.CreateOf<CharaSelectScreenTask>(kSelectTaskKey);

    app.renderThisFrame = 1;
    // Seeding from the clock gives each run a different random sequence.
    RandomSeed(plat::os::ClockMs());
    robotIndex = 0;
    state = kSelectFadeIn;
    stageIndex = 0;

    GraphicsManager& gm = GetGraphicsManager();
    // Hooked before the targets are made, so a device loss from here on finds the callbacks that
    // release and remake them.
    gm.lostCallbacks[0] = &CharaSelectScene::OnDeviceLost;
    gm.resetCallbacks[0] = &CharaSelectScene::OnDeviceReset;
    CreateTargets();

    LoadFiles();
    if (gm.device) {
        gm.device->SetRenderState(RenderState::kFogEnable, 1);
        gm.device->SetRenderState(RenderState::kLighting, 1);
        gm.device->SetRenderState(RenderState::kZWriteEnable, 1);
    }
    LoadSounds();
    // The ring turns from the last robot to robot 0 while the screen fades in.
    robotRingPos = float(std::max(RobotCount() - 1, 0));
}

void CharaSelectScene::LoadFiles() {
    App& app = GetApp();
    // Must come before the first JoinPath call, since every path in the scene begins with this
    // copy.
    std::snprintf(startDirectory, sizeof startDirectory, "%s", app.startDirectory);
    textures[kSelectDotTexture].LoadScrambledFile(JoinPath("Texture", "dot.png"), kTextureDefault, kTextureDefault, 1,
                                                  0, plat::gfx::PixelFormat::kX8R8G8B8, kPoolManaged, kLoadFilterNone,
                                                  kLoadFilterNone, 0, nullptr, kDataFileKey);
    // The App gets the pointer after a successful load, so a missing cube map leaves
    // App::envCubeMap as it was.
    if (envCubeMap.LoadFile(JoinPath("Texture", "CubeMap.dds"), kTextureDefault, kTextureDefault, kTextureDefault, 0,
                            plat::gfx::PixelFormat::kUnknown, kPoolManaged, kTextureDefault, kTextureDefault, 0,
                            nullptr))
        app.envCubeMap = &envCubeMap;
    LoadPreview(0);
    for (int32_t i = 0; i < RobotCount(); ++i) {
        pictures[i].LoadScrambledFile(RobotFile(i, "select.png"), kPictureWidth, kPictureHeight, 1, 0,
                                      plat::gfx::PixelFormat::kUnknown, kPoolManaged, kTextureDefault, kTextureDefault,
                                      0, nullptr, kDataFileKey);
        // The record is reset before reading, so a robot without this file gets empty texts and
        // the fixed-function technique. Passing disableShader lets the reader force that
        // technique.
        ReadRobotSelectRecord(RobotFile(i, "charaselect.sdt"), app.disableShader, &robotRecords[i]);
    }
}

void CharaSelectScene::LoadSounds() {
    const App& app = GetApp();
    SoundManager& sm = GetSoundManager();
    // The music uses index 100, the last of these 101 slots, so a smaller number would leave it
    // without one.
    sm.AllocateSounds(kSelectSounds);
    // A sound whose slot is missing or whose path does not fit is skipped, and the others still
    // load.
    const auto load = [this, &sm](int32_t index, const char* file, bool wave) {
        Sound* sound = sm.GetSound(index);
        if (!sound)
            return;
        const char* path = JoinPath("Sound", file);
        if (!path)
            return;
        if (wave)
            sound->LoadWave(path, 0, kSoundDuplicates);
        else
            sound->LoadOgg(path, 0, 0);
    };
    load(kSelectTurnSound, "select_rot.wav", true);
    load(kSelectDecideSound, "title_btn_decide.wav", true);
    load(kSelectMusic, "CharaSelect.ogg", false);
    // Maps the settings dialog's 0 to 100 onto -10000 to 0: a volume of 80 gives -2000, and 100
    // gives 0, no attenuation.
    sm.SetCategoryVolume(kSeCategory, app.volumeSe * 100 - 10000);
    sm.SetCategoryVolume(kVoiceCategory, app.volumeVoice * 100 - 10000);
    sm.SetCategoryVolume(kBgmCategory, app.volumeBgm * 100 - 10000);
    // Started after the category volumes are set, so the first notes already play at the chosen
    // level.
    sm.Play(kSelectMusic, kBgmCategory, 1);
}

void CharaSelectScene::LoadPreview(int32_t robot) {
    // Reset before the index is checked: an index outside the list restarts the spin but leaves
    // the current model in place.
    spinAngle = kSelectSpinStart;
    const char* file = RobotFile(robot, "robo.hod");
    if (!file)
        return;
    previewModel.LoadFile(file, GetApp().textureLevel, kDataFileKey, &GetGraphicsManager().textureManager);
}

void CharaSelectScene::LoadStagePicture(int32_t stage) {
    Texture& picture = textures[kSelectStageTexture];
    // Released before the path is known, so a stage index outside the list shows no picture
    // instead of the previous stage's.
    picture.Release();
    if (const char* file = StageFile(stage, "SelectImage.png"))
        picture.LoadScrambledFile(file, kTextureDefault, kTextureDefault, 1, 0, plat::gfx::PixelFormat::kUnknown,
                                  kPoolManaged, kLoadFilterNone, kLoadFilterNone, 0, nullptr, kDataFileKey);
}

void CharaSelectScene::StartBattleFade(int32_t gameMode) {
    SelectFadeOutTask* fade = nullptr;
    // The mode becomes a template argument, so each fade type carries its own Complete. An
    // unlisted mode returns before Init and the sound, which keeps fade non-null below.
    switch (gameMode) {
    case kGameModeSurvival:
        fade = tasks.CreateOf<SelectStartFadeTask<kGameModeSurvival>>(kSelectTaskKey);
        break;
    case kGameModePractice:
        fade = tasks.CreateOf<SelectStartFadeTask<kGameModePractice>>(kSelectTaskKey);
        break;
    case kGameModeTeamBattle:
        fade = tasks.CreateOf<SelectStartFadeTask<kGameModeTeamBattle>>(kSelectTaskKey);
        break;
    case kGameModeBlitzTactics:
        fade = tasks.CreateOf<SelectStartFadeTask<kGameModeBlitzTactics>>(kSelectTaskKey);
        break;
    default:
        return;
    }
    fade->Init();
    GetSoundManager().Play(kSelectDecideSound, kSeCategory, 0);
}

void CharaSelectScene::Setup3D() {
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    const App& app = GetApp();
    gm.SetDirectionalLight(0, kLightDirection, {0.9f, 0.9f, 0.9f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f},
                           {1.0f, 1.0f, 1.0f, 1.0f});
    device->SetSamplerState(0, SamplerState::kMinFilter, plat::gfx::kFilterLinear);
    device->SetSamplerState(0, SamplerState::kMagFilter, plat::gfx::kFilterLinear);
    device->SetSamplerState(0, SamplerState::kMipFilter, plat::gfx::kFilterLinear);
    if (gm.effect) {
        // The effect receives a unit vector, about (0.33, -0.77, -0.55), so its lighting is not
        // scaled by the constant's length.
        const plat::math::Vec3 light = plat::math::Normalize(kLightDirection);
        const float lightDir[3] = {light.x, light.y, light.z};
        gm.effect->SetFloatArray("LightDir", lightDir, 3);
        const plat::math::Vec3 eye = camera.Position();
        gm.effect->SetVector("Eyepos", {eye.x, eye.y, eye.z, 0.0f});
    }
    // 1024 by 768 gives 1.333. A height of zero falls back to 1 instead of dividing by zero.
    const float aspect = app.height > 0 ? float(app.width) / float(app.height) : 1.0f;
    projection = plat::math::MatrixPerspectiveFovLH(kFieldOfView, aspect, kNearPlane, kFarPlane);
    device->SetTransform(plat::gfx::TransformType::kProjection, projection);
    // The effect path takes the manager's projection: the same one, so a reflecting robot is not squeezed on a
    // window that is not 4:3.
    gm.projection = projection;
    // Ordinary alpha blending is set again here, whatever blend factors earlier drawing left on
    // the device.
    device->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    device->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
}

void CharaSelectScene::Release() {
    App& app = GetApp();
    // After a successful load this points to the member envCubeMap, so it must be cleared before
    // the scene goes. The plain Release after it also covers a load that was not published.
    if (app.envCubeMap) {
        app.envCubeMap->Release();
        app.envCubeMap = nullptr;
    }
    envCubeMap.Release();
    // The check keeps a late release, such as one at shutdown, from asking for a sound manager
    // that is already gone.
    if (SoundManagerAlive())
        GetSoundManager().AllocateSounds(0);
    for (Texture& t : textures)
        t.Release();
    for (Texture& t : pictures)
        t.Release();
    previewModel.Release();
    ReleaseTargets();
    GraphicsManager& gm = GetGraphicsManager();
    // Each slot is cleared if it still holds this scene's callback, so one installed by another
    // owner in the meantime survives.
    if (gm.lostCallbacks[0] == &CharaSelectScene::OnDeviceLost)
        gm.lostCallbacks[0] = nullptr;
    if (gm.resetCallbacks[0] == &CharaSelectScene::OnDeviceReset)
        gm.resetCallbacks[0] = nullptr;
}

void CharaSelectScene::CreateTargets() {
    const App& app = GetApp();
    using plat::gfx::TextureFormat;
    // The first target follows the window, at least 1 by 1. The other four are fixed 128 by 128
    // squares, so their cost does not grow with the window.
    targets[0].CreateBlank(uint32_t(std::max(app.width, 1)), uint32_t(std::max(app.height, 1)), 1,
                           plat::gfx::kUsageRenderTarget, TextureFormat::kA8R8G8B8, kPoolDefault);
    for (int i = 1; i < kSelectTargets; ++i)
        targets[i].CreateBlank(kBloomSize, kBloomSize, 1, plat::gfx::kUsageRenderTarget, TextureFormat::kA8R8G8B8,
                               kPoolDefault);
}

void CharaSelectScene::ReleaseTargets() {
    // Targets live in the default pool and are dropped on device loss, while the pictures use the
    // managed pool and are left alone.
    for (Texture& t : targets)
        t.Release();
}

void CharaSelectScene::OnDeviceLost() {
    if (CharaSelectScene* s = CurrentCharaSelectScene())
        s->ReleaseTargets();
}

void CharaSelectScene::OnDeviceReset() {
    // The targets are made from the App's current size, so a reset after a window change gives a
    // first target that fits.
    if (CharaSelectScene* s = CurrentCharaSelectScene())
        s->CreateTargets();
}
