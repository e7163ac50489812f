// What a player sees of a robot being destroyed: a generated robot, knocked down on the city's street, with the
// smoke puffs of its death sequence around it and then its explosion, drawn by the battle's frame step (the model
// is drawn directly). The pictures are saved as robot_death.png and robot_death_blast.png in the build folder.
#include "world/stage_view.h"
#include "world/world_fixture.h"

#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/effects/effects_explosions.h"
#include "platform/gfx/device.h"
#include "support/battle_picture.h"
#include "support/test_support.h"
#include "platform/gfx/image_save.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cstdlib>
#include <string>

namespace {

using plat::math::Vec3;
using testsupport::WorldStep;
using worldtest::kDeviceHeight;
using worldtest::kDeviceWidth;

// The robot's model, lit, then the effects translucent over everything; keeps the frame after each.
class UnitView : public Task {
public:
    void Draw3D() override {
        plat::gfx::Device* d = GetGraphicsManager().device.get();
        using plat::gfx::RenderState;
        robot->lowerModel.Draw();
        d->Finish();
        withRobot = d->ReadBackBuffer();
        testsupport::BeginTranslucent();
        DrawWorldList(scene->effects);
        frame = testsupport::EndTranslucent();
    }
    Robot* robot = nullptr;
    BattleScene* scene = nullptr;
    std::vector<uint32_t> withRobot, frame;
};

int FieryPixels(const std::vector<uint32_t>& frame) {
    int n = 0;
    for (uint32_t p : frame) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        n += r > 200 && g > 80 && g < 230 && b < 140 ? 1 : 0;
    }
    return n;
}

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) ? 1 : 0;
    return n;
}

void Save(const std::vector<uint32_t>& frame, const char* name) {
    const std::string path = std::string(std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".") + "/" + name;
    EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kDeviceWidth, kDeviceHeight, frame.data()));
}

class RobotDeathPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = testsupport::StartPictureApp(kDeviceWidth, kDeviceHeight);
        ASSERT_TRUE(game);
        GetApp().robotFolders.Set(0, "robo/KD-05");
        GetApp().robotFolders.count = 1;
        GetGraphicsManager().SetDefaultStates();
        scene = std::make_unique<BattleScene>();
        testsupport::LoadCity(*scene, game);
        ASSERT_EQ(testsupport::LoadEffectPictures(*scene, game, {{2, "explode2.png"}, {3, "explode1.png"}}), "");
    }
    void TearDown() override {
        scene.reset();
        GetApp().robotFolders = NameList{};
        worldtest::ResetBattleApp();
    }

    std::unique_ptr<BattleScene> scene;
};

TEST_F(RobotDeathPicture, ARobotGoesDownInSmokeAndBlowsUp) {
    if (testsupport::kThreadSanitizedBuild)
        GTEST_SKIP() << "only draws; the GL driver's shader compiler upsets ThreadSanitizer";
    const Vec3 eye{1628, 5, 1590}, target{1700, 9, 1660};
    const Vec3 dir = plat::math::Normalize(target - eye);
    Vec3 spot = eye + dir * 10;
    // On the street below that point.
    float drop = 0;
    ASSERT_TRUE(scene->RayQuery({spot.x, 50, spot.z}, {spot.x, -50, spot.z}, &drop, nullptr));
    spot.y = 50 - drop;
    RandomSeed(7);
    Robot* r = scene->CreateRobot(0, spot.x, spot.y, spot.z, 1.0f, 1, kControlNetwork, 0, 200);
    ASSERT_NE(r->lowerBodyNode, nullptr);
    // Close by, a little above it and to its side.
    const Vec3 camera = spot + Vec3{-4.5f, 2.2f, -3.5f};
    scene->camera.world = plat::math::MatrixTranslation(camera.x, camera.y, camera.z);
    scene->camera.LookAt(spot + Vec3{0, 1.2f, 0}, {0, 1, 0});
    scene->camera.SetView();
    WorldStep* step = scene->tasks.CreateOf<WorldStep>(1);
    step->scene = scene.get();
    worldtest::StageView* stage = scene->tasks.CreateOf<worldtest::StageView>(2);
    stage->scene = scene.get();
    UnitView* view = scene->tasks.CreateOf<UnitView>(3);
    view->robot = r;
    view->scene = scene.get();

    GetApp().renderThisFrame = 0;
    for (int n = 0; n < 30; ++n)
        ASSERT_EQ(scene->Step(), 0);
    ASSERT_EQ(r->lifeState, kLifeAlive);
    ASSERT_NE(r->groundState, 1) << "standing on the street";
    r->hp = 50;
    r->ApplyDamage(80, 0.4f, 2, nullptr);
    ASSERT_EQ(r->lifeState, kLifeDying);

    // Frame 10 of the sequence: the robot on its way down, three puffs of fire and smoke about its body.
    for (int n = 1; n < 10; ++n)
        ASSERT_EQ(scene->Step(), 0);
    GetApp().renderThisFrame = 1;
    ASSERT_EQ(scene->Step(), 0);
    ASSERT_EQ(r->wreckFrames, 10);
    Save(view->frame, "robot_death.png");
    EXPECT_GT(Differing(stage->frame, view->withRobot), 1500) << "the robot stands out of the street";
    const int smoke = FieryPixels(view->frame);
    EXPECT_GT(smoke, 800) << "fire about it";
    EXPECT_LT(FieryPixels(stage->frame), 500);

    // Three frames after the explosion of frame 31.
    GetApp().renderThisFrame = 0;
    for (int n = 11; n < 33; ++n)
        ASSERT_EQ(scene->Step(), 0);
    GetApp().renderThisFrame = 1;
    ASSERT_EQ(scene->Step(), 0);
    EXPECT_EQ(r->lifeState, kLifeWreck);
    Save(view->frame, "robot_death_blast.png");
    EXPECT_GT(FieryPixels(view->frame), smoke * 2) << "the blast burns far more of the view";
}

} // namespace
