// Ten robots of the fixture type on a flat stage, five a side and locked on to each other, walking, turning and
// jumping on scripted controls: one battle frame of their updates and collisions.
#include "client/engine/app/app.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "tests/support/robot_folder.h"
#include "tools/datagen/x_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kRobots = 10;
constexpr char kFolder[] = "robo/benchframe";

// One ground square of a cell at height 0, as the stage's map pieces are loaded.
bool LoadGround(Mesh* mesh, const std::string& dir) {
    datagen::XMesh ground;
    ground.vertices = {
        {0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 30, 0, 1, 0, 0, 1}, {30, 0, 30, 0, 1, 0, 1, 1}, {30, 0, 0, 0, 1, 0, 1, 0}};
    ground.triangles = {0, 1, 2, 0, 2, 3};
    ground.faceMaterials = {0, 0};
    ground.materials = {{1, 1, 1, 1, 8, {0, 0, 0}, {0, 0, 0}, ""}};
    const std::string path = dir + "/ground.x";
    std::ofstream(path, std::ios::binary) << datagen::XText(ground);
    if (!mesh->LoadX(path.c_str(), -1, nullptr))
        return false;
    mesh->ComputeBounds();
    mesh->BuildCollisionTriangles();
    return true;
}

class Battle {
public:
    Battle() {
        char tmpl[] = "/tmp/korranth-bench-XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "";
        App& app = GetApp();
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", dir_.c_str());
        ok_ = testsupport::WriteRobotFolder(dir_ + "/" + kFolder);
        app.robotFolders.Set(0, kFolder);
        app.robotFolders.count = 1;
        scene_ = std::make_unique<BattleScene>();
        ok_ = ok_ && LoadGround(&scene_->stage.pieceHitMeshes[0], dir_);
        scene_->stage.rows[0].pieces[0] = 0;
        BuildMapGrid(*scene_);
        for (int i = 0; i < kRobots; ++i) {
            const int team = i % 2;
            const float x = 1450 + 20 * float(i / 2), z = team ? 1530 : 1470;
            robots_[i] = scene_->CreateRobot(0, x, 0, z, 1.0f, team, kControlNetwork, team, team ? 180.0f : 0.0f);
            robots_[i]->active = 1;
        }
    }
    ~Battle() {
        scene_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }

    void Frame() {
        // Each robot walks a square, jumping now and then, its own phase apart.
        for (int i = 0; i < kRobots; ++i) {
            const int t = frame_ + 37 * i;
            static const uint8_t kSquare[4] = {8, 6, 2, 4};
            ControlInput& in = robots_[i]->netInput;
            in = ControlInput{};
            in.direction = (t / 40) % 5 == 4 ? 5 : kSquare[(t / 40) % 4];
            in.buttons[0] = t % 150 < 30 ? 1 : 0;
        }
        scene_->UpdateWorldObjects();
        scene_->CollideWorldObjects();
        ++frame_;
    }

private:
    std::string dir_;
    bool ok_ = false;
    std::unique_ptr<BattleScene> scene_;
    Robot* robots_[kRobots] = {};
    int frame_ = 0;
};

void BM_TenRobotsUpdateAndCollide(benchmark::State& state) {
    Battle battle;
    if (!battle.ok()) {
        state.SkipWithError("the robot folder or the stage could not be made");
        return;
    }
    // Past the first spawn frames, into the steady walk.
    for (int i = 0; i < 120; ++i)
        battle.Frame();
    for (auto _ : state)
        battle.Frame();
}
BENCHMARK(BM_TenRobotsUpdateAndCollide)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
