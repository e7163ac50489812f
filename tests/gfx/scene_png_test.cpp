// Renders a small scene through the graphics manager (fixed-function lit meshes, an effect-drawn mesh, a fogged
// ground, a sprite picture and Japanese text) and saves it as gfx_scene.png in the build folder for a person
// to look at; the checks make sure each part reached the picture.
#include "client/engine/render/graphics_manager.h"

#include "gfx_fixture.h"

#include "platform/gfx/draw2d.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace plat::gfx;
using plat::math::Matrix;
using plat::math::Vec3;

constexpr int kW = 640, kH = 480;
// One colour serves as both the clear colour and the fog colour, so geometry that fades out merges
// with the background and the checks can compare against it.
constexpr uint32_t kSky = 0xFF8CA8D0;

// The order and size of the fields must match the vertex format set in DrawMesh: position, normal,
// then one pair of texture coordinates.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A triangle list with 16-bit indices, so a mesh can address at most 65536 vertices. The largest
// one here, the ground, has 41 x 41 = 1681.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

// Rings run from the top pole (phi 0) to the bottom one. Each ring repeats its first point at the
// end so that u can finish at 4 there instead of jumping back to 0. With 32 slices and 16 stacks
// that gives 33 x 17 = 561 vertices. Both counts are divisors and must be above zero.
Mesh Sphere(float r, int slices, int stacks) {
    Mesh m;
    for (int i = 0; i <= stacks; ++i) {
        const float phi = 3.14159265f * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            const float th = 2 * 3.14159265f * j / slices;
            const float nx = std::sin(phi) * std::cos(th), ny = std::cos(phi), nz = std::sin(phi) * std::sin(th);
            m.vertices.push_back({r * nx, r * ny, r * nz, nx, ny, nz, 4.0f * j / slices, 2.0f * i / stacks});
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // a lies on ring i and b straight below it on the next ring. At each pole one of the
            // two triangles has no area, which is harmless.
            const uint16_t a = static_cast<uint16_t>(i * (slices + 1) + j), b = static_cast<uint16_t>(a + slices + 1);
            // Clockwise seen from outside, the front faces of this renderer.
            m.indices.insert(m.indices.end(), {a, static_cast<uint16_t>(a + 1), b, b, static_cast<uint16_t>(a + 1),
                                               static_cast<uint16_t>(b + 1)});
        }
    return m;
}

// A flat grid at y = 0 with normals pointing up, its vertices already in world coordinates. More
// than 255 cells a side would overflow the 16-bit indices.
Mesh Ground(float half, float nearZ, float farZ, int cells) {
    Mesh m;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            const float x = -half + 2 * half * j / cells, z = nearZ + (farZ - nearZ) * i / cells;
            m.vertices.push_back({x, 0, z, 0, 1, 0, x / 2, z / 2});
        }
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            // Here b lies farther along z than a, so a, b, a + 1 runs clockwise seen from above
            // and the upper side is the front.
            const uint16_t a = static_cast<uint16_t>(i * (cells + 1) + j), b = static_cast<uint16_t>(a + cells + 1);
            m.indices.insert(m.indices.end(), {a, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), b,
                                               static_cast<uint16_t>(b + 1)});
        }
    return m;
}

using gfxtest::PerspectiveFovLH;
using gfxtest::Translation;

// Squares of 8 texels: (0, 0) gets b and (8, 0) gets a. The first level must be uploaded before
// GenerateMips, which derives the smaller ones from it.
std::unique_ptr<GpuTexture> Checker(Device& d, uint32_t a, uint32_t b) {
    constexpr int n = 64;
    std::vector<uint32_t> px(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            px[y * n + x] = ((x / 8 + y / 8) & 1) ? a : b;
    auto t = d.CreateTexture(n, n, 0, TextureFormat::kA8R8G8B8);
    t->Upload(0, 0, px.data(), px.size() * 4);
    t->GenerateMips();
    return t;
}

std::unique_ptr<GpuTexture> Badge(Device& d) {
    constexpr int n = 64;
    std::vector<uint32_t> px(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // 31.5 is the middle of texels 0 to 63, so the disc is symmetrical.
            const float dx = x - 31.5f, dy = y - 31.5f, r = std::sqrt(dx * dx + dy * dy);
            const uint32_t alpha = r < 30 ? 255 : 0;
            // dx and dy stay within 31.5 either way, so green and blue run from 2 to 254 and never
            // leave the byte. Red is 255 everywhere, which the badge check relies on.
            px[y * n + x] = Argb(alpha, 255, static_cast<uint32_t>(128 + dx * 4), static_cast<uint32_t>(128 + dy * 4));
        }
    auto t = d.CreateTexture(n, n, 1, TextureFormat::kA8R8G8B8);
    t->Upload(0, 0, px.data(), px.size() * 4);
    return t;
}

// Sets only the vertex format. The transform, texture and material, or the open effect pass, are
// the caller's to set beforehand.
void DrawMesh(Device& d, const Mesh& m) {
    d.SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
    d.DrawIndexedUp(PrimitiveType::kTriangleList, static_cast<int>(m.vertices.size()),
                    static_cast<int>(m.indices.size() / 3), m.indices.data(), false, m.vertices.data(), sizeof(Vertex));
}

// The meshes are drawn first and the sprite pass last, so the pictures and text lie on top. The
// PNG is written before the pixel checks, so a failed check still leaves a picture to look at.
TEST(ScenePicture, RendersLitMeshesFogSpriteAndTextToPng) {
    auto window = plat::window::Window::Create("scene", 0, 0, kW, kH, 0);
    ASSERT_TRUE(window);
    GraphicsManager gm;
    ASSERT_EQ(gm.Init(window.get(), kW, kH, false), 1);
    const char* gameDir = std::getenv("GAME_DIR");
    ASSERT_EQ(gm.LoadEffect((std::string(gameDir ? gameDir : ".") + "/data/HLSL.fx").c_str()), 1);
    gm.SetDefaultStates();
    // The camera stands at z = -7, so the spheres at z 0 to 50 are roughly 7 to 57 away: the
    // nearest is in front of the fog and the last almost at its end.
    gm.SetFog(12.0f, 60.0f, kSky);
    gm.CreateFont(1, plat::os::Utf8ToCp932("ＭＳ　Ｐゴシック").c_str(), 24);
    gm.CreateFont(2, plat::os::Utf8ToCp932("ＭＳ　Ｐゴシック").c_str(), 48);
    Device& d = *gm.device;

    auto ground = Checker(d, 0xFF507050, 0xFF709070);
    auto metal = Checker(d, 0xFFE0E0E0, 0xFFB04030);
    auto badge = Badge(d);
    const Mesh sphere = Sphere(1.0f, 32, 16), floor = Ground(30, -5, 90, 40);

    ASSERT_TRUE(d.BeginScene());
    d.Clear(kClearTarget | kClearZBuffer | kClearStencil, kSky, 1.0f, 0);
    gm.view = plat::math::MatrixLookAtLH({0, 2.5f, -7}, {0, 1, 0}, {0, 1, 0});
    // The angle is 60 degrees in radians. The matrices stay in the manager because the checks
    // project their points with the same pair.
    gm.projection = PerspectiveFovLH(1.0471976f, float(kW) / kH, 0.1f, 1000.0f);
    d.SetTransform(TransformType::kView, gm.view);
    d.SetTransform(TransformType::kProjection, gm.projection);
    gm.SetDirectionalLight(0, {0.3f, -0.7f, 0.5f}, {1, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 1}, {1, 1, 1, 1});

    Material mat;
    mat.diffuse = mat.ambient = {1, 1, 1, 1};
    mat.specular = {0.6f, 0.6f, 0.6f, 1};
    mat.power = 24;
    d.SetMaterial(mat);
    d.SetTransform(TransformType::kWorld, gm.identity);
    d.SetTexture(0, ground.get());
    DrawMesh(d, floor);
    // Fixed-function lit spheres, the farther ones fading into the fog.
    d.SetTexture(0, metal.get());
    for (int i = 0; i < 6; ++i) {
        // Odd and even spheres alternate between x = 2.2 and -2.2, which leaves the middle free
        // for the effect sphere. For i = 3 the place is (2.2, 1, 30). At height 1 a sphere of
        // radius 1 just touches the ground.
        d.SetTransform(TransformType::kWorld, Translation(-2.2f + (i % 2) * 4.4f, 1, static_cast<float>(i) * 10));
        DrawMesh(d, sphere);
    }
    // One sphere through the effect.
    const float lightDir[3] = {0.3f, -0.7f, 0.5f};
    // The same direction as the fixed-function light above; change both together or the spheres
    // will be lit from different sides. The parameters and technique are all set before Begin.
    gm.effect->SetValue(gm.paramLightDir, lightDir, sizeof lightDir);
    gm.effect->SetVector("Eyepos", {0, 2.5f, -7, 0});
    gm.effect->SetTechnique(gm.techniques[2]);
    gm.SetEffectMatrices(Translation(0, 1, 2));
    Material toon = mat;
    // Far more blue than red, which the colour check on this sphere depends on.
    toon.diffuse = {0.4f, 0.6f, 1.0f, 1};
    gm.SetEffectMaterial(toon);
    gm.effect->SetTexture(gm.paramMeshTex, nullptr);
    const int passes = gm.effect->Begin();
    for (int p = 0; p < passes; ++p) {
        gm.effect->BeginPass(p);
        DrawMesh(d, sphere);
        gm.effect->EndPass();
    }
    gm.effect->End();

    ASSERT_TRUE(gm.sprite->Begin(Sprite::kAlphaBlend));
    const plat::math::Vec3 at{16, 16, 0};
    gm.sprite->SetTransform(gm.identity);
    // The 64-texel badge covers pixels 16 to 79 each way, so the check at (48, 48) falls near its
    // centre.
    gm.sprite->Draw(badge.get(), nullptr, nullptr, &at, 0xFFFFFFFF);
    Rect title{0, 20, kW, kH};
    const std::string line = plat::os::Utf8ToCp932("ロボット対戦　描画テスト");
    // The shadow is the same text two pixels down and right, and is drawn first so the white title
    // covers it.
    Rect shadow = title;
    shadow.left += 2, shadow.top += 2;
    gm.fonts[2]->DrawText(gm.sprite.get(), line.c_str(), -1, &shadow, kTextCenter, 0xFF000000);
    gm.fonts[2]->DrawText(gm.sprite.get(), line.c_str(), -1, &title, kTextCenter, 0xFFFFFFFF);
    Rect small{8, kH - 36, kW, kH};
    const std::string note = plat::os::Utf8ToCp932("光源・霧・スプライト・日本語テキスト (12 / 24 / 48)");
    gm.fonts[1]->DrawText(gm.sprite.get(), note.c_str(), -1, &small, kTextLeft, 0xFFFFFF00);
    Rect tiny{8, kH - 56, kW, kH};
    gm.fonts[0]->DrawText(gm.sprite.get(), note.c_str(), -1, &tiny, kTextLeft, 0xFFFFFFFF);
    // The sprite pass is closed before EndScene so that quads still waiting in the batch are drawn
    // inside the scene.
    gm.sprite->End();
    d.EndScene();

    const std::vector<uint32_t> px = d.ReadBackBuffer();
    std::vector<unsigned char> rgb(px.size() * 3);
    for (size_t i = 0; i < px.size(); ++i) {
        // Unpacks ARGB into the red, green, blue byte order the PNG writer expects and drops
        // alpha: 0xFF8CA8D0 becomes 8C, A8, D0.
        rgb[i * 3] = static_cast<unsigned char>(px[i] >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(px[i] >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(px[i]);
    }
    const char* buildDir = std::getenv("BUILD_DIR");
    const std::string path = std::string(buildDir ? buildDir : ".") + "/gfx_scene.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), kW, kH, 3, rgb.data(), kW * 3)) << path;
    std::printf("scene picture: %s\n", path.c_str());

    auto at_ = [&](int x, int y) { return px[static_cast<size_t>(y) * kW + x]; };
    // The effect sphere in the middle is blue-ish and not the sky.
    Vec3 screen;
    gm.WorldToScreen(&screen, Translation(0, 1, 2), gm.view, gm.projection);
    const uint32_t mid = at_(static_cast<int>(screen.x), static_cast<int>(screen.y));
    EXPECT_NE(mid, kSky);
    // The sky also has more blue than red (0xD0 against 0x8C), so this proves something only
    // together with the check before it.
    EXPECT_GT(mid & 0xFF, (mid >> 16) & 0xFF);
    // The ground far away has faded to the fog colour; near the camera it has not.
    gm.WorldToScreen(&screen, Translation(0, 0, 80), gm.view, gm.projection);
    // The point is about 87 from the camera, well past the fog's end at 60. Its green must lie
    // within 6 of the sky's 168.
    const uint32_t farGround = at_(static_cast<int>(screen.x) + 40, static_cast<int>(screen.y) + 1);
    EXPECT_NEAR((farGround >> 8) & 0xFF, (kSky >> 8) & 0xFF, 6);
    EXPECT_NE(at_(kW / 2, kH - 70), kSky);
    // The badge and the title are there.
    EXPECT_EQ(at_(48, 48) >> 16 & 0xFF, 255u);
    // Counts pure white in the title's rows. The badge overlaps these rows but cannot add to the
    // count, since its green and blue stop at 254.
    int white = 0;
    for (int y = 20; y < 70; ++y)
        for (int x = 0; x < kW; ++x)
            white += (at_(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 200);
}

} // namespace
