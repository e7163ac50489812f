// The battle scene on the device: what a drawn step sets up, screenshots of one window and of the two stereo
// eyes, the render targets across a lost device, and a release that waits for its loader threads.
#include "world_fixture.h"

#include "client/robots/combatant.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/os/clock.h"
#include "platform/window/event_pump.h"

#include <SDL2/SDL_events.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace worldtest {
namespace {

// Feeds a made-up key event straight into the pump, so a test needs neither a real keyboard nor
// window focus. The event is zeroed first so that the fields not set here hold no stack garbage. A
// press lasts until a release is fed.
void PrintScreen(bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_PRINTSCREEN;
    plat::window::FeedEvent(e);
}

// Fixture for steps that really draw. The device must exist before the base fixture builds the
// battle. If it can't be made, the fatal assertion ends SetUp and GoogleTest skips the test body,
// though TearDown still runs.
class DrawnBattle : public BattleTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureDevice()) << "no OpenGL 4.5 device";
        BattleTest::SetUp();
        // Reset here and again in TearDown, because several tests end with a key still down and
        // the next test must not find it held.
        plat::window::ResetEventPump();
        App& app = GetApp();
        app.width = kDeviceWidth;
        app.height = kDeviceHeight;
        // The frustum's far distance of 120 expected in the first test is 30 times this value.
        app.far = 4;
        app.renderThisFrame = 1;
        // Red, green and blue differ in both colours, so a swapped channel shows: this one must
        // read back from the saved picture as 0x20, 0x40, 0x60.
        scene->stage.clearColour = 0xFF204060;
        scene->stage.lightColour = 0xFF336699;
        GetGraphicsManager().SetDefaultStates();
    }
    void TearDown() override {
        plat::window::ResetEventPump();
        BattleTest::TearDown();
    }
    std::string ShotDir() const { return dir_ / "ScreenShot"; }
    // Counts whatever lies in the folder, not just pictures with the expected names. The existence
    // check comes first because directory_iterator throws on a missing folder, and a folder not
    // yet made must count as 0.
    int Shots() const {
        int n = 0;
        if (std::filesystem::exists(ShotDir()))
            for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(ShotDir()))
                ++n;
        return n;
    }
};

TEST_F(DrawnBattle, DrawnStepSetsTheLightProjectionAndFrustumOfTheBattle) {
    ASSERT_EQ(scene->Step(), 0);
    const GraphicsManager& gm = GetGraphicsManager();
    // 1.0471976 is pi / 3, a vertical field of view of 60 degrees. The far plane of 10000 belongs
    // to the projection alone; the frustum has its own far distance, 120 below.
    const plat::math::Matrix expected =
        plat::math::MatrixPerspectiveFovLH(1.0471976f, float(kDeviceWidth) / kDeviceHeight, 0.1f, 10000);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(gm.projection.m[r][c], expected.m[r][c]);
    // 0x33 / 255 = 0.2 and 0x99 / 255 = 0.6: red comes from bits 16 to 23 of the light colour and
    // blue from the lowest byte.
    EXPECT_NEAR(gm.light.diffuse.r, 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(gm.light.diffuse.b, 0x99 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(gm.light.ambient.g, 0.2f);
    EXPECT_FLOAT_EQ(scene->frustum.farDistance, 120);
    // The stereo step draws with the aspect fixed at 4:3 and keeps the frustum on the window's.
    GetApp().width = 800;
    GetApp().height = 480;
    ASSERT_EQ(scene->StepStereo(), 0);
    // m[1][1] is cot(30 degrees), about 1.732, and doesn't depend on the aspect. Divided by 4:3 it
    // gives about 1.299. The 800 x 480 window would give 1.732 / 1.667, about 1.039, so a step
    // that used the window's aspect fails here.
    EXPECT_FLOAT_EQ(gm.projection.m[0][0], expected.m[1][1] / 1.3333334f);
}

TEST_F(DrawnBattle, UndrawnStepDrawsNothingAndSavesNoPicture) {
    GetApp().renderThisFrame = 0;
    // The count is read before the step and compared after it, so draws made earlier on the same
    // device don't matter.
    const uint64_t before = GetGraphicsManager().device->DrawCount();
    PrintScreen(true);
    scene->Step();
    EXPECT_EQ(GetGraphicsManager().device->DrawCount(), before);
    EXPECT_EQ(Shots(), 0);
}

// One picture per press, not per frame: the second step runs with the key still down and must add
// nothing. The release gets a step of its own, so the key is up for one whole step before the
// second press.
TEST_F(DrawnBattle, EachPressOfPrintScreenSavesTheNextFreePictureOfTheDrawnFrame) {
    PrintScreen(true);
    scene->Step();
    ASSERT_TRUE(std::filesystem::exists(ShotDir() + "/Shot000.png")); // the folder is made when missing
    scene->Step();
    EXPECT_EQ(Shots(), 1);
    PrintScreen(false);
    scene->Step();
    PrintScreen(true);
    scene->Step();
    EXPECT_TRUE(std::filesystem::exists(ShotDir() + "/Shot001.png"));
    EXPECT_EQ(Shots(), 2);
    int w = 0, h = 0, n = 0;
    // Asks stb for three channels, so the first three bytes are the red, green and blue of the
    // top-left pixel, whatever the file itself stores. The buffer belongs to stb and goes back
    // through stbi_image_free.
    unsigned char* px = stbi_load((ShotDir() + "/Shot000.png").c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px);
    EXPECT_EQ(w, kDeviceWidth);
    EXPECT_EQ(h, kDeviceHeight);
    // The cleared frame, not whatever the buffer holds after Present.
    EXPECT_EQ(px[0], 0x20);
    EXPECT_EQ(px[1], 0x40);
    EXPECT_EQ(px[2], 0x60);
    stbi_image_free(px);
}

// Numbers 000 to 998 are taken by one-byte files and 999 is left free. The first press must find
// that last gap; the second finds no free number and must not start a 1001st file.
TEST_F(DrawnBattle, NothingMoreIsSavedOnceAThousandPicturesExist) {
    std::filesystem::create_directories(ShotDir());
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Shot%03d.png", i);
        testsupport::WriteFile(ShotDir() + name, "x");
    }
    std::filesystem::remove(ShotDir() + "/Shot999.png");
    PrintScreen(true);
    scene->Step();
    // More than one byte means a real picture rather than a placeholder. file_size throws if the
    // file is missing, so its existence is checked as well.
    EXPECT_GT(std::filesystem::file_size(ShotDir() + "/Shot999.png"), 1u);
    PrintScreen(false);
    scene->Step();
    PrintScreen(true);
    scene->Step();
    EXPECT_EQ(Shots(), 1000);
}

// The names end in the Japanese for "left window" and "right window". Only the right eye's 000 is
// taken, so the left eye gets 000 while the right moves on to 001. With the seeded file that makes
// three, and the second step adds none because the key is still held.
TEST_F(DrawnBattle, StereoShotSavesBothEyesEachUnderItsOwnNumber) {
    std::filesystem::create_directories(ShotDir());
    testsupport::WriteFile(ShotDir() + "/Shot3D000右ウィンドウ.png", "x");
    PrintScreen(true);
    scene->StepStereo();
    scene->StepStereo();
    EXPECT_TRUE(std::filesystem::exists(ShotDir() + "/Shot3D000左ウィンドウ.png"));
    EXPECT_TRUE(std::filesystem::exists(ShotDir() + "/Shot3D001右ウィンドウ.png"));
    EXPECT_EQ(Shots(), 3);
}

TEST_F(DrawnBattle, StereoKeysMoveTheEyesApartWithAFloorAndTheCameraKeepsTheRightEye) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_KP_4;
    // The event struct is reused for the later events, so Num Lock stays set for them too.
    e.key.keysym.mod = KMOD_NUM;
    plat::window::FeedEvent(e);
    // The key stays down through all twelve steps, and the separation comes to rest at 0.01
    // instead of reaching zero or turning negative.
    for (int i = 0; i < 12; ++i)
        scene->StepStereo();
    EXPECT_FLOAT_EQ(scene->stereoSeparation, 0.01f);
    e.key.keysym.scancode = SDL_SCANCODE_KP_4;
    // Keypad 4 is let go before keypad 6 goes down, so that only one key acts on the next step:
    // 0.01 + 0.01 = 0.02.
    e.type = SDL_KEYUP;
    plat::window::FeedEvent(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_KP_6;
    plat::window::FeedEvent(e);
    // Set only now, since each stereo step leaves the last eye's shift in this matrix. A pure
    // translation has its own x along the world's x, so the result can be read from m[3][0] alone:
    // 5 - 0.02 = 4.98.
    scene->camera.world = plat::math::MatrixTranslation(5, 0, 0);
    scene->StepStereo();
    EXPECT_FLOAT_EQ(scene->stereoSeparation, 0.02f);
    // Eye 1 is shifted by minus the separation along the camera's own x.
    EXPECT_FLOAT_EQ(scene->camera.world.m[3][0], 5 - 0.02f);
}

TEST_F(DrawnBattle, RenderTargetsGoWithALostDeviceAndComeBackWithItsReset) {
    GraphicsManager& gm = GetGraphicsManager();
    // Must be set before the reset callback runs, which sizes the shadow target from it.
    scene->shadowSize = 512;
    gm.lostCallbacks[0] = &BattleScene::OnDeviceLost;
    gm.resetCallbacks[0] = &BattleScene::OnDeviceReset;
    // Called by hand the first time to create the targets, with no device loss before it.
    BattleScene::OnDeviceReset();
    EXPECT_TRUE(scene->screenTarget.HasImage());
    EXPECT_EQ(scene->screenTarget.info.width, uint32_t(kDeviceWidth));
    EXPECT_EQ(scene->bloomTargets[3].info.width, 128u);
    EXPECT_EQ(scene->shadowTarget.info.height, 512u);
    EXPECT_TRUE(scene->shadowDepth);

    gm.device->TestLoseDevice();
    // The loss is noticed by a step: deviceLost is raised here, not by the call that loses the
    // device.
    scene->Step();
    EXPECT_EQ(gm.deviceLost, 1);
    const uint32_t frames = scene->frameCounter;
    scene->FrameWrapper();
    EXPECT_EQ(scene->frameCounter, frames); // no step while the device is lost
    gm.device->TestMakeResettable();
    // Once the device can be reset, the same FrameWrapper call that idled before resets it, clears
    // deviceLost and brings the targets back through the reset callback.
    scene->FrameWrapper();
    EXPECT_EQ(gm.deviceLost, 0);
    EXPECT_TRUE(scene->screenTarget.HasImage());
    EXPECT_TRUE(scene->shadowDepth);
    // Called directly, so the released state can be looked at with no reset following it.
    BattleScene::OnDeviceLost();
    EXPECT_FALSE(scene->screenTarget.HasImage());
    EXPECT_FALSE(scene->bloomTargets[0].HasImage());
    EXPECT_FALSE(scene->shadowTarget.HasImage());
    EXPECT_FALSE(scene->shadowDepth);
    // The release takes the scene's slots out of the tables.
    scene->Release();
    // A slot left filled would still be called at the next device loss, after this scene is gone.
    EXPECT_EQ(gm.lostCallbacks[0], nullptr);
    EXPECT_EQ(gm.resetCallbacks[0], nullptr);
}

// Needs no device, so it runs on the plain battle fixture. The loader holds a bare pointer to a
// mutex the scene owns; if the scene dropped the mutex before joining the thread, the loader would
// lock a destroyed object.
TEST_F(BattleTest, ReleaseWaitsForLoaderThreadsBeforeDroppingTheLock) {
    std::atomic<int> loaded{0};
    std::mutex* lock = scene->loadLock.get();
    // A loader that reaches the lock only after the release has begun.
    scene->StartLoader([&loaded, lock] {
        // The sleep gives the reset below time to begin first, so the loader is still running when
        // the release has to wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        std::lock_guard<std::mutex> guard(*lock);
        loaded = 1;
    });
    scene.reset();
    // Reads 1 only if destroying the scene waited for the loader to finish. The flag is atomic
    // because the loader thread writes it.
    EXPECT_EQ(loaded.load(), 1);
}

} // namespace
} // namespace worldtest
