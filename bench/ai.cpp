// Twenty computer robots of the generated types on the generated City stage, ten a side around the survival
// spawn, each at level 10 with the computer pilot choosing its controls: one battle step of their updates and
// collisions (the frame's world update and collision passes).
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/files/scramble.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kRobots = 20;
constexpr uint32_t kSeed = 4242;
constexpr int kWarmFrames = 120;

class Battle {
public:
    Battle() {
        App& app = GetApp();
        const char* game = std::getenv("GAME_DIR");
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game ? game : ".");
        app.FillFolderLists();
        scene_ = std::make_unique<BattleScene>();
        scene_->stage.Reset();
        scene_->stage.LoadMapScript((std::string(app.startDirectory) + "/map/City/Script.spt").c_str(), kDataFileKey);
        BuildMapGrid(*scene_);
        RandomSeed(kSeed);
        const int types = app.robotFolders.count;
        for (int i = 0; i < kRobots && types > 0; ++i) {
            const int team = i % 2;
            const float x = 1480 + 4 * float(i / 2);
            const float z = team ? 1540 : 1460;
            Robot* r =
                scene_->CreateRobot(i % types, x, 20, z, 1.0f, team, kControlComputer, team, team ? 180.0f : 0.0f);
            r->level = 10;
            r->active = 1;
            robots_ += r->type && r->type->model.root ? 1 : 0;
        }
    }
    bool ok() const { return robots_ == kRobots && scene_->stage.hitMesh.CollisionCount() > 0; }

    void Step() {
        scene_->UpdateWorldObjects();
        scene_->CollideWorldObjects();
    }

private:
    std::unique_ptr<BattleScene> scene_;
    int robots_ = 0;
};

void BM_TwentyComputerRobotsStep(benchmark::State& state) {
    Battle battle;
    if (!battle.ok()) {
        state.SkipWithError("the generated robots or the City stage could not be loaded");
        return;
    }
    // Past the landing, into the fight.
    for (int i = 0; i < kWarmFrames; ++i)
        battle.Step();
    for (auto _ : state)
        battle.Step();
}
BENCHMARK(BM_TwentyComputerRobotsStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
