// Cost of loading a 10,000-face X mesh with its texture (text and binary files) and of ray queries against it.
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture_manager.h"

#include <benchmark/benchmark.h>

namespace {

void LoadMesh(benchmark::State& state, const char* file) {
    for (auto _ : state) {
        TextureManager manager;
        Mesh mesh;
        if (!mesh.LoadX(file, 0, &manager)) {
            state.SkipWithError("sample mesh missing");
            return;
        }
        mesh.ComputeBounds();
        mesh.BuildCollisionTriangles();
        benchmark::DoNotOptimize(mesh.faceCount);
    }
}

void BM_LoadTextMesh(benchmark::State& state) {
    LoadMesh(state, "sample/mesh/bench10k.x");
}
BENCHMARK(BM_LoadTextMesh)->Unit(benchmark::kMillisecond);

void BM_LoadBinaryMesh(benchmark::State& state) {
    LoadMesh(state, "sample/mesh/bench10k_bin.x");
}
BENCHMARK(BM_LoadBinaryMesh)->Unit(benchmark::kMillisecond);

// 10,000 downward rays spread over the 100 x 50 grid, each tested against every triangle.
void BM_TenThousandRays(benchmark::State& state) {
    Mesh mesh;
    if (!mesh.LoadX("sample/mesh/bench10k_bin.x", -1, nullptr)) {
        state.SkipWithError("sample mesh missing");
        return;
    }
    mesh.BuildCollisionTriangles();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < 10000; ++i) {
            const plat::math::Vec3 origin{float(i % 100) + 0.37f, 5, float(i / 100 % 50) + 0.61f};
            float distance = 0;
            uint32_t triangle = 0;
            hits += mesh.IntersectRay(origin, {0, -1, 0}, &distance, &triangle);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_TenThousandRays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
