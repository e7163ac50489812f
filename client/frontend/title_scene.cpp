// The title scene's life: its pictures, meshes and sounds, the reset of the room and pilot records, and its paced
// frame with the lit globe.
#include "client/frontend/title_scene.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/title_tasks.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"

#include <iterator>
#include <string>

namespace {

using plat::gfx::RenderState;
using plat::gfx::SamplerState;

// Builds the title on demand and steps it frame by frame. GetTitleScene creates and initialises
// the instance; Init adds the tasks, then loads pictures, meshes and sounds. RunFrame reads the
// keys and updates the tasks before DrawFrame lets them draw, first in 3D and then as sprites. The
// tasks work on the scene's members through a scene pointer, so they must not outlive it. The
// destructor clears this pointer, and the next GetTitleScene call then builds a fresh title.
TitleScene* g_titleScene = nullptr;

constexpr const char kTextureFolder[] = "Texture";
constexpr const char kMeshFolder[] = "X";
constexpr const char kSoundFolder[] = "Sound";
constexpr const char kLogoFile[] = "Logo.png";
constexpr const char kDotFile[] = "dot.png";
constexpr const char* kModePictureFiles[] = {"gameMode_01.png", "gameMode_02.png", "gameMode_03.png",
                                             "gameMode_04.png"};
constexpr const char* kMeshFiles[] = {"earth.x", "earth_c.x", "galaxy.x"};
constexpr const char kDecideSoundFile[] = "title_btn_decide.wav";
constexpr const char kMoveSoundFile[] = "title_btn_shift.wav";
constexpr const char kMusicFile[] = "title0.ogg";
constexpr uint32_t kLogoColourKey = 0xFFC800C8u;
constexpr int32_t kTitleSoundSlots = 100;
constexpr int kMenuSoundDuplicates = 3;
constexpr int32_t kMusicCategory = 2;
constexpr int32_t kEffectsCategory = 0;
constexpr int32_t kVoicesCategory = 1;
constexpr float kGalaxyScale = 9000.0f;
constexpr float kGlobeTiltDegrees = 20.0f;
constexpr float kGlobeDistance = 10.0f;
// Radians per degree: the 20 degree tilt becomes about 0.349.
constexpr float kDegrees = 0.017453292f;
constexpr float kTitleFieldOfView = 0.7853982f;
constexpr float kTitleAspect = 4.0f / 3.0f;
constexpr float kTitleNear = 0.1f;
constexpr float kTitleFar = 10000.0f;
constexpr uint8_t kFadeInStep = 5;

std::string StartPath(const char* folder, const char* file) {
    return std::string(GetApp().startDirectory) + "/" + folder + "/" + file;
}

// Scrambled as the generated data stores it, else a plain file put there by hand.
void LoadTitlePicture(Texture* texture, const std::string& path, plat::gfx::PixelFormat format, uint32_t colourKey) {
    texture->LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, format, kPoolManaged,
                               kTextureDefault, kTextureDefault, colourKey, nullptr, kDataFileKey);
    // HasImage decides the fallback; the second attempt keeps the same format and colour key and
    // drops just the file key.
    if (!texture->HasImage())
        texture->LoadFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, format, kPoolManaged, kTextureDefault,
                          kTextureDefault, colourKey, nullptr);
}

} // namespace

Scene* GetTitleScene() {
    if (!g_titleScene) {
        g_titleScene = new TitleScene();
        // The pointer is set before Init runs, so CurrentTitleScene already finds the scene while
        // it is loading.
        g_titleScene->Init();
    }
    return g_titleScene;
}

TitleScene* CurrentTitleScene() {
    return g_titleScene;
}

TitleScene::TitleScene() {
    earth.SetIdentity();
    galaxy.SetIdentity();
    clouds.SetIdentity();
    camera.SetIdentity();
    camera.previous = camera.world;
}

TitleScene::~TitleScene() {
    // Tasks go first, while the scene members they point to still exist.
    tasks.Clear();
    Release();
    if (g_titleScene == this)
        g_titleScene = nullptr;
}

void TitleScene::Init() {
    App& app = GetApp();
    TitleMenuTask* menu = tasks.CreateOf<TitleMenuTask>(kTitleMenuKey);
    menu->scene = this;
    tasks.CreateOf<TitleSpinTask>(kTitleSpinKey)->scene = this;
    CreateTitleFadeIn(*this, kFadeInStep);
    for (PlayerEntry& e : app.players)
        e.Reset();
    for (int i = 0; i < kPilotResourceSets; ++i)
        app.pilots.sets[i].Reset();
    app.renderThisFrame = 1;
    // The demo starts draw their robots and stages from this generator; the clock seed varies them
    // between visits.
    RandomSeed(ClockSeed());
    LoadPictures();
    LoadMeshes();
    galaxy.world = plat::math::MatrixScaling(kGalaxyScale, kGalaxyScale, kGalaxyScale);
    for (MeshInstance* globe : {&earth, &clouds}) {
        // Row 3 of the matrix holds the offset, so adding to it after the tilt moves the globe 10
        // along z without tilting the offset. Both placements last until TitleSpinTask::Update,
        // which rewrites these two matrices on every update; the galaxy's scale stays.
        globe->world = plat::math::MatrixRotationX(kGlobeTiltDegrees * kDegrees);
        globe->world.m[3][2] += kGlobeDistance;
    }
    StartSounds();
    camera.SetIdentity();
    GraphicsManager& gm = GetGraphicsManager();
    if (plat::gfx::Device* device = gm.device.get()) {
        device->SetSamplerState(0, SamplerState::kMinFilter, plat::gfx::kFilterPoint);
        device->SetSamplerState(0, SamplerState::kMagFilter, plat::gfx::kFilterPoint);
        device->SetRenderState(RenderState::kFogEnable, 0);
    }
    idleFrames = 0;
    for (uint8_t& k : keys)
        k = 0;
}

void TitleScene::LoadPictures() {
    using plat::gfx::PixelFormat;
    LoadTitlePicture(&textures[kTitleLogoTexture], StartPath(kTextureFolder, kLogoFile), PixelFormat::kA8R8G8B8,
                     kLogoColourKey);
    LoadTitlePicture(&textures[kTitleDotTexture], StartPath(kTextureFolder, kDotFile), PixelFormat::kX8R8G8B8, 0);
    // Four names fill the first four of the ten picture slots; the list must not outgrow
    // kTitlePictures.
    for (size_t i = 0; i < std::size(kModePictureFiles); ++i)
        LoadTitlePicture(&pictures[i], StartPath(kTextureFolder, kModePictureFiles[i]), PixelFormat::kUnknown, 0);
}

void TitleScene::LoadMeshes() {
    TextureManager* manager = &GetGraphicsManager().textureManager;
    const char* start = GetApp().startDirectory;
    // The order of the file names must match kTitleEarthMesh, kTitleCloudMesh and
    // kTitleGalaxyMesh, which index the same array below.
    for (size_t i = 0; i < std::size(kMeshFiles); ++i)
        meshes[i].LoadScrambledX(StartPath(kMeshFolder, kMeshFiles[i]).c_str(), kDataFileKey, manager, start);
    earth.mesh = &meshes[kTitleEarthMesh];
    clouds.mesh = &meshes[kTitleCloudMesh];
    galaxy.mesh = &meshes[kTitleGalaxyMesh];
}

void TitleScene::StartSounds() {
    const App& app = GetApp();
    SoundManager& sm = GetSoundManager();
    // Slots must exist before they are filled; the highest one used is 99, so a smaller count
    // would lose the music.
    sm.AllocateSounds(kTitleSoundSlots);
    sm.SetCategoryVolume(kEffectsCategory, SoundManager::VolumeFromSetting(app.volumeSe));
    sm.SetCategoryVolume(kVoicesCategory, SoundManager::VolumeFromSetting(app.volumeVoice));
    sm.SetCategoryVolume(kMusicCategory, SoundManager::VolumeFromSetting(app.volumeBgm));
    if (Sound* s = sm.GetSound(kTitleDecideSound))
        s->LoadWave(StartPath(kSoundFolder, kDecideSoundFile).c_str(), 0, kMenuSoundDuplicates);
    if (Sound* s = sm.GetSound(kTitleMoveSound))
        s->LoadWave(StartPath(kSoundFolder, kMoveSoundFile).c_str(), 0, kMenuSoundDuplicates);
    Sound* music = sm.GetSound(kTitleMusicSound);
    // Playing depends on a successful load, so a missing music file leaves the title silent but
    // working.
    if (music && music->LoadOgg(StartPath(kSoundFolder, kMusicFile).c_str(), 0, 0))
        sm.Play(kTitleMusicSound, kMusicCategory, 1);
}

void TitleScene::Release() {
    // The destructor comes through here too, possibly after the sound manager is gone, hence the
    // check before giving the slots back.
    if (SoundManagerAlive())
        GetSoundManager().AllocateSounds(0);
    for (Texture& t : textures)
        t.Release();
    for (Texture& t : spareTextures)
        t.Release();
    for (Mesh& m : meshes)
        m.Release();
    for (Texture& t : pictures)
        t.Release();
}

int TitleScene::FrameStep() {
    return PacedFrameStep([this] { return RunFrame(); });
}

int TitleScene::RunFrame() {
    App& app = GetApp();
    app.UpdateKeyState(keys);
    ++idleFrames;
    ++app.framesWalked;
    // A switch has usually deleted this scene, so no member may be touched from here on. Escape at
    // the prompt returns the same code with the scene still alive, which ends the frame before
    // drawing.
    if (UpdateTasks(tasks) == kTaskSceneSwitched)
        return kTaskSceneSwitched;
    // The tasks have already advanced, so skipping the picture does not slow the fades or the
    // globe.
    if (DrawingSkipped())
        return 0;
    DrawFrame();
    PresentFrame(nullptr);
    // The scene is drawn once; stereo presents it again for whichever of the two extra windows
    // exist.
    if (app.stereo) {
        if (app.leftWindow)
            PresentFrame(app.leftWindow);
        if (app.rightWindow)
            PresentFrame(app.rightWindow);
    }
    return 0;
}

void TitleScene::DrawFrame() {
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    // When BeginScene fails, EndScene must not follow, so the whole drawing is left out; RunFrame
    // still presents.
    if (!device || !device->BeginScene())
        return;
    device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kClearColour, 1.0f, 0);
    const plat::math::Vec3 right = {camera.world.m[0][0], camera.world.m[0][1], camera.world.m[0][2]};
    // The light shines from the camera's right and somewhat from above: a right vector of (1, 0,
    // 0) gives (-1, -0.5, 0). Because it follows the camera, the lit side of the globe keeps its
    // place on screen during the orbit.
    const plat::math::Vec3 direction = {-right.x, -right.y - 0.5f, -right.z};
    gm.SetDirectionalLight(0, direction, {1, 1, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 0});
    const plat::math::Vec3 eye = camera.Position();
    if (gm.effect) {
        const plat::math::Vec3 d = gm.light.direction;
        const float light[3] = {d.x, d.y, d.z};
        gm.effect->SetFloatArray("LightDir", light, 3);
        gm.effect->SetVector("Eyepos", {eye.x, eye.y, eye.z, 0.0f});
    }
    for (SamplerState s : {SamplerState::kMinFilter, SamplerState::kMagFilter, SamplerState::kMipFilter})
        device->SetSamplerState(0, s, plat::gfx::kFilterLinear);
    gm.projection = plat::math::MatrixPerspectiveFovLH(kTitleFieldOfView, kTitleAspect, kTitleNear, kTitleFar);
    device->SetTransform(plat::gfx::TransformType::kProjection, gm.projection);
    // The new colour counts by its alpha and the background by the rest, so at alpha 0.25 three
    // quarters of what lies behind shows through.
    device->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    device->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    device->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    for (Task* t = tasks.First(); !tasks.IsEnd(t); t = t->next)
        t->Draw3D();
    if (gm.sprite && gm.sprite->Begin(plat::gfx::Sprite::kAlphaBlend)) {
        // Set after Begin so that these filters hold for the sprites, replacing the linear ones
        // that the meshes needed.
        device->SetSamplerState(0, SamplerState::kMinFilter, plat::gfx::kFilterPoint);
        device->SetSamplerState(0, SamplerState::kMagFilter, plat::gfx::kFilterPoint);
        device->SetSamplerState(0, SamplerState::kMipFilter, plat::gfx::kFilterNone);
        for (Task* t = tasks.First(); !tasks.IsEnd(t); t = t->next)
            t->Draw2D();
        gm.sprite->End();
    }
    device->EndScene();
}
