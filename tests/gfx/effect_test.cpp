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

std::string EffectPath() {
    const char* dir = std::getenv("GAME_DIR");
    return std::string(dir ? dir : ".") + "/data/HLSL.fx";
}

class EffectTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        std::string log;
        fx = Effect::Load(*device, EffectPath(), &log);
        ASSERT_TRUE(fx) << log;
    }
    std::unique_ptr<Effect> fx;
};

TEST_F(EffectTest, EveryTechniqueCompilesAndEveryParameterResolves) {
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
    EXPECT_EQ(fx->GetParameterByName("NoSuchThing"), kNoHandle);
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
    std::string log;
    EXPECT_FALSE(Effect::Load(*device, "no/such/file.fx", &log));
    EXPECT_NE(log.find("cannot open"), std::string::npos);
}

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

TEST_F(EffectTest, BasicTechniqueLightsTheTexturedMesh) {
    const plat::math::Matrix proj = gfxtest::PerspectiveFovLH(1.0471976f, float(kWidth) / kHeight, 0.1f, 100.0f);
    fx->SetMatrix("mW", plat::math::Matrix());
    fx->SetMatrix("mWV", plat::math::Matrix());
    fx->SetMatrix("mWVP", proj);
    const float dir[3] = {0, -0.8660254f, 0.5f}; // N.L = 0.5 for a face toward the camera
    fx->SetValue("LightDir", dir, sizeof dir);
    fx->SetVector("Diffuse", {0.8f, 0.4f, 0.2f, 1});
    fx->SetVector("Ambient", {0.1f, 0.1f, 0.1f, 1});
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
    const MeshVertex small[4] = {{-0.1f, 1, 3, 0, 0, -1, 0, 0},
                                 {0.1f, 1, 3, 0, 0, -1, 1, 0},
                                 {-0.1f, 0.8f, 3, 0, 0, -1, 0, 1},
                                 {0.1f, 0.8f, 3, 0, 0, -1, 1, 1}};
    device->DrawUp(PrimitiveType::kTriangleStrip, 2, small, sizeof(MeshVertex));
    fx->EndPass();
    fx->End();
    const uint32_t p = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_CHANNEL_NEAR(p, 16, (0.8f * 0.5f + 0.1f) * 255, 2);
    EXPECT_CHANNEL_NEAR(p, 8, (0.4f * 0.5f + 0.1f) * 255, 2);
    EXPECT_CHANNEL_NEAR(p, 0, (0.2f * 0.5f + 0.1f) * 0x80, 2);
    int brighter = 0;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight / 2; ++y)
            if (gfxtest::Channel(Pixel(x, y), 16) > 200)
                ++brighter;
    EXPECT_GT(brighter, 0);
}

TEST_F(EffectTest, EndRestoresStatesAndNestedBeginIsIgnored) {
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
    EXPECT_FALSE(fx->BeginPass(0));
}

TEST_F(EffectTest, BloomPassFiltersTheInputIntoTheTarget) {
    auto input = device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    auto output = device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
    device->SetRenderTarget(input.get());
    device->Clear(kClearTarget, 0xFF604020, 1.0f, 0);
    device->SetRenderTarget(output.get());
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    const plat::math::Vec4 offsets[3] = {{-0.007f, 0, 0, 0}, {0, 0, 0, 0}, {0.007f, 0, 0, 0}};
    const float weights[3] = {0.35f, 0.35f, 0.35f};
    fx->SetVectorArray("SampleOffset", offsets, 3);
    fx->SetFloatArray("SampleWeight", weights, 3);
    fx->SetTexture("InputTex", input.get());
    ASSERT_TRUE(fx->SetTechnique("Bloom"));
    const int passes = fx->Begin();
    for (int p = 0; p < passes; ++p) {
        fx->BeginPass(p);
        DrawScreenQuad(*device, nullptr, 0, 0, 16, 16, 0xFFFFFFFF);
        fx->EndPass();
    }
    fx->End();
    std::vector<uint32_t> px(256);
    ASSERT_TRUE(output->Read(px.data()));
    EXPECT_CHANNEL_NEAR(px[8 * 16 + 8], 16, 0x60 * 1.05f, 2);
    EXPECT_CHANNEL_NEAR(px[8 * 16 + 8], 8, 0x40 * 1.05f, 2);
    EXPECT_CHANNEL_NEAR(px[0], 0, 0x20 * 1.05f, 2);
    device->SetRenderTarget(nullptr);
}

TEST_F(EffectTest, SettersConvertAndIgnoreUnknownHandles) {
    fx->SetInt("SHADOW_TEX_SIZE", 512);
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("SHADOW_TEX_SIZE")), std::vector<float>{512});
    fx->SetFloat("SHADOW_TEX_SIZE", 256.0f);
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("SHADOW_TEX_SIZE")), std::vector<float>{256});
    const float three[3] = {1, 2, 3};
    fx->SetValue("LightDir", three, sizeof three);
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("LightDir")), (std::vector<float>{1, 2, 3}));
    fx->SetVector("LightDir", {4, 5, 6, 7}); // a vector fills only the three components
    EXPECT_EQ(fx->GetFloats(fx->GetParameterByName("LightDir")), (std::vector<float>{4, 5, 6}));
    fx->SetFloat(kNoHandle, 1.0f);
    fx->SetMatrix("NoSuchThing", plat::math::Matrix());
    EXPECT_FALSE(fx->SetTechnique("NoSuchTechnique"));
    EXPECT_EQ(fx->GetTechnique(), 0);
}

} // namespace
