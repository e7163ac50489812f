// The frame walk every scene shares, the update pass, Present with the lost-device flag, and menu pacing.
#include "client/engine/app/scene.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/os/clock.h"
#include "platform/os/run_options.h"

// Runs a scene as one task list: a step checks for a lost device, then the frame updates the
// tasks, draws them in two passes over that list and presents. A task's -1 passes from UpdateTasks
// through RunFrame to the step, which then stops at once because the scene may already be deleted.
// A lost device found by Present is only flagged in the graphics manager; the next step reads that
// flag before it runs a frame.
Scene::Scene() {
    tasks.Reset();
}

Scene::~Scene() {
    tasks.Clear();
}

int SwitchScene(Scene* (*next)()) {
    App& app = GetApp();
    delete app.scene;
    // Cleared before next() runs, so code that builds the new scene never finds the deleted one
    // here.
    app.scene = nullptr;
    app.scene = next ? next() : nullptr;
    return kTaskSceneSwitched;
}

int UpdateTasks(TaskList<Task>& tasks) {
    Task* t = tasks.First();
    while (!tasks.IsEnd(t)) {
        const int r = t->Update();
        if (r == kTaskSceneSwitched)
            return kTaskSceneSwitched;
        // Erase returns the follower, because t is deleted and its next can no longer be read.
        t = r == kTaskRemove ? tasks.Erase(t) : t->next;
    }
    return 0;
}

void PresentFrame(plat::window::Window* window) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.device)
        return;
    if (gm.device->Present(window) == plat::gfx::PresentResult::kDeviceLost)
        gm.deviceLost = 1;
}

int Scene::RunFrame(uint8_t* keys, int32_t* frameCounter, bool presentStereo) {
    App& app = GetApp();
    app.UpdateKeyState(keys);
    if (frameCounter)
        ++*frameCounter;
    // Counted before the update pass, so frames that switch the scene or skip drawing count too.
    ++app.framesWalked;
    if (UpdateTasks(tasks) == kTaskSceneSwitched)
        return kTaskSceneSwitched;
    if (DrawingSkipped())
        return 0;
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    if (device && device->BeginScene()) {
        device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kClearColour, 1.0f, 0);
        Setup3D();
        for (Task* t = tasks.First(); !tasks.IsEnd(t); t = t->next)
            t->Draw3D();
        if (gm.sprite && gm.sprite->Begin(plat::gfx::Sprite::kAlphaBlend)) {
            device->SetSamplerState(0, plat::gfx::SamplerState::kMinFilter, plat::gfx::kFilterPoint);
            device->SetSamplerState(0, plat::gfx::SamplerState::kMagFilter, plat::gfx::kFilterPoint);
            device->SetSamplerState(0, plat::gfx::SamplerState::kMipFilter, plat::gfx::kFilterNone);
            for (Task* t = tasks.First(); !tasks.IsEnd(t); t = t->next)
                t->Draw2D();
            gm.sprite->End();
        }
        device->EndScene();
    }
    // Outside the BeginScene test, so a lost device can still be reported when nothing was drawn.
    PresentFrame(nullptr);
    if (presentStereo && app.stereo) {
        if (app.leftWindow)
            PresentFrame(app.leftWindow);
        if (app.rightWindow)
            PresentFrame(app.rightWindow);
    }
    return 0;
}

bool Scene::DrawingSkipped() {
    static const bool skipped = plat::os::DrawingSkipped();
    return skipped;
}

bool Scene::PrepareFrameStep() {
    App& app = GetApp();
    if (app.quitRequest) {
        app.exitRequested = 1;
        return false;
    }
    return RecoverLostDevice();
}

bool Scene::RecoverLostDevice() {
    GraphicsManager& gm = GetGraphicsManager();
    if (gm.deviceLost) {
        // Non-zero means still lost: the flag stays set and the next step asks again.
        if (gm.CheckDevice())
            return false;
        gm.deviceLost = 0;
    }
    return true;
}

bool Scene::FrameDue(uint32_t now, uint32_t due) {
    // By signed distance, so a due time just past the clock's wrap is not 49 days away.
    if (plat::os::ClockReached(now, due))
        return true;
    plat::os::SleepMs(1);
    return false;
}

uint32_t Scene::PacingClockNow() {
    return plat::os::ClockMs();
}

uint32_t MenuFrameSleepMs(uint32_t t0, uint32_t now) {
    const int32_t elapsed = plat::os::ClockDiff(now, t0);
    // With t0 = 100, now = 105 gives 11 and now = 116 gives 0; a clock behind t0, such as 98,
    // gives the full 16.
    if (elapsed < 0 || elapsed >= static_cast<int32_t>(kMenuFrameMs))
        return elapsed < 0 ? kMenuFrameMs : 0;
    return kMenuFrameMs - static_cast<uint32_t>(elapsed);
}

void Scene::PadFrame(uint32_t t0) {
    const uint32_t ms = MenuFrameSleepMs(t0, plat::os::ClockMs());
    if (ms > 0)
        plat::os::SleepMs(ms);
}
