// The per-frame cost of the heaviest shots: 20 missile pod streams of 200 points each and 50 continuous beams
// of 200 points, updated and collided as the battle's world pass runs them (their sparkles included), over open
// ground and among the city's buildings.
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/continuous_beams.h"
#include "client/world/shots/missile_pod.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kStreams = 20;
constexpr int kBeams = 50;
constexpr int32_t kPoints = 200;
constexpr int32_t kForever = 1 << 30;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

std::unique_ptr<BattleScene> MakeScene(bool city) {
    App& app = GetApp();
    const char* game = std::getenv("GAME_DIR");
    std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game ? game : ".");
    app.textureLevel = -1; // nothing is drawn
    auto scene = std::make_unique<BattleScene>();
    if (city) {
        scene->stage.Reset();
        scene->stage.LoadMapScript((std::string(app.startDirectory) + "/map/City/Script.spt").c_str(), kDataFileKey);
        BuildMapGrid(*scene);
    }
    return scene;
}

// Streams and beams fanned out over the middle of the map at roof height, run until every ribbon holds 200
// points: streams straight or homing on nothing, beams grown to their full length.
void Fill(BattleScene& s) {
    RandomSeed(7);
    for (int i = 0; i < kStreams; ++i) {
        const plat::math::Matrix start = plat::math::MatrixRotationY(float(i) * 18.0f * plat::math::kDegToRad) *
                                         plat::math::MatrixTranslation(1650, 12, 1650);
        s.attackObjects.Create<MissilePod>(1)->Launch(start, 0.4f, kPoints, 0.5f, 0, kRibbonAdditive, nullptr, kWhite,
                                                      nullptr, nullptr, 10, 5, 0, 3, 5, kPoints, i % 2, kForever, 0,
                                                      nullptr, 0);
    }
    for (int i = 0; i < kBeams; ++i) {
        const plat::math::Matrix start = plat::math::MatrixRotationY(float(i) * 7.2f * plat::math::kDegToRad) *
                                         plat::math::MatrixTranslation(1620, 9, 1620);
        s.attackObjects.Create<ContinuousBeam>(1)->Launch(start, 0.3f, kPoints, 0.4f, 0, kRibbonAdditive, nullptr,
                                                          kWhite, nullptr, nullptr, 10, 5, 0.1f, 0, 6, kPoints, i % 2,
                                                          kForever, 0);
    }
    for (int f = 0; f < 250; ++f) {
        s.UpdateWorldObjects();
        s.CollideWorldObjects();
    }
}

void RunFrames(benchmark::State& state, bool city) {
    std::unique_ptr<BattleScene> scene = MakeScene(city);
    if (city && scene->stage.hitMesh.CollisionCount() == 0) {
        state.SkipWithError("generated stage missing");
        return;
    }
    Fill(*scene);
    for (auto _ : state) {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }
    int points = 0;
    for (WorldObject* o = scene->attackObjects.First(); !scene->attackObjects.IsEnd(o); o = o->next)
        if (auto* a = dynamic_cast<AttackObject*>(o))
            points += a->trail.count;
    state.counters["attackObjects"] = double(scene->attackObjects.Count());
    state.counters["shotPoints"] = double(points);
}

void BM_StreamsAndBeamsOpenGround(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_StreamsAndBeamsOpenGround)->Unit(benchmark::kMicrosecond);

void BM_StreamsAndBeamsInTheCity(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_StreamsAndBeamsInTheCity)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
