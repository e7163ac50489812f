// The battle world's hot paths: the sphere and ray queries against a generated stage (per call), and one update
// pass over 2,000 world objects with their ribbons, removals and replacements.
#include "client/engine/app/app.h"
#include "client/engine/files/scramble.h"
#include "client/world/battle_scene.h"
#include "client/world/sprite_object.h"
#include "client/engine/app/random.h"
#include "platform/math/matrix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQueryPoints = 4096;

// The city stage loaded once, as the set-up loads it.
BattleScene* Stage() {
    static std::unique_ptr<BattleScene> scene = [] {
        App& app = GetApp();
        const char* game = std::getenv("GAME_DIR");
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game ? game : ".");
        app.textureLevel = -1; // the queries need no pictures
        auto s = std::make_unique<BattleScene>();
        s->stage.Reset();
        s->stage.LoadMapScript((std::string(app.startDirectory) + "/map/City/Script.spt").c_str(), kDataFileKey);
        BuildMapGrid(*s);
        return s;
    }();
    return scene.get();
}

// Points across the playable square: among buildings, on streets and in parks, from the ground to roof height.
std::vector<plat::math::Vec3> QueryPoints() {
    std::vector<plat::math::Vec3> out;
    RandomSeed(12345);
    for (int i = 0; i < kQueryPoints; ++i) {
        const float x = 900 + float(RandomNext() % 120000) / 100.0f;
        const float z = 900 + float(RandomNext() % 120000) / 100.0f;
        const float y = float(RandomNext() % 600) / 100.0f;
        out.push_back({x, y, z});
    }
    return out;
}

// A robot's body sphere (radius 0.7) against the map.
void BM_CollideSphere(benchmark::State& state) {
    BattleScene* scene = Stage();
    if (scene->stage.hitMesh.CollisionCount() == 0) {
        state.SkipWithError("generated stage missing");
        return;
    }
    const std::vector<plat::math::Vec3> points = QueryPoints();
    size_t i = 0;
    int pushed = 0;
    for (auto _ : state) {
        const plat::math::Vec3& p = points[i++ % points.size()];
        BuildingNode* touched[5] = {};
        plat::math::Vec3 push;
        pushed += scene->CollideSphere(p.x, p.y, p.z, 0.7f, touched, &push);
        benchmark::DoNotOptimize(push);
    }
    state.counters["pushed"] = benchmark::Counter(double(pushed) / double(state.iterations()));
}
BENCHMARK(BM_CollideSphere);

// Shot trail segments (3 units along a random heading) and robots' ground rays, alternately.
void BM_RayQuery(benchmark::State& state) {
    BattleScene* scene = Stage();
    if (scene->stage.hitMesh.CollisionCount() == 0) {
        state.SkipWithError("generated stage missing");
        return;
    }
    const std::vector<plat::math::Vec3> points = QueryPoints();
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const plat::math::Vec3& p = points[i % points.size()];
        const plat::math::Vec3 end =
            (i & 1) ? plat::math::Vec3{p.x, p.y - 3, p.z} : plat::math::Vec3{p.x + 2.1f, p.y - 0.6f, p.z + 2.0f};
        ++i;
        float distance = 0;
        BuildingNode* building = nullptr;
        hits += scene->RayQuery(p, end, &distance, &building);
        benchmark::DoNotOptimize(distance);
    }
    state.counters["hit"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_RayQuery);

// A shot: flies along its forward axis leaving a 20-point ribbon, and after its life asks to go in 3 frames,
// launching its replacement, so the lists keep their size while objects come and go.
class BenchShot : public SpriteObject {
public:
    int32_t Update() override {
        trail.previous = trail.world;
        trail.world.m[3][2] += 0.5f;
        trail.AddPoint({trail.world.m[3][0], trail.world.m[3][1], trail.world.m[3][2]});
        if (++age < life)
            return 0;
        BenchShot* next = list->Create<BenchShot>(1);
        next->Launch(plat::math::Matrix{}, 0.2f, 20, kRibbonAdditive, nullptr, 0xFFFFFFFF);
        next->list = list;
        next->life = life;
        return 3;
    }
    WorldObjectList* list = nullptr;
    int life = 0;
    int age = 0;
};

void BM_UpdatePass2000(benchmark::State& state) {
    BattleScene scene;
    WorldObjectList* lists[3] = {&scene.attackObjects, &scene.effects, &scene.fieldObjects};
    for (int i = 0; i < 2000; ++i) {
        WorldObjectList* list = lists[i % 3];
        BenchShot* s = list->Create<BenchShot>(1);
        s->Launch(plat::math::MatrixTranslation(float(i), 2, 0), 0.2f, 20, kRibbonAdditive, nullptr, 0xFFFFFFFF);
        s->list = list;
        s->life = 60 + i % 120;
        s->age = i % 60;
    }
    for (auto _ : state)
        scene.UpdateWorldObjects();
    state.counters["objects"] =
        double(scene.attackObjects.Count() + scene.effects.Count() + scene.fieldObjects.Count());
}
BENCHMARK(BM_UpdatePass2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
