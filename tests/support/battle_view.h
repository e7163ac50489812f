// A battle drawn by its own frame step for the tests and benchmarks of the render passes: the generated effect,
// stage, environment map and robots, the render targets and light matrices the set-up makes, a camera placed by
// hand, and a task after the passes that keeps the drawn frame.
#pragma once

#include "client/world/battle_scene.h"

#include <cstdint>
#include <memory>
#include <vector>

class Robot;

namespace testsupport {

constexpr int kBattleViewWidth = 1024;
constexpr int kBattleViewHeight = 768;

// The process's graphics manager on a hidden 1024 x 768 window with the generated effect file; made once.
bool EnsureBattleDevice();

struct BattleViewOptions {
    const char* stageFolder = "map/City"; // null: an empty stage
    int32_t shadowSize = 1024;            // 0: no shadow target and shadows off
    int32_t hdr = 1;
    int32_t far = 5;
    uint8_t disableShader = 0;
    // Keep every drawn frame for Draw to return (benchmarks measure the drawing alone).
    bool capture = true;
};

class BattleView {
public:
    // The start directory is GAME_DIR; the device must be up.
    explicit BattleView(const BattleViewOptions& options = {});
    ~BattleView();
    BattleView(const BattleView&) = delete;
    BattleView& operator=(const BattleView&) = delete;

    BattleScene& Scene() { return *scene_; }
    // A robot of the generated folder of that index at (x, 20, z), active, steered by direction (5: stands).
    Robot* AddRobot(int32_t type, float x, float z, float yawDegrees, int32_t colourSet, uint8_t direction = 5);
    // Battle frames without drawing: the world lists, then the sky and the scrolls as the battle update moves them.
    void Update(int frames);
    void LookAt(const plat::math::Vec3& eye, const plat::math::Vec3& target);
    // Behind and above the robot, looking past it.
    void Chase(Robot& robot, float back, float up);
    // One frame drawn by the scene's frame step; the back buffer as top-down rows of 0xAARRGGBB (empty without
    // capture).
    const std::vector<uint32_t>& Draw();
    // A battle of several robots, standing and walking, in a street of the city's centre, the camera behind the
    // first one.
    void StageStreetBattle();

    static uint32_t Pixel(const std::vector<uint32_t>& frame, int x, int y) {
        return frame[size_t(y) * kBattleViewWidth + size_t(x)];
    }

private:
    std::unique_ptr<BattleScene> scene_;
    std::vector<uint32_t>* frame_ = nullptr;
};

// Mean brightness (0-255, the mean of r, g and b) of a rectangle of a frame.
double MeanBrightness(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1);

} // namespace testsupport
