// Five weapons of the generated robots in use on the city stage, fired with their own buttons as the network drives
// a robot, run by the battle's frame step and drawn from a camera that frames each: a drone swarm, the remote arms,
// magic circles, a splitting missile releasing its swarm and a continuous beam. One picture each in the build
// folder (weapon_<name>.png). Robot drawing is not the battle's yet: the models are drawn directly.
#include "weapons_fixture.h"

#include "world/stage_view.h"

#include "client/battle/battle_textures.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/shots/continuous_beams.h"
#include "client/world/units/drones.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missiles.h"
#include "client/world/units/remote_arm.h"
#include "platform/gfx/device.h"
#include "support/battle_picture.h"
#include "platform/gfx/image_save.h"

#include <functional>

namespace weaponstest {
namespace {

using testsupport::WorldStep;
using worldtest::kDeviceHeight;
using worldtest::kDeviceWidth;

// The robots' models and the queued meshes (drones, arms, missiles), lit.
class SolidView : public Task {
public:
    void Draw3D() override {
        for (Robot* r : robots)
            r->lowerModel.Draw();
        scene->RenderDrawQueue();
    }
    std::vector<Robot*> robots;
    BattleScene* scene = nullptr;
};

// Effects, field objects and attack objects, unlit, without depth writes or culling.
class TranslucentView : public Task {
public:
    void Draw3D() override {
        testsupport::BeginTranslucent(true);
        DrawWorldList(scene->effects);
        DrawWorldList(scene->fieldObjects);
        DrawWorldList(scene->attackObjects);
        frame = testsupport::EndTranslucent();
    }
    std::vector<uint32_t> frame;
    BattleScene* scene = nullptr;
};

// A weapon in use: the shooter and its button, how long it is held, the frames run before the picture, where the
// camera stands (relative to the shooter, which faces +x) and what the picture must show.
class WeaponPictures;
struct WeaponShot {
    const char* name;
    const char* folder;
    int button;
    int hold;
    int frames;
    Vec3 eye;
    Vec3 look;
    std::function<void(BattleScene&)> check;
    // Places the camera by what is on the field, before the frame that is drawn (none: eye and look stand).
    std::function<void(WeaponPictures&)> follow = nullptr;
    bool withoutLock = false;
};

class WeaponPictures : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = testsupport::StartPictureApp(kDeviceWidth, kDeviceHeight);
        ASSERT_TRUE(game);
        GetApp().FillFolderLists();
        GetGraphicsManager().SetDefaultStates();
    }
    void TearDown() override {
        if (scene) {
            scene->removals.Reset();
            scene->drawQueue.Reset();
            scene->effects.Reset();
            scene->fieldObjects.Reset();
            scene->attackObjects.Reset();
        }
        scene.reset();
        worldtest::ResetBattleApp();
    }

    static int32_t TypeOf(const char* folder) {
        const NameList& list = GetApp().robotFolders;
        const std::string name = std::string("robo/") + folder;
        for (int32_t i = 0; i < list.count; ++i)
            if (name == list.name[i])
                return i;
        return -1;
    }
    float Ground(float x, float z) {
        float t = 0;
        BuildingNode* building = nullptr;
        if (!scene->RayQuery({x, 60, z}, {x, -60, z}, &t, &building))
            return 0;
        return 60 - t;
    }
    // A fresh battle on the city street with the shooter facing down it (+x) and a robot of the other team ahead.
    void NewBattle(const char* folder) {
        if (scene) {
            TearDown();
            SetUp();
        }
        scene = std::make_unique<BattleScene>();
        testsupport::LoadCity(*scene, std::getenv("GAME_DIR"));
        LoadBattleTextureTables(*scene);
        ground = Ground(kX, kZ);
        shooter = scene->CreateRobot(TypeOf(folder), kX, ground, kZ, 20, 1, kControlNetwork, 0, 90);
        target = scene->CreateRobot(TypeOf("KD-04"), kX + kRange, Ground(kX + kRange, kZ), kZ, 20, 2, kControlNetwork,
                                    2, 270);
        shooter->active = target->active = 1;
        shooter->lockTarget = target;
        scene->tasks.CreateOf<WorldStep>(1)->scene = scene.get();
        scene->tasks.CreateOf<worldtest::StageView>(2)->scene = scene.get();
        SolidView* solids = scene->tasks.CreateOf<SolidView>(3);
        solids->scene = scene.get();
        solids->robots = {shooter, target};
        view = scene->tasks.CreateOf<TranslucentView>(4);
        view->scene = scene.get();
    }
    void Look(const Vec3& eye, const Vec3& at) {
        const Vec3 base{kX, ground, kZ};
        scene->camera.world = plat::math::MatrixTranslation(base.x + eye.x, base.y + eye.y, base.z + eye.z);
        scene->camera.LookAt(base + at, {0, 1, 0});
        scene->camera.SetView();
    }
    void BehindArm() {
        std::vector<RemoteArm*> arms = AllOf<RemoteArm>(scene->attackObjects);
        ASSERT_FALSE(arms.empty());
        const Vec3 aim = At(*target->TargetMatrix());
        RemoteArm* near = arms[0];
        for (RemoteArm* a : arms)
            if (plat::math::Length(At(a->trail.world) - aim) < plat::math::Length(At(near->trail.world) - aim))
                near = a;
        const Vec3 arm = At(near->trail.world);
        const Vec3 away = plat::math::Normalize(arm - aim);
        const Vec3 eye = arm + away * 2.2f + Vec3{0, 1.0f, 0} + plat::math::Cross(away, {0, 1, 0}) * 1.2f;
        scene->camera.world = plat::math::MatrixTranslation(eye.x, eye.y, eye.z);
        scene->camera.LookAt((arm + aim) * 0.5f, {0, 1, 0});
        scene->camera.SetView();
    }
    void BesideTheSplitter() {
        std::vector<SplittingMissile*> all = AllOf<SplittingMissile>(scene->attackObjects);
        ASSERT_EQ(all.size(), 1u);
        const Vec3 missile = At(all[0]->trail.world);
        const Vec3 eye = missile + Vec3{-6, -2, 6};
        scene->camera.world = plat::math::MatrixTranslation(eye.x, eye.y, eye.z);
        scene->camera.LookAt(missile + Vec3{2, -1, 0}, {0, 1, 0});
        scene->camera.SetView();
    }
    void Step(bool draw) {
        shooter->energy = shooter->energyMax;
        GetApp().renderThisFrame = draw ? 1 : 0;
        ASSERT_EQ(scene->Step(), 0);
    }

    static constexpr float kX = 1590;
    static constexpr float kZ = 1666.5f;
    static constexpr float kRange = 20;
    std::unique_ptr<BattleScene> scene;
    Robot* shooter = nullptr;
    Robot* target = nullptr;
    float ground = 0;
    TranslucentView* view = nullptr;
};

TEST_F(WeaponPictures, FiveWeaponsAreSeenInUse) {
    const WeaponShot shots[] = {
        {"drone_swarm",
         "KD-08",
         kButtonSub1,
         250,
         200,
         {-4, 3.5f, 3.5f},
         {3, 1.5f, 0},
         [](BattleScene& s) { EXPECT_GE(CountOf<Drone>(s.attackObjects), 5); }},
        {"remote_arm",
         "KD-08_2",
         kButtonSub1,
         2,
         242,
         {9, 5, 15},
         {20, 1.5f, 4},
         [](BattleScene& s) { EXPECT_EQ(CountOf<RemoteArm>(s.attackObjects), 2); },
         // Over the shoulder of the arm that holds by the target.
         [](WeaponPictures& t) { t.BehindArm(); }},
        {"magic_circle",
         "KD-05_3",
         kButtonSub1,
         130,
         190,
         {-9, 6, 3.5f},
         {3, 4, 0},
         [](BattleScene& s) { EXPECT_GE(CountOf<MagicCircle>(s.effects), 6); }},
        {"splitting_missile",
         "KD-08_3",
         kButtonSub1,
         2,
         200,
         {-6, 4.5f, 3.5f},
         {10, 8, 0},
         [](BattleScene& s) {
             EXPECT_EQ(CountOf<SplittingMissile>(s.attackObjects), 1);
             EXPECT_GT(CountOf<HomingMissile>(s.attackObjects), 5) << "its swarm is on the way";
         },
         // Fired without a lock it climbs off the back launcher; the camera flies beside it.
         [](WeaponPictures& t) { t.BesideTheSplitter(); },
         true},
        {"continuous_beam",
         "KD-07",
         kButtonSub1,
         2,
         40,
         {-5, 4.5f, 3.5f},
         {10, 1.5f, 0},
         [](BattleScene& s) { EXPECT_EQ(CountOf<ContinuousBeam2>(s.attackObjects), 1); }},
    };
    const std::string dir = std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".";
    for (const WeaponShot& shot : shots) {
        SCOPED_TRACE(shot.name);
        NewBattle(shot.folder);
        Look(shot.eye, shot.look);
        for (int i = 0; i < 30; ++i)
            Step(false);
        shooter->specialGauge = 8000;
        for (int i = 0; i < shot.hold + shot.frames; ++i) {
            shooter->netInput = ControlInput{};
            shooter->netInput.direction = 5;
            if (i < shot.hold)
                shooter->netInput.buttons[shot.button - 1] = 1;
            target->netInput = ControlInput{};
            if (shot.withoutLock) {
                // Nothing to lock on to: the target stands aside as a spectator would.
                target->lifeState = kLifeSpectator;
                shooter->lockTarget = nullptr;
            }
            const bool last = i == shot.hold + shot.frames - 1;
            if (last && shot.follow)
                shot.follow(*this);
            Step(last);
        }
        shot.check(*scene);

        ASSERT_EQ(view->frame.size(), size_t(kDeviceWidth) * kDeviceHeight);
        const std::string path = dir + "/weapon_" + shot.name + ".png";
        EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kDeviceWidth, kDeviceHeight, view->frame.data()));
    }
}

} // namespace
} // namespace weaponstest
