// The step dash, the boost dash and free flight driven by scripted controls: the direction table, the ends after
// frame 15 or 60, the jump cancel, the distance kept from the target, the turn limits, the button gates, the
// charged dash shot, the dust trail and one pose on every path.
#include "action_world.h"

namespace actiontest {
namespace {

// Puts the fixture's robot at a chosen frame of a dash state, runs that state's handler and checks
// the state, motion and fields it leaves behind. Most tests keep one order: Enter sets the
// handler, the lower motion and the frame counter, then single fields are overwritten, Press sets
// the stick and buttons, and the handler is called directly. The double-tap test steps whole
// frames instead, because command recognition needs a history of inputs. The cases of a loop share
// one robot, so each sets the fields it depends on again before its call.
class DashStates : public ActionWorld {};

// Directions are laid out like a numeric keypad: 8 forward, 6 right, 2 back, 4 left, with 5 for a
// centred stick. The motion follows the body axis that the dash matches (left 9, right 10, forward
// 11, back 12), whatever the stick says. The quarter depends on both.
TEST_F(DashStates, StepDirectionTableTestsTheBodyDirectionsInItsOrder) {
    const Vec3 fwd{0, 0, 1}, back{0, 0, -1}, right{1, 0, 0}, left{-1, 0, 0};
    // At 45 degrees both axes match, since the cosine 0.707 exceeds the bound 0.7, so the axis
    // tested first wins. Stick 8 and 2 then give motion 11, stick 6 and 4 give motion 10.
    const Vec3 frontRight = plat::math::Normalize(fwd + right);
    // The remainder of the unit vector goes into y, so no other horizontal axis can match and the
    // forward component alone decides: 0.7 still counts, 0.69 does not.
    const Vec3 atBound{0, std::sqrt(1 - 0.7f * 0.7f), 0.7f};
    const Vec3 pastBound{0, std::sqrt(1 - 0.69f * 0.69f), 0.69f};
    struct Case {
        int32_t d;
        Vec3 dash;
        int32_t motion; // -1: no step dash
        // Where the body faces relative to the stick. Stick 6 with the dash along the body's right
        // gives 1, as the body already faces forward; with the dash along its back it gives 0, as
        // the body faces left.
        uint8_t quarter;
    };
    const Case cases[] = {
        {8, fwd, 11, 1},        {8, back, 12, 3},       {8, right, 10, 0},      {8, left, 9, 2},
        {4, left, 9, 1},        {4, right, 10, 3},      {4, fwd, 11, 0},        {4, back, 12, 2},
        {6, right, 10, 1},      {6, left, 9, 3},        {6, fwd, 11, 2},        {6, back, 12, 0},
        {2, back, 12, 1},       {2, fwd, 11, 3},        {2, right, 10, 2},      {2, left, 9, 0},
        {8, frontRight, 11, 1}, {6, frontRight, 10, 1}, {2, frontRight, 11, 3}, {4, frontRight, 10, 3},
        {8, atBound, 11, 1},    {8, pastBound, -1, 0},  {7, fwd, -1, 0},        {5, fwd, -1, 0},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateStand, 0);
        // 9 lies outside the valid quarters 0 to 3, so a refused step can be seen to leave the
        // field alone.
        r->stepDash[1] = 9;
        r->dashDirection = c.dash;
        r->StartStepDash(c.d);
        // The stick direction is stored even when no step starts; a refusal protects only the
        // quarter and the state.
        EXPECT_EQ(r->stepDash[0], c.d);
        if (c.motion < 0) {
            EXPECT_EQ(State(), Is(BodyState::kStand)) << c.d;
            EXPECT_EQ(r->stepDash[1], 9) << c.d;
            continue;
        }
        EXPECT_EQ(State(), Is(BodyState::kStepDash)) << c.d;
        EXPECT_EQ(LowerAnimation(), c.motion) << c.d << " " << c.dash.x << " " << c.dash.z;
        EXPECT_EQ(r->stepDash[1], c.quarter) << c.d << " " << c.dash.x << " " << c.dash.z;
    }
}

// A diagonal passes as a remembered tap but has no row in the step table, so StartStepDash refuses
// it on every try. The plain direction 4 serves as the counterexample at the end.
TEST_F(DashStates, DiagonalHeldAfterADoubleTapGivesNoStepDash) {
    // Thirty frames keep the landing motion from running out during the taps, which start at its
    // frame 8.
    SetMotion(6, {{30, ""}});
    auto run = [&](uint8_t after) {
        Enter(&Robot::StateLandingShort, 6, 8);
        // Clears the match left by the previous run, so the second run has to recognise its own
        // double tap.
        r->commandState[0] = CommandMatch{};
        std::vector<int32_t> states;
        // Tap, centre, tap again, one frame each.
        for (uint8_t d : {uint8_t(4), uint8_t(5), uint8_t(4)}) {
            Controls(r, d);
            Frame();
        }
        EXPECT_EQ(r->commandState[0].recognised, 10);
        Controls(r, after);
        for (int i = 0; i < 12; ++i) {
            Frame();
            states.push_back(State());
        }
        return states;
    };
    const std::vector<int32_t> diagonal = run(7);
    // The stand takes over, tries the step each frame and stays while the tap is remembered, then walks.
    for (size_t i = 0; i + 3 < diagonal.size(); ++i)
        EXPECT_EQ(diagonal[i], Is(BodyState::kStand)) << i;
    EXPECT_EQ(diagonal.back(), Is(BodyState::kWalk));
    EXPECT_EQ(r->stepDash[0], 7);
    EXPECT_EQ(run(4)[0], Is(BodyState::kStepDash));
}

// The counter is compared as it stands on entry: 15 still holds the dash whatever the stick does,
// 16 lets a changed direction end it, and 61 ends it even with the stick held. Losing the ground
// does not end it earlier either; it only turns the landing into a fall.
TEST_F(DashStates, StepDashEndsAfterFrameFifteenWhenTheDirectionChangesOrAfterSixty) {
    struct Case {
        int32_t counter;
        uint8_t d;
        uint8_t ground;
        BodyState next;
    };
    const Case cases[] = {
        {15, 5, 0, BodyState::kStepDash}, {16, 5, 0, BodyState::kLandingShort}, {16, 6, 0, BodyState::kLandingShort},
        {16, 4, 0, BodyState::kStepDash}, {60, 4, 0, BodyState::kStepDash},     {61, 4, 0, BodyState::kLandingShort},
        {16, 5, 1, BodyState::kFall},     {15, 5, 1, BodyState::kStepDash},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateStepDash, 9, c.counter);
        // The step was started with direction 4, so a row with d 4 keeps holding it, while 5 and 6
        // count as a change.
        r->stepDash[0] = 4;
        r->stepDash[1] = 1;
        r->groundState = c.ground;
        r->groundDistance = c.ground ? 5.0f : 0.0f;
        Press(c.d);
        r->StateStepDash();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " d " << int(c.d) << " ground " << int(c.ground);
        if (c.next == BodyState::kLandingShort) {
            EXPECT_EQ(LowerAnimation(), 6);
            EXPECT_EQ(r->stateFrames, 1); // the step's last frame runs on and counts the landing's first
        }
    }
    // An upper-body action keeps its channel: the legs land with motion 5 alone.
    Enter(&Robot::StateStepDash, 9, 16);
    r->stepDash[0] = 4;
    r->groundState = 0;
    r->groundDistance = 0;
    r->attackMode = 1;
    r->upperHandler = &Robot::UpperBodyAim;
    Press(5);
    r->StateStepDash();
    EXPECT_EQ(State(), Is(BodyState::kLanding));
    EXPECT_EQ(LowerAnimation(), 5);
    EXPECT_TRUE(r->upperHandler == &Robot::UpperBodyAim);
}

// A frame costs 4 boost. With 3 left the gauge is clamped to 0 and the dash ends in that frame;
// with 4 the cost is met exactly and the dash goes on at 0.
TEST_F(DashStates, StepDashEndsAtOnceWhenItsBoostRunsOut) {
    for (int32_t boost : {3, 4}) {
        Enter(&Robot::StateStepDash, 9, 20);
        r->stepDash[0] = 4;
        r->boost = boost;
        Press(4);
        r->StateStepDash();
        EXPECT_EQ(r->boost, 0) << boost;
        EXPECT_EQ(State(), Is(boost == 3 ? BodyState::kLandingShort : BodyState::kStepDash)) << boost;
    }
    // The next frame finds nothing left to take: the counter jumps past 60 and the dash ends, even in frame 2.
    Enter(&Robot::StateStepDash, 9, 2);
    r->stepDash[0] = 4;
    r->boost = 0;
    r->StateStepDash();
    EXPECT_EQ(State(), Is(BodyState::kLandingShort));
}

// The cancel needs no upper-body attack and spends all the boost that is left, not just 80. In the
// air the squat is skipped and the robot goes straight to the air state.
TEST_F(DashStates, JumpCancelsAStepDashFromFrameSixteenWithEightyBoost) {
    struct Case {
        int32_t counter, boost, attack;
        float height;
        BodyState next;
        int32_t boostAfter;
    };
    // Each frame takes 4 first: 84 leaves exactly 80 for the cancel.
    const Case cases[] = {
        {20, 84, 0, 0, BodyState::kJumpSquat, 0}, {20, 83, 0, 0, BodyState::kStepDash, 79},
        {15, 84, 0, 0, BodyState::kStepDash, 80}, {20, 84, 0, 1, BodyState::kAir, 0},
        {20, 84, 1, 0, BodyState::kStepDash, 80},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateStepDash, 9, c.counter);
        r->stepDash[0] = 4;
        r->boost = c.boost;
        r->attackMode = c.attack;
        r->groundDistance = c.height;
        r->groundState = c.height > 0 ? 1 : 0;
        Press(4, {kButtonJump});
        r->StateStepDash();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " boost " << c.boost;
        EXPECT_EQ(r->boost, c.boostAfter) << c.counter << " boost " << c.boost;
    }
}

// A sideways step also carries a forward share of 0.3, which shrinks as the target comes closer
// than 6 units. At 5.8 it gives up 0.2 and keeps 0.1; at 7 it keeps all 0.3.
TEST_F(DashStates, StepDashNearTheTargetGivesUpSomeOfItsForwardPart) {
    for (float distance : {3.0f, 5.8f, 7.0f}) {
        Enter(&Robot::StateStand, 0);
        const Vec3 at = r->Position();
        Robot* t = Spawn(at.x, 0, at.z + distance, kControlNetwork, 1);
        Frame();
        Enter(&Robot::StateStepDash, 10, 0);
        Face({0, 0, 1});
        r->lockTarget = t;
        r->stepDash[0] = 6;
        r->stepDash[1] = 1;
        Press(6);
        // Measured between the lower-body nodes' world matrices, where row 3 is the translation,
        // and taken before the handler can move the robot.
        const float apart = plat::math::Length(plat::math::RowVec3(t->lowerBodyNode->world, 3) -
                                               plat::math::RowVec3(r->lowerBodyNode->world, 3));
        ASSERT_NEAR(apart, distance, 0.01f);
        r->StateStepDash();
        // The reduction is capped at 0.4, so at distance 3 the share becomes -0.1 and the step
        // leads slightly away from the target instead of ever further back.
        const float forward = 0.3f - std::min(std::max(6.0f - apart, 0.0f), 0.4f);
        const Vec3 want = plat::math::Normalize(Vec3{1, 0, forward});
        EXPECT_NEAR(r->dashDirection.x, want.x, 1e-4f) << distance;
        EXPECT_NEAR(r->dashDirection.z, want.z, 1e-4f) << distance;
        // Retires this round's target and moves it far off, so that it plays no part in the next
        // distance.
        r->lockTarget = nullptr;
        t->lifeState = kLifeGone;
        t->lowerModel.world.m[3][0] = 2000;
    }
}

TEST_F(DashStates, StepDashKeepsItsBodyQuarterTurningThreeDegreesAFrame) {
    // State is entered once and the handler runs five times, so the turns add up: 3 degrees after
    // the first call, 15 after the fifth.
    Enter(&Robot::StateStepDash, 10, 0);
    r->stepDash[0] = 6;
    r->stepDash[1] = 0; // the body faces away along -right: a quarter turn to the left
    Press(6);
    for (int i = 1; i <= 5; ++i) {
        r->StateStepDash();
        EXPECT_NEAR(Degrees(BodyForward(), {0, 0, 1}), 3.0f * float(i), 1e-3f) << i;
        // The angle to forward does not tell the side; a negative x shows that the turn goes left.
        EXPECT_LT(BodyForward().x, 0);
    }
}

// Up to frame 9 the turn is capped at 15 degrees, from frame 10 at the limit computed below. A
// remaining angle smaller than the cap is turned exactly, as with 3 degrees at frame 9, and a
// centred stick turns nothing even with the facing 40 degrees off.
TEST_F(DashStates, BoostDashTurnsFifteenDegreesAFrameAtFirstThenByHowFarOff) {
    Robot* far = Spawn(1500, 0, 1600, kControlNetwork, 1);
    struct Case {
        int32_t counter;
        uint8_t d;
        float faceDegrees; // facing, to the right of the dash
        float turn;
    };
    // Grows with the angle still to turn, from 0.5 degrees when nearly aligned to 4.5 when facing
    // backwards. At 90 degrees the cosine is 0 and the limit is 2.5, the value in the second row.
    const auto limit = [](float degrees) { return 2 * (1 - std::cos(plat::math::ToRadians(degrees))) + 0.5f; };
    const Case cases[] = {
        {9, 6, 0, 15}, {10, 6, 0, 2.5f}, {9, 8, 3, 3}, {10, 8, 3, limit(3)}, {10, 8, 179, limit(179)}, {10, 5, 40, 0},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateBoostDash, 22, c.counter);
        r->lockTarget = far; // no free turn
        Face(Heading(c.faceDegrees));
        // Set after Face, so that the facing and the dash start apart by exactly faceDegrees.
        r->dashDirection = {0, 0, 1};
        Press(c.d, {kButtonJump});
        r->StateBoostDash();
        EXPECT_NEAR(Degrees(r->dashDirection, {0, 0, 1}), c.turn, 2e-3f) << c.counter << " d " << int(c.d);
    }
    EXPECT_GT(limit(3), 0.5f);
    EXPECT_LT(limit(179), 4.5f);
}

// The facing points 20 degrees up, but the early turn cap of 15 degrees applies to climbing too,
// hence sin(15) and not sin(20) at length 30. At 31 the upward part is dropped and the dash stays
// level.
TEST_F(DashStates, BoostDashFollowsTheFacingUpOnlyWithinThirtyUnits) {
    for (float length : {30.0f, 31.0f}) {
        Enter(&Robot::StateBoostDash, 22, 0);
        // The robot locks on to itself and toTarget is written by hand, so its length can be
        // chosen without placing a second robot.
        r->lockTarget = r;
        r->facing = {0, std::sin(plat::math::ToRadians(20)), std::cos(plat::math::ToRadians(20))};
        r->toTarget = r->facing * length;
        r->dashDirection = {0, 0, 1};
        Press(8, {kButtonJump});
        r->StateBoostDash();
        EXPECT_NEAR(r->dashDirection.y, length > 30 ? 0.0f : std::sin(plat::math::ToRadians(15)), 1e-4f) << length;
    }
}

// Letting go of jump ends the dash only from frame 31, with the stick centred and no attack
// running. Boost overrides all of that: at 5 the dash ends in frame 3 with jump held, at 6 it goes
// on.
TEST_F(DashStates, BoostDashEndsOnItsMotionOnJumpReleasedAfterThirtyFramesOrWithoutBoost) {
    struct Case {
        int32_t counter;
        bool jump;
        uint8_t d;
        int32_t attack, boost;
        bool ends;
    };
    const Case cases[] = {
        {31, false, 5, 0, 500, true},  {30, false, 5, 0, 500, false}, {31, true, 5, 0, 500, false},
        {31, false, 8, 0, 500, false}, {31, false, 5, 1, 500, false}, {3, true, 8, 0, 5, true},
        {3, true, 8, 0, 6, false},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateBoostDash, 22, c.counter);
        r->attackMode = c.attack;
        r->boost = c.boost;
        if (c.jump)
            Press(c.d, {kButtonJump});
        else
            Press(c.d);
        r->StateBoostDash();
        EXPECT_EQ(State(), Is(c.ends ? BodyState::kFall : BodyState::kBoostDash)) << c.counter << " " << c.boost;
        if (c.ends) {
            // The fall is entered with its counter at 15, not at 0.
            EXPECT_EQ(r->stateFrames, 15);
            EXPECT_EQ(LowerAnimation(), 24);
        }
    }
    // Without motion 24 the fall takes motion 8. The ended flag must be cleared as well, or the
    // fall would start with its motion already marked as over.
    ClearMotion(24);
    Enter(&Robot::StateBoostDash, 22, 2);
    r->lowerEnded = 1;
    Press(8, {kButtonJump});
    r->StateBoostDash();
    EXPECT_EQ(State(), Is(BodyState::kFall));
    EXPECT_EQ(LowerAnimation(), 8);
    EXPECT_EQ(r->lowerEnded, 0);
}

// Both states fade the tilt by the factor 0.95 a frame. The boost dash hands the faded value on to
// the fall, so 20 becomes 19 and 10 becomes 9.5, while free flight leaves 0.
TEST_F(DashStates, LeavingFreeFlightClearsTheTiltAndLeavingTheBoostDashDoesNot) {
    for (BodyHandler state : {&Robot::StateBoostDash, &Robot::StateBoostDashLoop}) {
        Enter(state, state == &Robot::StateBoostDash ? 22 : 25, 40);
        r->dashTilt[0] = 20;
        r->dashTilt[1] = 10;
        r->lowerEnded = 1;
        Press(5);
        (r->*state)();
        ASSERT_EQ(State(), Is(BodyState::kFall));
        const float kept = state == &Robot::StateBoostDash ? 0.95f : 0;
        EXPECT_FLOAT_EQ(r->dashTilt[0], 20 * kept);
        EXPECT_FLOAT_EQ(r->dashTilt[1], 10 * kept);
    }
    // Refers to the last pass of the loop, the exit from free flight, so the order of the two
    // states matters.
    EXPECT_EQ(LowerAnimation(), 26);
}

// Before frame 6 guard is not looked at and its latch stays 0. From frame 6 the press is taken
// even when motion 25 is missing and the dash has to go on.
TEST_F(DashStates, GuardTakesTheBoostDashIntoFreeFlightFromItsSixthFrame) {
    struct Case {
        int32_t counter;
        bool motion;
        BodyState next;
        uint8_t latch;
    };
    for (const Case c : {Case{5, true, BodyState::kBoostDash, 0}, Case{6, true, BodyState::kBoostDashLoop, 1},
                         Case{6, false, BodyState::kBoostDash, 1}}) {
        if (c.motion)
            SetMotion(25, {{200, "GvEnable=0"}});
        else
            ClearMotion(25);
        Enter(&Robot::StateBoostDash, 22, c.counter);
        // Starts from a tilted rotation, so the reset to identity (w = 1) on entering free flight
        // shows.
        r->aimQuaternions[kAimLower] = plat::math::Quaternion{0.3f, 0, 0, 0.95f};
        r->Latch(kButtonGuard) = 0;
        Press(5, {kButtonJump, kButtonGuard});
        r->StateBoostDash();
        EXPECT_EQ(State(), Is(c.next)) << c.counter;
        EXPECT_EQ(r->Latch(kButtonGuard), c.latch) << c.counter;
        if (c.next == BodyState::kBoostDashLoop) {
            EXPECT_EQ(LowerAnimation(), 25);
            EXPECT_FLOAT_EQ(r->aimQuaternions[kAimLower].w, 1);
        }
    }
}

TEST_F(DashStates, FreeFlightTakesNoButtonBeforeItsTwentiethFrameAndNeverTheSaber) {
    struct Case {
        int32_t counter;
        int button;
        int32_t attackAfter;
    };
    for (const Case c : {Case{19, kButtonShot, 0}, Case{20, kButtonShot, 1}, Case{19, kButtonSub1, 0},
                         Case{20, kButtonSub1, 1}, Case{40, kButtonSaber, 0}}) {
        Enter(&Robot::StateBoostDashLoop, 25, c.counter);
        // Open latches let the held buttons count as new presses.
        for (uint8_t& l : r->pressLatch)
            l = 0;
        Press(5, {kButtonJump, c.button});
        r->StateBoostDashLoop();
        EXPECT_EQ(State(), Is(BodyState::kBoostDashLoop)) << c.counter << " button " << c.button;
        EXPECT_EQ(r->attackMode, c.attackAfter) << c.counter << " button " << c.button;
        if (c.attackAfter) {
            EXPECT_TRUE(r->upperHandler == &Robot::UpperBodyAim);
            // The shot aims with the dash poses of its BoostDashMode (0 here); the sub weapons with 113-115.
            EXPECT_EQ(r->upperAim, c.button == kButtonShot ? 106 : 113);
        }
        if (c.button == kButtonSub1 && c.attackAfter) {
            // A sub weapon gives channel 1 the event list of motion 116, although the aim starts
            // at 113.
            EXPECT_EQ(r->channelEvents[1], Type().events[116]);
        }
    }
}

// Guard adds 2 to the pitch and the fade follows in the same frame, which leaves 1.9.
TEST_F(DashStates, FreeFlightPitchesWithGuardAndJumpAndRollsIntoItsTurns) {
    Enter(&Robot::StateBoostDashLoop, 25, 3);
    Press(5, {kButtonJump, kButtonGuard});
    r->StateBoostDashLoop();
    EXPECT_FLOAT_EQ(r->dashTilt[1], 0); // both: up and down cancel
    Press(5, {kButtonGuard});
    r->StateBoostDashLoop();
    EXPECT_FLOAT_EQ(r->dashTilt[1], 2 * 0.95f);
    // From frame 10 a turn to the right (about an axis pointing up) rolls by -2.5 a frame.
    Enter(&Robot::StateBoostDashLoop, 25, 10);
    r->lockTarget = r;
    r->dashTilt[0] = r->dashTilt[1] = 0;
    r->dashDirection = {0, 0, 1};
    Face(Heading(90));
    Press(8, {kButtonJump});
    r->StateBoostDashLoop();
    // The facing is 90 degrees off, yet free flight turns only 2 degrees here, less than the 2.5
    // the boost dash allows at that angle.
    EXPECT_NEAR(Degrees(r->dashDirection, {0, 0, 1}), 2, 1e-3f);
    EXPECT_FLOAT_EQ(r->dashTilt[0], -2.5f * 0.95f);
}

// Each 60 frames of holding are worth one level and each level costs 2000 of the gauge. Holding
// for 240 frames would make four levels, but 5000 pays for two, which leaves 1000. When not even
// one level can be paid, nothing fires and the gauge is untouched.
TEST_F(DashStates, ChargedDashShotFiresOnReleaseAtUpToTheGaugesLevels) {
    struct Case {
        int32_t held, special;
        bool released;
        int32_t level, left;
        bool fires;
    };
    const Case cases[] = {
        {120, 5000, true, 2, 1000, true},   {119, 5000, true, 1, 3000, true}, {60, 2000, true, 1, 0, true},
        {59, 5000, true, 0, 5000, false},   {60, 1999, true, 0, 1999, false}, {240, 5000, true, 2, 1000, true},
        {120, 5000, false, 0, 5000, false},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateBoostDash, 22, 3);
        r->holdFrames[kButtonShot - 1] = c.held;
        r->specialGauge = c.special;
        // A value that no row expects, so a level left unwritten by a shot would fail the check.
        r->chargeLevel = 9;
        if (c.released)
            Press(5, {kButtonJump});
        else
            Press(5, {kButtonJump, kButtonShot});
        r->StateBoostDash();
        EXPECT_EQ(r->attackMode, c.fires ? 1 : 0) << c.held << " " << c.special;
        EXPECT_EQ(r->specialGauge, c.left) << c.held << " " << c.special;
        if (c.fires) {
            EXPECT_EQ(r->chargeLevel, c.level);
            EXPECT_EQ(UpperAnimation(), 106);
        }
    }
}

// The height must lie strictly below the bound: 0.1 for the step dash, 2 for the boost dash. On
// odd frames there is no dust even at height 0.
TEST_F(DashStates, DustTrailOnEvenFramesNearTheGround) {
    struct Case {
        BodyHandler state;
        int32_t motion, counter;
        float height;
        uint64_t draws;
    };
    const Case cases[] = {
        {&Robot::StateStepDash, 9, 2, 0.09f, 5},  {&Robot::StateStepDash, 9, 3, 0, 0},
        {&Robot::StateStepDash, 9, 2, 0.1f, 0},   {&Robot::StateBoostDash, 22, 2, 1.99f, 5},
        {&Robot::StateBoostDash, 22, 2, 2.0f, 0},
    };
    for (const Case& c : cases) {
        Enter(c.state, c.motion, c.counter);
        r->stepDash[0] = 4;
        r->groundDistance = c.height;
        Press(4, {kButtonJump});
        const int before = scene->effects.Count();
        // Created just before the handler, so only its own random draws count. One puff takes
        // five, which is why the effect count is draws / 5.
        testsupport::RandomDrawCounter draws;
        (r->*c.state)();
        EXPECT_EQ(draws.Draws(), c.draws) << c.counter << " " << c.height;
        EXPECT_EQ(scene->effects.Count() - before, int(c.draws / 5)) << c.counter << " " << c.height;
    }
}

// The counters are chosen so that the path named is really taken: flight shoots at 30 because
// shots are refused before 20, and the guard leads to flight at 8 because it is ignored before 6.
TEST_F(DashStates, EveryPathPosesOnce) {
    struct Case {
        const char* path;
        BodyHandler state;
        int32_t motion, counter;
        void (*setup)(Robot& r);
        uint8_t d;
        std::vector<int> held;
    };
    const Case cases[] = {
        {"step runs", &Robot::StateStepDash, 9, 3, [](Robot& r) { r.stepDash[0] = 4; }, 4, {}},
        {"step lands and runs on", &Robot::StateStepDash, 9, 20, [](Robot& r) { r.stepDash[0] = 4; }, 5, {}},
        {"step falls",
         &Robot::StateStepDash,
         9,
         20,
         [](Robot& r) {
             r.stepDash[0] = 4;
             r.groundState = 1;
         },
         5,
         {}},
        {"step jumps", &Robot::StateStepDash, 9, 20, [](Robot& r) { r.stepDash[0] = 4; }, 4, {kButtonJump}},
        {"step shoots", &Robot::StateStepDash, 9, 3, [](Robot& r) { r.stepDash[0] = 4; }, 4, {kButtonShot}},
        {"step guards", &Robot::StateStepDash, 9, 3, [](Robot& r) { r.stepDash[0] = 4; }, 4, {kButtonGuard}},
        {"dash flies", &Robot::StateBoostDash, 22, 3, [](Robot&) {}, 8, {kButtonJump}},
        {"dash ends", &Robot::StateBoostDash, 22, 40, [](Robot&) {}, 5, {}},
        {"dash shoots", &Robot::StateBoostDash, 22, 8, [](Robot&) {}, 8, {kButtonJump, kButtonShot}},
        {"dash slashes", &Robot::StateBoostDash, 22, 8, [](Robot&) {}, 8, {kButtonJump, kButtonSaber}},
        {"dash to flight", &Robot::StateBoostDash, 22, 8, [](Robot&) {}, 8, {kButtonJump, kButtonGuard}},
        {"dash sub", &Robot::StateBoostDash, 22, 8, [](Robot&) {}, 8, {kButtonJump, kButtonSub2}},
        {"flight flies", &Robot::StateBoostDashLoop, 25, 3, [](Robot&) {}, 8, {kButtonJump}},
        {"flight ends", &Robot::StateBoostDashLoop, 25, 40, [](Robot&) {}, 5, {}},
        {"flight shoots", &Robot::StateBoostDashLoop, 25, 30, [](Robot&) {}, 8, {kButtonJump, kButtonShot}},
    };
    for (const Case& c : cases) {
        Enter(c.state, c.motion, c.counter);
        for (uint8_t& l : r->pressLatch)
            l = 0;
        // Runs after Enter, so that what it writes is still in place when the state runs.
        c.setup(*r);
        Press(c.d, c.held);
        EXPECT_EQ(Poses(c.state), 1) << c.path;
    }
}

} // namespace
} // namespace actiontest
