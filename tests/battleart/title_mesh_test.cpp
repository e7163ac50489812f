// The title's meshes load scrambled with their pictures, are shaped for the title's camera (the earth inside
// the camera's orbit, the clouds just above it, the galaxy around everything within the far plane, seen from
// inside), and the scene drawn as the title draws it is saved as title_meshes.png.
#include "art_support.h"

#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture_manager.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace battleart_test {

namespace {

using plat::gfx::RenderState;
using plat::math::Matrix;
using plat::math::Vec3;

constexpr int kW = 1024, kH = 768;
constexpr float kDegree = 0.017453292f;
// The galaxy is drawn at this scale, so its radius times 9000 must stay below kFar or the far
// plane would cut it off.
constexpr float kGalaxyScale = 9000, kFar = 10000;

class TitleMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed load here skips the test body, but TearDown still runs and releases all three
        // meshes.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(meshes[i].LoadScrambledX(kFiles[i], kDataFileKey, &manager), 1) << kFiles[i];
    }
    void TearDown() override {
        for (Mesh& m : meshes)
            m.Release();
    }
    static constexpr const char* kFiles[3] = {"X/earth.x", "X/earth_c.x", "X/galaxy.x"};
    // Declared before the meshes that load through it, so it is destroyed after them.
    TextureManager manager;
    Mesh meshes[3];
};

// Largest distance of a vertex from the origin, and whether the faces look outward.
void Shape(const Mesh& m, float* radius, int* outward, int* inward) {
    *radius = 0;
    *outward = *inward = 0;
    // Reads the collision triangles, so BuildCollisionTriangles must have run on the mesh first.
    for (uint32_t i = 0; i < m.faceCount; ++i) {
        const CollisionTriangle& t = m.collisionTriangles[i];
        for (const Vec3& p : {t.p0, t.p1, t.p2})
            *radius = std::max(*radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
        // The centroid serves as the direction from the origin to the face. A positive dot product
        // with the normal means the face looks away from the origin, and zero counts as inward.
        // This only makes sense for a mesh that surrounds the origin.
        const Vec3 c = {(t.p0.x + t.p1.x + t.p2.x) / 3, (t.p0.y + t.p1.y + t.p2.y) / 3, (t.p0.z + t.p1.z + t.p2.z) / 3};
        (c.x * t.normal.x + c.y * t.normal.y + c.z * t.normal.z > 0 ? *outward : *inward) += 1;
    }
}

TEST_F(TitleMeshTest, MeshesFitTheTitleCameraAndFaceTheWayTheyAreSeen) {
    float radius[3];
    int outward[3], inward[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kFiles[i]);
        // Without this, a mesh with no materials would pass the picture check below without a
        // single comparison.
        ASSERT_GT(meshes[i].materialCount, 0u);
        for (uint32_t k = 0; k < meshes[i].materialCount; ++k) {
            EXPECT_TRUE(meshes[i].textures[k]->HasImage()) << "its picture loads";
        }
        meshes[i].BuildCollisionTriangles();
        Shape(meshes[i], &radius[i], &outward[i], &inward[i]);
    }
    // The camera orbits about 1.58 from the centre.
    EXPECT_LT(radius[0], 1.5f);
    EXPECT_GT(radius[1], radius[0]);
    // The cloud shell may be at most 5% larger than the earth: for an earth of radius 1, between 1
    // and 1.05.
    EXPECT_LT(radius[1], radius[0] * 1.05f);
    EXPECT_LT(radius[2] * kGalaxyScale, kFar);
    // The counts must be exactly zero, so a single face turned the wrong way fails the test.
    EXPECT_EQ(inward[0], 0);
    EXPECT_EQ(inward[1], 0);
    EXPECT_EQ(outward[2], 0) << "the galaxy is seen from inside";
}

// The title's camera at its first frame's orbit angle.
Matrix TitleCamera(float orbitDegrees) {
    // Builds the camera's placement in the world, not the view matrix. The first turn leaves the
    // position (0, 0.5, 0) on the y axis, and the next line moves it to (0, 0.5, -1.5), 1.58 from
    // the origin. The turns after that are about the origin and keep this distance, so the order
    // matters.
    Matrix m = plat::math::MatrixTranslation(0, 0.5f, 0) * plat::math::MatrixRotationY(30 * kDegree);
    m.m[3][2] -= 1.5f;
    return m * plat::math::MatrixRotationZ(-20 * kDegree) * plat::math::MatrixRotationY(-orbitDegrees * kDegree);
}

TEST_F(TitleMeshTest, TheTitleSceneShowsTheEarthWithCloudsBeforeTheGalaxy) {
    // Static, so the window outlives this test: the shared graphics manager keeps a device that
    // was set up with it.
    static std::unique_ptr<plat::window::Window> window = plat::window::Window::Create("title", 0, 0, kW, kH, 0);
    ASSERT_TRUE(window);
    GraphicsManager& gm = GetGraphicsManager();
    // An existing device is reused, and Init runs only when there is none yet.
    if (!gm.device) {
        ASSERT_EQ(gm.Init(window.get(), kW, kH, false), 1);
    }
    plat::gfx::Device* d = gm.device.get();
    d->SetRenderTarget(d->BackBuffer());
    gm.SetDefaultStates();

    const Matrix camera = TitleCamera(45.02f);
    Matrix view;
    // The view matrix takes the world into camera space, which is the inverse of the camera's
    // placement.
    ASSERT_TRUE(plat::math::MatrixInverse(&view, camera));
    gm.view = view;
    gm.projection = plat::math::MatrixPerspectiveFovLH(0.7853982f, 4.0f / 3.0f, 0.1f, kFar);
    d->SetTransform(plat::gfx::TransformType::kView, gm.view);
    d->SetTransform(plat::gfx::TransformType::kProjection, gm.projection);
    // The first row of the placement is the camera's right axis in the world. The light vector is
    // derived from it, so the light turns with the camera and the same side of the earth is lit at
    // any orbit angle.
    const Vec3 right = {camera.m[0][0], camera.m[0][1], camera.m[0][2]};
    gm.SetDirectionalLight(0, {-right.x, -right.y - 0.5f, -right.z}, {1, 1, 1, 0}, {0, 0, 0, 0}, {1, 1, 1, 0});
    d->SetRenderState(RenderState::kAmbient, 0);
    for (plat::gfx::SamplerState s : {plat::gfx::SamplerState::kMinFilter, plat::gfx::SamplerState::kMagFilter,
                                      plat::gfx::SamplerState::kMipFilter})
        d->SetSamplerState(0, s, plat::gfx::kFilterLinear);
    d->SetRenderState(RenderState::kFogEnable, 0);
    d->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    d->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    d->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);

    d->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, 0xFF000000u, 1, 0);
    d->BeginScene();
    d->SetRenderState(RenderState::kLighting, 1);
    d->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixIdentity());
    meshes[0].Draw();
    d->SetRenderState(RenderState::kLighting, 0);
    d->SetTransform(plat::gfx::TransformType::kWorld,
                    plat::math::MatrixScaling(kGalaxyScale, kGalaxyScale, kGalaxyScale));
    // Drawn with lighting off, so the picture's own colours show. Lighting must be switched on
    // again for the clouds.
    meshes[2].Draw();
    d->SetRenderState(RenderState::kLighting, 1);
    d->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixRotationY(0.005f * kDegree));
    // The clouds come last because they are blended with what is already in the back buffer.
    meshes[1].Draw();
    d->EndScene();

    Picture shot{kW, kH, d->ReadBackBuffer()};
    EXPECT_TRUE(SavePng(shot, "title_meshes.png"));
    // The logo where the title puts it, at (197, 100), for a look at the whole title picture.
    plat::gfx::DecodedImage logo;
    std::string error;
    ASSERT_TRUE(DecodeGameFile("Texture/Logo.png", true, 0xFFC800C8u, false, &logo, &error)) << error;
    // Works on a copy, so the logo doesn't enter the pixel counts below, which read shot.
    Picture screen = shot;
    const Picture l = FromLevel(logo.levels[0]);
    // Nothing is clipped here, so the logo must fit in the 827 x 668 pixels to the right of and
    // below (197, 100).
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) {
            const uint32_t src = l.At(x, y), dst = screen.At(197 + x, 100 + y);
            const int a = Alpha(src);
            auto ch = [&](int s, int t) { return uint32_t((s * a + t * (255 - a)) / 255); };
            screen.argb[size_t(100 + y) * kW + size_t(197 + x)] =
                0xFF000000u | ch(Red(src), Red(dst)) << 16 | ch(Green(src), Green(dst)) << 8 | ch(Blue(src), Blue(dst));
        }
    EXPECT_TRUE(SavePng(screen, "title_screen.png"));
    // Sea, land and cloud on the lit earth, stars in the sky.
    int sea = 0, land = 0, cloud = 0, star = 0;
    // The classes overlap: a pixel of (210, 210, 210) counts as cloud and as star. Land is either
    // greenish or brownish, for example (120, 80, 60).
    for (uint32_t c : shot.argb) {
        const int r = Red(c), g = Green(c), b = Blue(c);
        if (b > 70 && b > r + 30 && b > g)
            ++sea;
        if ((g > b + 10 && g > 50) || (r > b + 30 && r > 90 && g > 60))
            ++land;
        if (r > 200 && g > 200 && b > 200)
            ++cloud;
        if (r + g + b > 60)
            ++star;
    }
    // Of 786432 pixels, more than 15728 must be sea, 3932 land and 7864 cloud. The star count
    // needs over 262144, and bright pixels of the earth count towards it too.
    EXPECT_GT(sea, kW * kH / 50);
    EXPECT_GT(land, kW * kH / 200);
    EXPECT_GT(cloud, kW * kH / 100);
    EXPECT_GT(star, kW * kH / 3);
}

} // namespace

} // namespace battleart_test
