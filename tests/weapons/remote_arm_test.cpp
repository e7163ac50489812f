// The remote arm: its shots and their falling damage, its way home when the target dies, its end when the owner
// dies or it is shot down, its side-steps, and its robot's part: hidden while out, shown again on docking, never
// read once that robot is gone or made anew.
#include "weapons_fixture.h"

#include "client/world/shots/beam_shots.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/units/remote_arm.h"

#include <set>

namespace weaponstest {
namespace {

constexpr int kArmPoint = 11;

class RemoteArms : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        owner = Shooter("KD-08_2", {100, 0, 100});
        Frames(2);
        enemy = AddTarget(owner->Position() + Vec3{0, 1.5f, 30});
        owner->lockTarget = enemy;
    }
    // An arm out of point 11 with the shots after its first, as the procedure sends it.
    RemoteArm* SendArm(int charge) {
        owner->chargeLevel = charge;
        Fire(owner, 5, Words({kArmPoint, 10, 0}));
        const std::vector<RemoteArm*> arms = AllOf<RemoteArm>(scene->attackObjects);
        return arms.empty() ? nullptr : arms[0];
    }
    ModelNode* Part() { return owner->weaponPoints[kArmPoint]; }
    bool Exists(const WorldObject* o) {
        for (WorldObject* w = scene->attackObjects.First(); !scene->attackObjects.IsEnd(w); w = w->next)
            if (w == o && !w->removed)
                return true;
        return false;
    }
    // Frames until the arm is gone (the frame that removed it counted); -1 past the limit.
    int FramesUntilGone(const RemoteArm* arm, int limit) {
        for (int n = 1; n <= limit; ++n) {
            owner->lockTarget = nullptr;
            Frame();
            if (!Exists(arm))
                return n;
        }
        return -1;
    }
    Robot* owner = nullptr;
    Target* enemy = nullptr;
};

TEST_F(RemoteArms, ThreeShotsMoreFireFourTimesForTenThirteenTwentyAndForty) {
    RemoteArm* arm = SendArm(4);
    ASSERT_TRUE(arm);
    EXPECT_EQ(Part()->hidden, 1);
    std::set<uint32_t> seen;
    std::vector<int32_t> damage;
    for (int frame = 0; frame < 1200 && damage.size() < 4; ++frame) {
        Frame();
        for (BeamShot* s : AllOf<BeamShot>(scene->attackObjects)) {
            if (seen.insert(s->id).second) {
                damage.push_back(s->damage);
                EXPECT_EQ(s->downValue, s->damage);
                EXPECT_EQ(s->owner, owner);
            }
        }
    }
    EXPECT_EQ(damage, (std::vector<int32_t>{10, 13, 20, 40}));
    // Spent, it waits, flies home and docks; the part is back on the robot when the arm is gone.
    Frame();
    EXPECT_EQ(arm->state, kArmWait);
    EXPECT_EQ(arm->target, nullptr);
    EXPECT_EQ(Part()->hidden, 1);
    ASSERT_GT(FramesUntilGone(arm, 3000), 0);
    EXPECT_EQ(Part()->hidden, 0);
}

TEST_F(RemoteArms, TheArmFlysHomeWhenItsTargetDies) {
    RemoteArm* arm = SendArm(0);
    ASSERT_TRUE(arm);
    Frames(60);
    ASSERT_EQ(arm->target, enemy);
    enemy->lifeState = kLifeDying;
    Frame();
    EXPECT_EQ(arm->state, kArmReturn);
    EXPECT_EQ(arm->target, nullptr);
    int frames = 0;
    while (arm->state == kArmReturn && frames++ < 2000) {
        owner->lockTarget = nullptr;
        Frame();
    }
    ASSERT_EQ(arm->state, kArmDock);
    const plat::math::Matrix& home = Part()->world;
    EXPECT_LT(plat::math::Length(At(arm->trail.world) - (At(home) + plat::math::RowVec3(home, 2))), 2.0f);
    EXPECT_FLOAT_EQ(arm->cruiseSpeed, 0.1f);
    ASSERT_GT(FramesUntilGone(arm, 200), 0);
    EXPECT_EQ(Part()->hidden, 0);
}

TEST_F(RemoteArms, TheArmEndsAtOnceWhenItsOwnerDies) {
    RemoteArm* arm = SendArm(0);
    ASSERT_TRUE(arm);
    Frames(40);
    owner->lifeState = kLifeDying;
    Frame();
    EXPECT_EQ(arm->owner, nullptr);
    EXPECT_EQ(arm->age, kArmEndAge + 1);
    EXPECT_EQ(arm->collideFlags, 0);
    EXPECT_EQ(Part()->hidden, 0) << "the part is back on the robot at once";
    const int gone = FramesUntilGone(arm, 100);
    EXPECT_EQ(gone, 19) << "removed at age 1020, its trail long shrunk";
}

TEST_F(RemoteArms, TheArmIsShotDownAtZeroHitPointsAndNotAtOne) {
    RemoteArm* arm = SendArm(0);
    ASSERT_TRUE(arm);
    Frames(40);
    arm->hitPoints = 1;
    arm->OnShotDown(At(arm->trail.world));
    EXPECT_EQ(CountOf<BlastFlash>(scene->effects), 0);
    EXPECT_LT(arm->age, kArmEndAge);
    arm->hitPoints = 0;
    arm->OnShotDown(At(arm->trail.world));
    EXPECT_EQ(CountOf<BlastFlash>(scene->effects), 1);
    EXPECT_EQ(arm->age, kArmEndAge);
    Frame();
    EXPECT_EQ(Part()->hidden, 0);
}

TEST_F(RemoteArms, ASideStepNeverTakesTheArmBelowItsTarget) {
    RemoteArm* arm = SendArm(0);
    ASSERT_TRUE(arm);
    Frames(31);
    const float floor = At(enemy->pose).y;
    arm->trail.world = plat::math::MatrixTranslation(At(enemy->pose).x + 5, floor + 0.5f, At(enemy->pose).z);
    arm->state = kArmStepDown;
    arm->stateFrames = 0;
    arm->attackTimer = 500;
    for (int i = 0; i < 19; ++i) {
        Frame();
        EXPECT_GE(At(arm->trail.world).y, floor) << i;
    }
    EXPECT_EQ(At(arm->trail.world).y, floor);
    EXPECT_EQ(arm->state, kArmStepDown);
    Frame();
    EXPECT_EQ(arm->state, kArmApproach) << "a side-step lasts 20 frames";
}

TEST_F(RemoteArms, WithoutATargetTheArmIdlesByItsOwnerThenDocks) {
    // Nothing left to lock on to.
    enemy->lifeState = kLifeGone;
    owner->lockTarget = nullptr;
    RemoteArm* arm = SendArm(0);
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->target, nullptr);
    for (int i = 0; i < 30; ++i) {
        owner->lockTarget = nullptr;
        Frame();
    }
    EXPECT_EQ(arm->state, kArmApproach);
    for (int i = 0; i < 299; ++i) {
        owner->lockTarget = nullptr;
        Frame();
    }
    EXPECT_EQ(arm->state, kArmApproach);
    owner->lockTarget = nullptr;
    Frame();
    EXPECT_EQ(arm->state, kArmDock) << "300 idle frames";
}

// The robot whose part the arm carries is removed from the battle: the arm keeps its pose and reads nothing of it.
TEST_F(RemoteArms, AnArmWhoseRobotIsGoneKeepsItsPoseUntilItIsRemoved) {
    RemoteArm* arm = SendArm(0);
    ASSERT_TRUE(arm);
    Frames(10);
    enemy->lifeState = kLifeDying;
    Frame();
    ASSERT_EQ(arm->state, kArmReturn);
    // Its owner is made anew in the same object (another spawn): the old part is no longer its to show.
    const RobotPartLink link = arm->home;
    ASSERT_NE(LinkedRobotPart(link), nullptr);
    scene->SpawnRobot(owner, owner->typeIndex, 100, 0, 100, 1, 1, kControlNetwork, 0, 0, 0);
    EXPECT_EQ(LinkedRobotPart(link), nullptr);
    // And then gone from the battle altogether.
    owner->lifeState = kLifeWreck;
    Frame();
    const Vec3 kept = At(arm->trail.world);
    scene->units[0] = nullptr;
    scene->combatants.Erase(owner);
    owner = nullptr;
    EXPECT_EQ(LinkedRobotPart(link), nullptr);
    for (int i = 0; i < 30 && Exists(arm); ++i) {
        Frame();
        if (Exists(arm)) {
            EXPECT_EQ(plat::math::Length(At(arm->trail.world) - kept), 0);
        }
    }
    EXPECT_FALSE(Exists(arm));
}

TEST_F(RemoteArms, APartThatIsNotTheRobotsGivesTheArmNoHome) {
    RemoteArm* arm = scene->attackObjects.Create<RemoteArm>(1);
    arm->Launch(plat::math::MatrixTranslation(100, 2, 100), 0.05f, 15, 0.6f, 8, 1, nullptr, 0xFFFFFFFFu, owner, nullptr,
                1, 1, nullptr, 0);
    arm->Attach(nullptr, 0, 200);
    EXPECT_EQ(arm->home.node, -1);
    Frames(40);
    EXPECT_TRUE(Exists(arm));
}

} // namespace
} // namespace weaponstest
