// Cost per call of the hot maths operations: matrix product, inverse, point transforms and slerp.
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace plat::math;

namespace {

// Times four maths operations on fixed inputs. Three of the benchmarks start from one sample
// matrix that mixes scaling, rotation and translation, so the operands have no trivial form; the
// slerp run blends two fixed rotations instead. Results go through DoNotOptimize, without which
// the compiler could drop work that nothing reads.
constexpr int kPointCount = 1000;

Matrix SampleMatrix() {
    return MatrixScaling(1.5f, 0.5f, 2) * MatrixRotationAxis({1, 2, 3}, 0.7f) * MatrixTranslation(4, -5, 6);
}

void BM_MatrixMultiply(benchmark::State& state) {
    Matrix a = SampleMatrix();
    const Matrix b = MatrixRotationY(0.01f);
    for (auto _ : state) {
        // The product feeds the next call, so each multiplication has to wait for the one before
        // it and calls cannot overlap.
        a = MatrixMultiply(a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state) {
    const Matrix m = SampleMatrix();
    Matrix inv;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatrixInverse(&inv, m));
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_MatrixInverse);

void BM_TransformCoord1000Points(benchmark::State& state) {
    std::vector<Vec3> points(kPointCount);
    for (int i = 0; i < kPointCount; ++i)
        points[i] = {static_cast<float>(i), static_cast<float>(i % 7), static_cast<float>(i % 13)};
    std::vector<Vec3> out(kPointCount);
    const Matrix m = SampleMatrix() * MatrixPerspectiveFovLH(1.0f, 1.333f, 0.1f, 40.0f);
    for (auto _ : state) {
        for (int i = 0; i < kPointCount; ++i)
            out[i] = TransformCoord(points[i], m);
        benchmark::DoNotOptimize(out.data());
        // DoNotOptimize exposes the buffer's address and this makes its contents count as read, so
        // the stores of each pass must really happen.
        benchmark::ClobberMemory();
    }
    // Makes the reported rate one per point, not one per pass of 1000.
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_TransformCoord1000Points);

void BM_QuaternionSlerp(benchmark::State& state) {
    const Quaternion a = QuaternionRotationAxis({0, 1, 0}, 0.3f);
    const Quaternion b = QuaternionRotationAxis({1, 1, 0}, 2.1f);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QuaternionSlerp(a, b, t));
        // Sweeps t upward in steps of 0.001 and restarts at 0 once it has reached 1, so the timing
        // averages over the whole blend.
        t = t < 1 ? t + 0.001f : 0;
    }
}
BENCHMARK(BM_QuaternionSlerp);

} // namespace

BENCHMARK_MAIN();
