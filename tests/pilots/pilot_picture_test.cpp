// Pilot pictures on the headless device: a cleared set still draws the picture it received, and the sample
// script pilot's expressions reach the screen as the files hold them.
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/pilot_data.h"
#include "pilot_fixtures.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool EnsureGraphics() {
    static std::unique_ptr<plat::window::Window> window;
    static const bool up = [] {
        window = plat::window::Window::Create("pilot test", 0, 0, kWidth, kHeight, 0);
        return window && GetGraphicsManager().Init(window.get(), kWidth, kHeight, false) == 1;
    }();
    return up;
}

class PilotPictureTest : public pilot_test::PilotFolderTest {
protected:
    void SetUp() override {
        PilotFolderTest::SetUp();
        ASSERT_TRUE(EnsureGraphics()) << "no OpenGL 4.5 device";
        device = GetGraphicsManager().device.get();
        device->SetRenderTarget(device->BackBuffer());
        GetGraphicsManager().SetDefaultStates();
        device->SetRenderState(plat::gfx::RenderState::kAlphaBlendEnable, 0);
        device->SetRenderState(plat::gfx::RenderState::kLighting, 0);
        device->SetSamplerState(0, plat::gfx::SamplerState::kMinFilter, plat::gfx::kFilterPoint);
        device->SetSamplerState(0, plat::gfx::SamplerState::kMagFilter, plat::gfx::kFilterPoint);
    }
    // The texture drawn over the whole back buffer on black.
    void DrawFull(Texture& picture) {
        device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, 0xFF000000u, 1, 0);
        device->BeginScene();
        picture.Draw2D(0, 0, kWidth, kHeight, 1, 1, 1, 1);
        device->EndScene();
    }
    uint32_t Pixel(int x, int y) const { return device->ReadBackBuffer()[size_t(y) * kWidth + x]; }

    plat::gfx::Device* device = nullptr;
};

TEST_F(PilotPictureTest, ClearedSetStillDrawsItsReceivedPictureWithoutVoices) {
    Write("v.ogg", pilot_test::Ogg(440, 1));
    const std::string red = pilot_test::Bmp(8, 8, 0xE01020);
    auto set = std::make_unique<PlayerResourceSet>();
    ASSERT_EQ(set->pictures[0].LoadMemory(red.data(), uint32_t(red.size())), 1);
    ASSERT_EQ(set->voices[0].LoadOgg((Folder() + "/v.ogg").c_str(), 0, 0), 1);
    DrawFull(set->pictures[0]); // on the device before the clear, as a shown picture would be
    set->Clear();
    EXPECT_EQ(set->voices[0].cursor, nullptr);
    DrawFull(set->pictures[0]);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), 0xFFE01020u);
    set->Reset();
    DrawFull(set->pictures[0]);
    // An empty texture draws untextured: white from the vertex colour.
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), 0xFFFFFFFFu);
}

TEST_F(PilotPictureTest, ScriptPilotPicturesDrawAsTheirFiles) {
    const char* game = std::getenv("GAME_DIR");
    const std::string folder = std::string(game ? game : ".") + "/pilot/Kaede";
    auto set = std::make_unique<PlayerResourceSet>();
    LoadPilot(set.get(), folder.c_str());
    // Top-left corner: the top of the backdrop gradient (0xC05070 darkening downwards), the same in every
    // expression and file format.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(set->pictures[i].HasImage()) << i;
        DrawFull(set->pictures[i]);
        EXPECT_EQ(Pixel(0, 0), 0xFFBF4F6Fu) << i;
    }
    set->Reset();
}

} // namespace
