// The battle's drawing frame steps (one window, and the two stereo windows drawn from the one device) and the
// screenshots they take.
#include "client/world/battle_scene.h"

#include "client/battle/battle_digest.h"
#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/combatant.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/image_save.h"
#include "platform/gfx/sprite.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/paths.h"
#include "platform/window/key_map.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using plat::gfx::RenderState;
using plat::gfx::SamplerState;
using plat::math::Matrix;
using plat::math::Vec3;

namespace {

// Same angle as kFieldOfViewDegrees: the projection takes radians and the frustum takes degrees,
// so the two constants must change together.
constexpr float kFieldOfView = 1.0471976f; // 60 degrees
constexpr float kFieldOfViewDegrees = 60.0f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 10000.0f;
// Stereo frames are projected at 4:3 whatever the window's size; Step uses the window's own ratio.
constexpr float kStereoAspect = 1.3333334f;
constexpr int kMaxShots = 1000;
// Serves both as the change per frame and as the smallest separation allowed.
constexpr float kStereoStep = 0.01f;
constexpr float kStereoDefault = 0.1f;
constexpr const char kShotFolder[] = "ScreenShot";
constexpr const char kShotPattern[] = "Shot%03d.png";
// Shot3D%03d左ウィンドウ.png and Shot3D%03d右ウィンドウ.png
constexpr const char kLeftShotPattern[] = "Shot3D%03d"
                                          "\x8D\xB6\x83\x45\x83\x42\x83\x93\x83h\x83\x45.png";
constexpr const char kRightShotPattern[] = "Shot3D%03d"
                                           "\x89\x45\x83\x45\x83\x42\x83\x93\x83h\x83\x45.png";

// Only the top bit means held; the lower bits are ignored, so 0x80 and 0x81 count as down and 0x01
// as up.
bool KeyDown(const uint8_t* keys, uint8_t vk) {
    return (keys[vk] & 0x80) != 0;
}

// A height of zero gives a ratio of 1 instead of a division by zero.
float WindowAspect(const App& app) {
    return app.height > 0 ? float(app.width) / float(app.height) : 1.0f;
}

// Unpacks to red, green, blue, alpha order, each 0 to 1: 0x80FF4000 becomes about {1.0, 0.25, 0.0,
// 0.5}.
plat::gfx::ColorValue ColourOf(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

std::string ShotFolder() {
    return std::string(GetApp().startDirectory) + "/" + kShotFolder;
}

// The drawn frame (the window's rectangle of the back buffer) saved as PNG.
void SaveFrame(const char* path) {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (!device)
        return;
    const App& app = GetApp();
    const int bw = device->BackBufferWidth(), bh = device->BackBufferHeight();
    // A window size of zero or less falls back to the whole back buffer, and a window larger than
    // the buffer is cut to it. The row copy below relies on w never exceeding bw.
    const int w = std::min(app.width > 0 ? app.width : bw, bw), h = std::min(app.height > 0 ? app.height : bh, bh);
    if (w <= 0 || h <= 0)
        return;
    const std::vector<uint32_t> pixels = device->ReadBackBuffer();
    std::vector<uint32_t> shot(size_t(w) * size_t(h));
    // Source rows are bw pixels apart but saved rows are packed at w. With bw 1280 and w 1024, row
    // 2 is copied from pixel 2560 to pixel 2048.
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.begin() + ptrdiff_t(y) * bw, w, shot.begin() + ptrdiff_t(y) * w);
    plat::gfx::SavePng(path, w, h, shot.data());
}

// Saves the frame under the first free name of the pattern; false when all 1000 are taken.
void SaveShot(const char* pattern, char* scratch, size_t scratchBytes) {
    // The scratch buffer receives the full path and is then the name saved to, so its earlier
    // content is lost. With no free name nothing is saved.
    if (FindFreeShotName(pattern, scratch, scratchBytes) >= 0)
        SaveFrame(scratch);
}

} // namespace


// Returns the number used and writes the full path to out, or returns -1 and leaves out untouched.
// The search starts at 0 each time, so gaps are filled: with 000, 001 and 003 present the result
// is 2. The pattern must hold exactly one int conversion.
int32_t FindFreeShotName(const char* patternCp932, char* out, size_t outBytes) {
    const std::string folder = ShotFolder();
    plat::os::MakeDirectory(folder.c_str());
    for (int i = 0; i < kMaxShots; ++i) {
        char name[kShotNameBytes];
        std::snprintf(name, sizeof name, patternCp932, i);
        const std::string path = folder + "/" + name;
        // A directory with the name also counts as taken, since no file could be written there.
        if (plat::os::FileExists(path.c_str()) || plat::os::IsDirectory(path.c_str()))
            continue;
        std::snprintf(out, outBytes, "%s", path.c_str());
        return i;
    }
    return -1;
}

// Needs a device and an open BeginScene, which both callers ensure; the device is not checked
// here. The task list is walked twice, so all 3D drawing is finished before the first 2D sprite.
void BattleScene::DrawFrame(float projectionAspect) {
    App& app = GetApp();
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    gm.RestoreDefaultTarget();
    device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, stage.clearColour, 1.0f, 0);

    // One normalised vector feeds both the device light and the effect's LightDir, so the two ways
    // of shading agree on the direction.
    const Vec3 lightDirection = plat::math::Normalize({0.3f, -0.7f, 0.5f});
    gm.SetDirectionalLight(0, lightDirection, ColourOf(stage.lightColour), {0.2f, 0.2f, 0.2f, 1.0f},
                           {1.0f, 1.0f, 1.0f, 1.0f});
    const Vec3 eye = camera.Position();
    if (gm.effect) {
        const float light[3] = {lightDirection.x, lightDirection.y, lightDirection.z};
        gm.effect->SetFloatArray("LightDir", light, 3);
        gm.effect->SetVector("Eyepos", {eye.x, eye.y, eye.z, 0.0f});
    }
    device->SetSamplerState(0, SamplerState::kMinFilter, plat::gfx::kFilterLinear);
    device->SetSamplerState(0, SamplerState::kMagFilter, plat::gfx::kFilterLinear);
    device->SetSamplerState(0, SamplerState::kMipFilter, plat::gfx::kFilterLinear);
    // Kept in the graphics manager as well as set on the device, because StereoEye projects target
    // positions with gm.projection.
    gm.projection = plat::math::MatrixPerspectiveFovLH(kFieldOfView, projectionAspect, kNearPlane, kFarPlane);
    device->SetTransform(plat::gfx::TransformType::kProjection, gm.projection);
    device->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    device->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    // Has its own far distance, separate from kFarPlane. It is built from camera.world before the
    // 3D pass, so in stereo it follows the shifted eye.
    frustum.Build(kFieldOfViewDegrees, WindowAspect(app), kNearPlane, float(EffectiveFar(app)) * 30.0f, camera.world);

    // The next pointer is read after the draw call, so a task must not unlink or free itself while
    // drawing; Update's return value is the way to end one.
    for (Task* t = tasks.First(); !tasks.IsEnd(t); t = t->next)
        t->Draw3D();
    // Repeated in case a Draw3D left another render target set; the sprites belong on the default
    // one.
    gm.RestoreDefaultTarget();
    if (gm.sprite && gm.sprite->Begin(plat::gfx::Sprite::kAlphaBlend)) {
        // Point sampling stays set after the sprites end; the next DrawFrame puts linear filtering
        // back before its 3D pass.
        device->SetSamplerState(0, SamplerState::kMinFilter, plat::gfx::kFilterPoint);
        device->SetSamplerState(0, SamplerState::kMagFilter, plat::gfx::kFilterPoint);
        device->SetSamplerState(0, SamplerState::kMipFilter, plat::gfx::kFilterNone);
        for (Task* t = tasks.First(); !tasks.IsEnd(t); t = t->next)
            t->Draw2D();
        gm.sprite->End();
    }
}

int32_t BattleScene::Step() {
    App& app = GetApp();
    app.UpdateKeyState(keys);
    // Pausing stops this counter only; the tasks are still updated below.
    if (!paused)
        ++frameCounter;
    // After a scene switch the function leaves at once and touches no member of this scene.
    if (UpdateTasks(tasks) == kTaskSceneSwitched)
        return kTaskSceneSwitched;
    // Comes before the render check, so frames that are updated but not drawn are recorded too.
    RecordBattleDigest(*this);
    if (!app.renderThisFrame)
        return 0;
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (device && device->BeginScene()) {
        DrawFrame(WindowAspect(app));
        device->EndScene();
    }
    // Taken before Present: afterwards the back buffer holds nothing defined.
    ScreenshotStep();
    PresentFrame(nullptr);
    return 0;
}

// Takes one shot per key press: the latch is set on the first frame the key is down and cleared
// when it is released, so holding the key for 30 frames saves one file.
void BattleScene::ScreenshotStep() {
    if (!KeyDown(keys, plat::window::vk::kSnapshot)) {
        shotLatch_ = 0;
        return;
    }
    if (shotLatch_)
        return;
    shotLatch_ = 1;
    SaveShot(kShotPattern, text, sizeof text);
}

int32_t BattleScene::StepStereo() {
    App& app = GetApp();
    app.UpdateKeyState(keys);
    ++frameCounter;
    if (UpdateTasks(tasks) == kTaskSceneSwitched)
        return kTaskSceneSwitched;
    RecordBattleDigest(*this);
    // These keys act on every frame they are held. From 0.1, key 4 reaches the 0.01 floor after
    // about nine frames; key 6 has no upper limit.
    if (KeyDown(keys, plat::window::vk::kNumpad0 + 4)) {
        stereoSeparation -= kStereoStep;
        if (stereoSeparation < kStereoStep)
            stereoSeparation = kStereoStep;
    }
    if (KeyDown(keys, plat::window::vk::kNumpad0 + 5))
        stereoSeparation = kStereoDefault;
    if (KeyDown(keys, plat::window::vk::kNumpad0 + 6))
        stereoSeparation += kStereoStep;
    // Copied because StereoEye overwrites camera.world. Without the copy, eye 1 would start from
    // eye 0's matrix and its opposite shift would only bring it back to the centre.
    const Matrix saved = camera.world;
    if (!app.renderThisFrame)
        return 0;
    StereoEye(0, saved);
    StereoEye(1, saved);
    // The camera keeps eye 1's matrix until the camera task sets it in the next frame.
    return 0;
}

// Moves the camera, draws, saves and presents one eye. Both eyes use the same back buffer, so this
// eye must be saved and presented before the other is drawn.
void BattleScene::StereoEye(int eye, const Matrix& cameraWorld) {
    App& app = GetApp();
    GraphicsManager& gm = GetGraphicsManager();
    const float shift = eye == 0 ? stereoSeparation : -stereoSeparation;
    // The translation stands on the left, so it acts along the camera's own x axis, not the
    // world's. A separation of 0.1 puts the eyes 0.2 apart.
    camera.world = plat::math::MatrixTranslation(shift, 0, 0) * cameraWorld;
    // Must follow the change of world, as the projection of targets below reads camera.view.
    camera.SetView();
    for (WorldObject* o = combatants.First(); !combatants.IsEnd(o); o = o->next) {
        const int32_t kind = o->Kind();
        // This check is what makes the cast to Combatant valid; other kinds must not reach it.
        if (kind != kKindRobot && kind != kKindBattleship)
            continue;
        // Without a target matrix the combatant keeps its previous screenPosition. The values are
        // per eye, so eye 1 overwrites those of eye 0.
        if (const Matrix* m = o->TargetMatrix()) {
            Combatant* c = static_cast<Combatant*>(o);
            Vec3 screen;
            gm.WorldToScreen(&screen, *m, camera.view, gm.projection);
            c->screenPosition[0] = screen.x;
            c->screenPosition[1] = screen.y;
            c->screenPosition[2] = screen.z;
        }
    }
    plat::gfx::Device* device = gm.device.get();
    if (device && device->BeginScene()) {
        gm.RestoreDefaultTarget();
        DrawFrame(kStereoAspect);
        device->EndScene();
    }
    // The key is looked at for eye 0 only, so a press cannot start a shot halfway through a pair.
    // The request then lasts through eye 1, which clears it after saving its own picture.
    if (eye == 0) {
        if (!KeyDown(keys, plat::window::vk::kSnapshot)) {
            stereoShotLatch_ = 0;
        } else if (!stereoShotLatch_) {
            stereoShotLatch_ = 1;
            stereoShotRequested_ = 1;
        }
    }
    if (stereoShotRequested_) {
        SaveShot(eye == 0 ? kLeftShotPattern : kRightShotPattern, text, sizeof text);
        if (eye == 1)
            stereoShotRequested_ = 0;
    }
    PresentFrame(eye == 0 ? app.leftWindow : app.rightWindow);
}
