// Meshes and textures on the headless device: the textured, lit cube from a scrambled X file seen by a camera,
// the texture shift on the device texture, 2D quads and their colours, render targets, the draws per material,
// and a mesh released on another thread.
#include "client/engine/render/device_thread.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/files/scramble.h"
#include "client/engine/assets/texture_manager.h"
#include "mesh_fixture.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

using plat::gfx::RenderState;

namespace {

// Draws small scenes into a 64 x 48 back buffer and judges them by reading single pixels back and
// splitting them into colour channels. The tests share one graphics manager and device, so the
// fixture resets the target and states before each of them. A typical test loads a mesh, sets
// camera and light, calls Begin, draws, calls EndScene and only then reads pixels. Others compare
// the device's draw counter before and after a call, or inspect the device texture that a picture
// turned into.
int Channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Holds borrowed pointers to the shared manager and its device; neither is owned here, and both
// are set in SetUp, so the helpers can't be used before it has run.
class MeshRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(meshtest::EnsureGraphics()) << "no OpenGL 4.5 device";
        gm = &GetGraphicsManager();
        device = gm->device.get();
        // An earlier test may have stopped while drawing into its own texture, so the back buffer
        // is selected again before anything else.
        device->SetRenderTarget(device->BackBuffer());
        gm->SetDefaultStates();
        // Blending and lighting start switched off, after the defaults are applied; a test that
        // needs either one turns it on itself.
        device->SetRenderState(RenderState::kAlphaBlendEnable, 0);
        device->SetRenderState(RenderState::kLighting, 0);
    }
    // Camera at z -5 looking at the origin, 60 degrees high.
    void LookAtOrigin() {
        // The matrices are kept in the manager as well as sent to the device: the effect path
        // calls SetEffectMatrices with a world matrix alone, while the plain draws use the device
        // transforms.
        gm->view = plat::math::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
        gm->projection = plat::math::MatrixPerspectiveFovLH(plat::math::kPi / 3,
                                                            float(meshtest::kWidth) / meshtest::kHeight, 0.1f, 100);
        device->SetTransform(plat::gfx::TransformType::kWorld, plat::math::Matrix{});
        device->SetTransform(plat::gfx::TransformType::kView, gm->view);
        device->SetTransform(plat::gfx::TransformType::kProjection, gm->projection);
    }
    void Light(float strength) {
        const float s = strength;
        // The light travels along +z, the way the camera looks, and so strikes the front face
        // squarely. With ambient at 0 and the other two colours black, a lit pixel is the texture
        // colour times the strength.
        gm->SetDirectionalLight(0, {0, 0, 1}, {s, s, s, 1}, {0, 0, 0, 0}, {0, 0, 0, 0});
        device->SetRenderState(RenderState::kAmbient, 0);
    }
    // Reads the back buffer afresh on each call and indexes it row by row from the top. There is
    // no bounds check, so x must stay below 64 and y below 48.
    uint32_t Pixel(int x, int y) const { return device->ReadBackBuffer()[size_t(y) * meshtest::kWidth + x]; }
    // Opens the scene but leaves closing it to the caller, who must call EndScene before reading
    // pixels.
    void Begin(uint32_t clear) {
        device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, clear, 1, 0);
        device->BeginScene();
    }

    GraphicsManager* gm = nullptr;
    plat::gfx::Device* device = nullptr;
};

} // namespace

TEST_F(MeshRenderTest, TexturedLitCubeFromAScrambledFile) {
    TextureManager m;
    Mesh cube;
    ASSERT_EQ(cube.LoadScrambledX("sample/mesh/cube_s.x", kDataFileKey, &m), 1);
    LookAtOrigin();
    // The second pass at half strength shows that the light really scales the texture: orange's
    // red should fall from 255 to about 128.
    for (const float strength : {1.0f, 0.5f}) {
        Light(strength);
        Begin(0xFF101010);
        cube.Draw();
        device->EndScene();
        // The front face spans about 21 x 21 pixels round the centre; its 4 x 4 checker alternates orange
        // and dark blue, orange in the top-left square.
        const uint32_t orange = Pixel(29, 21), blue = Pixel(34, 21), background = Pixel(2, 2);
        EXPECT_NEAR(Channel(orange, 16), 255 * strength, 24) << std::hex << orange;
        EXPECT_NEAR(Channel(orange, 8), 128 * strength, 24) << std::hex << orange;
        EXPECT_LT(Channel(orange, 0), 30);
        EXPECT_LT(Channel(blue, 16), 30) << std::hex << blue;
        EXPECT_NEAR(Channel(blue, 0), 128 * strength, 24) << std::hex << blue;
        EXPECT_EQ(background, 0xFF101010u);
    }
    // Light from behind leaves the front face dark.
    gm->SetDirectionalLight(0, {0, 0, -1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0});
    Begin(0xFF101010);
    cube.Draw();
    device->EndScene();
    EXPECT_LT(Channel(Pixel(29, 21), 16), 20);
}

TEST_F(MeshRenderTest, EffectDrawsTheTexturedCube) {
    const char* dir = std::getenv("GAME_DIR");
    // The effect must be loaded before its technique and parameters are set below. Without
    // GAME_DIR the path starts from the working folder.
    ASSERT_EQ(gm->LoadEffect((std::string(dir ? dir : ".") + "/data/HLSL.fx").c_str()), 1);
    TextureManager m;
    Mesh cube;
    ASSERT_EQ(cube.LoadX("sample/mesh/cube.x", 0, &m), 1);
    LookAtOrigin();
    Light(1);
    gm->effect->SetTechnique("Basic");
    gm->effect->SetVector(gm->paramLightDir, {0, 0, 1, 0});
    gm->effect->SetVector("Eyepos", {0, 0, -5, 1});
    gm->SetEffectMatrices(plat::math::Matrix{});
    Begin(0xFF101010);
    // The counter is never reset, so only the difference across the call means anything.
    const uint64_t before = device->DrawCount();
    cube.DrawEffect();
    device->EndScene();
    EXPECT_EQ(device->DrawCount() - before, 1u);
    EXPECT_GE(gm->effectPasses, 1);
    const uint32_t orange = Pixel(29, 21);
    EXPECT_GT(Channel(orange, 16), 200) << std::hex << orange;
    EXPECT_LT(Channel(orange, 0), 40);
    // Half transparent: the material's alpha reaches the shader.
    device->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    Begin(0xFF000000);
    cube.DrawEffectAlpha(0.5f);
    device->EndScene();
    // Orange's red of 255 at alpha 0.5 over a black background gives about 128.
    EXPECT_NEAR(Channel(Pixel(29, 21), 16), 128, 20);
    // The manager outlives this test, so the effect is dropped here and later tests don't find it
    // still loaded.
    gm->effect.reset();
}

TEST_F(MeshRenderTest, DrawsOneSubsetPerSharedMaterial) {
    Mesh multi, cube;
    // A shift of -1 skips the pictures, leaving the material colours alone to decide what is
    // drawn.
    ASSERT_EQ(multi.LoadX("sample/mesh/multi.x", -1, nullptr), 1);
    ASSERT_EQ(cube.LoadX("sample/mesh/cube.x", -1, nullptr), 1);
    LookAtOrigin();
    Begin(0xFF000000);
    uint64_t before = device->DrawCount();
    multi.Draw();
    EXPECT_EQ(device->DrawCount() - before, 3u);
    before = device->DrawCount();
    // Subsets are drawn only as far as both meshes have a material: three against one gives one
    // draw, whichever of the two is the mesh being drawn.
    multi.DrawWithMaterialsOf(&cube);
    EXPECT_EQ(device->DrawCount() - before, 1u);
    before = device->DrawCount();
    cube.DrawWithMaterialsOf(&multi);
    EXPECT_EQ(device->DrawCount() - before, 1u);
    before = device->DrawCount();
    multi.DrawAlpha(0.5f);
    EXPECT_EQ(device->DrawCount() - before, 3u);
    device->EndScene();
    // Lit and drawn with the cube's white material, the multi cube's red subset (front) shows white.
    Light(1);
    Begin(0xFF000000);
    multi.DrawWithMaterialsOf(&cube);
    device->EndScene();
    EXPECT_EQ(Pixel(32, 24) & 0xFFFFFF, 0xFFFFFFu);
    Begin(0xFF000000);
    multi.Draw();
    device->EndScene();
    EXPECT_EQ(Pixel(32, 24) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(MeshRenderTest, TextureShiftScalesTheDeviceTexture) {
    TextureManager m;
    Mesh a, b, c;
    ASSERT_EQ(a.LoadX("sample/mesh/bench10k.x", 1, &m), 1); // 256 x 256 picture
    plat::gfx::GpuTexture* gpu = a.textures[0]->GetGpuTexture();
    ASSERT_NE(gpu, nullptr);
    // Shift 1 halves the 256 picture to 128, and a full chain from 128 down to 1 has 8 levels. The
    // scrambled cube's 64 picture at shift 2 becomes 16.
    EXPECT_EQ(gpu->Width(), 128);
    EXPECT_EQ(gpu->Height(), 128);
    EXPECT_EQ(gpu->Levels(), 8);
    EXPECT_EQ(a.textures[0]->info.width, 256u); // the description is the file's
    ASSERT_EQ(b.LoadScrambledXScaled("sample/mesh/cube_s.x", 2, kDataFileKey, nullptr), 1);
    ASSERT_NE(b.textures[0]->GetGpuTexture(), nullptr);
    EXPECT_EQ(b.textures[0]->GetGpuTexture()->Width(), 16);
    ASSERT_EQ(c.LoadScrambledX("sample/mesh/cube_s.x", kDataFileKey, nullptr), 1);
    EXPECT_EQ(c.textures[0]->GetGpuTexture()->Width(), 64);
}

TEST_F(MeshRenderTest, Draw2DClampsAndRoundsItsColour) {
    Texture empty;
    Begin(0xFF000000);
    empty.Draw2D(0, 0, 16, 16, -0.2f, 0.5f, 1.0f, 1.5f);
    device->EndScene();
    // Red -0.2 clamps to 0, green 0.5 * 255 = 127.5 rounds up to 0x80, and alpha 1.5 clamps to
    // 0xFF.
    EXPECT_EQ(Pixel(8, 8), 0xFF0080FFu);
    EXPECT_EQ(Pixel(20, 8), 0xFF000000u);
    // A picture's top-left corner lands at (x, y).
    Texture picture;
    ASSERT_EQ(picture.LoadFile("sample/mesh/quad.bmp", kTextureDefault, kTextureDefault, 1, 0,
                               plat::gfx::PixelFormat::kUnknown, kPoolManaged, kTextureDefault, kTextureDefault, 0,
                               nullptr),
              1);
    // Point filtering keeps neighbouring texels from mixing, so the exact colour comparisons below
    // hold right beside the quad's edge.
    device->SetSamplerState(0, plat::gfx::SamplerState::kMinFilter, plat::gfx::kFilterPoint);
    device->SetSamplerState(0, plat::gfx::SamplerState::kMagFilter, plat::gfx::kFilterPoint);
    Begin(0xFF000000);
    picture.Draw2D(10, 10, 32, 32, 1, 1, 1, 1);
    device->EndScene();
    EXPECT_EQ(Pixel(11, 11), 0xFF00C000u); // green square first
    EXPECT_EQ(Pixel(27, 11), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(9, 9), 0xFF000000u);
}

TEST_F(MeshRenderTest, BlankRenderTargetReceivesDrawing) {
    Texture target;
    ASSERT_EQ(
        target.CreateBlank(16, 16, 1, plat::gfx::kUsageRenderTarget, plat::gfx::TextureFormat::kA8R8G8B8, kPoolDefault),
        1);
    target.SetAsRenderTarget();
    ASSERT_EQ(device->GetRenderTarget(), target.GetGpuTexture());
    device->Clear(plat::gfx::kClearTarget, 0xFFFF0000, 1, 0);
    // The back buffer has to be the target again before the texture is drawn from; otherwise it
    // would be source and destination at once.
    device->SetRenderTarget(device->BackBuffer());
    Begin(0xFF000000);
    target.Draw2D(0, 0, 16, 16, 1, 1, 1, 1);
    device->EndScene();
    EXPECT_EQ(Pixel(8, 8), 0xFFFF0000u);
}

TEST_F(MeshRenderTest, MeshReleasedOnALoaderThreadFreesItsDeviceObjectsOnTheMainThread) {
    TextureManager m;
    auto mesh = std::make_unique<Mesh>();
    ASSERT_EQ(mesh->LoadX("sample/mesh/cube.x", 0, &m), 1);
    Begin(0xFF000000);
    mesh->Draw(); // makes the device buffers and the texture
    device->EndScene();
    std::thread loader([&] {
        EXPECT_FALSE(OnDeviceThread());
        mesh.reset();
    });
    // Joining first makes the mesh's release complete before the manager is examined, so the two
    // threads never touch it at the same time.
    loader.join();
    EXPECT_TRUE(m.Names().empty());
    EXPECT_TRUE(OnDeviceThread());
    // Called on the device thread once the loader has finished, to carry out the device releases
    // that were put off.
    FlushDeferredReleases();
}

TEST_F(MeshRenderTest, LoadOptionsReachTheDeviceTexture) {
    // The cube's picture: 16 x 16 squares of orange and dark blue, orange first.
    Texture keyed;
    // Asking for 32 x 32 halves the 64 picture, so each square is 8 texels wide: column 2 falls in
    // the orange one and column 10 in the blue one.
    ASSERT_EQ(keyed.LoadFile("sample/mesh/cube.png", 32, 32, 1, 0, plat::gfx::PixelFormat::kUnknown, kPoolManaged,
                             kTextureDefault, kTextureDefault, 0xFFFF8000, nullptr),
              1);
    plat::gfx::GpuTexture* gpu = keyed.GetGpuTexture();
    ASSERT_NE(gpu, nullptr);
    ASSERT_EQ(gpu->Width(), 32);
    EXPECT_EQ(gpu->Levels(), 1);
    std::vector<uint32_t> texels(32 * 32);
    ASSERT_TRUE(gpu->Read(texels.data()));
    EXPECT_EQ(texels[2 * 32 + 2], 0u);           // orange is the colour key
    EXPECT_EQ(texels[2 * 32 + 10], 0xFF002080u); // blue stays
    EXPECT_EQ(keyed.rect.right, 64);             // the rectangle is the file's

    // A DDS cube map becomes a cube texture.
    std::vector<uint8_t> dds(128, 0);
    // Each pair is a byte offset and a 32-bit value, stored low byte first by the loop below
    // whatever the host's own byte order.
    const uint32_t header[][2] = {{0, 0x20534444}, {4, 124},    {8, 0x1007},       {12, 4},       {16, 4},
                                  {28, 1},         {76, 32},    {80, 0x41},        {88, 32},      {92, 0xFF0000},
                                  {96, 0xFF00},    {100, 0xFF}, {104, 0xFF000000}, {108, 0x1000}, {112, 0xFE00}};
    for (const auto& [at, value] : header) {
        for (int i = 0; i < 4; ++i)
            dds[at + i] = uint8_t(value >> (8 * i));
    }
    // The pixel data is six faces of 16 texels at 4 bytes each, 384 bytes after the 128-byte
    // header.
    dds.resize(128 + 6 * 16 * 4, 0x7F);
    Texture cube;
    ASSERT_EQ(cube.LoadMemory(dds.data(), uint32_t(dds.size())), 1);
    EXPECT_EQ(cube.info.resourceType, plat::gfx::ResourceType::kCubeTexture);
    ASSERT_NE(cube.GetGpuTexture(), nullptr);
    EXPECT_EQ(cube.GetGpuTexture()->Kind(), plat::gfx::TextureKind::kCube);
}
