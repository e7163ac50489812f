// A generated robot on a generated stage, seen through its own chase camera as the battle draws a frame: a step
// dash, a boost dash, a saber swing, a knock-down and the get-up, each saved as build/actions_*.png. The robot
// model is drawn with the engine's model drawing and the dust and speed lines with the effects' own.
#include "generated_battle.h"

#include "world/stage_view.h"

#include "client/engine/assets/model_node.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/image_save.h"
#include "platform/math/vector.h"

#include <algorithm>

namespace actiontest {
namespace {

using plat::math::Vec3;

// The stage as the map passes draw it, then the robots and the effects; the frame is kept.
class ActionView : public Task {
public:
    void Draw3D() override {
        stage.scene = scene;
        stage.Draw3D();
        plat::gfx::Device* d = GetGraphicsManager().device.get();
        if (withRobots) {
            for (Robot* r : robots)
                r->lowerModel.Draw();
        }
        // The effect pass: unlit, blended, not writing depth.
        using plat::gfx::RenderState;
        d->SetRenderState(RenderState::kLighting, 0);
        d->SetRenderState(RenderState::kAlphaBlendEnable, 1);
        d->SetRenderState(RenderState::kZWriteEnable, 0);
        DrawWorldList(scene->effects);
        d->SetRenderState(RenderState::kZWriteEnable, 1);
        d->SetRenderState(RenderState::kAlphaBlendEnable, 0);
        d->SetRenderState(RenderState::kLighting, 1);
        d->Finish();
        frame = d->ReadBackBuffer();
    }

    worldtest::StageView stage;
    BattleScene* scene = nullptr;
    std::vector<Robot*> robots;
    bool withRobots = true;
    std::vector<uint32_t> frame;
};

class ActionPictures : public GeneratedBattle {
protected:
    void SetUp() override {
        GeneratedBattle::SetUp();
        App& app = GetApp();
        app.width = worldtest::kDeviceWidth;
        app.height = worldtest::kDeviceHeight;
        app.far = 5;
        app.renderThisFrame = 1;
        GetGraphicsManager().SetDefaultStates();
        scene.reset();
        scene = std::make_unique<BattleScene>();
        scene->stage.Reset();
        scene->stage.LoadMapScript((std::string(app.startDirectory) + "/map/City_tac/Script.spt").c_str(),
                                   kDataFileKey);
        BuildMapGrid(*scene);
        const struct {
            int32_t n;
            const char* file;
        } textures[] = {
            {6, "smokeline.png"}, {7, "laser2.bmp"}, {8, "burner.png"}, {9, "burner2.png"}, {11, "GSmoke.png"}};
        for (const auto& t : textures) {
            const std::string path = std::string(app.startDirectory) + "/Texture/" + t.file;
            ASSERT_EQ(scene->effectTextures[t.n].LoadScrambledFile(path.c_str(), 0, 0, 1, 0,
                                                                   plat::gfx::PixelFormat::kUnknown, kPoolManaged, 0, 0,
                                                                   0, nullptr, kDataFileKey),
                      1)
                << t.file;
        }
        view = scene->tasks.CreateOf<ActionView>(1);
        view->scene = scene.get();
    }

    // The middle of the first three-by-three block of cells, from the map's centre outwards along x, with ground
    // and no standing building: room to dash in.
    Vec3 OpenSpot() {
        const int row = kMapCells / 2;
        for (int step = 0; step < kMapCells / 2 - 2; ++step) {
            const int column = kMapCells / 2 + step;
            bool open = true;
            for (int dz = -1; dz <= 1 && open; ++dz)
                for (int dx = -1; dx <= 1 && open; ++dx)
                    open = scene->cells[(row + dz) * kMapCells + column + dx].buildings.Count() == 0;
            const float x = (float(column) + 0.5f) * kCellSize, z = (float(row) + 0.5f) * kCellSize;
            float nearest = 0;
            if (open && scene->RayQuery({x, 100, z}, {x, -100, z}, &nearest, nullptr))
                return {x, 100 - nearest, z};
        }
        ADD_FAILURE() << "no open ground";
        return {};
    }

    float GroundAt(float x, float z) {
        float nearest = 0;
        EXPECT_EQ(scene->RayQuery({x, 100, z}, {x, -100, z}, &nearest, nullptr), 1);
        return 100 - nearest;
    }

    void Controls(Robot* r, uint8_t d, std::initializer_list<int> held = {}) {
        r->netInput = ControlInput{};
        r->netInput.direction = d;
        for (int b : held)
            r->netInput.buttons[b - 1] = 1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs frames until the robot is in the state (at most `limit`); false when it never gets there.
    bool Until(Robot* r, BodyHandler state, int limit = 300) {
        for (int i = 0; i < limit && r->bodyHandler != state; ++i)
            Frame();
        return r->bodyHandler == state;
    }

    // Draws the frame from the robot's camera and saves it; checks that the robot stands out of the picture
    // where its body is projected.
    void Snap(Robot* r, const char* name) {
        scene->camera.previous = scene->camera.world;
        r->UpdateCamera();
        view->withRobots = false;
        ASSERT_EQ(scene->Step(), 0);
        const std::vector<uint32_t> bare = view->frame;
        view->withRobots = true;
        ASSERT_EQ(scene->Step(), 0);
        const std::vector<uint32_t>& full = view->frame;
        ASSERT_EQ(full.size(), size_t(worldtest::kDeviceWidth) * worldtest::kDeviceHeight);
        const std::string path = std::string(std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".") + "/" + name;
        EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), worldtest::kDeviceWidth, worldtest::kDeviceHeight, full.data()));
        // The body's place on the screen (the read-back rows run top down).
        const Vec3 body = plat::math::RowVec3(r->lowerBodyNode->world, 3);
        const Vec3 c = plat::math::TransformCoord(plat::math::TransformCoord(body, scene->camera.view),
                                                  GetGraphicsManager().projection);
        const int cx = int((c.x + 1) / 2 * worldtest::kDeviceWidth);
        const int cy = int((1 - c.y) / 2 * worldtest::kDeviceHeight);
        EXPECT_GT(cx, 100) << name;
        EXPECT_LT(cx, worldtest::kDeviceWidth - 100) << name;
        EXPECT_GT(cy, 60) << name;
        EXPECT_LT(cy, worldtest::kDeviceHeight - 60) << name;
        int changed = 0;
        for (int y = std::max(0, cy - 60); y < std::min(worldtest::kDeviceHeight, cy + 60); ++y)
            for (int x = std::max(0, cx - 60); x < std::min(worldtest::kDeviceWidth, cx + 60); ++x)
                changed +=
                    bare[size_t(y) * worldtest::kDeviceWidth + x] != full[size_t(y) * worldtest::kDeviceWidth + x];
        EXPECT_GT(changed, 1500) << name << ": the robot hardly shows";
    }

    ActionView* view = nullptr;
};

TEST_F(ActionPictures, StepBoostDashSwingKnockDownAndGetUpFromTheChaseCamera) {
    const Vec3 spot = OpenSpot();
    const float x = spot.x, z = spot.z - 8;
    const float ground = GroundAt(x, z);
    const int32_t hero = TypeOf("KD-05"), grunt = TypeOf("KD-04");
    ASSERT_GE(hero, 0);
    ASSERT_GE(grunt, 0);
    Robot* r = scene->CreateRobot(hero, x, ground, z, 1.0f, 0, kControlNetwork, 0, 0);
    Robot* t = scene->CreateRobot(grunt, x - 4, GroundAt(x - 4, z + 16), z + 16, 1.0f, 1, kControlNetwork, 1, 180);
    r->active = t->active = 1;
    scene->units[0] = r;
    scene->units[1] = t;
    scene->viewedUnit = 0;
    view->robots = {r, t};
    r->specialGauge = 10000;
    Controls(r, 5);
    Controls(t, 5);
    Frames(30);
    ASSERT_EQ(r->lockTarget, t);

    // Step dash to the right: a double tap.
    for (uint8_t d : {uint8_t(6), uint8_t(5), uint8_t(6)}) {
        Controls(r, d);
        Frame();
    }
    ASSERT_TRUE(r->bodyHandler == &Robot::StateStepDash);
    Frames(9);
    Snap(r, "actions_step_dash.png");
    Controls(r, 5);
    ASSERT_TRUE(Until(r, &Robot::StateStand));

    // Boost dash: jump, release, jump, then forward.
    Controls(r, 5, {kButtonJump});
    Frames(14);
    Controls(r, 5);
    Frames(2);
    Controls(r, 8, {kButtonJump});
    ASSERT_TRUE(Until(r, &Robot::StateBoostDash, 40));
    Frames(16);
    Snap(r, "actions_boost_dash.png");
    Controls(r, 5);
    ASSERT_TRUE(Until(r, &Robot::StateStand));

    // A saber swing where it stands.
    Controls(r, 5, {kButtonSaber});
    Frame();
    ASSERT_TRUE(r->bodyHandler == &Robot::StateMeleeSwing);
    Controls(r, 5);
    Frames(9);
    Snap(r, "actions_saber_swing.png");
    ASSERT_TRUE(Until(r, &Robot::StateStand));

    // Knocked down by a strong hit, then up again.
    r->reactionKind = 3;
    r->downValue = 300;
    Frame();
    ASSERT_TRUE(r->bodyHandler == &Robot::StateDown);
    Frames(11);
    const float headUp = plat::math::RowVec3(r->headNode->world, 3).y - r->Position().y;
    EXPECT_LT(headUp, 1.2f) << "a robot knocked down lies low";
    Snap(r, "actions_knock_down.png");
    ASSERT_TRUE(Until(r, &Robot::StateGetUp, 60));
    Frames(14);
    Snap(r, "actions_get_up.png");
}

} // namespace
} // namespace actiontest
