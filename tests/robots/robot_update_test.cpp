// The robot's frame: controls from keys and from the network, hold counters, command sequences, gauges, the hit
// reaction, lock-on and aim, and the life states around it.
#include "robot_world.h"

#include "platform/math/vector.h"
#include "platform/window/key_map.h"

#include <cmath>

namespace robottest {
namespace {

using plat::math::Vec3;
namespace vk = plat::window::vk;

// ReadControls depends on this order: left, up, right, down, then the button keys. Z feeds
// buttons[0], X buttons[1] (the shot) and F, the last, buttons[7].
const uint8_t kKeys[kCombatantKeys] = {vk::kLeft, vk::kUp, vk::kRight, vk::kDown, 'Z', 'X',
                                       'C',       'V',     'S',        'A',       'D', 'F'};

// Tests put a network robot's controls in netInput and run whole frames, or call one step such as
// ReadControls or MatchCommands directly.
class RobotUpdate : public RobotWorld {
protected:
    // The type has to be loaded before its motions are replaced, since SetMotion frees and refills
    // the event lists of the loaded type. The robot is spawned once they are in place.
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptStillMotions();
        r = Spawn(1500, 0, 1500);
        std::memcpy(r->keyMap, kKeys, sizeof kKeys);
    }
    Robot* r = nullptr;
};

// The codes follow a numeric keypad, with 7 8 9 on top and 5 for neutral. Opposite keys do not
// cancel: up with down gives 8, and up with left and right gives 7.
TEST_F(RobotUpdate, DirectionKeysMakeAKeypadCodeWithLeftAndUpWinning) {
    struct Case {
        std::vector<uint8_t> held;
        uint8_t direction;
    };
    const Case cases[] = {
        {{vk::kUp, vk::kLeft}, 7},
        {{vk::kUp, vk::kRight}, 9},
        {{vk::kUp, vk::kLeft, vk::kRight}, 7},
        {{vk::kUp, vk::kDown}, 8},
        {{vk::kDown, vk::kLeft}, 1},
        {{vk::kDown, vk::kRight}, 3},
        {{vk::kDown}, 2},
        {{vk::kLeft, vk::kRight}, 4},
        {{vk::kRight}, 6},
        {{}, 5},
    };
    for (const Case& c : cases) {
        uint8_t keys[256] = {};
        for (uint8_t k : c.held)
            keys[k] = 0x80;
        r->input = ControlInput{};
        r->ReadControls(keys);
        EXPECT_EQ(r->input.direction, c.direction) << c.held.size();
    }
}

TEST_F(RobotUpdate, ButtonKeysSetTheirFlagsAndNeverClearThem) {
    uint8_t keys[256] = {};
    keys[int{'Z'}] = 0x80;
    keys[int{'F'}] = 0x81;
    keys[int{'S'}] = 0x7F; // bit 7 clear: up
    r->input = ControlInput{};
    // Set beforehand while X is up: a read that wrote 0 for keys not held would lose it.
    r->input.buttons[kButtonShot - 1] = 1;
    r->ReadControls(keys);
    const uint8_t expected[kControlButtonCount] = {1, 1, 0, 0, 0, 0, 0, 1, 0};
    for (int b = 0; b < kControlButtonCount; ++b)
        EXPECT_EQ(r->input.buttons[b], expected[b]) << b;

    // Unlike the button flags, the direction is rewritten by a read: no direction key is held, so
    // the 3 becomes 5. F is still down in the array.
    r->sendInput.direction = 3;
    keys[int{'Z'}] = 0;
    r->ReadControlsForSend(keys);
    EXPECT_EQ(r->sendInput.direction, 5);
    EXPECT_EQ(r->sendInput.buttons[kButtonSub3 - 1], 1);
}

TEST_F(RobotUpdate, LocalRobotReadsTheBattleKeysOnlyWhileActive) {
    r->controlSource = kControlLocal;
    scene->keys[vk::kUp] = 0x80;
    scene->keys[int{'X'}] = 0x80;
    r->active = 0;
    Frame();
    EXPECT_EQ(r->input.direction, 5);
    EXPECT_EQ(r->input.buttons[kButtonShot - 1], 0);
    r->active = 1;
    Frame();
    EXPECT_EQ(r->input.direction, 8);
    EXPECT_EQ(r->input.buttons[kButtonShot - 1], 1);
}

// While the robot is inactive the new 4 without buttons stays in netInput, and the earlier 6 with
// guard remains in input.
TEST_F(RobotUpdate, NetworkRobotThatIsNotActiveKeepsLastFramesInput) {
    Controls(r, 6, {kButtonGuard});
    Frame();
    EXPECT_EQ(r->input.direction, 6);
    r->active = 0;
    Controls(r, 4);
    Frame();
    EXPECT_EQ(r->input.direction, 6);
    EXPECT_EQ(r->input.buttons[kButtonGuard - 1], 1);
}

TEST_F(RobotUpdate, HoldingAnActionButtonClearsTheOtherCountersButJumpAloneDoesNot) {
    r->bodyHandler = nullptr;
    Controls(r, 5, {kButtonJump, kButtonTarget});
    Frames(3);
    EXPECT_EQ(r->holdFrames[kButtonJump - 1], 3);
    EXPECT_EQ(r->holdFrames[kButtonTarget - 1], 3);
    // Saber going down clears jump although jump is still held (3 to 0) and starts its own count
    // at 1.
    Controls(r, 5, {kButtonJump, kButtonSaber});
    Frame();
    EXPECT_EQ(r->holdFrames[kButtonJump - 1], 0);
    EXPECT_EQ(r->holdFrames[kButtonSaber - 1], 1);
    EXPECT_EQ(r->holdFrames[kButtonTarget - 1], 0);
    Controls(r, 5, {kButtonSub3});
    Frames(2);
    EXPECT_EQ(r->holdFrames[kButtonSub3 - 1], 2);
    // A released button's counter is cleared at the end of the frame.
    EXPECT_EQ(r->holdFrames[kButtonSaber - 1], 0);
    Controls(r, 5);
    Frame();
    for (int b = 0; b < kHoldCounters; ++b)
        EXPECT_EQ(r->holdFrames[b], 0) << b;
}

// Taps left on frame 1 and again on frame `second`, neutral in between.
int32_t DoubleTap(Robot* r, int second, std::initializer_list<int> held = {}) {
    for (CommandMatch& m : r->commandState)
        m = CommandMatch{};
    for (int frame = 1; frame <= second; ++frame) {
        r->input = ControlInput{};
        for (int b : held)
            r->input.buttons[b - 1] = 1;
        // 4 is left, 5 neutral. Frames are counted from the first tap, so a second tap on frame 20
        // is inside the window and one on frame 21 is just outside.
        r->input.direction = frame == 1 || frame == second ? 4 : 5;
        r->MatchCommands();
    }
    return r->commandState[0].recognised;
}

TEST_F(RobotUpdate, DoubleTapIsRecognisedWithinItsTwentyFrameWindow) {
    EXPECT_EQ(DoubleTap(r, 3), 10);
    EXPECT_EQ(DoubleTap(r, 20), 10);
    EXPECT_EQ(DoubleTap(r, 21), 0);
    // Buttons held meanwhile do not matter to a double tap.
    EXPECT_EQ(DoubleTap(r, 5, {kButtonShot}), 10);
    // The other taps were not entered.
    EXPECT_EQ(r->commandState[2].recognised, 0);
    // The signal stays for its cooldown.
    r->input = ControlInput{};
    // The last DoubleTap left the count at 10; nine calls bring it to 1 and the tenth to 0.
    for (int i = 0; i < 9; ++i)
        r->MatchCommands();
    EXPECT_EQ(r->commandState[0].recognised, 1);
    r->MatchCommands();
    EXPECT_EQ(r->commandState[0].recognised, 0);
}

// The sequence is entry 4 and its signal starts at 20. Directions play no part, as the 8, 6 and 2
// show: what counts is jump down, up and down again.
TEST_F(RobotUpdate, JumpReleaseJumpIsTheDashSequence) {
    auto press = [this](uint8_t direction, int jump, int saber) {
        r->input = ControlInput{};
        r->input.direction = direction;
        r->input.buttons[kButtonJump - 1] = uint8_t(jump);
        r->input.buttons[kButtonSaber - 1] = uint8_t(saber);
        r->MatchCommands();
    };
    press(8, 1, 0);
    press(6, 0, 0);
    press(2, 1, 0);
    EXPECT_EQ(r->commandState[4].recognised, 20);
    // Any other button breaks a step of it.
    for (CommandMatch& m : r->commandState)
        m = CommandMatch{};
    press(5, 1, 0);
    press(5, 0, 1);
    press(5, 1, 0);
    EXPECT_EQ(r->commandState[4].recognised, 0);
}

TEST_F(RobotUpdate, WreckWithoutARespawnRuleGoesAfterExactly180Frames) {
    r->lifeState = kLifeWreck;
    r->lockTarget = r;
    for (int i = 1; i < 180; ++i)
        ASSERT_EQ(r->Update(), 0) << i;
    EXPECT_EQ(r->lockTarget, nullptr);
    EXPECT_EQ(r->lifeState, kLifeWreck);
    // Updates 1 to 179 return 0; the 180th returns 2 and moves the robot to kLifeGone, after which
    // Update returns 0 again.
    EXPECT_EQ(r->Update(), 2);
    EXPECT_EQ(r->lifeState, kLifeGone);
    EXPECT_EQ(r->Update(), 0);
}

// For kind 1 the down value decides: below 200 nothing, 200 to 400 a stagger, above 400 the heavy
// fall. Kind 2 staggers even at 0; kind 3 falls, heavily at 450. With hp at 0, or with the robot
// already down, a value of 250 leads to StateDown instead of a stagger.
TEST_F(RobotUpdate, HitReactionStaggersOrKnocksDownByKindAndDownValue) {
    struct Case {
        int32_t kind, down, hp;
        uint8_t ground;
        BodyHandler before, after;
        int32_t motion; // -1: no new motion
    };
    const BodyHandler stand = &Robot::StateStand, stagger = &Robot::StateStagger, down = &Robot::StateDown,
                      heavy = &Robot::StateDownHeavy;
    // A stagger plays motion 13, or 14 with groundState 1; both kinds of fall play 15.
    const Case cases[] = {
        {1, 150, 10, 0, stand, stand, -1},   {1, 199, 10, 0, stand, stand, -1},   {1, 200, 10, 0, stand, stagger, 13},
        {1, 250, 10, 1, stand, stagger, 14}, {1, 400, 10, 0, stand, stagger, 13}, {1, 401, 10, 0, stand, heavy, 15},
        {2, 0, 10, 0, stand, stagger, 13},   {3, 0, 10, 0, stand, down, 15},      {3, 450, 10, 0, stand, heavy, 15},
        {1, 250, 0, 0, stand, down, 15},     {1, 250, 10, 0, down, down, 15},
    };
    for (const Case& c : cases) {
        // Spawning into the same robot resets what the previous case left, so the case's own
        // values have to go in after it.
        scene->SpawnRobot(r, 0, 1500, 0, 1500, 1.0f, 0, kControlNetwork, 0, 0, 0);
        r->active = 1;
        r->bodyHandler = c.before;
        r->reactionKind = c.kind;
        r->downValue = c.down;
        r->hp = c.hp;
        r->groundState = c.ground;
        r->attackMode = 2;
        r->Update();
        EXPECT_EQ(r->reactionKind, 0);
        EXPECT_TRUE(r->bodyHandler == c.after) << c.kind << " down " << c.down;
        if (c.motion >= 0) {
            EXPECT_EQ(r->lowerModel.tracks[r->lowerModel.currentTrack].animation, c.motion) << c.down;
            EXPECT_EQ(r->stateCode, 3);
            EXPECT_EQ(r->attackMode, 0);
            EXPECT_EQ(r->stateFrames, 1); // the new state has run its first frame
        }
    }
}

// With stateCode 3, the value a reaction sets, a new reaction waits while hitStop counts down from
// 5. With stateCode 0 it is taken at once, although hitStop is still 4.
TEST_F(RobotUpdate, HitReactionWaitsOutAHitStopOnlyWhileKnockedDown) {
    r->reactionKind = 2;
    r->hitStop = 5;
    r->stateCode = 3;
    r->Update();
    EXPECT_EQ(r->reactionKind, 2);
    EXPECT_EQ(r->hitStop, 4);
    r->stateCode = 0;
    r->Update();
    EXPECT_EQ(r->reactionKind, 0);
    EXPECT_TRUE(r->bodyHandler == &Robot::StateStagger);
}

TEST_F(RobotUpdate, GaugesFollowTheUpperChannelAndStayInTheirRanges) {
    r->bodyHandler = nullptr;
    // Added once a frame: four times 3000 would make 12000 but stops at 10000. Later -6000 twice
    // takes 10000 to 4000 and then to 0, not to -2000.
    r->channelState[1].addExGauge = 3000;
    r->channelState[1].addEnergy = 500;
    r->energy = 0;
    Frames(4);
    EXPECT_EQ(r->specialGauge, 10000);
    EXPECT_EQ(r->energy, r->energyMax);
    r->channelState[1].addExGauge = -6000;
    r->channelState[1].addEnergy = 0;
    r->energy = -5;
    Frames(2);
    EXPECT_EQ(r->specialGauge, 0);
    EXPECT_EQ(r->energy, -5);
    // An unlimited generator keeps the boost full.
    r->energyMax = 999999999;
    r->boost = 0;
    Frame();
    EXPECT_EQ(r->boost, r->boostMax);
}

TEST_F(RobotUpdate, PendingLineIsTakenOnTheNextUpdate) {
    r->pendingSpeech = 3;
    r->Update();
    EXPECT_EQ(r->pendingSpeech, kNoSpeech);
}

class RobotLockOn : public RobotUpdate {
protected:
    Robot* At(float dx, float dz, int32_t team) { return Spawn(1500 + dx, 0, 1500 + dz, kControlNetwork, team); }
};

TEST_F(RobotLockOn, AcquisitionTakesTheFirstEligibleUnitInListOrder) {
    // The list runs from the newest unit to the oldest, so dying comes first and is passed over
    // for its life state, and near is the next one reached.
    At(5, 0, 0);                 // an ally
    Robot* far = At(0, 95, 1);   // beyond the lock distance of 90
    Robot* near = At(0, 50, 1);  // eligible
    Robot* dying = At(0, 10, 1); // not alive
    dying->lifeState = kLifeDying;
    Frame();
    EXPECT_EQ(r->lockTarget, near);
    // The marker ramp starts again on the frame after a new target.
    Frame();
    EXPECT_EQ(r->lockRamp, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(r->lockRamp, 0.1f);
    // Moved out of range it is dropped in the same frame, and the facing is levelled.
    near->lowerModel.world.m[3][2] = 1500 + 91;
    // The position just written sits in the last row of the world matrix, and the pose has to be
    // brought up to date with it before the next frame.
    near->lowerModel.UpdatePose();
    // Tilted upwards so that the levelling shows. Without a target, toTarget becomes 20 units
    // along the facing.
    r->facing = plat::math::Normalize(Vec3{0, 0.3f, 1});
    Frame();
    EXPECT_EQ(r->lockTarget, nullptr);
    EXPECT_EQ(r->facing.y, 0);
    EXPECT_FLOAT_EQ(r->facing.z, 1);
    EXPECT_FLOAT_EQ(r->toTarget.z, 20);
    (void)far;
}

TEST_F(RobotLockOn, TargetChangePressSwitchesToTheNextUnitInRange) {
    Robot* b = At(0, 30, 1);
    Robot* c = At(30, 0, 1); // created later: ahead of b in the list
    Frame();
    ASSERT_EQ(r->lockTarget, c);
    Controls(r, 8, {kButtonTarget});
    Frame();
    EXPECT_EQ(r->lockTarget, b);
    Frame(); // held: no second switch
    EXPECT_EQ(r->lockTarget, b);
    Controls(r, 5);
    Frame();
    Controls(r, 8, {kButtonTarget});
    Frame(); // the walk wraps past the end of the list
    EXPECT_EQ(r->lockTarget, c);
    // With a down direction the range is 10: nobody else is that close.
    Controls(r, 5);
    Frame();
    Controls(r, 2, {kButtonTarget});
    Frame();
    EXPECT_EQ(r->lockTarget, c);
}

TEST_F(RobotLockOn, LongPressTakesAnAttackerThenSwitchesLockOnOff) {
    Robot* b = At(0, 30, 1);
    Robot* c = At(30, 0, 1);
    Frame();
    ASSERT_EQ(r->lockTarget, c);
    ASSERT_EQ(c->lockTarget, r);
    Controls(r, 5, {kButtonTarget});
    Frame(); // the press itself switches to the next unit in range
    EXPECT_EQ(r->lockTarget, b);
    // The press itself was the first held frame, so these 18 make 19, one short of the 20 that
    // act.
    Frames(18);
    EXPECT_EQ(r->lockTarget, b);
    Frame(); // 20 frames held: the first unit after the target that has this robot as its target
    EXPECT_EQ(r->lockTarget, c);
    Frames(19);
    EXPECT_EQ(r->lockOff, 0);
    Frame(); // 40
    EXPECT_EQ(r->lockOff, 1);
    EXPECT_EQ(r->lockTarget, nullptr);
    Controls(r, 5);
    Frame();
    EXPECT_EQ(r->lockTarget, nullptr);
    // A new press switches automatic lock-on back on.
    Controls(r, 5, {kButtonTarget});
    Frame();
    EXPECT_EQ(r->lockOff, 0);
    EXPECT_EQ(r->lockTarget, c);
}

TEST_F(RobotLockOn, AimTurnsEightDegreesAFrameAndSnapsToATargetBehind) {
    Robot* t = At(50, 0, 1);
    t->bodyHandler = nullptr;
    r->bodyHandler = nullptr;
    Frame();
    ASSERT_EQ(r->lockTarget, t);
    // The robot starts out facing +z with the target a quarter turn away at +x. One frame makes 8
    // of the 90 degrees, so x is the sine of 8 degrees, about 0.139.
    EXPECT_NEAR(r->facing.x, std::sin(8 * 0.017453292f), 1e-5f);
    EXPECT_NEAR(r->toTarget.x * r->toTarget.x + r->toTarget.z * r->toTarget.z, 2500, 0.1f);
    EXPECT_NEAR(r->right.z, -std::sin(8 * 0.017453292f), 1e-5f);
    // Facing +x with the target moved to -x is a half turn, made in a single frame instead of in
    // steps of 8 degrees.
    r->facing = {1, 0, 0};
    t->lowerModel.world.m[3][0] = 1500 - 50;
    t->lowerModel.UpdatePose();
    Frame();
    EXPECT_NEAR(r->facing.x, -1, 1e-6f);
    EXPECT_EQ(r->aimLimited, 0);
}

TEST_F(RobotLockOn, AimAtATargetSteeplyAboveIsHeldAtFortyFiveDegrees) {
    Robot* t = At(0, 10, 1);
    t->bodyHandler = nullptr;
    // 50 up at 10 away is an elevation of about 79 degrees. Twelve frames of 8 degrees could turn
    // 96, so it is the limit and not the time that stops the facing at 45, where y and z are both
    // sqrt(0.5).
    t->lowerModel.world.m[3][1] = 50;
    t->lowerModel.UpdatePose();
    r->bodyHandler = nullptr;
    Frames(12);
    ASSERT_EQ(r->lockTarget, t);
    EXPECT_EQ(r->aimLimited, 1);
    EXPECT_NEAR(r->facing.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(r->facing.z, std::sqrt(0.5f), 1e-4f);
}

} // namespace
} // namespace robottest
