// One whole battle frame drawn on the software renderer at 1024 x 768: the generated city with six robots
// standing and walking, shadows and bloom on (and each off, to see what they cost), measured by wall time since
// the renderer works on threads of its own.
#include "tests/support/battle_view.h"

#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/device.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using testsupport::BattleView;
using testsupport::BattleViewOptions;

void DrawFrames(benchmark::State& state, const BattleViewOptions& options) {
    if (!testsupport::EnsureBattleDevice()) {
        state.SkipWithError("no device");
        return;
    }
    BattleView view(options);
    view.StageStreetBattle();
    plat::gfx::Device& d = *GetGraphicsManager().device;
    view.Draw(); // pictures and buffers go to the device at the first frame
    const uint64_t before = d.DrawCount();
    for (auto _ : state) {
        view.Draw();
        d.Finish();
    }
    state.counters["draws/frame"] = benchmark::Counter(double(d.DrawCount() - before) / double(state.iterations()));
}

void BM_BattleFrameShadowsAndBloom(benchmark::State& state) {
    BattleViewOptions o;
    o.capture = false;
    DrawFrames(state, o);
}
BENCHMARK(BM_BattleFrameShadowsAndBloom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BattleFrameNoShadows(benchmark::State& state) {
    BattleViewOptions o;
    o.capture = false;
    o.shadowSize = 0;
    DrawFrames(state, o);
}
BENCHMARK(BM_BattleFrameNoShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BattleFramePlain(benchmark::State& state) {
    BattleViewOptions o;
    o.capture = false;
    o.shadowSize = 0;
    o.hdr = 0;
    DrawFrames(state, o);
}
BENCHMARK(BM_BattleFramePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
