// Effects: the generated effect file compiles with every technique and parameter, errors come with their log,
// techniques draw what their users need, and Begin/End keep the device states as they were.
#include "gfx_fixture.h"

#include "platform/gfx/draw2d.h"
#include "platform/gfx/effect.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;
using gfxtest::kHeight;
using gfxtest::kWidth;

// Without GAME_DIR the effect is looked for below the current directory.
std::string EffectPath() {
    const char* dir = std::getenv("GAME_DIR");
    return std::string(dir ? dir : ".") + "/data/HLSL.fx";
}

class EffectTest : public DeviceTest {
protected:
    // Each test loads its own Effect, so parameters and the chosen technique start fresh, while
    // the device behind it is the shared one.
    void SetUp() override {
        DeviceTest::SetUp();
        std::string log;
        fx = Effect::Load(*device, EffectPath(), &log);
        ASSERT_TRUE(fx) << log;
    }
    std::unique_ptr<Effect> fx;
};

TEST_F(EffectTest, EveryTechniqueCompilesAndEveryParameterResolves) {
    // The strings are lookup keys and must match the effect file letter for letter, including the
    // spelling of "SpecluarOnly".
    for (const char* t : {"Basic", "Reflection", "Toon", "ShadowMap", "ShadowMapScene", "Bloom", "SpecluarOnly"})
        EXPECT_NE(fx->GetTechniqueByName(t), kNoHandle) << t;
    // The first three are selected by index.
    EXPECT_EQ(fx->GetTechniqueByName("Basic"), 0);
    EXPECT_EQ(fx->GetTechniqueByName("Reflection"), 1);
    EXPECT_EQ(fx->GetTechniqueByName("Toon"), 2);
    for (const char* p : {"mW",           "mP",           "mWVP",       "mWV",
                          "LightDir",     "Ambient",      "Diffuse",    "Specular",
                          "Power",        "MeshTex",      "Reflection", "EnvTex",
                          "Eyepos",       "mLightWVP",    "mLightWVPB", "SHADOW_TEX_SIZE",
                          "ShadowTexel",  "Margin",       "ShadowTex",  "vFog",
                          "SampleOffset", "SampleWeight", "InputTex"})
        EXPECT_NE(fx->GetParameterByName(p), kNoHandle) << p;
    // This shows that a failed lookup really gives kNoHandle, without which the checks above would
    // prove nothing.
    EXPECT_EQ(fx->GetParameterByName("NoSuchThing"), kNoHandle);
    // Finding a name does not show that its program runs, so each technique is also selected by
    // index and its first pass opened. Begin returns the number of passes, which has to be at
    // least one.
    for (int t = 0; t < fx->TechniqueCount(); ++t) {
        ASSERT_TRUE(fx->SetTechnique(t));
        EXPECT_GE(fx->Begin(), 1) << fx->TechniqueName(t);
        EXPECT_TRUE(fx->BeginPass(0));
        fx->EndPass();
        fx->End();
    }
}

TEST_F(DeviceTest, BrokenEffectsComeBackWithTheirLog) {
    struct Case {
        const char* text;
        const char* inLog;
    } cases[] = {
        {"parameter float4 A\nbogus line\n", "line 2"},
        {"parameter float5 A\n", "unknown parameter type"},
        {"shader V vertex\n<<<\nvoid main() { gl_Position = vec4(0); }\n>>>\nshader F fragment\n<<<\n"
         "out vec4 o; void main() { o = undefinedThing; }\n>>>\ntechnique T\npass P\nvertex V\nfragment F\n",
         "technique T pass P"},
        {"shader V vertex\n<<<\nvoid main() {}\n", "no closing"},
        {"technique T\npass P\nstate CullMode sideways\n", "bad value"},
        {"", "no technique"},
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_FALSE(Effect::Parse(*device, c.text, &log));
        EXPECT_NE(log.find(c.inLog), std::string::npos) << log;
    }
    // A fresh log is used here, so text from the parse cases cannot satisfy the search for "cannot
    // open".
    std::string log;
    EXPECT_FALSE(Effect::Load(*device, "no/such/file.fx", &log));
    EXPECT_NE(log.find("cannot open"), std::string::npos);
}

// The path uses backslashes and different letter case from the data/HLSL.fx the other tests load,
// yet it must lead to the same file.
TEST_F(DeviceTest, EffectFileIsFoundByItsWindowsName) {
    const char* dir = std::getenv("GAME_DIR");
    // There is no fallback to the current directory here, and building a std::string from a null
    // pointer is undefined, so the test stops first.
    ASSERT_NE(dir, nullptr);
    std::string log;
    EXPECT_TRUE(Effect::Load(*device, std::string(dir) + "\\DATA\\hlsl.FX", &log)) << log;
}

// The field order follows kFvfXyz, kFvfNormal and kFvfTex1: position, normal, then one pair of
// texture coordinates. Draws pass sizeof(MeshVertex) as the stride, so a new or moved field needs
// a matching vertex format.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The expected colour in each channel is (diffuse x N.L + ambient) x texel. The three diffuse
// values differ so that swapped channels would show.
TEST_F(EffectTest, BasicTechniqueLightsTheTexturedMesh) {
    // The angle is 60 degrees, so at depth 4 the view reaches about 2.31 units up and down. The
    // quad of half size 1 covers the centre of the target but not its edges.
    const plat::math::Matrix proj = gfxtest::PerspectiveFovLH(1.0471976f, float(kWidth) / kHeight, 0.1f, 100.0f);
    fx->SetMatrix("mW", plat::math::Matrix());
    fx->SetMatrix("mWV", plat::math::Matrix());
    fx->SetMatrix("mWVP", proj);
    // The vector points the way the light travels, so it is negated before the dot product: normal
    // (0, 0, -1) with (0, 0.866, -0.5) gives 0.5.
    const float dir[3] = {0, -0.8660254f, 0.5f}; // N.L = 0.5 for a face toward the camera
    fx->SetValue("LightDir", dir, sizeof dir);
    fx->SetVector("Diffuse", {0.8f, 0.4f, 0.2f, 1});
    fx->SetVector("Ambient", {0.1f, 0.1f, 0.1f, 1});
    // A black specular colour keeps any highlight out of the expected sums.
    fx->SetVector("Specular", {0, 0, 0, 0});
    auto tex = device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8);
    const uint32_t texel = 0xFFFFFF80; // blue at half
    tex->Upload(0, 0, &texel, 4);
    fx->SetTexture("MeshTex", tex.get());
    ASSERT_TRUE(fx->SetTechnique("Basic"));
    const MeshVertex q[4] = {
        {-1, 1, 4, 0, 0, -1, 0, 0}, {1, 1, 4, 0, 0, -1, 1, 0}, {-1, -1, 4, 0, 0, -1, 0, 1}, {1, -1, 4, 0, 0, -1, 1, 1}};
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    device->SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
    ASSERT_EQ(fx->Begin(), 1);
    fx->BeginPass(0);
    device->DrawUp(PrimitiveType::kTriangleStrip, 2, q, sizeof(MeshVertex));
    // A value changed inside the pass reaches the next draw.
    fx->SetVector("Ambient", {0.5f, 0.5f, 0.5f, 1});
    // The second quad sits above the first on screen. At depth 3 its lower edge projects to 0.8 /
    // 1.73 = 0.46 of the half height, while the top of the large quad at depth 4 reaches 1 / 2.31
    // = 0.43. The centre pixel therefore keeps the colour drawn with the old ambient.
    const MeshVertex small[4] = {{-0.1f, 1, 3, 0, 0, -1, 0, 0},
                                 {0.1f, 1, 3, 0, 0, -1, 1, 0},
                                 {-0.1f, 0.8f, 3, 0, 0, -1, 0, 1},
                                 {0.1f, 0.8f, 3, 0, 0, -1, 1, 1}};
    device->DrawUp(PrimitiveType::kTriangleStrip, 2, small, sizeof(MeshVertex));
    fx->EndPass();
    fx->End();
    const uint32_t p = Pixel(kWidth / 2, kHeight / 2);
    // Red is 0.4 + 0.1 = 0.5, about 128; green is 0.2 + 0.1 = 0.3, about 77; blue is 0.1 + 0.1 =
    // 0.2 of the half-bright texel, about 26.
    EXPECT_CHANNEL_NEAR(p, 16, (0.8f * 0.5f + 0.1f) * 255, 2);
    EXPECT_CHANNEL_NEAR(p, 8, (0.4f * 0.5f + 0.1f) * 255, 2);
    EXPECT_CHANNEL_NEAR(p, 0, (0.2f * 0.5f + 0.1f) * 0x80, 2);
    // Only the small quad can pass 200: with the new ambient its red is (0.4 + 0.5) x 255, about
    // 230, against about 128 for the large one. The quad is just a few pixels wide, so the upper
    // half is searched instead of testing one fixed position.
    int brighter = 0;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight / 2; ++y)
            if (gfxtest::Channel(Pixel(x, y), 16) > 200)
                ++brighter;
    EXPECT_GT(brighter, 0);
}

TEST_F(EffectTest, EndRestoresStatesAndNestedBeginIsIgnored) {
    // The cull mode starts at a value different from the one the Bloom pass sets, otherwise a
    // missing restore could not be noticed.
    device->SetRenderState(RenderState::kCullMode, kCullCcw);
    device->SetRenderState(RenderState::kZEnable, 1);
    ASSERT_TRUE(fx->SetTechnique("Bloom"));
    ASSERT_EQ(fx->Begin(), 1);
    ASSERT_TRUE(fx->BeginPass(0));
    EXPECT_EQ(device->GetRenderState(RenderState::kCullMode), uint32_t(kCullNone));
    EXPECT_EQ(fx->Begin(), 1); // nested: the same pass count, nothing else
    fx->End();                 // its End leaves the outer one open
    EXPECT_EQ(device->GetRenderState(RenderState::kCullMode), uint32_t(kCullNone));
    fx->EndPass();
    fx->End();
    EXPECT_EQ(device->GetRenderState(RenderState::kCullMode), uint32_t(kCullCcw));
    EXPECT_EQ(device->GetRenderState(RenderState::kZEnable), 1u);
    fx->End(); // an unmatched End changes nothing
    // After the outer End no Begin is open, so opening a pass must fail.
    EXPECT_FALSE(fx->BeginPass(0));
}

TEST_F(EffectTest, BloomPassFiltersTheInputIntoTheTarget) {
    auto input = device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    auto output = device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    device->SetRenderTarget(input.get());
    device->Clear(kClearTarget, 0xFF604020, 1.0f, 0);
    device->SetRenderTarget(output.get());
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    // An offset of 0.007 is about a tenth of a texel on a picture 16 wide, so even at the border
    // the samples stay inside the picture.
    const plat::math::Vec4 offsets[3] = {{-0.007f, 0, 0, 0}, {0, 0, 0, 0}, {0.007f, 0, 0, 0}};
    const float weights[3] = {0.35f, 0.35f, 0.35f};
    fx->SetVectorArray("SampleOffset", offsets, 3);
    fx->SetFloatArray("SampleWeight", weights, 3);
    fx->SetTexture("InputTex", input.get());
    ASSERT_TRUE(fx->SetTechnique("Bloom"));
    const int passes = fx->Begin();
    for (int p = 0; p < passes; ++p) {
        fx->BeginPass(p);
        // No texture is passed to the quad, since the pass takes its picture from InputTex.
        DrawScreenQuad(*device, nullptr, 0, 0, 16, 16, 0xFFFFFFFF);
        fx->EndPass();
    }
    fx->End();
    std::vector<uint32_t> px(256);
    ASSERT_TRUE(output->Read(px.data()));
    // The three colours expected are 96 x 1.05 = 100.8, 64 x 1.05 = 67.2 and 32 x 1.05 = 33.6. The
    // last one is read at the corner, so the quad has to reach the very first pixel.
    EXPECT_CHANNEL_NEAR(px[8 * 16 + 8], 16, 0x60 * 1.05f, 2);
    EXPECT_CHANNEL_NEAR(px[8 * 16 + 8], 8, 0x40 * 1.05f, 2);
    EXPECT_CHANNEL_NEAR(px[0], 0, 0x20 * 1.05f, 2);
    // The output texture dies with this function, so it must not remain the render target of the
    // shared device.
    device->SetRenderTarget(nullptr);
}

TEST_F(EffectTest, SettersConvertAndIgnoreUnknownHandles) {
    fx->SetInt("SHADOW_TEX_SIZE", 512);
    // Values are read back as floats whichever setter stored them, so the integer 512 returns as
    // 512.0.
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("SHADOW_TEX_SIZE")), std::vector<float>{512});
    fx->SetFloat("SHADOW_TEX_SIZE", 256.0f);
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("SHADOW_TEX_SIZE")), std::vector<float>{256});
    const float three[3] = {1, 2, 3};
    fx->SetValue("LightDir", three, sizeof three);
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("LightDir")), (std::vector<float>{1, 2, 3}));
    fx->SetVector("LightDir", {4, 5, 6, 7}); // a vector fills only the three components
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("LightDir")), (std::vector<float>{4, 5, 6}));
    // Neither call has a parameter to write to. They only have to return without harm, so no check
    // follows them.
    fx->SetFloat(kNoHandle, 1.0f);
    fx->SetMatrix("NoSuchThing", plat::math::Matrix());
    EXPECT_FALSE(fx->SetTechnique("NoSuchTechnique"));
    // A failed SetTechnique leaves the earlier selection in place, here still the first technique.
    EXPECT_EQ(fx->GetTechnique(), 0);
}

} // namespace

namespace {

using namespace plat::gfx;
using gfxtest::kHeight;
using gfxtest::kWidth;

// Orthographic view along +z: x and y in -2..2 fill the target, depth 0 at z = 0 and 1 at z = 10.
plat::math::Matrix OrthoAlongZ() {
    return plat::math::MatrixOrthoLH(4, 4, 0, 10);
}

// The quad fills the full height of the OrthoAlongZ view and spans x0 to x1, so -2 to 0 is the
// left half of the target. Its normals face the viewer, and it sets the vertex format itself
// because other drawing may have changed it.
void DrawQuadAt(Device& d, float x0, float x1, float z) {
    const MeshVertex q[4] = {{x0, 2, z, 0, 0, -1, 0, 0},
                             {x1, 2, z, 0, 0, -1, 1, 0},
                             {x0, -2, z, 0, 0, -1, 0, 1},
                             {x1, -2, z, 0, 0, -1, 1, 1}};
    d.SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
    d.DrawUp(PrimitiveType::kTriangleStrip, 2, q, sizeof(MeshVertex));
}

// The technique, parameters and targets must be set before the call. The quad is drawn once in
// each pass, and Begin and End bracket the whole run so that device states come back afterwards.
void RunPasses(Effect& fx, Device& d, float x0, float x1, float z) {
    const int passes = fx.Begin();
    for (int p = 0; p < passes; ++p) {
        fx.BeginPass(p);
        DrawQuadAt(d, x0, x1, z);
        fx.EndPass();
    }
    fx.End();
}

// The scene is drawn twice with the same matrix: first the caster into a depth texture, then the
// receiver on the back buffer while it reads that texture. Light and camera share one view, so a
// column of the shadow texture matches the same column on screen.
TEST_F(EffectTest, ShadowMapDepthDarkensTheReceiverBehindTheCaster) {
    constexpr int kSize = 64;
    // The shadow texture is 64 x 64 and the back buffer 64 x 48, so it brings its own depth
    // surface instead of borrowing one of another size.
    auto shadow = device->CreateTexture(kSize, kSize, 1, TextureFormat::kR32F, kUsageOwnDepth);
    ASSERT_TRUE(shadow);
    const plat::math::Matrix light = OrthoAlongZ();
    // Clip space to texture space: u = x / 2 + 0.5, v = -y / 2 + 0.5.
    plat::math::Matrix lightBias = light;
    // Vectors are rows here, so columns 0, 1 and 3 produce clip x, y and w. For example, x = -2
    // gives clip x = -1 and u = 0, while y = 2 gives clip y = 1 and v = 0, the top row.
    for (int r = 0; r < 4; ++r) {
        const float x = light.m[r][0], y = light.m[r][1], w = light.m[r][3];
        lightBias.m[r][0] = x * 0.5f + w * 0.5f;
        lightBias.m[r][1] = -y * 0.5f + w * 0.5f;
    }
    fx->SetMatrix("mLightWVP", light);
    fx->SetMatrix("mLightWVPB", lightBias);
    fx->SetMatrix("mW", plat::math::Matrix());
    fx->SetMatrix("mWV", plat::math::Matrix());
    fx->SetMatrix("mWVP", light);
    fx->SetInt("SHADOW_TEX_SIZE", kSize);
    // The texel size is the reciprocal of the texture size, so both are derived from kSize and
    // have to change together.
    fx->SetFloat("ShadowTexel", 1.0f / kSize);
    fx->SetFloat("Margin", 0.001f);
    const float dir[3] = {0, 0, 1};
    fx->SetValue("LightDir", dir, sizeof dir);
    fx->SetVector("Diffuse", {1, 1, 1, 1});
    fx->SetVector("Ambient", {0, 0, 0, 1});

    // The caster covers the left half, two units in front of the receiver.
    device->SetRenderTarget(shadow.get());
    device->SetDepthSurface(shadow->OwnDepth());
    // White is the farthest depth, 1.0, so texels the caster does not touch shade nothing.
    device->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);
    ASSERT_TRUE(fx->SetTechnique("ShadowMap"));
    RunPasses(*fx, *device, -2, 0, 3);
    std::vector<uint32_t> depth(kSize * kSize);
    ASSERT_TRUE(shadow->Read(depth.data()));
    // Both reads are on row 32. Column 8 lies under the caster, whose depth is 3 / 10 = 0.3, and
    // column 56 lies outside it.
    EXPECT_NEAR(gfxtest::Channel(depth[32 * kSize + 8], 16), 0.3f * 255, 2); // caster depth
    EXPECT_EQ(gfxtest::Channel(depth[32 * kSize + 56], 16), 255);            // nothing: far

    // The back buffer and its depth have to be current again before the second pass, because that
    // pass samples the shadow texture and Pixel reads the back buffer.
    device->SetRenderTarget(device->BackBuffer());
    device->SetDepthSurface(device->BackBufferDepth());
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    fx->SetTexture("ShadowTex", shadow.get());
    ASSERT_TRUE(fx->SetTechnique("ShadowMapScene"));
    // The receiver at z = 5 has depth 0.5. On the left the stored 0.3 is nearer, so it is in
    // shadow; on the right the stored 1.0 is farther, so it is lit.
    RunPasses(*fx, *device, -2, 2, 5);
    const int shaded = gfxtest::Channel(Pixel(kWidth / 8, kHeight / 2), 16);
    const int lit = gfxtest::Channel(Pixel(kWidth * 7 / 8, kHeight / 2), 16);
    EXPECT_NEAR(lit, 255, 2);
    // In shadow 0.4 of the full light is expected to remain, about 102.
    EXPECT_NEAR(shaded, 0.4f * 255, 3);
}

TEST_F(EffectTest, ReflectionAddsTheEnvironmentOnlyWhenThereIsOne) {
    fx->SetMatrix("mW", plat::math::Matrix());
    fx->SetMatrix("mWV", plat::math::Matrix());
    fx->SetMatrix("mWVP", OrthoAlongZ());
    const float dir[3] = {0, 0, 1};
    fx->SetValue("LightDir", dir, sizeof dir);
    // Black diffuse removes the directional light, leaving ambient 0.25 x 255, about 64, as the
    // base to which the reflection is added.
    fx->SetVector("Diffuse", {0, 0, 0, 1});
    fx->SetVector("Ambient", {0.25f, 0.25f, 0.25f, 1});
    fx->SetVector("Eyepos", {0, 0, -10, 0});
    fx->SetFloat("Reflection", 0.5f);
    // The technique is chosen by index here, and 1 is Reflection.
    ASSERT_TRUE(fx->SetTechnique(1));
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    RunPasses(*fx, *device, -2, 2, 5);
    EXPECT_NEAR(gfxtest::Channel(Pixel(kWidth / 2, kHeight / 2), 8), 64, 2); // ambient only

    auto cube = device->CreateCubeTexture(4, 1, TextureFormat::kA8R8G8B8);
    ASSERT_TRUE(cube);
    // All six faces get the same green, so the result does not depend on which way the reflected
    // ray points.
    std::vector<uint32_t> face(16, 0xFF00FF00);
    for (int f = 0; f < 6; ++f)
        ASSERT_TRUE(cube->Upload(0, f, face.data(), face.size() * 4));
    fx->SetTexture("EnvTex", cube.get());
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    RunPasses(*fx, *device, -2, 2, 5);
    const uint32_t p = Pixel(kWidth / 2, kHeight / 2);
    // Reflection 0.5 of green 255 adds about 128 to the ambient 64. The cube has no red, so red
    // must stay at 64.
    EXPECT_NEAR(gfxtest::Channel(p, 8), 64 + 128, 2);
    EXPECT_NEAR(gfxtest::Channel(p, 16), 64, 2);
}

} // namespace

namespace {

using namespace plat::gfx;

// The test compares texture alpha 100 with the reference using greater-or-equal. At 200 the pixel
// is rejected and the black clear shows; at 100 the equal value passes.
TEST_F(EffectTest, EffectDrawingHonoursTheAlphaTest) {
    fx->SetMatrix("mW", plat::math::Matrix());
    fx->SetMatrix("mWV", plat::math::Matrix());
    fx->SetMatrix("mWVP", OrthoAlongZ());
    fx->SetVector("Ambient", {1, 1, 1, 1});
    auto tex = device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8);
    const uint32_t texel = 0x64FFFFFF; // alpha 100
    tex->Upload(0, 0, &texel, 4);
    fx->SetTexture("MeshTex", tex.get());
    device->SetRenderState(RenderState::kAlphaTestEnable, 1);
    device->SetRenderState(RenderState::kAlphaRef, 200);
    device->SetRenderState(RenderState::kAlphaFunc, kCmpGreaterEqual);
    for (const char* technique : {"Basic", "ShadowMapScene"}) {
        ASSERT_TRUE(fx->SetTechnique(technique));
        device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        RunPasses(*fx, *device, -2, 2, 5);
        EXPECT_EQ(Pixel(gfxtest::kWidth / 2, gfxtest::kHeight / 2), 0xFF000000u) << technique;
    }
    device->SetRenderState(RenderState::kAlphaRef, 100);
    // This run uses ShadowMapScene, the last technique of the loop. The target needs no new clear,
    // since the rejected draw left it black.
    RunPasses(*fx, *device, -2, 2, 5);
    EXPECT_NE(Pixel(gfxtest::kWidth / 2, gfxtest::kHeight / 2), 0xFF000000u);
}

} // namespace

namespace {

// The effect still has the texture set when its owner destroys it, and the draw must not use the
// dead object. Red would mean the old texel was read; white ambient over the substitute gives
// white.
TEST_F(EffectTest, DestroyedTextureParameterDrawsAsMissing) {
    fx->SetMatrix("mW", plat::math::Matrix());
    fx->SetMatrix("mWV", plat::math::Matrix());
    fx->SetMatrix("mWVP", OrthoAlongZ());
    fx->SetVector("Ambient", {1, 1, 1, 1});
    fx->SetVector("Diffuse", {0, 0, 0, 1});
    auto tex = device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8);
    const uint32_t red = 0xFFFF0000;
    tex->Upload(0, 0, &red, 4);
    fx->SetTexture("MeshTex", tex.get());
    tex.reset();
    ASSERT_TRUE(fx->SetTechnique("Basic"));
    device->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    RunPasses(*fx, *device, -2, 2, 5);
    EXPECT_EQ(Pixel(gfxtest::kWidth / 2, gfxtest::kHeight / 2), 0xFFFFFFFFu); // the white stand-in
}

} // namespace
