// The shooting range: every shot class fired by a generated artillery robot at a generated robot standing on the
// city stage, run by the battle's own frame step and drawn from one fixed camera, one picture per class in the
// build folder (range_<class>.png). Robot drawing is not the battle's yet: the two models are drawn directly.
#include "shots_fixture.h"

#include "world/stage_view.h"

#include "client/engine/files/scramble.h"
#include "client/robots/robot_type.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/continuous_beams.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/shots/missiles.h"
#include "platform/gfx/device.h"
#include "support/battle_picture.h"
#include "platform/gfx/image_save.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace shotstest {
namespace {

using testsupport::WorldStep;
using worldtest::kDeviceHeight;
using worldtest::kDeviceWidth;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Also selects whose extraMeshes MissileMesh hands out, so changing the type changes the bodies of
// all the missile shots.
constexpr int32_t kShooterType = 11; // the artillery robot, which carries missile meshes
constexpr int32_t kTargetType = 0;
// Distance along x between the robots. The camera's aim point and the target's place both follow
// from it: with 18 the target stands at x 1608 and the camera looks at x 1600.8.
constexpr float kRange = 18.0f;

// The position in this table is the texture slot, and Shots picks textures by that number through
// Picture, so an entry can't be inserted or moved without renumbering the shots. Counting from 0,
// slot 6 is smokeline.png, 21 is beam3.png and 27 is Beam6.png. The null at slot 5 holds the place
// so that later pictures keep their numbers.
const char* const kEffectPictures[] = {
    "Beam.bmp",         "BlueBall.png",    "explode2.png", "explode1.png", "Beam2.bmp",       nullptr,
    "smokeline.png",    "laser2.bmp",      "burner.png",   "burner2.png",  "beamHit.png",     "GSmoke.png",
    "sabel.png",        "sabel_line.png",  "beam2.png",    "Beam3.bmp",    "BlueRedBeam.png", "smoke.png",
    "smoke2.png",       "smokeline_b.png", "WindRing.png", "beam3.png",    "beam3Hit.png",    "summon.png",
    "BlueRedBeam2.png", "Beam4.png",       "Beam5.png",    "Beam6.png",    "Beam7.png",       "Beam8.png",
};

// The robots' models and the queued missile bodies, lit.
class SolidView : public Task {
public:
    void Draw3D() override {
        for (Robot* r : robots)
            r->lowerModel.Draw();
        scene->RenderDrawQueue();
    }
    // Not owned: the robots come from the scene's CreateRobot, and SetUp fills the list once.
    std::vector<Robot*> robots;
    BattleScene* scene = nullptr;
};

// The translucent passes: effects, field objects and attack objects, unlit, without depth writes or culling.
class TranslucentView : public Task {
public:
    void Draw3D() override {
        testsupport::BeginTranslucent(true);
        DrawWorldList(scene->effects);
        DrawWorldList(scene->fieldObjects);
        DrawWorldList(scene->attackObjects);
        // Keeps the finished picture as pixels for the test to save and compare. It is overwritten
        // by each drawn frame, so the test has to read it before the next drawn step.
        frame = testsupport::EndTranslucent();
    }
    std::vector<uint32_t> frame;
    BattleScene* scene = nullptr;
};

struct RangeShot {
    std::string name;
    int frames;                          // run before the picture
    // Receives the frame number counted from 0 for this shot, so a shot with 14 frames is called
    // with 0 to 13 and the picture shows the state after step 13.
    std::function<void(int frame)> fire; // called before each frame's step
};

class ShootingRange : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = testsupport::StartPictureApp(kDeviceWidth, kDeviceHeight);
        ASSERT_TRUE(game);
        GetApp().FillFolderLists();
        GetGraphicsManager().SetDefaultStates();
        scene = std::make_unique<BattleScene>();
        testsupport::LoadCity(*scene, game);
        std::vector<testsupport::EffectPicture> pictures;
        // An empty slot is skipped, but the slot number still counts on, so each picture is loaded
        // under its index in the table.
        for (int slot = 0; slot < int(std::size(kEffectPictures)); ++slot)
            if (kEffectPictures[slot])
                pictures.emplace_back(slot, kEffectPictures[slot]);
        ASSERT_EQ(testsupport::LoadEffectPictures(*scene, game, pictures), "");
        // Both robots are placed at the height found under the shooter; the settling steps at the
        // end of SetUp take up any difference at the target's end.
        ground = Ground(kShooterX, kShooterZ);
        // The line of fire runs along +x down a street.
        shooter = scene->CreateRobot(kShooterType, kShooterX, ground, kShooterZ, 1, 1, kControlNetwork, 0, 90);
        // Same z as the shooter and the opposite heading, 270 against 90, so the two face each
        // other along the x axis.
        target = scene->CreateRobot(kTargetType, kShooterX + kRange, ground, kShooterZ, 1, 2, kControlNetwork, 2, 270);
        ASSERT_TRUE(shooter && target);
        shooter->active = target->active = 1;
        shooter->lockTarget = target;
        target->lockTarget = shooter;

        // The numbers rise from the world step through the stage and the solid bodies to the
        // translucent pass. That pass blends over what is already drawn and then takes the
        // picture, so it belongs last.
        WorldStep* step = scene->tasks.CreateOf<WorldStep>(1);
        step->scene = scene.get();
        worldtest::StageView* stage = scene->tasks.CreateOf<worldtest::StageView>(2);
        stage->scene = scene.get();
        SolidView* solids = scene->tasks.CreateOf<SolidView>(3);
        solids->scene = scene.get();
        solids->robots = {shooter, target};
        view = scene->tasks.CreateOf<TranslucentView>(4);
        view->scene = scene.get();

        // The camera stands in the street behind the shooter's shoulder, a little above, looking down the range.
        const Vec3 eye{kShooterX - 5, ground + 4.5f, kShooterZ + 3.5f};
        scene->camera.world = MatrixTranslation(eye.x, eye.y, eye.z);
        scene->camera.LookAt({kShooterX + kRange * 0.6f, ground + 1.5f, kShooterZ}, {0, 1, 0});
        scene->camera.SetView();
        Steps(30, false); // the robots settle on the ground
    }
    // The scene owns the robots and the view, so the raw pointers to them are dead after this. It
    // is destroyed before the app state that it was built on is reset.
    void TearDown() override {
        scene.reset();
        worldtest::ResetBattleApp();
    }

    // Casts a ray straight down from y 60 to y -60 and turns the distance travelled into a height:
    // a hit after 58 units gives 60 - 58 = 2. Without a hit the height is 0.
    float Ground(float x, float z) {
        float t = 0;
        BuildingNode* building = nullptr;
        if (!scene->RayQuery({x, 60, z}, {x, -60, z}, &t, &building))
            return 0;
        return 60 - t;
    }
    // Runs n battle frames, calling fire before each step so that a new shot already moves in the
    // frame it is created. Only the last frame is drawn, and only when drawLast is set, which
    // keeps long shots such as the 345 frames of magiccircle cheap.
    void Steps(int n, bool drawLast, const std::function<void(int)>& fire = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (fire)
                fire(i);
            GetApp().renderThisFrame = drawLast && i == n - 1 ? 1 : 0;
            ASSERT_EQ(scene->Step(), 0);
        }
    }
    // Empties every list the shots add to, so a picture holds one class only. The robots aren't
    // touched and carry their state from shot to shot.
    void ClearShots() {
        scene->removals.Reset();
        scene->drawQueue.Reset();
        scene->effects.Reset();
        scene->fieldObjects.Reset();
        scene->attackObjects.Reset();
        // Shake left by an earlier blast would shift the view, and Changed would then count the
        // whole scenery as different.
        scene->cameraShake = 0;
    }
    // A start matrix at the point aimed at another.
    static Mat4 Aim(const Vec3& from, const Vec3& to) {
        Transform t;
        t.world = MatrixTranslation(from.x, from.y, from.z);
        t.SetAxes(to - from, {0, 1, 0});
        return t.world;
    }
    // The offset is in world axes and doesn't turn with the robot. It fits because the shooter
    // faces +x: 0.8 is forward, 1.6 up and 0.4 sideways. It is worked out from the current
    // position at each call.
    Vec3 Muzzle() const { return shooter->Position() + Vec3{0.8f, 1.6f, 0.4f}; }
    Vec3 Chest() const { return target->Position() + Vec3{0, 1.3f, 0}; }
    Mesh* MissileMesh(int slot) { return &scene->robotTypes[kShooterType].extraMeshes[slot]; }
    Texture* Picture(int n) { return &scene->effectTextures[n]; }

    std::vector<RangeShot> Shots();

    static constexpr float kShooterX = 1590;
    static constexpr float kShooterZ = 1666.5f;
    std::unique_ptr<BattleScene> scene;
    Robot* shooter = nullptr;
    Robot* target = nullptr;
    float ground = 0;
    TranslucentView* view = nullptr;
};

std::vector<RangeShot> ShootingRange::Shots() {
    // A reference to the scene's own list, not a local object, so the lambdas that capture it stay
    // usable after Shots returns, for as long as the scene lives. The helper lambdas below are
    // copied into each entry by the = capture.
    WorldObjectList& attacks = scene->attackObjects;
    auto beam = [this, &attacks](auto* shot, Texture* texture, float sideDegrees, float turn) {
        // The side turn is multiplied on the left, so it acts in the shot's own axes before the
        // aim is applied. With 25 degrees the beam leaves 25 degrees off the line to the chest,
        // yet still from the muzzle.
        const Mat4 aim = plat::math::MatrixRotationY(sideDegrees * plat::math::kDegToRad) * Aim(Muzzle(), Chest());
        Mat4 start = aim;
        plat::math::SetRowVec3(start, 3, Muzzle());
        shot->Launch(start, 0.2f, 8, 1.5f, turn, kRibbonAdditive, texture, kWhite, shooter, target, 50, 10, 0.1f, 2, 10,
                     1, 1, 40);
        (void)attacks;
    };
    // Passes one set of values to both launch calls; only LaunchMesh also gets the body. The
    // argument order differs from the launch calls: points comes last here but third there.
    auto missile = [this](AttackObject* m, const Mat4& start, float speed, float turn, int32_t lifetime, Mesh* body,
                          int32_t points) {
        m->LaunchHittable(start, 0.25f, points, speed, turn, kRibbonAlpha, Picture(6), 0xC0FFFFFFu, shooter, target,
                          100, 20, 0.2f, 0, 10, 1, 1, lifetime);
        m->LaunchMesh(start, 0.25f, points, speed, turn, kRibbonAlpha, Picture(6), 0xC0FFFFFFu, shooter, target, 100,
                      20, 0.2f, 0, 10, 1, 1, lifetime, 10, body, 0);
    };
    // Up and a little to the side, as launchers on a back fire.
    auto upward = [this](float yaw, float pitch) {
        return plat::math::MatrixRotationX(pitch * plat::math::kDegToRad) *
               plat::math::MatrixRotationY((90 + yaw) * plat::math::kDegToRad) *
               MatrixTranslation(Muzzle().x, Muzzle().y + 0.5f, Muzzle().z);
    };
    return {
        {"beamshot", 14,
         [=, this, &attacks](int f) {
             // Fires at frames 0, 5 and 10, so the picture after frame 13 shows three beams at
             // different distances.
             if (f % 5 == 0)
                 beam(attacks.Create<BeamShot>(1), Picture(0), 0, 0);
         }},
        {"jitterbeamshot", 14,
         [=, this, &attacks](int f) {
             if (f % 5 == 0)
                 beam(attacks.Create<JitterBeamShot>(1), Picture(4), 0, 0);
         }},
        {"curvingbeamshot", 16,
         [=, this, &attacks](int f) {
             // Fires at frames 0, 4, 8 and 12. Frames 0 and 8 start 25 degrees to one side, 4 and
             // 12 to the other, and the turn value of 6 lets the beams curve.
             if (f % 4 == 0)
                 beam(attacks.Create<CurvingBeamShot>(1), Picture(21), f % 8 == 0 ? 25.0f : -25.0f, 6);
         }},
        {"burstbeamshot", 16,
         [=, this, &attacks](int f) {
             // A burst of rounds into the street halfway down the range.
             if (f % 2 == 0 && f < 10) {
                 BurstBeamShot* s = attacks.Create<BurstBeamShot>(1);
                 // The five rounds, at frames 0 to 8, land from 7 to 9.4 ahead of the muzzle, and
                 // f % 4 alternates the side between -1 and +1. They aim at the ground and are
                 // given no target.
                 const Vec3 street{Muzzle().x + 7 + float(f) * 0.3f, ground, Muzzle().z + float(f % 4) - 1};
                 s->Launch(Aim(Muzzle(), street), 0.15f, 6, 1.2f, 0, kRibbonAdditive, Picture(21), kWhite, shooter,
                           nullptr, 30, 10, 0.1f, 0, 10, 1, 1, 40);
             }
         }},
        {"continuousbeam", 32,
         [=, this, &attacks](int f) {
             // Launched once and left to run. The aim point lies 2 behind the target and only 0.3
             // above its position, so the beam slopes down through it.
             if (f == 0)
                 attacks.Create<ContinuousBeam>(1)->Launch(Aim(Muzzle(), target->Position() + Vec3{2, 0.3f, 0}), 0.4f,
                                                           200, 1.0f, 0, kRibbonAdditive, Picture(14), kWhite, shooter,
                                                           target, 10, 5, 0.1f, 0, 6, 200, 1, 120, 0);
         }},
        {"continuousbeam2", 26,
         [=, this, &attacks](int f) {
             if (f == 0)
                 attacks.Create<ContinuousBeam2>(1)->Launch(upward(0, -20), 0.4f, 200, 1.0f, 0, kRibbonAdditive,
                                                            Picture(16), kWhite, shooter, target, 10, 5, 0.1f, 0, 6,
                                                            200, 1, 120, 0);
         }},
        {"homingmissile", 30,
         [=, this, &attacks](int f) {
             // Three missiles, at frames 0, 4 and 8, with yaws of -25, -5 and 15 degrees, so they
             // fan out before homing in.
             if (f % 4 == 0 && f < 12)
                 missile(attacks.Create<HomingMissile>(1), upward(float(f) * 5 - 25, -60), 0.45f, 4, 200,
                         MissileMesh(0), 40);
         }},
        {"splittingmissile", 168,
         [=, this, &attacks](int f) {
             if (f == 0) {
                 SplittingMissile* m = attacks.Create<SplittingMissile>(1);
                 missile(m, upward(0, -55), 0.22f, 0.4f, 0, MissileMesh(1), 60);
                 // The parts use the other mesh, slot 0, and 30 points against the parent's 60.
                 // The long run of 168 frames leaves time for the climb and the split.
                 m->SetChild(MissileMesh(0), 30);
             }
         }},
        {"droplaunchmissile", 84,
         [=, this, &attacks](int f) {
             // One falls, ignites and blasts on the street before the target; another follows it.
             if (f == 0 || f == 24) {
                 DropLaunchMissile* m = attacks.Create<DropLaunchMissile>(1);
                 // The first missile aims 5 short of the target and 2 below its position, so it
                 // meets the street; the second aims at the body, 1.2 up.
                 missile(m, Aim(Muzzle(), target->Position() + Vec3{f ? 0.0f : -5.0f, f ? 1.2f : -2.0f, 0}), 0.35f, 0,
                         0, MissileMesh(1), 40);
                 m->SetDropVelocity({0, 0.12f, f ? -0.03f : -0.05f});
             }
         }},
        {"smoketrailmissile", 36,
         [=, this, &attacks](int f) {
             // The two start 15 degrees to either side; at the picture the first has had 36 steps
             // and the second 22.
             if (f == 0 || f == 14) {
                 SmokeTrailMissile* m = attacks.Create<SmokeTrailMissile>(1);
                 missile(m, upward(f ? 15.0f : -15.0f, -25), 0.2f, 2, 0, MissileMesh(0), 40);
                 m->SetDropVelocity({0, 0.05f, 0});
             }
         }},
        {"missilepod", 40,
         [=, this, &attacks](int f) {
             if (f == 0)
                 attacks.Create<MissilePod>(1)->Launch(upward(0, -40), 0.35f, 200, 1.0f, 3, kRibbonAdditive,
                                                       Picture(27), kWhite, shooter, target, 10, 5, 0, 3, 5, 200, 1,
                                                       100, 0, nullptr, 0);
         }},
        {"rocket", 30,
         [=, this, &attacks](int f) {
             if (f == 0) {
                 // Starts 6 down the range and 2 to the side, at the same height as its aim point,
                 // so it flies level along +x. The last launch argument is 1 here and 0 for
                 // missilepod above.
                 const Vec3 at{Muzzle().x + 6, ground + 1.5f, Muzzle().z - 2};
                 MissilePod* pod = attacks.Create<MissilePod>(1);
                 pod->Launch(Aim(at, {at.x + 10, ground + 1.5f, at.z}), 0.2f, 200, 0.6f, 0, kRibbonAdditive,
                             Picture(27), kWhite, shooter, target, 10, 5, 0, 3, 5, 200, 1, 100, 0, nullptr, 1);
             }
         }},
        {"lasercharge", 236,
         [=, this](int f) {
             if (f == 0)
                 scene->effects.Create<LaserCharge>(1)->Launch(Chest() + Vec3{-6, 7, 0}, 0.3f, {0, 0, 0},
                                                               kEffectAdditive, Picture(1), kWhite, shooter, 0, 0, 1);
         }},
        {"magiccircle", 345,
         [=, this](int f) {
             if (f == 0)
                 scene->effects.Create<MagicCircle>(1)->Launch(Muzzle() + Vec3{2, 2.5f, 0}, 0.5f, kEffectAdditive,
                                                               Picture(23), 0x00FFFFFFu, shooter, nullptr, 4.0f, 2.0f,
                                                               1, 1);
         }},
    };
}

// Pixels that differ clearly from the same view without shots.
int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    // Stops at the shorter picture, so an empty frame gives 0 and fails the check in the test.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int most = 0;
        // Compares the three low bytes and ignores the top one. The largest single difference
        // decides: 100 against 141 counts, 100 against 140 doesn't.
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
        n += most > 40 ? 1 : 0;
    }
    return n;
}

TEST_F(ShootingRange, EveryShotClassIsSeenFlyingAtTheTarget) {
    // The reference picture needs one drawn step, since the settling steps in SetUp draw nothing
    // and leave the frame empty.
    Steps(1, true);
    const std::vector<uint32_t> empty = view->frame;
    const std::string dir = std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".";
    ASSERT_TRUE(plat::gfx::SavePng((dir + "/range_empty.png").c_str(), kDeviceWidth, kDeviceHeight, empty.data()));
    for (const RangeShot& shot : Shots()) {
        SCOPED_TRACE(shot.name);
        ClearShots();
        Steps(shot.frames, true, shot.fire);
        // Checked before saving, because SavePng gets a bare pointer and takes the size from the
        // two device constants.
        ASSERT_EQ(view->frame.size(), size_t(kDeviceWidth) * kDeviceHeight);
        const std::string path = dir + "/range_" + shot.name + ".png";
        EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kDeviceWidth, kDeviceHeight, view->frame.data()));
        // More than 400 clearly changed pixels are required. A miss is reported under the shot's
        // name and the loop goes on, so the other classes still get their pictures.
        EXPECT_GT(Changed(view->frame, empty), 400) << "the shot shows";
    }
}

} // namespace
} // namespace shotstest
