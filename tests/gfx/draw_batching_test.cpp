// Fewer, larger draws with the picture of separate ones: indexed draws that continue one another are joined
// into one call when nothing the drawing reads changed between them, and copies of one mesh go in one call.
#include "gfx_fixture.h"

#include "platform/gfx/draw2d.h"
#include "platform/gfx/effect.h"

#include <algorithm>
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
    // Binds everything both subsets need once and leaves it alone. A test then changes one thing
    // between two draws, and that change is the only possible reason for them to stay apart.
    void SetUp() override {
        DeviceTest::SetUp();
        const float w = kWidth, h = kHeight, m = kWidth / 2.0f;
        (void)w;
        (void)h;
        // The quads meet at x = m but do not share vertices there, because the left one needs u =
        // 1 on that edge and the right one u = 0.
        const ScreenVertex v[8] = {
            {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {m, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {0, h, 0, 1, 0xFFFFFFFF, 0, 1},
            {m, h, 0, 1, 0xFFFFFFFF, 1, 1}, {m, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 1, 0xFFFFFFFF, 1, 0},
            {m, h, 0, 1, 0xFFFFFFFF, 0, 1}, {w, h, 0, 1, 0xFFFFFFFF, 1, 1},
        };
        const uint16_t idx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        vb = device->CreateVertexBuffer(sizeof v, v);
        ib = device->CreateIndexBuffer(sizeof idx, false, idx);
        // Makes one-texel textures: pictures[0] is red and pictures[1] is green. The vertices are
        // white, so a half of the screen shows directly which texture its draw used.
        for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u}) {
            pictures.push_back(device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8));
            pictures.back()->Upload(0, 0, &c, 4);
        }
        // With depth test, culling and blending off, each pixel depends only on the texture and
        // the colour write mask.
        device->SetRenderState(RenderState::kZEnable, 0);
        device->SetRenderState(RenderState::kCullMode, kCullNone);
        device->SetRenderState(RenderState::kAlphaBlendEnable, 0);
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        device->SetFvf(kScreenVertexFvf);
        device->SetStreamSource(vb.get(), 0, sizeof(ScreenVertex));
        device->SetIndices(ib.get());
    }
    // Two triangles use six indices, so subset 0 ends exactly where subset 1 begins. That
    // continuity is what allows the two to be joined.
    void Subset(int i) { device->DrawIndexedPrimitive(PrimitiveType::kTriangleList, 0, 6 * i, 2); }

    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;
    std::vector<std::unique_ptr<GpuTexture>> pictures;
};

TEST_F(JoinedDraws, SubsetsInARowWithNothingChangedAreOneDraw) {
    device->SetTexture(0, pictures[0].get());
    // The counter runs on from earlier work, so the tests compare differences and not totals.
    const uint64_t before = device->DrawCount();
    Subset(0);
    Subset(1);
    EXPECT_EQ(device->DrawCount() - before, 1u);
    // What waits is drawn before the frame is read.
    EXPECT_EQ(Pixel(8, 24), 0xFFFF0000u);
    // x = 8 lies in the left quad and x = 56 in the right one. Both being red shows that the
    // single call covers both index ranges.
    EXPECT_EQ(Pixel(56, 24), 0xFFFF0000u);
}

TEST_F(JoinedDraws, AChangeBetweenThemOrAGapKeepsThemApart) {
    struct Case {
        const char* what;
        std::function<void()> between;
        int second;
        uint32_t right;
    };
    // With mask 0x2 only green is written, and the red texture has none, so the right half stays
    // black. In the gap case subset 0 is drawn twice, and the right half is never touched.
    const Case cases[] = {
        {"texture", [this] { device->SetTexture(0, pictures[1].get()); }, 1, 0xFF00FF00u},
        {"render state", [this] { device->SetRenderState(RenderState::kColorWriteEnable, 0x2); }, 1, 0xFF000000u},
        // Drawn again: not the indices that follow.
        {"gap", [] {}, 0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The render state case leaves the mask at 0x2, which would hide the red of the left half
        // in the case after it.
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

// The first subset may still be waiting when its texture is overwritten. It has to be carried out
// before the upload, or the left half would come out blue as well; the right half, asked for
// later, must show the new content.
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
    // The effect file is looked for under the directory named by GAME_DIR, or under the current
    // directory when that is not set.
    const char* dir = std::getenv("GAME_DIR");
    std::string log;
    auto fx = Effect::Load(*device, std::string(dir ? dir : ".") + "/data/HLSL.fx", &log);
    ASSERT_TRUE(fx) << log;
    // The blur reads its input and weights, not the material.
    ASSERT_TRUE(fx->SetTechnique("Bloom"));
    // Zero offsets make the samples read the same place, so the result depends only on the
    // weights: {1, 0, 0} keeps the picture's green, {0.5, 0, 0} halves it.
    const plat::math::Vec4 still[3] = {};
    fx->SetVectorArray("SampleOffset", still, 3);
    fx->SetTexture("InputTex", pictures[1].get());
    struct Case {
        const char* parameter;
        bool split;
        uint32_t right;
    };
    for (const Case& c : {Case{"Diffuse", false, 0xFF00FF00u}, Case{"SampleWeight", true, 0xFF007F00u}}) {
        SCOPED_TRACE(c.parameter);
        const float full[3] = {1, 0, 0};
        // Both parameters are set back in every round, since the round before has changed one of
        // them.
        fx->SetFloatArray("SampleWeight", full, 3);
        fx->SetVector("Diffuse", {1, 1, 1, 1});
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        const uint64_t before = device->DrawCount();
        fx->Begin();
        fx->BeginPass(0);
        Subset(0);
        fx->EndPass();
        const float half[3] = {0.5f, 0, 0};
        // The parameter changes between two passes. For Diffuse a single draw is expected, so
        // neither ending and beginning a pass nor setting a parameter the program does not read
        // may split the draws.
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
        // Half of 255 is 127.5, which may round either way, so this half is compared with a
        // tolerance of 1.
        EXPECT_CHANNEL_NEAR(Pixel(56, 24), 8, gfxtest::Channel(c.right, 8), 1);
    }
}

} // namespace

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;
using gfxtest::kHeight;
using gfxtest::kWidth;

struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A lit, fogged square drawn at three places: once in one call, once a call each.
class InstancedDraws : public DeviceTest {
protected:
    // Sets up uneven light, material and fog, so that an error in the normal, the position or the
    // depth of a copy shows up as a different colour.
    void SetUp() override {
        DeviceTest::SetUp();
        const LitVertex v[4] = {{-1, -1, 0, 0, 0, -1, 0, 1},
                                {-1, 1, 0, 0, 0, -1, 0, 0},
                                {1, -1, 0, 0, 0, -1, 1, 1},
                                {1, 1, 0, 0, 0, -1, 1, 0}};
        const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        vb = device->CreateVertexBuffer(sizeof v, v);
        ib = device->CreateIndexBuffer(sizeof idx, false, idx);
        // An identity view puts the eye at the origin looking along +z, so the z of each world
        // translation is the depth of that copy's centre.
        device->SetTransform(TransformType::kView, plat::math::Matrix());
        device->SetTransform(TransformType::kProjection,
                             gfxtest::PerspectiveFovLH(1.0f, float(kWidth) / kHeight, 0.1f, 100));
        Light light;
        light.diffuse = {1, 0.8f, 0.6f, 1};
        light.ambient = {0.1f, 0.1f, 0.1f, 1};
        light.direction = {0.3f, -0.2f, 1};
        device->SetLight(0, light);
        device->LightEnable(0, true);
        device->SetRenderState(RenderState::kLighting, 1);
        device->SetRenderState(RenderState::kFogEnable, 1);
        device->SetRenderState(RenderState::kFogVertexMode, kFogLinear);
        device->SetRenderState(RenderState::kFogColor, 0xFF204080);
        // Between 4 and 30 the centres at depths 6, 12 and 20 keep about 92, 69 and 38 percent of
        // their own colour, so each copy is fogged differently.
        device->SetRenderStateF(RenderState::kFogStart, 4);
        device->SetRenderStateF(RenderState::kFogEnd, 30);
        Material m;
        m.diffuse = m.ambient = {0.9f, 0.7f, 0.5f, 1};
        device->SetMaterial(m);
        device->SetTexture(0, nullptr);
        device->SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
        device->SetStreamSource(vb.get(), 0, sizeof(LitVertex));
        device->SetIndices(ib.get());
        // Moved, turned and stretched, at three depths through the fog.
        worlds[0] = plat::math::MatrixTranslation(-2.5f, 0, 6);
        // The left factor applies first: the square turns about its own centre and is then moved.
        // In the other order it would swing around the eye.
        worlds[1] = plat::math::MatrixRotationY(0.6f) * plat::math::MatrixTranslation(0, 0.5f, 12);
        worlds[2] = plat::math::MatrixScaling(1.5f, 0.5f, 1) * plat::math::MatrixTranslation(2.5f, -0.5f, 20);
    }
    // Returns the whole back buffer row by row, so pixel (x, y) is at y * kWidth + x and two
    // frames can be compared index by index.
    std::vector<uint32_t> Frame() {
        device->Finish();
        return device->ReadBackBuffer();
    }

    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;
    plat::math::Matrix worlds[3];
};

TEST_F(InstancedDraws, CopiesInOneCallLookLikeACallEach) {
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // The reference picture: the world matrix changes before each draw, so this takes a call per
    // copy.
    for (const plat::math::Matrix& w : worlds) {
        device->SetTransform(TransformType::kWorld, w);
        device->DrawIndexedPrimitive(PrimitiveType::kTriangleList, 0, 0, 2);
    }
    const std::vector<uint32_t> separate = Frame();
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    const uint64_t before = device->DrawCount();
    // The world matrices come from the array here, one for each copy. The world transform left
    // over from the loop above must not show in the result.
    device->DrawIndexedInstances(PrimitiveType::kTriangleList, 0, 0, 2, worlds, 3);
    EXPECT_EQ(device->DrawCount() - before, 1u);
    const std::vector<uint32_t> joined = Frame();
    // drawn counts the pixels that are not background in the reference; off keeps the largest
    // difference found in any of blue, green and red.
    int drawn = 0, off = 0;
    for (size_t i = 0; i < separate.size(); ++i) {
        drawn += separate[i] != 0xFF000000u ? 1 : 0;
        for (int shift : {0, 8, 16})
            off = std::max(off, std::abs(gfxtest::Channel(separate[i], shift) - gfxtest::Channel(joined[i], shift)));
    }
    // Two empty frames would also agree, so enough pixels must have been drawn for the comparison
    // to mean something.
    EXPECT_GT(drawn, 150);
    // One step per channel is allowed for rounding, as the two ways of drawing may calculate
    // slightly differently.
    EXPECT_LE(off, 1);
}

TEST_F(InstancedDraws, NothingIsDrawnWithoutCopiesOrPastTheIndices) {
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    const uint64_t before = device->DrawCount();
    // A count of 0 and a null matrix array with a count of 3 are both ignored and do not raise the
    // draw count.
    device->DrawIndexedInstances(PrimitiveType::kTriangleList, 0, 0, 2, worlds, 0);
    device->DrawIndexedInstances(PrimitiveType::kTriangleList, 0, 0, 2, nullptr, 3);
    // Past the end of the indices.
    device->DrawIndexedInstances(PrimitiveType::kTriangleList, 0, 3, 2, worlds, 3);
    EXPECT_EQ(device->DrawCount(), before);
    // The middle copy would cover the centre of the screen, so black there confirms what the
    // unchanged count says.
    EXPECT_EQ(Frame()[size_t(kHeight / 2) * kWidth + kWidth / 2], 0xFF000000u);
}

} // namespace
