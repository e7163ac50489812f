// Physics and pose: standing on the ground, gravity and its terminal speed, the fall-out reset, the turn toward a
// direction, the wanted direction of each key, the bends and their frozen limit, walls, and the lock-on warning.
#include "robot_world.h"

#include "client/engine/assets/model_node.h"
#include "platform/math/vector.h"

#include <cmath>

namespace robottest {
namespace {

using plat::math::Vec3;

class RobotPhysics : public RobotWorld {
protected:
    // The base fixture has to be set up before the robot type is loaded, and the motions are
    // replaced last, so that scripted movement doesn't mix with the physics measured here.
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptStillMotions();
    }
    // A robot with no boost: nothing but gravity holds it up.
    Robot* Grounded(float x, float y, float z) {
        Robot* r = Spawn(x, y, z);
        r->boost = r->boostMax = 0;
        return r;
    }
};

// A resting robot has to stay exactly still. The checks run after each of 60 frames because a fall
// and landing in between would be invisible at the end, and x and z are compared exactly to catch
// any drift.
TEST_F(RobotPhysics, StandingRobotKeepsItsGroundStateAndNoFallSpeed) {
    Robot* r = Grounded(1515, 0, 1515);
    for (int i = 0; i < 60; ++i) {
        Frame();
        ASSERT_EQ(r->groundState, 0) << i;
        ASSERT_EQ(r->velocity.y, 0) << i;
        ASSERT_NEAR(r->Position().y, 0, 1e-5f) << i;
        ASSERT_EQ(r->stateCode, 0) << i;
    }
    EXPECT_EQ(r->Position().x, 1515);
    EXPECT_EQ(r->Position().z, 1515);
}

// Each frame adds 0.013 of downward speed until 0.8 is passed, which takes 62 frames (62 x 0.013 =
// 0.806). The start height of 400 leaves room for 150 frames, a drop of roughly 96, so the robot
// is still in the air at the end.
TEST_F(RobotPhysics, GravityAloneStopsAddingAtTerminalSpeed) {
    Robot* r = Grounded(1515, 400, 1515);
    float fastest = 0;
    for (int i = 0; i < 150; ++i) {
        Frame();
        fastest = std::min(fastest, r->velocity.y);
    }
    ASSERT_EQ(r->groundState, 1);
    // The limit is tested before gravity is added, so the speed may pass 0.8 by less than one step
    // and then stays there; it isn't clamped back to 0.8.
    EXPECT_GE(fastest, -(0.8f + 0.013f));
    EXPECT_LT(fastest, -0.8f);
    const float settled = r->velocity.y;
    Frame();
    EXPECT_EQ(r->velocity.y, settled);
}

TEST_F(RobotPhysics, RobotThatFallsBelowMinusTwentyComesBackAtTen) {
    Robot* r = Grounded(kPitX, 0, kPitZ);
    float lowest = 0;
    bool reset = false;
    // The first rise in height marks the reset, since a robot without boost can only fall here.
    // The cap of 200 frames keeps the test from looping forever if no reset comes.
    for (int i = 0; i < 200 && !reset; ++i) {
        const float before = r->Position().y;
        Frame();
        const float y = r->Position().y;
        lowest = std::min(lowest, y);
        reset = y > before;
        if (reset) {
            // The speed that carried out the last step is still in velocity, so adding it to the
            // earlier height gives where the robot would have ended up: below -20, though that
            // height is never seen from outside.
            EXPECT_LT(before + r->velocity.y, -20.0f);
            EXPECT_EQ(y, 10.0f);
        }
    }
    ASSERT_TRUE(reset);
    EXPECT_GE(lowest, -20.0f);
    EXPECT_EQ(r->Position().x, kPitX);
    EXPECT_EQ(r->Position().z, kPitZ);
}

// gvEnable switches gravity alone: the upward speed survives ten updates untouched, then loses
// exactly one step, 0.05 - 0.013 = 0.037. It also shows that the air drag of state 1 leaves the
// vertical speed alone.
TEST_F(RobotPhysics, GravityOffKeepsTheVerticalSpeed) {
    Robot* r = Grounded(1515, 50, 1515);
    r->groundState = 1;
    r->velocity = {0, 0.05f, 0};
    r->channelState[0].gvEnable = 0;
    for (int i = 0; i < 10; ++i)
        r->UpdatePose(0);
    EXPECT_EQ(r->velocity.y, 0.05f);
    r->channelState[0].gvEnable = 1;
    r->UpdatePose(0);
    EXPECT_FLOAT_EQ(r->velocity.y, 0.05f - 0.013f);
}

// One update multiplies the horizontal speed by 0.9 on the ground (0), by 0.95 in the air (1) and
// by 1 while landing (2). The opposite signs on x and z check that drag shrinks a speed and
// doesn't subtract from it.
TEST_F(RobotPhysics, DragDependsOnTheGroundState) {
    Robot* r = Grounded(1515, 50, 1515);
    struct Case {
        uint8_t ground;
        float kept;
    };
    for (const Case c : {Case{0, 0.9f}, Case{1, 0.95f}, Case{2, 1.0f}}) {
        r->groundState = c.ground;
        r->velocity = {1, 0, -1};
        r->UpdatePose(0);
        EXPECT_FLOAT_EQ(r->velocity.x, c.kept) << int(c.ground);
        EXPECT_FLOAT_EQ(r->velocity.z, -c.kept) << int(c.ground);
    }
}

// Angles are measured from the body's +z axis and are positive toward +x. The limit cuts the size
// and keeps the sign, so -90 with a limit of 8 gives -8. Straight behind gives 180, and a zero
// vector gives no turn.
TEST_F(RobotPhysics, TurnTowardGivesTheSignedLimitedTurn) {
    Robot* r = Grounded(1515, 0, 1515);
    struct Case {
        Vec3 v;
        float max, degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, 90, 90},
        {{1, 0, 0}, 8, 8},
        {{-1, 0, 0}, 8, -8},
        {{-1, 0, 0}, 360, -90},
        {{0, 0, -1}, 360, 180},
        {{0, 0, 1}, 360, 0},
        {{0, 0, 0}, 360, 0},
        {{0, 0, 5}, 360, 0},
        // Behind, the arcsine is bent by a quarter turn: 36.87 + 90.
        {{0.6f, 0, -0.8f}, 360, 126.869896f},
        {{-0.6f, 0, -0.8f}, 360, -126.869896f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(r->TurnToward(c.v, c.max), c.degrees, 1e-3f) << c.v.x << " " << c.v.z << " max " << c.max;
}

// The keys are laid out as on a numeric keypad: 8 is forward, 6 right, and 5 or no direction gives
// the zero vector. Diagonals have unit length, so each component is the square root of one half.
TEST_F(RobotPhysics, WantedDirectionFollowsTheKeypadAroundTheFacing) {
    Robot* r = Grounded(1515, 0, 1515);
    // The facing is tilted and longer than 1 on purpose: the result must be flattened to y = 0 and
    // normalised, or key 8 wouldn't give (0, 0, 1).
    r->facing = {0, 0.5f, 1};
    r->right = {1, 0, 0};
    const float d = std::sqrt(0.5f);
    struct Case {
        uint8_t key;
        Vec3 v;
    };
    const Case cases[] = {{8, {0, 0, 1}},  {2, {0, 0, -1}}, {6, {1, 0, 0}},   {4, {-1, 0, 0}}, {9, {d, 0, d}},
                          {7, {-d, 0, d}}, {3, {d, 0, -d}}, {1, {-d, 0, -d}}, {5, {0, 0, 0}}};
    for (const Case& c : cases) {
        r->input.direction = c.key;
        const Vec3 w = r->WantedDirection();
        EXPECT_NEAR(w.x, c.v.x, 1e-6f) << int(c.key);
        EXPECT_EQ(w.y, 0) << int(c.key);
        EXPECT_NEAR(w.z, c.v.z, 1e-6f) << int(c.key);
    }
}

// Row 2 of the world matrix is the body's forward axis, so m[2][0] is the sine of its yaw. The
// turns add up over the calls: 0, then 8, then 8 + 8 + 5 = 21 degrees.
TEST_F(RobotPhysics, ShotTurnAngleTurnsTheBodyTowardTheFacingAtMostThatFar) {
    Robot* r = Grounded(1515, 0, 1515);
    r->facing = {1, 0, 0};
    r->channelState[0].shotTurnAng = 0;
    r->UpdatePose(0);
    EXPECT_NEAR(r->lowerModel.world.m[2][2], 1, 1e-6f);
    r->channelState[0].shotTurnAng = 8;
    r->UpdatePose(0);
    EXPECT_NEAR(r->lowerModel.world.m[2][0], std::sin(8 * 0.017453292f), 1e-5f);
    // The state's own yaw comes on top.
    r->UpdatePose(5);
    EXPECT_NEAR(r->lowerModel.world.m[2][0], std::sin(21 * 0.017453292f), 1e-5f);
}

TEST_F(RobotPhysics, MoveIsDampedAndCarriedAlongTheDashDirection) {
    Robot* r = Grounded(1515, 0, 1515);
    r->damping = 0.5f;
    r->dashDirection = {0, 0, 1};
    r->channelState[0].move[2] = 2;
    r->UpdatePose(0);
    // Damping is applied before the move is used: 2 x 0.5 = 1, and that 1 is what takes z from
    // 1515 to 1516.
    EXPECT_EQ(r->channelState[0].move[2], 1);
    EXPECT_FLOAT_EQ(r->Position().z, 1516);
    // Sideways move bends the dash direction toward the right vector.
    r->channelState[0].move[0] = 2;
    r->damping = 1;
    r->UpdatePose(0);
    // The new direction is the dash direction times move[2] plus the right vector times move[0],
    // normalised: (2, 0, 1) divided by the square root of 5. Damping is 1 here so that move[2]
    // stays at 1.
    EXPECT_NEAR(r->dashDirection.x, 2 / std::sqrt(5.0f), 1e-6f);
    // Move and right cancelling out leave the dash along the facing.
    r->dashDirection = {-1, 0, 0};
    r->channelState[0].move[0] = 1;
    r->UpdatePose(0);
    EXPECT_EQ(r->dashDirection.z, 1);
}

// The switch is read from channel 0 and the limits from channel 1. The ramp moves by 0.1 per
// update, and the bend is the facing's pitch scaled by that ramp.
TEST_F(RobotPhysics, LimitOf999FreezesTheLastBend) {
    Robot* r = Grounded(1515, 0, 1515);
    r->facing = plat::math::Normalize(Vec3{0, -0.5f, 1});
    r->right = {1, 0, 0};
    ScriptEvent& c0 = r->channelState[0];
    ScriptEvent& c1 = r->channelState[1];
    c0.lockBodyDown = 1;
    c1.bodyDownLimits[0] = 30;
    c1.bodyDownLimits[1] = 30;
    r->UpdatePose(0); // ramp 0: no bend yet
    r->UpdatePose(0);
    r->UpdatePose(0);
    EXPECT_FLOAT_EQ(r->aimRamps[kRampLower], 0.3f);
    const plat::math::Quaternion bent = r->aimQuaternions[kAimLower];
    // The bend uses the ramp from before the update's own step, hence 0.2 while the ramp already
    // reads 0.3. The pitch is 26.57 degrees, so the bend is about 5.3, under the limit of 30.
    const float angle = std::acos(1 / std::sqrt(1.25f)) * 0.2f;
    EXPECT_NEAR(bent.x, std::sin(angle / 2), 1e-5f);
    c1.bodyDownLimits[0] = 999;
    // A level facing would normally straighten the body, so an unchanged quaternion proves that
    // 999 freezes it. The ramp is held as well while the lock stays on, but runs down once it is
    // off.
    r->facing = {0, 0, 1};
    r->UpdatePose(0);
    EXPECT_EQ(r->aimQuaternions[kAimLower].x, bent.x);
    EXPECT_FLOAT_EQ(r->aimRamps[kRampLower], 0.3f);
    c0.lockBodyDown = 0;
    r->UpdatePose(0);
    EXPECT_FLOAT_EQ(r->aimRamps[kRampLower], 0.2f);
    EXPECT_EQ(r->aimQuaternions[kAimLower].x, bent.x);
    // The limit caps the angle once the ramp is full.
    c0.lockBodyDown = 1;
    c1.bodyDownLimits[0] = 1;
    r->facing = plat::math::Normalize(Vec3{0, -0.5f, 1});
    // From 0.2 the ramp is full after eight updates; the rest apply it in full. The 26.57 degrees
    // are then cut to 1, whose half angle goes into the quaternion.
    for (int i = 0; i < 12; ++i)
        r->UpdatePose(0);
    EXPECT_NEAR(r->aimQuaternions[kAimLower].x, std::sin(0.5f * 0.017453292f), 1e-6f);
}

TEST_F(RobotPhysics, BodySphereIsPushedOutOfAWall) {
    StageRecord& s = scene->stage;
    ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[1], {{20, 0, 0, 30, 10, 30}}));
    s.rows[2].pieces[0] = 0;
    s.rows[2].pieces[1] = 1;
    s.cellRows[50][50] = 2;
    // The grid is built from the stage rows, so it must be rebuilt after they change for the new
    // wall to be found.
    BuildMapGrid(*scene);
    Robot* r = Grounded(1519.5f, 0, 1515);
    EXPECT_EQ(r->wallContact, 0);
    r->Collide();
    EXPECT_EQ(r->wallContact, 1);
    // The wall face is at 1500 + 20 = 1520 and the body radius is 0.7, so the centre ends at
    // 1519.3.
    EXPECT_NEAR(r->Position().x, 1519.3f, 1e-4f);
    EXPECT_EQ(r->Position().y, 0);
    EXPECT_EQ(r->groundState, 0);
}

// State 0 is on the ground, 1 in the air and 2 landing. Touchdown takes two steps, 1 to 2 and then
// 2 to 0. A grounded robot leaves state 0 when it rises at all or has 2 or more units of air below
// it.
TEST_F(RobotPhysics, GroundStateMachine) {
    Robot* r = Grounded(1515, 0, 1515);
    struct Case {
        uint8_t from;
        float height, vy;
        uint8_t to;
        float y;
    };
    const Case cases[] = {
        {1, -0.5f, -0.1f, 2, 0},                             // landed: put onto the ground
        {1, -0.2f, 0.1f, 1, -0.2f},                          // rising through it stays in the air
        {1, 0.5f, -0.1f, 1, 0.5f},  {0, 1.99f, 0, 0, 1.99f}, // a step down: still on the ground
        {0, 2.0f, 0, 1, 2.0f},      {0, 0, 0.01f, 1, 0},     {2, -0.2f, 0, 0, 0}, {2, 1, 0, 2, 1},
    };
    for (const Case& c : cases) {
        r->groundState = c.from;
        r->lowerModel.world.m[3][1] = c.height;
        r->velocity.y = c.vy;
        r->Collide();
        EXPECT_EQ(r->groundState, c.to) << int(c.from) << " at " << c.height << " vy " << c.vy;
        EXPECT_NEAR(r->Position().y, c.y, 1e-5f) << int(c.from) << " at " << c.height;
    }
}

// Sides are numbered 0 left, 1 front, 2 right and 3 behind, as the target sees them. The larger of
// the two offsets decides: (-10, 9) is left, (-9, 10) is front. The same spot counts as left.
TEST_F(RobotPhysics, LockOnWarningTellsTheTargetWhereItIsSeenFrom) {
    Robot* target = Spawn(1500, 0, 1500, kControlNetwork, 1);
    Robot* hunter = Spawn(1500, 0, 1500, kControlNetwork, 0);
    struct Case {
        float dx, dz;
        int side;
    };
    // The target faces +z with its right along +x.
    for (const Case c : {Case{0, 10, 1}, Case{0, -10, 3}, Case{10, 0, 2}, Case{-10, 0, 0}, Case{-10, 9, 0},
                         Case{-9, 10, 1}, Case{0, 0, 0}}) {
        for (int attack : {0, 2}) {
            // Warnings stay on the target between updates, so they are cleared first; otherwise
            // the side from the previous case would still be lit.
            std::fill(std::begin(target->warningKind), std::end(target->warningKind), 0);
            std::fill(std::begin(target->warningFrames), std::end(target->warningFrames), 0);
            hunter->lowerModel.world.m[3][0] = 1500 + c.dx;
            hunter->lowerModel.world.m[3][2] = 1500 + c.dz;
            hunter->lockTarget = target;
            hunter->attackMode = attack;
            hunter->UpdatePose(0);
            for (int e = 0; e < 4; ++e) {
                EXPECT_EQ(target->warningFrames[e], e == c.side ? 2 : 0) << c.dx << "," << c.dz << " side " << e;
                // The kind is 1 for a plain lock and 2 when the hunter's attack mode is set.
                EXPECT_EQ(target->warningKind[e], e == c.side ? (attack ? 2 : 1) : 0) << c.dx << "," << c.dz;
            }
        }
    }
}

} // namespace
} // namespace robottest
