// One battle step without drawing: the generated city stage set up by the battle set-up, ten generated robots five a
// side walking, turning and jumping on scripted controls, every frame task (keys, world update with removals,
// collisions, camera, listener, timers) run by the scene's own step; and the same step with twenty robots ten a side
// flown by the computer pilot at the top level, firing their weapons at each other.
#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/os/message_box.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kScriptedRobots = 10;
constexpr int kComputerRobots = 20;
constexpr int kMaxRobots = kComputerRobots;
constexpr int32_t kComputerLevel = 10;
constexpr int kComputerWarmFrames = 600;
constexpr uint32_t kSeed = 4242;

class Battle {
public:
    // Scripted robots are driven by the controls of Step; computer robots think for themselves.
    Battle(int robots, bool computer) : count_(robots) {
        App& app = GetApp();
        const char* game = std::getenv("GAME_DIR");
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game ? game : ".");
        app.FillFolderLists();
        app.width = 1024;
        app.height = 768;
        app.far = 5;
        app.gameMode = kGameModeSurvival;
        app.demoPlay = 0;
        app.stageIndex = 0;
        app.battleRobots[0] = 0;
        app.battleRobots[1] = app.battleRobots[2] = app.battleRobots[3] = -1;
        scene_ = new BattleScene();
        scene_->frameStep = &BattleScene::Step;
        app.scene = scene_;
        scene_->Setup();
        scene_->combatants.Reset();
        for (Combatant*& unit : scene_->units)
            unit = nullptr;
        const int32_t control = computer ? kControlComputer : kControlNetwork;
        for (int i = 0; i < count_; ++i) {
            const int team = i % 2;
            // Ten robots stand 20 apart along their line, twenty 10 apart: the same front.
            const float x = 1450 + float(kScriptedRobots * 20 / count_) * float(i / 2), z = team ? 1530.0f : 1470.0f;
            robots_[i] = scene_->CreateRobot(i % app.robotFolders.count, x, 20, z, 1.0f, team, control, team,
                                             team ? 180.0f : 0.0f);
            robots_[i]->active = 1;
            if (computer)
                robots_[i]->level = kComputerLevel;
        }
        scripted_ = !computer;
        scene_->units[0] = robots_[0];
        app.renderThisFrame = 0;
    }
    ~Battle() {
        GetApp().scene = nullptr;
        delete scene_;
    }

    void Step() {
        for (int i = 0; scripted_ && i < count_; ++i) {
            const int t = frame_ + 37 * i;
            static const uint8_t kSquare[4] = {8, 6, 2, 4};
            ControlInput& in = robots_[i]->netInput;
            in = ControlInput{};
            in.direction = (t / 40) % 5 == 4 ? 5 : kSquare[(t / 40) % 4];
            in.buttons[0] = t % 150 < 30 ? 1 : 0;
        }
        scene_->Step();
        ++frame_;
    }
    int32_t Alive() const {
        int32_t n = 0;
        for (int i = 0; i < count_; ++i)
            n += robots_[i]->lifeState == kLifeAlive ? 1 : 0;
        return n;
    }

private:
    BattleScene* scene_ = nullptr;
    int count_ = 0;
    bool scripted_ = true;
    Robot* robots_[kMaxRobots] = {};
    int frame_ = 0;
};

void BM_BattleStepUndrawnTenRobots(benchmark::State& state) {
    plat::os::SetMessageBoxSink([](const char*, const char*) {});
    Battle battle(kScriptedRobots, false);
    // Past the landing, into the steady walk.
    for (int i = 0; i < 120; ++i)
        battle.Step();
    for (auto _ : state)
        battle.Step();
    state.counters["alive"] = double(battle.Alive());
}
BENCHMARK(BM_BattleStepUndrawnTenRobots)->Unit(benchmark::kMicrosecond);

// Past the banner and the approach, into the exchange of fire; the effects and shots it leaves are part of the cost.
void BM_BattleStepUndrawnTwentyComputerRobots(benchmark::State& state) {
    plat::os::SetMessageBoxSink([](const char*, const char*) {});
    RandomSeed(kSeed);
    Battle battle(kComputerRobots, true);
    for (int i = 0; i < kComputerWarmFrames; ++i)
        battle.Step();
    for (auto _ : state)
        battle.Step();
    state.counters["alive"] = double(battle.Alive());
}
BENCHMARK(BM_BattleStepUndrawnTwentyComputerRobots)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
