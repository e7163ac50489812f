// The graphics manager: start-up, the lost-device recovery with its callbacks, the missing effect file,
// the effect staging, and the small 2D and projection helpers.
#include "client/engine/render/graphics_manager.h"

#include "platform/os/text.h"
#include "platform/window/window.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plat::gfx::RenderState;

// Runs the graphics manager on a real window and reads the results back from its fields, the
// device's states, the effect's parameters and the pixels drawn. Device loss is staged through the
// device's Test calls, and CheckDevice then does the recovery. The callbacks write their names
// into one list that outlives each test, so a test that reads it must start from an empty one. The
// fixture clears it in SetUp, while the full-screen tests make their own window and manager and
// clear it by hand where they need it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Each N makes a separate function that logs its own number, so the log shows which slot ran and
// when.
template <int N> void Lost() {
    Calls().push_back("lost" + std::to_string(N));
}
template <int N> void Reset() {
    Calls().push_back("reset" + std::to_string(N));
}

// GAME_DIR names the folder that holds data; without it the path is relative to the working
// directory.
std::string EffectPath() {
    const char* dir = std::getenv("GAME_DIR");
    return std::string(dir ? dir : ".") + "/data/HLSL.fx";
}

class GraphicsManagerTest : public ::testing::Test {
protected:
    // The window has to exist before Init, which receives a plain pointer to it. The back buffer
    // is 201 x 151, unlike the 320 x 240 window, so a mix-up of the two sizes shows. The odd
    // numbers also make the rounding of the screen centre visible.
    void SetUp() override {
        window = plat::window::Window::Create("graphics manager test", 0, 0, 320, 240, 0);
        ASSERT_TRUE(window);
        gm = std::make_unique<GraphicsManager>();
        Calls().clear();
        ASSERT_EQ(gm->Init(window.get(), 201, 151, false), 1);
    }
    void TearDown() override {
        // The manager goes first because it was started on this window.
        gm.reset();
        window.reset();
    }
    // Records message boxes as text and caption pairs, so a test can count them.
    testsupport::MessageBoxRecorder messages;
    std::unique_ptr<plat::window::Window> window;
    std::unique_ptr<GraphicsManager> gm;
};

TEST_F(GraphicsManagerTest, InitSizesTheBackBufferAndMakesSpriteAndTenFonts) {
    EXPECT_EQ(gm->device->BackBufferWidth(), 201);
    EXPECT_EQ(gm->device->BackBufferHeight(), 151);
    EXPECT_TRUE(gm->sprite);
    for (int i = 0; i < kFontSlots; ++i) {
        ASSERT_TRUE(gm->fonts[i]) << i;
        EXPECT_EQ(gm->fonts[i]->LineHeight(), 12);
        EXPECT_EQ(gm->fontDescs[i].faceCp932, plat::os::Utf8ToCp932("ＭＳ Ｐゴシック"));
    }
    EXPECT_EQ(gm->savedBackBuffer, gm->device->BackBuffer());
    EXPECT_EQ(gm->savedDepth, gm->device->BackBufferDepth());
    EXPECT_EQ(gm->deviceLost, 0);
    // Slot 1 already holds a font of height 12; the new one takes its place.
    gm->CreateFont(1, plat::os::Utf8ToCp932("ＭＳ　Ｐゴシック").c_str(), 24);
    EXPECT_EQ(gm->fonts[1]->LineHeight(), 24);
    gm->CreateFont(10, "x", 24); // out of range: nothing
    gm->Release();
    EXPECT_FALSE(gm->device);
    EXPECT_FALSE(gm->sprite);
    EXPECT_FALSE(gm->fonts[0]);
}

TEST_F(GraphicsManagerTest, LostDeviceRunsLostCallbacksThenResetCallbacksInSlotOrder) {
    // Slots are filled out of order and with gaps, so the expected log can only come from a walk
    // in slot order that skips the empty ones.
    gm->lostCallbacks[5] = Lost<5>;
    gm->lostCallbacks[0] = Lost<0>;
    gm->lostCallbacks[1] = Lost<1>;
    gm->resetCallbacks[9] = Reset<9>;
    gm->resetCallbacks[1] = Reset<1>;
    gm->resetCallbacks[0] = Reset<0>;
    // A size other than the default 12, to show after the reset that the font is rebuilt from its
    // own description.
    gm->CreateFont(3, plat::os::Utf8ToCp932("ＭＳ ゴシック").c_str(), 64);
    EXPECT_EQ(gm->CheckDevice(), 0);
    // Recovery has two stages. While the device is lost but not yet resettable, CheckDevice
    // returns 1 and leaves the callbacks alone. Once it is resettable, one call runs the lost
    // callbacks, resets the device, runs the reset callbacks and returns 0.
    gm->device->TestLoseDevice();
    EXPECT_EQ(gm->device->Present(), plat::gfx::PresentResult::kDeviceLost);
    EXPECT_EQ(gm->CheckDevice(), 1); // not resettable yet: nothing runs
    EXPECT_TRUE(Calls().empty());
    gm->device->TestMakeResettable();
    EXPECT_EQ(gm->CheckDevice(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"lost0", "lost1", "lost5", "reset0", "reset1", "reset9"}));
    ASSERT_TRUE(gm->sprite);
    ASSERT_TRUE(gm->fonts[3]);
    EXPECT_EQ(gm->fonts[3]->LineHeight(), 64); // made again from its description
    // The saved pointer must match the device's current back buffer after the reset, because
    // RestoreDefaultTarget goes back to it.
    EXPECT_EQ(gm->savedBackBuffer, gm->device->BackBuffer());
    EXPECT_EQ(gm->device->GetRenderState(RenderState::kAlphaBlendEnable), 1u); // default states again
    EXPECT_EQ(gm->device->Present(), plat::gfx::PresentResult::kOk);
}

TEST_F(GraphicsManagerTest, FailedResetStaysSuspendedAndRetries) {
    gm->lostCallbacks[0] = Lost<0>;
    gm->resetCallbacks[0] = Reset<0>;
    for (auto error : {plat::gfx::ResetResult::kOutOfVideoMemory, plat::gfx::ResetResult::kOtherError}) {
        Calls().clear();
        gm->device->TestLoseDevice();
        gm->device->TestMakeResettable();
        // The next two resets fail, so the first two checks return 1 and the third succeeds with
        // 0.
        gm->device->TestFailNextResets(2, error);
        EXPECT_EQ(gm->CheckDevice(), 1);
        // The sprite was let go before the failed reset and is not made again until a reset
        // succeeds.
        EXPECT_FALSE(gm->sprite);
        EXPECT_EQ(gm->CheckDevice(), 1); // never usable while the sprite and fonts are gone
        EXPECT_EQ(gm->CheckDevice(), 0);
        EXPECT_TRUE(gm->sprite);
        // Three checks ran, but the lost callback was called once, on the first, and the reset
        // callback once, after the reset that worked. Resources are thus not released a second
        // time during retries.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"lost0", "reset0"}));
    }
}

TEST_F(GraphicsManagerTest, MissingEffectFileGivesOneMessageAndANoOpEffect) {
    // The second failed load must stay silent, so the box count below is still one.
    EXPECT_EQ(gm->LoadEffect("no/such/HLSL.fx"), 0);
    EXPECT_EQ(gm->LoadEffect("no/such/HLSL.fx"), 0);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].second, "HLSL.fx");
    ASSERT_TRUE(gm->effect);
    // Begin reports 0 passes, so a loop over the passes draws nothing. The calls after it check
    // that drawing code can go on using the effect without testing whether its file was found.
    EXPECT_EQ(gm->effect->Begin(), 0);
    EXPECT_FALSE(gm->effect->BeginPass(0));
    gm->effect->End();
    gm->SetEffectMatrices(gm->identity);
    gm->SetEffectMaterial(plat::gfx::Material());
    gm->effect->SetTexture(gm->paramMeshTex, nullptr);
    EXPECT_EQ(gm->techniques[0], plat::gfx::kNoHandle);

    // A later good load replaces the empty effect and adds no message.
    EXPECT_EQ(gm->LoadEffect(EffectPath().c_str()), 1);
    EXPECT_EQ(messages.boxes().size(), 1u);
    // The technique handles are expected to equal their index, so the order of techniques in the
    // effect file matters.
    for (int i = 0; i < kEffectTechniques; ++i)
        EXPECT_EQ(gm->techniques[i], i);
    for (int h :
         {gm->paramW, gm->paramP, gm->paramWVP, gm->paramWV, gm->paramLightDir, gm->paramAmbient, gm->paramDiffuse,
          gm->paramSpecular, gm->paramPower, gm->paramMeshTex, gm->paramReflection, gm->paramEnvTex})
        EXPECT_NE(h, plat::gfx::kNoHandle);
}

TEST_F(GraphicsManagerTest, EffectStagingMultipliesMatricesAndColours) {
    ASSERT_EQ(gm->LoadEffect(EffectPath().c_str()), 1);
    // The colours are passed as diffuse, ambient and specular. The direction has length 2 and is
    // stored at unit length, so z becomes 1.
    gm->SetDirectionalLight(0, {0, 0, 2}, {0.5f, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 1}, {1, 0.5f, 0.25f, 1});
    EXPECT_FLOAT_EQ(gm->light.direction.z, 1.0f);
    EXPECT_EQ(gm->device->GetRenderState(RenderState::kLighting), 1u);
    EXPECT_EQ(gm->device->GetRenderState(RenderState::kSpecularEnable), 1u);
    plat::gfx::Material m;
    m.diffuse = {0.5f, 0.5f, 0.5f, 0.5f};
    m.ambient = {1, 1, 0.5f, 1};
    m.emissive = {0.1f, 0, 0, 0};
    m.specular = {1, 1, 1, 1};
    m.power = 20;
    gm->SetEffectMaterial(m);
    // Material times light for each channel: 0.5 * 0.5 = 0.25 for red and 0.5 * 1 = 0.5 for the
    // others.
    EXPECT_EQ(gm->effect->GetFloats(gm->paramDiffuse), (std::vector<float>{0.25f, 0.5f, 0.5f, 0.5f}));
    // Ambient is material times light plus emissive. Red is 1 * 0.2 + 0.1 = 0.3 and blue is 0.5 *
    // 0.6 + 0 = 0.3.
    const std::vector<float> ambient = gm->effect->GetFloats(gm->paramAmbient);
    EXPECT_NEAR(ambient[0], 0.3f, 1e-6);
    EXPECT_NEAR(ambient[2], 0.3f, 1e-6);
    EXPECT_EQ(gm->effect->GetFloats(gm->paramSpecular), (std::vector<float>{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(gm->effect->GetFloats(gm->paramPower), std::vector<float>{20});

    plat::math::Matrix world, view, proj;
    world.m[3][0] = 1; // translate x by 1
    view.m[3][2] = 5;  // push z by 5
    proj.m[0][0] = 2;  // scale x by 2
    // SetEffectMatrices takes only the world matrix and reads the view and projection from these
    // fields, so they must be set before the call.
    gm->view = view;
    gm->projection = proj;
    gm->SetEffectMatrices(world);
    EXPECT_FLOAT_EQ(gm->effectWV.m[3][0], 1);
    EXPECT_FLOAT_EQ(gm->effectWV.m[3][2], 5);
    // The product runs world, view, projection: the shift of 1 in x is doubled by the projection's
    // scale. In the other order it would stay 1.
    EXPECT_FLOAT_EQ(gm->effectWVP.m[3][0], 2);
    // The effect returns a matrix as 16 floats row by row, so element 12 is row 3, column 0, the x
    // shift.
    EXPECT_FLOAT_EQ(gm->effect->GetFloats(gm->paramWVP)[12], 2);
    EXPECT_FLOAT_EQ(gm->effect->GetFloats(gm->paramP)[0], 2);
    EXPECT_FLOAT_EQ(gm->effect->GetFloats(gm->paramW)[12], 1);
}

TEST_F(GraphicsManagerTest, WorldToScreenPutsAPointAheadAtTheCentre) {
    plat::math::Matrix proj;
    // A vertical view angle of 1 radian, hence the tangent of 0.5, with the x scale divided by the
    // aspect ratio. Near is 0.1 and far is 1000.
    const float ys = 1.0f / std::tan(0.5f), xs = ys / (201.0f / 151.0f);
    proj.m[0][0] = xs;
    proj.m[1][1] = ys;
    proj.m[2][2] = 1000.0f / 999.9f;
    proj.m[2][3] = 1;
    proj.m[3][2] = -0.1f * 1000.0f / 999.9f;
    proj.m[3][3] = 0;
    plat::math::Matrix world;
    world.m[3][2] = 10;
    plat::math::Vec3 out;
    EXPECT_EQ(gm->WorldToScreen(&out, world, gm->identity, proj), &out);
    EXPECT_FLOAT_EQ(out.x, 100); // integer halves of 201 x 151
    EXPECT_FLOAT_EQ(out.y, 75);
    // The z result is the distance of 10, not the depth after the perspective divide, which would
    // be about 0.99.
    EXPECT_FLOAT_EQ(out.z, 10);
    // Scaled by ys this height becomes 10, and divided by the distance of 10 it gives 1, the top
    // edge, which is screen row 0.
    world.m[3][1] = 10 / ys; // at the top edge of the view
    gm->WorldToScreen(&out, world, gm->identity, proj);
    EXPECT_NEAR(out.y, 0, 1e-3);
}

TEST_F(GraphicsManagerTest, TwoDimensionalHelpersAndTargets) {
    plat::gfx::Device& d = *gm->device;
    gm->SetDefaultStates();
    EXPECT_EQ(d.GetRenderState(RenderState::kCullMode), uint32_t(plat::gfx::kCullCcw));
    EXPECT_EQ(d.GetSamplerState(0, plat::gfx::SamplerState::kMipFilter), uint32_t(plat::gfx::kFilterLinear));
    d.Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
    gm->DrawRect(10, 10, 20, 20, 0xFFFF0000);
    // Depth test and depth writes must be on again after the rectangle, or whatever is drawn next
    // would ignore depth.
    EXPECT_EQ(d.GetRenderState(RenderState::kZEnable), 1u);
    EXPECT_EQ(d.GetRenderState(RenderState::kZWriteEnable), 1u);
    // Row 50 has its centre at y = 50.5, so the line falls on that row and not on the border
    // between two.
    gm->DrawLine2D(0, 50.5f, 200, 50.5f, 0xFF00FF00, gm->identity);
    std::vector<uint32_t> px = d.ReadBackBuffer();
    // Pixels are stored row by row, 201 to a row, so the index is y * 201 + x.
    EXPECT_EQ(px[15 * 201 + 15], 0xFFFF0000u);
    EXPECT_EQ(px[50 * 201 + 100], 0xFF00FF00u);

    gm->SetAdditiveBlend();
    EXPECT_EQ(d.GetRenderState(RenderState::kDestBlend), uint32_t(plat::gfx::kBlendOne));

    auto target = d.CreateTexture(32, 32, 1, plat::gfx::TextureFormat::kA8R8G8B8, plat::gfx::kUsageRenderTarget);
    auto plain = d.CreateTexture(32, 32, 1, plat::gfx::TextureFormat::kA8R8G8B8);
    gm->SetRenderTexture(plain.get(), nullptr); // not a render target: nothing
    EXPECT_EQ(d.GetRenderTarget(), gm->savedBackBuffer);
    gm->SetRenderTexture(target.get(), nullptr);
    EXPECT_EQ(d.GetRenderTarget(), target.get());
    // The viewport follows the new target's size and must return to 201 when the default target is
    // restored; otherwise later drawing would be confined to 32 x 32.
    EXPECT_EQ(d.GetViewport().width, 32);
    gm->RestoreDefaultTarget();
    EXPECT_EQ(d.GetRenderTarget(), gm->savedBackBuffer);
    EXPECT_EQ(d.GetDepthSurface(), gm->savedDepth);
    EXPECT_EQ(d.GetViewport().width, 201);

    gm->SetFog(1.0f, 150.0f, 0xFFC2D6F0);
    EXPECT_EQ(d.GetRenderState(RenderState::kFogEnable), 1u);
    EXPECT_EQ(d.GetRenderState(RenderState::kRangeFogEnable), 1u);
    EXPECT_EQ(d.GetRenderState(RenderState::kFogVertexMode), uint32_t(plat::gfx::kFogLinear));
    // Render states hold 32-bit integers, so the fog distance is kept as the bits of a float and
    // has to be turned back before comparing.
    EXPECT_EQ(plat::gfx::BitsFloat(d.GetRenderState(RenderState::kFogEnd)), 150.0f);
}

} // namespace

namespace {

// The asked height of 200 differs from the window's 240, so the test would notice a reset that
// took its size from the window.
TEST(GraphicsManagerFullScreen, BackBufferKeepsTheAskedSizeAcrossReset) {
    auto window = plat::window::Window::Create("full screen", 0, 0, 320, 240, 0);
    ASSERT_TRUE(window);
    GraphicsManager gm;
    ASSERT_EQ(gm.Init(window.get(), 320, 200, true), 1);
    EXPECT_FALSE(gm.presentParameters.windowed);
    EXPECT_EQ(gm.device->BackBufferWidth(), 320);
    EXPECT_EQ(gm.device->BackBufferHeight(), 200);
    EXPECT_EQ(gm.device->Present(), plat::gfx::PresentResult::kOk);
    gm.device->TestLoseDevice();
    gm.device->TestMakeResettable();
    EXPECT_EQ(gm.CheckDevice(), 0);
    EXPECT_EQ(gm.device->BackBufferWidth(), 320);
    EXPECT_EQ(gm.device->BackBufferHeight(), 200);
}

TEST(GraphicsManagerFullScreen, MinimisedWindowSuspendsFramesAndRestoreRunsTheCallbacks) {
    auto window = plat::window::Window::Create("full screen", 0, 0, 320, 240, 0);
    ASSERT_TRUE(window);
    GraphicsManager gm;
    ASSERT_EQ(gm.Init(window.get(), 320, 240, true), 1);
    // These tests do not use the fixture, so entries left by an earlier test have to be removed
    // here.
    Calls().clear();
    gm.lostCallbacks[1] = Lost<1>;
    gm.lostCallbacks[0] = Lost<0>;
    gm.resetCallbacks[1] = Reset<1>;
    gm.resetCallbacks[0] = Reset<0>;
    gm.device->TestSetWindowMinimised(1);
    EXPECT_EQ(gm.device->Present(), plat::gfx::PresentResult::kDeviceLost);
    // A minimised full-screen window counts as a lost device that cannot be reset yet, so repeated
    // checks give 1 without running a callback.
    EXPECT_EQ(gm.CheckDevice(), 1);
    EXPECT_EQ(gm.CheckDevice(), 1); // frames stay suspended while it is minimised
    EXPECT_TRUE(Calls().empty());
    gm.device->TestSetWindowMinimised(0);
    EXPECT_EQ(gm.CheckDevice(), 0);
    // The lost callbacks wait until the window is back, and then run in the same CheckDevice call
    // as the reset callbacks.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"lost0", "lost1", "reset0", "reset1"}));
    EXPECT_EQ(gm.device->Present(), plat::gfx::PresentResult::kOk);
    gm.Release();
}

} // namespace
