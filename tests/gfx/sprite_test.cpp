// The sprite batch: placement by the sprite transform, call order across textures and state changes,
// and the device states put back at End.
#include "gfx_fixture.h"

#include "platform/gfx/draw2d.h"

#include <vector>

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;

// A texture with a single level and one colour throughout, so a pixel read back tells which
// texture was drawn there.
std::unique_ptr<GpuTexture> Solid(Device& d, uint32_t argb, int w, int h) {
    auto t = d.CreateTexture(w, h, 1, TextureFormat::kA8R8G8B8);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    t->Upload(0, 0, px.data(), px.size() * 4);
    return t;
}

// The base SetUp has to run first because the sprite is built on its device. The target starts
// opaque black, so 0xFF000000 in a check means nothing was drawn there.
class SpriteTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        sprite = std::make_unique<Sprite>(*device);
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    }
    std::unique_ptr<Sprite> sprite;
};

TEST_F(SpriteTest, TransformScalesAndPlacesTheQuad) {
    auto tex = Solid(*device, 0xFFFFFFFF, 4, 4);
    ASSERT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
    plat::math::Matrix m;
    // Scale sits on the diagonal and the offset in the fourth row, as for row vectors.
    m.m[0][0] = 2; // 4 x 4 texels become 8 x 12 pixels at (10, 6)
    m.m[1][1] = 3;
    m.m[3][0] = 10;
    m.m[3][1] = 6;
    sprite->SetTransform(m);
    sprite->Draw(tex.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    sprite->End();
    // The quad covers x 10 to 17 and y 6 to 17. The first two checks read opposite corners inside
    // it, the others one pixel beyond the right, bottom and left edges.
    EXPECT_EQ(Pixel(10, 6), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(17, 17), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(18, 17), 0xFF000000u);
    EXPECT_EQ(Pixel(17, 18), 0xFF000000u);
    EXPECT_EQ(Pixel(9, 6), 0xFF000000u);
}

TEST_F(SpriteTest, DrawsInCallOrderAcrossTexturesAndStateChanges) {
    auto red = Solid(*device, 0xFFFF0000, 8, 8);
    auto green = Solid(*device, 0xFF00FF00, 8, 8);
    ASSERT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
    const plat::math::Vec3 at{0, 0, 0};
    sprite->Draw(red.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    sprite->Draw(green.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    // Red, green, red on the same spot must end red. A batch that gathered quads by texture would
    // draw both reds together and leave green on top.
    sprite->Draw(red.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    // Additive in the middle of the batch: only the quad after the change adds.
    const plat::math::Vec3 at2{20, 0, 0};
    sprite->Draw(red.get(), nullptr, nullptr, &at2, 0xFFFFFFFF);
    // Quads already queued must go out with the old blend before this takes effect. The green quad
    // then keeps what lies under it: FF0000 plus 00FF00 gives FFFF00. Under the old blend opaque
    // green would have replaced the red.
    device->SetRenderState(RenderState::kDestBlend, kBlendOne);
    sprite->Draw(green.get(), nullptr, nullptr, &at2, 0xFFFFFFFF);
    sprite->End();
    EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel(23, 3), 0xFFFFFF00u);
}

TEST_F(SpriteTest, SourceRectangleAndCentre) {
    // Two rows of two texels: red and green above, blue and white below.
    const uint32_t px[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto tex = device->CreateTexture(2, 2, 1, TextureFormat::kA8R8G8B8);
    ASSERT_TRUE(tex->Upload(0, 0, px, sizeof px));
    ASSERT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
    // Point filtering as the scenes' sprite passes set it, so neighbouring texels do not bleed in.
    device->SetSamplerState(0, SamplerState::kMinFilter, kFilterPoint);
    device->SetSamplerState(0, SamplerState::kMagFilter, kFilterPoint);
    plat::math::Matrix m;
    m.m[0][0] = m.m[1][1] = 10;
    sprite->SetTransform(m);
    // The right and bottom edges are exclusive, so this picks only the lower left texel, the blue
    // one.
    const Rect blue{0, 1, 1, 2};
    // The centre is in texels of the source rectangle and the position is scaled by the transform
    // too: (2 - 0.5) x 10 = 15 is the left edge and (2 + 0.5) x 10 = 25 the right.
    const plat::math::Vec3 centre{0.5f, 0.5f, 0}, pos{2, 2, 0};
    sprite->Draw(tex.get(), &blue, &centre, &pos, 0xFFFFFFFF);
    sprite->End();
    EXPECT_EQ(Pixel(20, 20), 0xFF0000FFu);
    EXPECT_EQ(Pixel(15, 15), 0xFF0000FFu); // the quad spans 15..25 around its centre at 20
    EXPECT_EQ(Pixel(14, 14), 0xFF000000u);
    EXPECT_EQ(Pixel(26, 20), 0xFF000000u);
}

TEST_F(SpriteTest, EndRestoresTheCallersStates) {
    // Depth test on and blending off are the opposite of what the checks expect inside the batch,
    // so a state that End failed to put back would show.
    device->SetRenderState(RenderState::kZEnable, 1);
    device->SetRenderState(RenderState::kAlphaBlendEnable, 0);
    device->SetRenderState(RenderState::kLighting, 1);
    device->SetRenderState(RenderState::kCullMode, kCullCcw);
    device->SetSamplerState(0, SamplerState::kMinFilter, kFilterPoint);
    ASSERT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
    // A second Begin inside an open batch is refused. It must not save the states again either, or
    // End would bring back the batch's own states instead of the caller's.
    EXPECT_FALSE(sprite->Begin(Sprite::kAlphaBlend));
    EXPECT_EQ(device->GetRenderState(RenderState::kAlphaBlendEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::kZEnable), 0u);
    sprite->End();
    EXPECT_EQ(device->GetRenderState(RenderState::kZEnable), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::kAlphaBlendEnable), 0u);
    EXPECT_EQ(device->GetRenderState(RenderState::kLighting), 1u);
    EXPECT_EQ(device->GetRenderState(RenderState::kCullMode), uint32_t(kCullCcw));
    EXPECT_EQ(device->GetSamplerState(0, SamplerState::kMinFilter), uint32_t(kFilterPoint));
}

TEST_F(SpriteTest, ColourTintsAndAlphaBlends) {
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    auto tex = Solid(*device, 0xFFFFFFFF, 4, 4);
    ASSERT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
    // The white texels take the tint's red, and its alpha 0x80 weighs it at 128 of 255. Red
    // becomes 128 and the blue background keeps the other 127; the tolerance of 1 allows for
    // rounding.
    sprite->Draw(tex.get(), nullptr, nullptr, nullptr, 0x80FF0000);
    sprite->End();
    const uint32_t p = Pixel(1, 1);
    EXPECT_CHANNEL_NEAR(p, 16, 128, 1);
    EXPECT_CHANNEL_NEAR(p, 0, 127, 1);
}

} // namespace

namespace {

using namespace plat::gfx;

// Has no sprite or clear of its own: each test makes a local Sprite, which is gone before the
// fixture and its device are.
class SpriteOrderTest : public gfxtest::DeviceTest {};

TEST_F(SpriteOrderTest, DirectDrawsInsideTheSpritePassComeAfterEarlierSpriteDraws) {
    Sprite sprite(*device);
    auto red = device->CreateTexture(8, 8, 1, TextureFormat::kA8R8G8B8);
    std::vector<uint32_t> px(64, 0xFFFF0000);
    red->Upload(0, 0, px.data(), px.size() * 4);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(sprite.Begin(Sprite::kAlphaBlend));
    sprite.Draw(red.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    // The queued red quad must reach the target before this one. If it waited until End it would
    // cover the green at (1, 1). Pixel (6, 6) is outside the 4 x 4 quad but inside the 8 x 8
    // sprite, so it stays red.
    DrawScreenQuad(*device, nullptr, 0, 0, 4, 4, 0xFF00FF00); // drawn straight through the device
    sprite.End();
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(6, 6), 0xFFFF0000u);
}

} // namespace

namespace {

TEST_F(SpriteOrderTest, TextureDestroyedInsideTheBatchIsDrawnFirst) {
    Sprite sprite(*device);
    auto red = device->CreateTexture(8, 8, 1, TextureFormat::kA8R8G8B8);
    std::vector<uint32_t> px(64, 0xFFFF0000);
    red->Upload(0, 0, px.data(), px.size() * 4);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    ASSERT_TRUE(sprite.Begin(Sprite::kAlphaBlend));
    sprite.Draw(red.get(), nullptr, nullptr, nullptr, 0xFFFFFFFF);
    // The quad may still be queued when its texture goes, so the batch has to draw it before the
    // texture is destroyed. Left until End, it would have no texture to draw from and the red
    // would be missing.
    red.reset();
    sprite.End();
    EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
}

} // namespace
