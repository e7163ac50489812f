// Draw throughput of a typical battle frame on the software renderer: 1,000 textured quads through the sprite,
// and 200 lit meshes through the effect. Measured by wall time: the renderer draws on threads of its own.
#include "client/engine/render/graphics_manager.h"

#include "platform/gfx/device.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace plat::gfx;

constexpr int kW = 1024, kH = 768;

// Both benchmarks share one of these. Members are destroyed in reverse order, so the buffers and
// pictures go before the GraphicsManager whose device made them, and the window goes last; keep
// that order when adding members.
struct Scene {
    std::unique_ptr<plat::window::Window> window;
    GraphicsManager gm;
    std::vector<std::unique_ptr<GpuTexture>> pictures;
    std::unique_ptr<VertexBuffer> vb;
    std::unique_ptr<IndexBuffer> ib;
    int triangles = 0;
    bool ok = false;
};

// The field order must match the position, normal and one texture coordinate pair named in SetFvf,
// and sizeof this struct is the stream stride.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The flag ok turns true only after the last buffer is made, so the early return for a missing
// window or failed Init leaves it false and the benchmarks skip with an error.
void Setup(Scene& r) {
    {
        r.window = plat::window::Window::Create("bench", 0, 0, kW, kH, 0);
        if (!r.window || !r.gm.Init(r.window.get(), kW, kH, false))
            return;
        const char* dir = std::getenv("GAME_DIR");
        r.gm.LoadEffect((std::string(dir ? dir : ".") + "/data/HLSL.fx").c_str());
        r.gm.SetDefaultStates();
        Device& d = *r.gm.device;
        for (uint32_t colour : {0xFFFF8080u, 0xFF80FF80u, 0xFF8080FFu, 0xFFFFFFFFu}) {
            std::vector<uint32_t> px(32 * 32, colour);
            auto t = d.CreateTexture(32, 32, 1, TextureFormat::kA8R8G8B8);
            t->Upload(0, 0, px.data(), px.size() * 4);
            r.pictures.push_back(std::move(t));
        }
        // A robot part sized mesh: a 16 x 16 sphere (480 triangles).
        std::vector<MeshVertex> v;
        std::vector<uint16_t> idx;
        constexpr int kSlices = 16, kStacks = 16;
        // Both loops include their end value, giving 17 x 17 = 289 vertices: the seam column is
        // stored twice so that u can run from 0 to 1 without wrapping back.
        for (int i = 0; i <= kStacks; ++i)
            for (int j = 0; j <= kSlices; ++j) {
                const float p = 3.14159265f * i / kStacks, t = 6.2831853f * j / kSlices;
                // With radius 1 around the origin the normal is also the position, hence its
                // double use in the vertex.
                const float nx = std::sin(p) * std::cos(t), ny = std::cos(p), nz = std::sin(p) * std::sin(t);
                v.push_back({nx, ny, nz, nx, ny, nz, float(j) / kSlices, float(i) / kStacks});
            }
        for (int i = 0; i < kStacks; ++i)
            for (int j = 0; j < kSlices; ++j) {
                // Here a is a grid corner and b the one a row further on, 17 vertices later. For i
                // = 1, j = 2 they are 19 and 36, giving triangles 19, 20, 36 and 36, 20, 37.
                const uint16_t a = uint16_t(i * (kSlices + 1) + j), b = uint16_t(a + kSlices + 1);
                idx.insert(idx.end(), {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)});
            }
        r.vb = d.CreateVertexBuffer(v.size() * sizeof(MeshVertex), v.data());
        r.ib = d.CreateIndexBuffer(idx.size() * 2, false, idx.data());
        // This counts 512 triangles, 32 more than have any real area, because one triangle of each
        // quad touching a pole collapses there.
        r.triangles = static_cast<int>(idx.size() / 3);
        r.ok = true;
    }
}

Scene& GetScene() {
    static Scene s;
    // The static initialiser runs Setup once, on the first call, and a failed Setup is not tried
    // again.
    static const bool ready = (Setup(s), true);
    (void)ready;
    return s;
}

void BM_SpriteThousandQuads(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ok) {
        state.SkipWithError("no device");
        return;
    }
    Device& d = *s.gm.device;
    for (auto _ : state) {
        d.Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        s.gm.sprite->Begin(Sprite::kAlphaBlend);
        for (int i = 0; i < 1000; ++i) {
            // Runs of a few quads per picture, as effects and HUD pieces come.
            GpuTexture* t = s.pictures[static_cast<size_t>(i / 8) % s.pictures.size()].get();
            // The remainders scatter the quads while keeping a 32 pixel picture inside the target:
            // i = 100 lands at 3700 % 992 = 724 and 5300 % 736 = 148.
            const plat::math::Vec3 at{static_cast<float>((i * 37) % (kW - 32)),
                                      static_cast<float>((i * 53) % (kH - 32)), 0};
            s.gm.sprite->Draw(t, nullptr, nullptr, &at, 0xC0FFFFFF);
        }
        s.gm.sprite->End();
        // Finish stays inside the timed loop because the renderer draws on its own threads;
        // without it an iteration could end with drawing still pending.
        d.Finish();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["quads/s"] = benchmark::Counter(double(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpriteThousandQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EffectTwoHundredMeshes(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ok) {
        state.SkipWithError("no device");
        return;
    }
    Device& d = *s.gm.device;
    GraphicsManager& gm = s.gm;
    // Dividing by the aspect ratio of 4:3 gives about 0.975 across against 1.3 up, so spheres stay
    // round.
    gm.projection.m[0][0] = 1.3f / (float(kW) / kH);
    gm.projection.m[1][1] = 1.3f;
    gm.projection.m[2][2] = 1.0001f;
    // This copies z into w for the perspective divide, which is why the last diagonal element is
    // cleared below.
    gm.projection.m[2][3] = 1;
    gm.projection.m[3][2] = -0.1f;
    gm.projection.m[3][3] = 0;
    Material m;
    m.diffuse = m.ambient = {0.8f, 0.8f, 0.8f, 1};
    m.specular = {1, 1, 1, 1};
    m.power = 20;
    gm.effect->SetTechnique(gm.techniques[0]);
    for (auto _ : state) {
        d.Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        d.SetFvf(kFvfXyz | kFvfNormal | kFvfTex1);
        d.SetStreamSource(s.vb.get(), 0, sizeof(MeshVertex));
        d.SetIndices(s.ib.get());
        gm.effectPasses = gm.effect->Begin();
        for (int i = 0; i < 200; ++i) {
            plat::math::Matrix w;
            w.m[0][0] = w.m[1][1] = w.m[2][2] = 0.4f;
            // Twenty columns by ten rows, centred on the origin: i = 47 is column 7, row 2, so x =
            // -2.5 and y = -2.5. At scale 0.4 a sphere is 0.8 wide, leaving gaps at a spacing of
            // 1.
            w.m[3][0] = float(i % 20) - 9.5f;
            w.m[3][1] = float(i / 20) - 4.5f;
            w.m[3][2] = 14;
            gm.SetEffectMatrices(w);
            gm.SetEffectMaterial(m);
            // The picture changes with every mesh, unlike the sprite's runs of eight.
            gm.effect->SetTexture(gm.paramMeshTex, s.pictures[static_cast<size_t>(i) % s.pictures.size()].get());
            for (int p = 0; p < gm.effectPasses; ++p) {
                gm.effect->BeginPass(p);
                d.DrawIndexedPrimitive(PrimitiveType::kTriangleList, 0, 0, s.triangles);
                gm.effect->EndPass();
            }
        }
        gm.effect->End();
        d.Finish();
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // kIsRate divides the total by the elapsed time, which UseRealTime makes wall time: 50
    // iterations in half a second report 20,000 meshes a second.
    state.counters["meshes/s"] = benchmark::Counter(double(state.iterations()) * 200, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EffectTwoHundredMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
