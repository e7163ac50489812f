// Drawing through the device, checked by reading pixels back: clear, 2D quads, lighting, fog, blending,
// culling, alpha test, texture orientation and render targets.
#include "gfx_fixture.h"

#include "platform/gfx/draw2d.h"
#include "platform/window/window.h"

#include <thread>
#include <vector>

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;
using gfxtest::kHeight;
using gfxtest::kWidth;

// Fills a single-level texture with one ARGB value. The device forgets a texture once it is
// destroyed, so the caller has to hold the returned pointer until the draw that uses it has been
// made.
std::unique_ptr<GpuTexture> SolidTexture(Device& d, uint32_t argb, int w = 1, int h = 1) {
    auto t = d.CreateTexture(w, h, 1, TextureFormat::kA8R8G8B8);
    // The cast widens w before the multiplication, so the texel count is computed in size_t, not
    // in int.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    EXPECT_TRUE(t->Upload(0, 0, px.data(), px.size() * 4));
    return t;
}

// Probes two opposite corners, so a clear that covers only part of the target fails. The three
// colour bytes differ, which also exposes swapped channels.
TEST_F(DeviceTest, ClearFillsTargetWithColour) {
    device->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF336699, 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0xFF336699u);
}

// The far edges are exclusive: x = 10 with width 20 covers columns 10 to 29, and y = 5 with height
// 8 covers rows 5 to 12. The first two probes are the corner pixels inside; the four black ones
// lie just one pixel beyond the left, right, bottom and top edges, so a shift of a single pixel is
// caught.
TEST_F(DeviceTest, ScreenQuadCoversExactlyItsPixels) {
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    DrawScreenQuad(*device, nullptr, 10, 5, 20, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(29, 12), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(30, 12), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 13), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 4), 0xFF000000u);
}

// Values are clamped to 0..1, scaled by 255 and rounded to nearest: 0.5 gives 127.5 and so 128,
// 0.25 gives 63.75 and so 64, while 1.5 and -0.2 end at 255 and 0.
TEST_F(DeviceTest, ScreenQuadColourFromFloatsClampsAndRounds) {
    struct Case {
        float value;
        int expected;
    } cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 128}, {1.0f, 255}, {0.0f, 0}, {0.25f, 64}};
    // White is neutral when texture and quad colour are multiplied, so the pixel read back is the
    // converted colour itself.
    auto tex = SolidTexture(*device, 0xFFFFFFFF);
    for (const Case& c : cases) {
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        // Blending off so the written alpha is visible too.
        DrawScreenQuad(*device, tex.get(), 0, 0, kWidth, kHeight, ArgbFromFloats(c.value, c.value, 1.0f, c.value));
        const uint32_t p = Pixel(3, 3);
        // The second argument of Channel is the bit position of the channel in the ARGB word: 16
        // red, 8 green, 24 alpha. Blue is passed as a constant 1.0 and is not checked.
        EXPECT_EQ(gfxtest::Channel(p, 16), c.expected) << "red from " << c.value;
        EXPECT_EQ(gfxtest::Channel(p, 8), c.expected) << "green from " << c.value;
        EXPECT_EQ(gfxtest::Channel(p, 24), c.expected) << "alpha from " << c.value;
    }
}

// The first row in memory must appear at the top of the screen. The probes sit close to the top
// and bottom edges, far from the middle where filtering could mix the two rows.
TEST_F(DeviceTest, UploadedTextureTopRowIsAtTopOfQuad) {
    const uint32_t px[4] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}; // red row above a blue row
    auto tex = device->CreateTexture(2, 2, 1, TextureFormat::kA8R8G8B8);
    ASSERT_TRUE(tex->Upload(0, 0, px, sizeof px));
    DrawScreenQuad(*device, tex.get(), 0, 0, kWidth, kHeight, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(kWidth / 2, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight - 3), 0xFF0000FFu);
}

TEST_F(DeviceTest, UploadRejectsWrongSizeAndLevel) {
    // A level count of 0 asks for the full chain: 4 x 4, 2 x 2 and 1 x 1, hence three levels
    // numbered 0 to 2.
    auto tex = device->CreateTexture(4, 4, 0, TextureFormat::kA8R8G8B8);
    ASSERT_EQ(tex->Levels(), 3);
    std::vector<uint32_t> px(16, 0xFFFFFFFF);
    // The byte count has to match the level exactly: 4 x 4 texels of 4 bytes are 64, and 60 is one
    // texel short.
    EXPECT_TRUE(tex->Upload(0, 0, px.data(), 64));
    EXPECT_FALSE(tex->Upload(0, 0, px.data(), 60));
    // Level 2 is a single texel, so 4 bytes are right for it; level 3 with the same size is
    // refused because it is past the end of the chain.
    EXPECT_TRUE(tex->Upload(2, 0, px.data(), 4));
    EXPECT_FALSE(tex->Upload(3, 0, px.data(), 4));
    // Size and level are both right here, so the refusal can only come from the second argument
    // being 1.
    EXPECT_FALSE(tex->Upload(0, 1, px.data(), 64));
}

// Triangles given clockwise on screen are front faces; the default cull mode removes counter-clockwise ones.
TEST_F(DeviceTest, DefaultCullingRemovesCounterClockwiseFaces) {
    // Screen y grows downward, so top left, top right, bottom left runs clockwise. The pixel at
    // (2, 2) is just inside the right-angled corner.
    const ScreenVertex cw[3] = {
        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {kWidth, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, kHeight, 0, 1, 0xFFFFFFFF, 0, 0}};
    // Swapping the last two vertices reverses the winding but covers the same pixels, so any
    // difference in the picture comes from culling alone.
    const ScreenVertex ccw[3] = {cw[0], cw[2], cw[1]};
    device->SetFvf(kScreenVertexFvf);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->DrawUp(PrimitiveType::kTriangleList, 1, cw, sizeof(ScreenVertex));
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFFFFu);
    // Without this clear the white of the first triangle would still be there and a culled draw
    // could not be told from a visible one.
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->DrawUp(PrimitiveType::kTriangleList, 1, ccw, sizeof(ScreenVertex));
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
    // The target is still black because the previous draw was culled, so no clear is needed.
    // Removing clockwise faces instead lets the same triangle through.
    device->SetRenderState(RenderState::kCullMode, kCullCw);
    device->DrawUp(PrimitiveType::kTriangleList, 1, ccw, sizeof(ScreenVertex));
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFFFFu);
}

// Checks source x alpha + destination. With alpha 0x80 = 128, red is 96 * 128 / 255 = 48 on top of
// 32, giving 80; green gives 32 + 32 = 64 and blue 16 + 32 = 48. No sum reaches 255, so saturation
// plays no part.
TEST_F(DeviceTest, AdditiveBlendAddsSourceTimesAlpha) {
    device->Clear(kClearTarget, 0xFF202020, 1.0f, 0);
    device->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    device->SetRenderState(RenderState::kSrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::kDestBlend, kBlendOne);
    DrawScreenQuad(*device, nullptr, 0, 0, kWidth, kHeight, 0x80604020);
    const uint32_t p = Pixel(5, 5);
    EXPECT_CHANNEL_NEAR(p, 16, 0x20 + 0x60 * 128 / 255, 1);
    EXPECT_CHANNEL_NEAR(p, 8, 0x20 + 0x40 * 128 / 255, 1);
    EXPECT_CHANNEL_NEAR(p, 0, 0x20 + 0x20 * 128 / 255, 1);
    // The normal pair mixes instead.
    device->Clear(kClearTarget, 0xFF202020, 1.0f, 0);
    // Only the destination factor changes; the source factor set above stays in force. Red is now
    // (96 * 128 + 32 * 127) / 255 = 64 where the additive pair gave 80, far enough apart for the
    // tolerance of 1 to separate them.
    device->SetRenderState(RenderState::kDestBlend, kBlendInvSrcAlpha);
    DrawScreenQuad(*device, nullptr, 0, 0, kWidth, kHeight, 0x80604020);
    EXPECT_CHANNEL_NEAR(Pixel(5, 5), 16, (0x60 * 128 + 0x20 * 127) / 255, 1);
}

// The cases 199 and 200 stand on both sides of the reference, so they tell "greater or equal" from
// "greater".
TEST_F(DeviceTest, AlphaTestKeepsTexelsAtOrAboveReference) {
    struct Case {
        uint32_t alpha;
        bool drawn;
    } cases[] = {{199, false}, {200, true}, {255, true}, {0, false}};
    device->SetRenderState(RenderState::kAlphaTestEnable, 1);
    device->SetRenderState(RenderState::kAlphaRef, 200);
    device->SetRenderState(RenderState::kAlphaFunc, kCmpGreaterEqual);
    for (const Case& c : cases) {
        // The shift binds tighter than the OR, so this is the case's alpha in the top byte over
        // white.
        auto tex = SolidTexture(*device, c.alpha << 24 | 0xFFFFFF);
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        DrawScreenQuad(*device, tex.get(), 0, 0, kWidth, kHeight, 0xFFFFFFFF);
        // Alpha is masked off because a texel that passes may write its own alpha, such as 200;
        // only the colour tells whether it was drawn.
        EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0u) << "alpha " << c.alpha;
    }
}

// Stage 1 multiplies its texture with the result of stage 0 although it has none bound. If an
// empty stage read as black, the product would be black; reading as white passes 0xFF4080C0
// through unchanged.
TEST_F(DeviceTest, UnboundStageReadsAsOpaqueWhite) {
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(1, StageState::kColorOp, kOpModulate);
    device->SetTextureStageState(1, StageState::kColorArg1, kArgTexture);
    device->SetTextureStageState(1, StageState::kColorArg2, kArgCurrent);
    DrawScreenQuad(*device, nullptr, 0, 0, kWidth, kHeight, 0xFF4080C0);
    EXPECT_EQ(Pixel(4, 4), 0xFF4080C0u);
}

TEST_F(DeviceTest, RenderTargetTakesDrawingThenDefaultTargetAndViewportReturn) {
    auto target = device->CreateTexture(16, 8, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    ASSERT_TRUE(target);
    // Setting a target also sets the viewport to the whole of it, so the clear and quad below need
    // no SetViewport call.
    device->SetRenderTarget(target.get());
    EXPECT_EQ(device->GetViewport().width, 16);
    EXPECT_EQ(device->GetViewport().height, 8);
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    DrawScreenQuad(*device, nullptr, 0, 0, 16, 4, 0xFF00FF00); // top half green
    // Read fills one value per texel, row by row from the top, so the buffer must hold width x
    // height. Index 0 is the top left texel, in the green rows 0 to 3, and 16 * 7 is the first
    // texel of the bottom row, which keeps the clear colour.
    std::vector<uint32_t> px(16 * 8);
    ASSERT_TRUE(target->Read(px.data()));
    EXPECT_EQ(px[0], 0xFF00FF00u);
    EXPECT_EQ(px[16 * 7], 0xFF0000FFu);

    // The back buffer has to be the target again before the texture is sampled below, as a surface
    // cannot be reliably read and drawn to at once. The viewport returns to full size with it.
    device->SetRenderTarget(device->BackBuffer());
    EXPECT_EQ(device->GetViewport().width, kWidth);
    EXPECT_EQ(device->GetViewport().height, kHeight);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    // Sampling the target shows that rendered content has the same orientation as uploaded
    // content: green stays on top.
    DrawScreenQuad(*device, target.get(), 0, 0, kWidth, kHeight, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(kWidth / 2, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight - 3), 0xFF0000FFu);
}

TEST_F(DeviceTest, RenderTargetWithOwnDepthTestsAgainstIt) {
    // The own-depth usage is passed alone, and the texture still serves as a render target as well
    // as bringing its depth surface.
    auto target = device->CreateTexture(8, 8, 1, TextureFormat::kA8R8G8B8, kUsageOwnDepth);
    ASSERT_TRUE(target && target->OwnDepth());
    device->SetRenderTarget(target.get());
    // The colour target and the depth surface are bound by separate calls; both belong to the
    // texture, which must stay alive while they are in use.
    device->SetDepthSurface(target->OwnDepth());
    // Depth is cleared to 1.0, the farthest value, so that the first quad at 0.2 passes the test.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    const ScreenVertex nearQuad[4] = {{0, 0, 0.2f, 1, 0xFFFF0000, 0, 0},
                                      {8, 0, 0.2f, 1, 0xFFFF0000, 0, 0},
                                      {0, 8, 0.2f, 1, 0xFFFF0000, 0, 0},
                                      {8, 8, 0.2f, 1, 0xFFFF0000, 0, 0}};
    // The same quad in green at depth 0.6. It is drawn second, so without a working depth test it
    // would cover the red one.
    ScreenVertex farQuad[4];
    for (int i = 0; i < 4; ++i) {
        farQuad[i] = nearQuad[i];
        farQuad[i].z = 0.6f;
        farQuad[i].colour = 0xFF00FF00;
    }
    device->SetFvf(kScreenVertexFvf);
    device->DrawUp(PrimitiveType::kTriangleStrip, 2, nearQuad, sizeof(ScreenVertex));
    device->DrawUp(PrimitiveType::kTriangleStrip, 2, farQuad, sizeof(ScreenVertex));
    std::vector<uint32_t> px(64);
    ASSERT_TRUE(target->Read(px.data()));
    // Index 27 is row 3, column 3 of the 8 x 8 target, well inside both quads.
    EXPECT_EQ(px[27], 0xFFFF0000u);
}

// The field order is what the vertex format in DrawQuad promises: position, normal, texture
// coordinates, without gaps. Moving a field makes the device read the wrong bytes.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The colour sits between normal and texture coordinates because a flexible vertex format fixes
// that order, whatever the order in which its flags are combined.
struct LitColourVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// Adds a perspective camera and lighting to the base fixture. Quads are given by their distance
// along +z and centred on the view axis, so the middle of the screen always looks at the middle of
// the quad.
class LightingTest : public DeviceTest {
protected:
    void SetUp() override {
        // The base set-up must come first, as the lines after it already use the device.
        DeviceTest::SetUp();
        // 1.0471976 radians are 60 degrees. The near and far planes at 0.1 and 1000 keep the quads
        // of these tests, at distances from 5 to 40, inside the view.
        device->SetTransform(TransformType::kProjection,
                             gfxtest::PerspectiveFovLH(1.0471976f, float(kWidth) / kHeight, 0.1f, 1000.0f));
        device->SetRenderState(RenderState::kLighting, 1);
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    }
    // A quad facing the camera (normal toward -z) at distance z, half size s.
    void DrawQuad(float z, float s, uint32_t colour = 0, bool withColour = false) {
        // The colour argument counts only when withColour is true. Each branch keeps struct,
        // format flags and stride in step; mixing them would misread the vertices.
        if (withColour) {
            // The strip starts top left, top right, bottom left, which is clockwise on screen and
            // so survives the default culling.
            const LitColourVertex q[4] = {{-s, s, z, 0, 0, -1, colour, 0, 0},
                                          {s, s, z, 0, 0, -1, colour, 1, 0},
                                          {-s, -s, z, 0, 0, -1, colour, 0, 1},
                                          {s, -s, z, 0, 0, -1, colour, 1, 1}};
            device->SetFvf(kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex1);
            device->DrawUp(PrimitiveType::kTriangleStrip, 2, q, sizeof(LitColourVertex));
        } else {
            const LitVertex q[4] = {{-s, s, z, 0, 0, -1, 0, 0},
                                    {s, s, z, 0, 0, -1, 1, 0},
                                    {-s, -s, z, 0, 0, -1, 0, 1},
                                    {s, -s, z, 0, 0, -1, 1, 1}};
            device->SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
            device->DrawUp(PrimitiveType::kTriangleStrip, 2, q, sizeof(LitVertex));
        }
    }
    uint32_t Centre() const { return Pixel(kWidth / 2, kHeight / 2); }
};

TEST_F(LightingTest, LitTexturedQuadFollowsLightingFormula) {
    // Light direction at 60 degrees from the normal: N.L = 0.5.
    Light light;
    // The direction is the way the light travels, so L is its reverse. It has unit length (0.75 +
    // 0.25 = 1), and its dot product with the normal (0, 0, -1) is 0.5 once reversed.
    light.direction = {0, -0.8660254f, 0.5f};
    light.diffuse = {1, 1, 1, 1};
    light.ambient = {0.2f, 0.2f, 0.2f, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    Material m;
    m.diffuse = {0.8f, 0.6f, 0.4f, 1};
    m.ambient = {1.0f, 0.5f, 0.0f, 1};
    m.emissive = {0.1f, 0.0f, 0.0f, 0};
    device->SetMaterial(m);
    // The texture has a different factor for each channel, 1.0, 128/255 and 64/255, so texture and
    // lighting terms cannot be exchanged between channels unnoticed.
    auto tex = SolidTexture(*device, 0xFFFF8040);
    device->SetTexture(0, tex.get());
    device->SetTextureStageState(0, StageState::kAlphaOp, kOpModulate);
    device->SetTextureStageState(0, StageState::kColorArg2, kArgDiffuse);
    DrawQuad(5, 1);
    // colour = texture x (emissive + light ambient x material ambient + light diffuse x material diffuse x N.L)
    const float r = (0.1f + 0.2f * 1.0f + 0.8f * 0.5f) * 1.0f;
    const float g = (0.0f + 0.2f * 0.5f + 0.6f * 0.5f) * (0x80 / 255.0f);
    const float b = (0.0f + 0.0f + 0.4f * 0.5f) * (0x40 / 255.0f);
    // Expected values are about 178.5 for red (0.7 x 255), 51.2 for green (0.4 x 0.502 x 255) and
    // 12.8 for blue (0.2 x 0.251 x 255). The tolerance of 2 covers rounding in the lighting and
    // the texture product.
    const uint32_t p = Centre();
    EXPECT_CHANNEL_NEAR(p, 16, r * 255, 2);
    EXPECT_CHANNEL_NEAR(p, 8, g * 255, 2);
    EXPECT_CHANNEL_NEAR(p, 0, b * 255, 2);
}

// The light is white and meets the face head on, so N.L is 1 and a white material would give
// white. Getting exactly 0x402010 shows that the vertex colour took the place of the material's
// diffuse.
TEST_F(LightingTest, VertexColourReplacesMaterialDiffuse) {
    Light light;
    light.direction = {0, 0, 1};
    light.diffuse = {1, 1, 1, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    Material m;
    m.diffuse = {1, 1, 1, 1};
    device->SetMaterial(m);
    DrawQuad(5, 1, 0xFF402010, true);
    EXPECT_EQ(Centre() & 0xFFFFFF, 0x402010u);
}

// N.L is -1 here and has to be clamped to 0. What is left is 0.25 x 1 x 255 = 63.75, so 64;
// without the clamp the negative diffuse term would pull the result down to black.
TEST_F(LightingTest, BackFacingLightLeavesOnlyAmbient) {
    Light light;
    light.direction = {0, 0, -1}; // shines toward the camera, behind the face
    light.diffuse = {1, 1, 1, 1};
    light.ambient = {0.25f, 0.25f, 0.25f, 1};
    device->SetLight(0, light);
    device->LightEnable(0, true);
    Material m;
    m.diffuse = m.ambient = {1, 1, 1, 1};
    device->SetMaterial(m);
    DrawQuad(5, 1);
    EXPECT_CHANNEL_NEAR(Centre(), 16, 64, 1);
}

// The share of the object's own colour is (end - distance) / (end - start), clamped to 0..1. At 15
// it is 5 / 10, half red and half blue; at 5 it would be 1.5 and at 40 it would be -2, which
// become pure red and pure fog.
TEST_F(LightingTest, LinearRangeFogFromStartToEnd) {
    device->SetRenderState(RenderState::kLighting, 0);
    device->SetRenderState(RenderState::kFogEnable, 1);
    device->SetRenderState(RenderState::kFogColor, 0xFF0000FF);
    device->SetRenderState(RenderState::kFogVertexMode, kFogLinear);
    device->SetRenderState(RenderState::kRangeFogEnable, 1);
    device->SetRenderStateF(RenderState::kFogStart, 10.0f);
    device->SetRenderStateF(RenderState::kFogEnd, 20.0f);
    struct Case {
        float distance;
        int red, blue;
    } cases[] = {{5, 255, 0}, {10, 255, 0}, {15, 128, 127}, {20, 0, 255}, {40, 0, 255}};
    for (const Case& c : cases) {
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        // The half size grows with the distance, so the quad looks equally large each time. It is
        // also small: its corners are only about 0.04 % farther from the eye than its centre,
        // which keeps range fog at the vertices close to the listed distance.
        DrawQuad(c.distance, c.distance * 0.02f, 0xFFFF0000, true);
        const uint32_t p = Centre();
        EXPECT_CHANNEL_NEAR(p, 16, c.red, 3) << "distance " << c.distance;
        EXPECT_CHANNEL_NEAR(p, 0, c.blue, 3) << "distance " << c.distance;
    }
}

TEST_F(LightingTest, IndexedBufferDrawMatchesUserPointerDraw) {
    device->SetRenderState(RenderState::kLighting, 0);
    const LitColourVertex q[4] = {{-1, 1, 5, 0, 0, -1, 0xFF00FF00, 0, 0},
                                  {1, 1, 5, 0, 0, -1, 0xFF00FF00, 1, 0},
                                  {-1, -1, 5, 0, 0, -1, 0xFF00FF00, 0, 1},
                                  {1, -1, 5, 0, 0, -1, 0xFF00FF00, 1, 1}};
    // Two clockwise triangles sharing the edge 1-2, the same area that the four vertices would
    // cover as a strip.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    auto vb = device->CreateVertexBuffer(sizeof q, q);
    auto ib = device->CreateIndexBuffer(sizeof idx, false, idx);
    device->SetFvf(kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex1);
    device->SetStreamSource(vb.get(), 0, sizeof(LitColourVertex));
    device->SetIndices(ib.get());
    device->DrawIndexedPrimitive(PrimitiveType::kTriangleList, 0, 0, 2);
    EXPECT_EQ(Centre(), 0xFF00FF00u);
    // Clears the green of the buffered draw, so that the second check can pass only through the
    // draw from user pointers.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->DrawIndexedUp(PrimitiveType::kTriangleList, 4, 2, idx, false, q, sizeof(LitColourVertex));
    EXPECT_EQ(Centre(), 0xFF00FF00u);
    // An index range beyond the buffer draws nothing.
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Starting at index 3, two triangles need indices 3 to 8, but the buffer ends at 5. The whole
    // call is dropped, including the first triangle, whose indices would fit.
    device->DrawIndexedPrimitive(PrimitiveType::kTriangleList, 0, 3, 2);
    EXPECT_EQ(Centre(), 0xFF000000u);
}

} // namespace

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;
using gfxtest::kHeight;
using gfxtest::kWidth;

TEST_F(DeviceTest, TextureTransformMovesTextureCoordinates) {
    const uint32_t px[2] = {0xFFFF0000, 0xFF0000FF}; // red left, blue right
    auto tex = device->CreateTexture(2, 1, 1, TextureFormat::kA8R8G8B8);
    ASSERT_TRUE(tex->Upload(0, 0, px, sizeof px));
    // The untouched elements have to be those of the identity, so a default matrix with one
    // element set is a pure shift.
    plat::math::Matrix shift;
    shift.m[2][0] = 0.5f; // 2D coordinates carry a 1 in their third place
    // Adding 0.5 to u makes the left quarter of the screen read u = 0.75, blue, and the right one
    // u = 1.25, which wraps to 0.25, red. The second probe therefore depends on wrapping.
    device->SetTransform(TransformType::kTexture0, shift);
    device->SetTextureStageState(0, StageState::kTransformFlags, kTexTransformCount2);
    DrawScreenQuad(*device, tex.get(), 0, 0, kWidth, kHeight, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(kWidth / 4, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(kWidth * 3 / 4, 4), 0xFFFF0000u);
    // The matrix stays set; switching the flag off is enough to get the original coordinates back.
    device->SetTextureStageState(0, StageState::kTransformFlags, kTexTransformOff);
    DrawScreenQuad(*device, tex.get(), 0, 0, kWidth, kHeight, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(kWidth / 4, 4), 0xFFFF0000u);
}

// Works in two passes: the first writes 1 into the stencil of the left half without touching
// colour, the second draws everywhere but passes only where the stencil equals 1.
TEST_F(DeviceTest, StencilKeepsDrawingInsideTheMarkedArea) {
    // The stencil must start at 0, or pixels outside the marked half could already hold the
    // reference value.
    device->Clear(kClearTarget | kClearStencil, 0xFF000000, 1.0f, 0);
    device->SetRenderState(RenderState::kStencilEnable, 1);
    device->SetRenderState(RenderState::kStencilFunc, kCmpAlways);
    device->SetRenderState(RenderState::kStencilRef, 1);
    device->SetRenderState(RenderState::kStencilPass, kStencilReplace);
    device->SetRenderState(RenderState::kColorWriteEnable, 0);
    DrawScreenQuad(*device, nullptr, 0, 0, kWidth / 2, kHeight, 0xFFFFFFFF); // marks the left half
    // Colour writes have to return before the second quad, which would otherwise leave no trace.
    // The reference stays 1 from the marking pass, and keep leaves the mark unchanged.
    device->SetRenderState(RenderState::kColorWriteEnable, 0xF);
    device->SetRenderState(RenderState::kStencilFunc, kCmpEqual);
    device->SetRenderState(RenderState::kStencilPass, kStencilKeep);
    DrawScreenQuad(*device, nullptr, 0, 0, kWidth, kHeight, 0xFF00FF00);
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(kWidth - 4, 4), 0xFF000000u);
}

// Presents to both windows, then walks through device loss in order: lost, still refusing a reset,
// resettable, and working again after a successful Reset.
TEST_F(DeviceTest, PresentShowsInTheMainAndAnotherWindow) {
    auto other = plat::window::Window::Create("stereo", 0, 0, kWidth, kHeight, 0);
    ASSERT_TRUE(other);
    device->Clear(kClearTarget, 0xFF112233, 1.0f, 0);
    EXPECT_EQ(device->Present(), PresentResult::kOk);
    EXPECT_EQ(device->Present(other.get()), PresentResult::kOk);
    // Drawing goes on in the device's own back buffer afterwards.
    DrawScreenQuad(*device, nullptr, 0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
    device->TestLoseDevice();
    // While the device is lost, presenting reports it even for the other window, and BeginScene
    // fails, so a caller must be ready for both.
    EXPECT_EQ(device->Present(other.get()), PresentResult::kDeviceLost);
    EXPECT_FALSE(device->BeginScene());
    EXPECT_EQ(device->Reset(), ResetResult::kDeviceLost); // not resettable yet
    device->TestMakeResettable();
    EXPECT_EQ(device->Reset(), ResetResult::kOk);
    EXPECT_EQ(device->TestCooperativeLevel(), CooperativeLevel::kOk);
}

// Uses its own window and device because the fixture's device is windowed, while this one is
// created with the full-screen argument set to true.
TEST(DeviceLoss, MinimisedFullScreenWindowLosesTheDeviceUntilShownAgain) {
    auto window = plat::window::Window::Create("full screen", 0, 0, kWidth, kHeight, 0);
    ASSERT_TRUE(window);
    auto device = Device::Create(*window, true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->Present(), PresentResult::kOk);
    device->TestSetWindowMinimised(1);
    EXPECT_EQ(device->Present(), PresentResult::kDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), CooperativeLevel::kLost);
    EXPECT_EQ(device->Reset(), ResetResult::kDeviceLost); // not while it stays minimised
    device->TestSetWindowMinimised(0);
    // Showing the window again does not revive the device by itself; it only moves it from lost to
    // ready for a reset. Present keeps failing until Reset has succeeded.
    EXPECT_EQ(device->TestCooperativeLevel(), CooperativeLevel::kNotReset);
    EXPECT_EQ(device->Present(), PresentResult::kDeviceLost); // lost until reset
    EXPECT_EQ(device->Reset(), ResetResult::kOk);
    EXPECT_EQ(device->Present(), PresentResult::kOk);
}

// The counterpart of the full-screen test: the same minimised state leaves a windowed device
// working, with no reset needed.
TEST_F(DeviceTest, MinimisedWindowKeepsAWindowedDevice) {
    device->TestSetWindowMinimised(1);
    EXPECT_EQ(device->Present(), PresentResult::kOk);
    EXPECT_EQ(device->TestCooperativeLevel(), CooperativeLevel::kOk);
    device->TestSetWindowMinimised(-1);
}

// Both textures are destroyed while still bound, one to a stage and one as the render target. The
// device must drop its pointers then, or the next draw would use freed objects; the stage becomes
// empty and the back buffer takes over as target.
TEST_F(DeviceTest, TexturesOutlivingTheirUseAreUnboundSafely) {
    auto tex = device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8);
    const uint32_t red = 0xFFFF0000;
    tex->Upload(0, 0, &red, 4);
    device->SetTexture(0, tex.get());
    auto target = device->CreateTexture(8, 8, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    device->SetRenderTarget(target.get());
    tex.reset();
    target.reset();
    EXPECT_EQ(device->GetTexture(0), nullptr);
    EXPECT_EQ(device->GetRenderTarget(), device->BackBuffer());
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    DrawScreenQuad(*device, nullptr, 0, 0, kWidth, kHeight, 0xFF00FF00);
    EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
}

} // namespace

namespace {

using DeviceThreadTest = gfxtest::DeviceTest;
TEST_F(DeviceThreadTest, ObjectsAreMadeOnlyOnTheDeviceThread) {
    std::unique_ptr<plat::gfx::GpuTexture> fromLoader;
    // Starts as true so that the check for false can pass only if the thread really ran and Upload
    // refused.
    bool uploaded = true;
    // Made on the device thread, so the failed upload below is due to the calling thread and not
    // to a missing texture.
    auto mine = device->CreateTexture(1, 1, 1, plat::gfx::TextureFormat::kA8R8G8B8);
    std::thread loader([&] {
        fromLoader = device->CreateTexture(4, 4, 1, plat::gfx::TextureFormat::kA8R8G8B8);
        const uint32_t px = 0;
        uploaded = mine->Upload(0, 0, &px, 4);
    });
    // Joining first makes it safe to read the two variables the thread wrote; until then there
    // would be a data race.
    loader.join();
    EXPECT_FALSE(fromLoader);
    EXPECT_FALSE(uploaded);
    // The same request succeeds on this thread, which rules out the arguments as the reason for
    // the null result above.
    EXPECT_TRUE(device->CreateTexture(4, 4, 1, plat::gfx::TextureFormat::kA8R8G8B8));
}

} // namespace

namespace {

using namespace plat::gfx;
using FormatTest = gfxtest::DeviceTest;

// Format names give the channels from the highest byte of a little-endian word down, so A8R8G8B8
// lies in memory as B, G, R, A. All three byte patterns stand for one colour; for X8R8G8B8 the
// zero in the fourth byte must still read as opaque.
TEST_F(FormatTest, ByteOrdersAndSwizzlesReadAsTheirColours) {
    struct Case {
        TextureFormat format;
        uint8_t bytes[4];
        uint32_t drawn;
    } cases[] = {
        {TextureFormat::kA8R8G8B8, {0x30, 0x20, 0x10, 0xFF}, 0xFF102030}, // B, G, R, A
        {TextureFormat::kA8B8G8R8, {0x10, 0x20, 0x30, 0xFF}, 0xFF102030}, // R, G, B, A
        {TextureFormat::kX8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0xFF102030}, // the alpha byte is ignored
    };
    for (const Case& c : cases) {
        auto tex = device->CreateTexture(1, 1, 1, c.format);
        ASSERT_TRUE(tex->Upload(0, 0, c.bytes, 4));
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        DrawScreenQuad(*device, tex.get(), 0, 0, gfxtest::kWidth, gfxtest::kHeight, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(2, 2), c.drawn) << static_cast<int>(c.format);
    }
    // A one-channel float texture supplies red only and the other channels read as 1. Red is 0.5 x
    // 255 = 127.5, rounded to 0x80.
    const float depth = 0.5f;
    auto r32 = device->CreateTexture(1, 1, 1, TextureFormat::kR32F);
    ASSERT_TRUE(r32->Upload(0, 0, &depth, 4));
    DrawScreenQuad(*device, r32.get(), 0, 0, gfxtest::kWidth, gfxtest::kHeight, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(2, 2), 0xFF80FFFFu); // (r, 1, 1, 1)

    // One 4 x 4 block of solid red: colour 0 = 0xF800 (R5G6B5), colour 1 = 0, every index 0.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    auto compressed = device->CreateTexture(4, 4, 1, TextureFormat::kDxt1);
    ASSERT_TRUE(compressed);
    // A 4 x 4 block in this format takes 8 bytes, so half a block is refused.
    EXPECT_FALSE(compressed->Upload(0, 0, dxt1, 4));
    // Index 0 selects colour 0 for each texel, and its five red bits are all set, which expands to
    // a full 255.
    ASSERT_TRUE(compressed->Upload(0, 0, dxt1, sizeof dxt1));
    DrawScreenQuad(*device, compressed.get(), 0, 0, gfxtest::kWidth, gfxtest::kHeight, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
}

} // namespace
