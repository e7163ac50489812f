// Indexed draws that continue one another are joined into one call when nothing the drawing reads changed
// between them, and the picture is the one separate draws give.
#include "gfx_fixture.h"

#include "platform/gfx/draw2d.h"
#include "platform/gfx/effect.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;
using gfxtest::kHeight;
using gfxtest::kWidth;

// Two quads, left and right half of the target, as subsets 0 (indices 0-5) and 1 (6-11).
class JoinedDraws : public DeviceTest {
protected:
    // The fixture leaves red in pictures[0] and green in pictures[1], with both quads in one
    // vertex and one index buffer. The two subsets therefore differ only in their index range, and
    // whatever a test changes between them is the sole reason for a split.
    void SetUp() override {
        DeviceTest::SetUp();
        const float w = kWidth, h = kHeight, m = kWidth / 2.0f;
        (void)w;
        (void)h;
        const ScreenVertex v[8] = {
            {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {m, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {0, h, 0, 1, 0xFFFFFFFF, 0, 1},
            {m, h, 0, 1, 0xFFFFFFFF, 1, 1}, {m, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 1, 0xFFFFFFFF, 1, 0},
            {m, h, 0, 1, 0xFFFFFFFF, 0, 1}, {w, h, 0, 1, 0xFFFFFFFF, 1, 1},
        };
        const uint16_t idx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        vb = device->CreateVertexBuffer(sizeof v, v);
        ib = device->CreateIndexBuffer(sizeof idx, false, idx);
        // Each picture is a single texel, so a quad shows one solid colour at whatever coordinates
        // it samples, and one pixel from each half is enough to check.
        for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u}) {
            pictures.push_back(device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8));
            pictures.back()->Upload(0, 0, &c, 4);
        }
        device->SetRenderState(RenderState::kZEnable, 0);
        device->SetRenderState(RenderState::kCullMode, kCullNone);
        device->SetRenderState(RenderState::kAlphaBlendEnable, 0);
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetFvf(kScreenVertexFvf);
        device->SetStreamSource(vb.get(), 0, sizeof(ScreenVertex));
        device->SetIndices(ib.get());
    }
    // Two triangles use six indices, so Subset(1) starts at index 6, exactly where Subset(0)
    // ended. Calling Subset(0) twice starts at 0 again and leaves no such run.
    void Subset(int i) { device->DrawIndexedPrimitive(PrimitiveType::kTriangleList, 0, 6 * i, 2); }

    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;
    std::vector<std::unique_ptr<GpuTexture>> pictures;
};

TEST_F(JoinedDraws, SubsetsInARowWithNothingChangedAreOneDraw) {
    device->SetTexture(0, pictures[0].get());
    // The device is shared by the tests, so its draw counter is compared with an earlier reading
    // and not with a fixed number.
    const uint64_t before = device->DrawCount();
    Subset(0);
    Subset(1);
    EXPECT_EQ(device->DrawCount() - before, 1u);
    // What waits is drawn before the frame is read.
    EXPECT_EQ(Pixel(8, 24), 0xFFFF0000u);
    EXPECT_EQ(Pixel(56, 24), 0xFFFF0000u);
}

TEST_F(JoinedDraws, AChangeBetweenThemOrAGapKeepsThemApart) {
    struct Case {
        const char* what;
        std::function<void()> between;
        int second;
        uint32_t right;
    };
    // The picture is red, so a mask that lets only green through writes zero over the black clear
    // and the right half stays black. In the gap case the right half is never drawn at all.
    const Case cases[] = {
        {"texture", [this] { device->SetTexture(0, pictures[1].get()); }, 1, 0xFF00FF00u},
        {"render state", [this] { device->SetRenderState(RenderState::kColorWriteEnable, 0x2); }, 1, 0xFF000000u},
        // Drawn again: not the indices that follow.
        {"gap", [] {}, 0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The render state case leaves the mask at 0x2, so it is opened again before the next case
        // clears and draws.
        device->SetRenderState(RenderState::kColorWriteEnable, 0xF);
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetTexture(0, pictures[0].get());
        const uint64_t before = device->DrawCount();
        Subset(0);
        c.between();
        Subset(c.second);
        EXPECT_EQ(device->DrawCount() - before, 2u);
        EXPECT_EQ(Pixel(8, 24), 0xFFFF0000u);
        EXPECT_EQ(Pixel(56, 24), c.right);
    }
    device->SetRenderState(RenderState::kColorWriteEnable, 0xF);
}

// The first draw may still be waiting when the texel is overwritten. The upload has to push it out
// first, or the left half would turn blue together with the right one.
TEST_F(JoinedDraws, AWaitingDrawIsDrawnBeforeItsPictureChanges) {
    device->SetTexture(0, pictures[0].get());
    Subset(0);
    const uint32_t blue = 0xFF0000FF;
    pictures[0]->Upload(0, 0, &blue, 4);
    Subset(1);
    EXPECT_EQ(Pixel(8, 24), 0xFFFF0000u);
    EXPECT_EQ(Pixel(56, 24), 0xFF0000FFu);
}

TEST_F(JoinedDraws, EffectParametersSplitOnlyWhenTheProgramReadsThem) {
    const char* dir = std::getenv("GAME_DIR");
    std::string log;
    auto fx = Effect::Load(*device, std::string(dir ? dir : ".") + "/data/HLSL.fx", &log);
    ASSERT_TRUE(fx) << log;
    // The blur reads its input and weights, not the material.
    ASSERT_TRUE(fx->SetTechnique("Bloom"));
    // With zero offsets the three samples fall on the same spot, so the result depends on the
    // weights alone.
    const plat::math::Vec4 still[3] = {};
    fx->SetVectorArray("SampleOffset", still, 3);
    fx->SetTexture("InputTex", pictures[1].get());
    struct Case {
        const char* parameter;
        bool split;
        uint32_t right;
    };
    // Halving the first weight turns green 255 into 127.5, which may round either way, hence 0x7F
    // with a tolerance of 1.
    for (const Case& c : {Case{"Diffuse", false, 0xFF00FF00u}, Case{"SampleWeight", true, 0xFF007F00u}}) {
        SCOPED_TRACE(c.parameter);
        const float full[3] = {1, 0, 0};
        // Both parameters are set again for each case, because the case before has left one of
        // them changed.
        fx->SetFloatArray("SampleWeight", full, 3);
        fx->SetVector("Diffuse", {1, 1, 1, 1});
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        const uint64_t before = device->DrawCount();
        fx->Begin();
        fx->BeginPass(0);
        Subset(0);
        // The pass is closed and opened again between the draws in both cases. The Diffuse case
        // still expects one draw, so a pass boundary alone must not split them.
        fx->EndPass();
        const float half[3] = {0.5f, 0, 0};
        if (std::string(c.parameter) == "Diffuse")
            fx->SetVector("Diffuse", {0.5f, 0.5f, 0.5f, 1});
        else
            fx->SetFloatArray("SampleWeight", half, 3);
        fx->BeginPass(0);
        Subset(1);
        fx->EndPass();
        fx->End();
        EXPECT_EQ(device->DrawCount() - before, c.split ? 2u : 1u);
        EXPECT_EQ(Pixel(8, 24), 0xFF00FF00u);
        EXPECT_CHANNEL_NEAR(Pixel(56, 24), 8, gfxtest::Channel(c.right, 8), 1);
    }
}

} // namespace
