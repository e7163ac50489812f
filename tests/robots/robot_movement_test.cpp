// The ground and air states driven by scripted controls: walk, jump squat and rise, the air state, the fall, the
// landings and the stop, with the frame counts and gauge limits at which they change.
#include "robot_world.h"

#include "client/engine/app/random.h"

#include <cmath>

namespace robottest {
namespace {

// Each test puts the robot into a state, by its controls or by Enter, and checks when that state
// gives way to another. Some run whole frames; others set counter, ground state and gauge by hand
// and call one state method, which isolates a single limit. The handler read by State is the one
// due next, while stateCode tells which state ran last, so the two differ on a frame of change.
// Lift and gravity are the per-frame velocity changes, and the lift must equal the force scripted
// for the rise.
constexpr float kLift = 0.03f;
constexpr float kGravity = 0.013f;

class RobotMovement : public RobotWorld {
protected:
    // These lengths fix the frame counts in the tests: a motion of n frames is found ended on
    // frame n + 1, so 4 gives the fifth frame and 6 the seventh. The test motions must be set
    // after the still ones, which would otherwise replace them.
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptStillMotions();
        SetMotion(3, {{4, ""}});                  // squat: ends on its fifth frame
        SetMotion(7, {{60, "Force=(0,0.03,0)"}}); // rise: lifts while it plays
        SetMotion(5, {{6, ""}});                  // landing
        SetMotion(6, {{6, ""}});                  // stop and short landing
        r = Spawn(1500, 0, 1500);
    }
    // The robot put into a state as its own change would, at the given counter.
    void Enter(BodyHandler state, int32_t motion, int32_t frames = 0) {
        // Restarts the motion on both body halves with damping 1, so nothing of an earlier case's
        // motion is left; velocity, height, ground state and gauges are not reset and are up to
        // the test.
        r->ChangeState(motion, 0, 1, frames, 1.0f, 1, state);
    }
    // Turns the handler pointer into an index, so a failed check prints a number.
    int32_t State() const { return Robot::BodyStateIndex(r->bodyHandler); }
    static int32_t Is(BodyState s) { return int32_t(s); }

    Robot* r = nullptr;
};

TEST_F(RobotMovement, DirectionWalksAndNeutralStandsAgain) {
    // Directions are laid out like a number pad: 8 is forward, 5 neutral, 4 left and 6 right.
    Controls(r, 8);
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kWalk));
    EXPECT_EQ(r->stateCode, 0); // the stand ran this frame
    EXPECT_EQ(r->stateFrames, 0);
    Frame();
    EXPECT_EQ(r->stateCode, 9);
    EXPECT_EQ(r->stateFrames, 1);
    EXPECT_FLOAT_EQ(r->dashDirection.z, 1);
    Controls(r, 5);
    // The walk still runs on the frame that sees neutral and only hands over, which is why the
    // code is 9 while the handler is already the stand.
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kStand));
    EXPECT_EQ(r->stateCode, 9);
    Frame();
    EXPECT_EQ(r->stateCode, 0);
}

TEST_F(RobotMovement, WalkWithoutATargetTurnsTheFacingFreely) {
    Controls(r, 6);
    // The first frame is still the stand's and turns nothing, so two frames give one degree.
    Frames(2);
    // One frame of walking: +1 degree toward the right.
    EXPECT_NEAR(r->facing.x, std::sin(0.017453292f), 1e-5f);
    Controls(r, 7);
    Frame();
    // The diagonal turns back at half the rate: 1 - 0.5 leaves half a degree.
    EXPECT_NEAR(r->facing.x, std::sin(0.5f * 0.017453292f), 1e-5f);
}

// What one frame left behind: the state is the one that runs next, the code the one that just ran.
struct Snap {
    int32_t state;
    int32_t frames;
    uint8_t code;
    uint8_t ground;
    float vy;
};

TEST_F(RobotMovement, JumpGoesThroughSquatRiseAirFallAndLanding) {
    std::vector<Snap> trace;
    // Appends to the trace, so indices count frames from the button press: 0 is the stand, 1 to 5
    // the squat, 6 to 16 the rise.
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
            trace.push_back({State(), r->stateFrames, r->stateCode, r->groundState, r->velocity.y});
        }
    };
    Controls(r, 5, {kButtonJump});
    run(1);
    EXPECT_EQ(trace[0].state, Is(BodyState::kJumpSquat));
    run(5);
    // The squat's motion ends on its fifth frame, which starts the rise.
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(trace[size_t(i)].state, Is(BodyState::kJumpSquat)) << i;
    EXPECT_EQ(trace[5].state, Is(BodyState::kJumpRise));
    EXPECT_EQ(trace[4].frames, 4);
    run(11);
    // Rise frames count 1 to 11; on the frame that found the counter at 10 the air state takes over for the next
    // frame, keeping the motion and the count.
    EXPECT_EQ(trace[15].state, Is(BodyState::kJumpRise));
    EXPECT_EQ(trace[15].frames, 10);
    EXPECT_EQ(trace[16].state, Is(BodyState::kAir));
    EXPECT_EQ(trace[16].frames, 11);
    EXPECT_EQ(r->channelEvents[0], Type().events[7]);
    EXPECT_EQ(r->lowerModel.tracks[r->lowerModel.currentTrack].animation, 7);
    // Covers the rise frames only. The speed bound is 0.15 + 0.03 - 0.013 = 0.167, the cap plus
    // one frame's net lift.
    for (size_t i = 6; i < trace.size(); ++i) {
        EXPECT_EQ(trace[i].ground, 1) << i;
        EXPECT_LE(trace[i].vy, 0.15f + kLift - kGravity + 1e-6f) << i;
        EXPECT_EQ(trace[i].code, 10) << i;
    }
    run(10);
    EXPECT_EQ(State(), Is(BodyState::kAir));
    Controls(r, 5);
    run(1);
    EXPECT_EQ(State(), Is(BodyState::kFall));
    int frames = 0;
    // The limit of 600 frames ends the loop if the robot never comes down; the assertion after it
    // then reports the failure.
    while (State() == Is(BodyState::kFall) && frames++ < 600)
        run(1);
    ASSERT_EQ(State(), Is(BodyState::kLanding));
    EXPECT_EQ(r->stateCode, 10); // the fall ran the landing frame
    run(1);
    EXPECT_EQ(r->stateCode, 2);
    EXPECT_EQ(r->groundState, 0);
    // With the frame already run, this makes seven for a motion of six.
    run(6);
    // The landing's motion ends on its seventh frame: the robot stands again.
    EXPECT_EQ(trace[trace.size() - 2].state, Is(BodyState::kLanding));
    EXPECT_EQ(State(), Is(BodyState::kStand));
    EXPECT_NEAR(r->Position().y, 0, 1e-5f);
}

TEST_F(RobotMovement, JumpIsIgnoredWhileAnUpperBodyActionRuns) {
    // An attack mode other than 0 blocks the jump but not the walk. Standing and walking are both
    // tried, since the second of the two frames below is the walk's own.
    r->attackMode = 1;
    Controls(r, 5, {kButtonJump});
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kStand));
    Controls(r, 8, {kButtonJump});
    Frames(2);
    EXPECT_EQ(State(), Is(BodyState::kWalk));
    EXPECT_EQ(r->attackMode, 1);
}

TEST_F(RobotMovement, RiseLandsOnlyOnAFrameThatTouchedDown) {
    // Ground state 0 is on the ground, 1 in the air and 2 a touchdown in this frame. The counter
    // of 3 is well short of the hand-over to the air state, so only the ground state can decide.
    for (uint8_t ground : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
        Enter(&Robot::StateJumpRise, 7, 3);
        r->groundState = ground;
        r->StateJumpRise();
        EXPECT_EQ(State(), Is(ground == 2 ? BodyState::kLanding : BodyState::kJumpRise)) << int(ground);
    }
}

TEST_F(RobotMovement, AirHoldsTheVerticalSpeedForTenFramesAndCapsIt) {
    // High enough that the ground plays no part in the frames below.
    r->lowerModel.world.m[3][1] = 30;
    r->groundState = 1;
    Enter(&Robot::StateAir, 7);
    Controls(r, 5, {kButtonJump});
    for (int i = 0; i < 30; ++i) {
        const int32_t counter = r->stateFrames;
        Frame();
        ASSERT_EQ(State(), Is(BodyState::kAir)) << i;
        // For counters 0 to 9 the speed stays at one frame's net lift, 0.017; adding it up would
        // already give 0.034 on the second frame.
        if (counter < 10) {
            EXPECT_NEAR(r->velocity.y, kLift - kGravity, 1e-6f) << i;
        }
        EXPECT_LE(r->velocity.y, 0.15f + kLift - kGravity + 1e-6f) << i;
    }
    // After the hold the speed grows by 0.017 a frame and settles at 0.167, long before the
    // thirtieth frame.
    EXPECT_NEAR(r->velocity.y, 0.15f + kLift - kGravity, 1e-6f);
    // Each air frame takes 5 from the full gauge of 1200, which leaves 1050.
    EXPECT_EQ(r->boost, 1200 - 30 * 5);
}

TEST_F(RobotMovement, AirSteeringReadsTheSteeringMotionsRecords) {
    SetMotion(4, {{60, "ShotTurnAng=3"}});
    r->lowerModel.world.m[3][1] = 30;
    r->groundState = 1;
    Enter(&Robot::StateAir, 7, 12);
    // Read before the frame: steering exchanges the record array but must keep the place in it.
    const int32_t index = r->channelIndex[0];
    Controls(r, 8, {kButtonJump});
    Frame();
    EXPECT_EQ(r->channelEvents[0], Type().events[4]);
    EXPECT_EQ(r->channelEvents[1], Type().events[4]);
    EXPECT_EQ(r->channelIndex[0], index);
    // Without a direction the records stay those of the rise.
    Enter(&Robot::StateAir, 7, 12);
    Controls(r, 5, {kButtonJump});
    Frame();
    EXPECT_EQ(r->channelEvents[0], Type().events[7]);
}

TEST_F(RobotMovement, AirFallsWhenJumpIsReleasedFromItsFifthFrame) {
    struct Case {
        int32_t counter;
        bool jump;
        int32_t boost;
        BodyState next;
    };
    // The pairs lie on either side of the limit: at counter 4 a released button is ignored, at 5
    // it starts the fall. An empty gauge ends the air state even with jump held.
    for (const Case c : {Case{4, false, 100, BodyState::kAir}, Case{5, false, 100, BodyState::kFall},
                         Case{5, true, 100, BodyState::kAir}, Case{5, true, 0, BodyState::kFall}}) {
        r->lowerModel.world.m[3][1] = 30;
        Enter(&Robot::StateAir, 7, c.counter);
        r->groundState = 1;
        r->boost = c.boost;
        r->input = ControlInput{};
        // Button numbers start at 1 and the array at 0.
        r->input.buttons[kButtonJump - 1] = c.jump;
        r->StateAir();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " jump " << c.jump << " boost " << c.boost;
    }
}

TEST_F(RobotMovement, AirLandsOnTheGroundAfterTenFramesOrOnTouchingDown) {
    struct Case {
        int32_t counter;
        uint8_t ground;
        BodyState next;
    };
    // Being on the ground counts only from counter 11, which gives a robot that enters the air
    // from the ground time to leave it. A touchdown counts at once, as the case with counter 3
    // shows.
    for (const Case c : {Case{10, 0, BodyState::kAir}, Case{11, 0, BodyState::kLanding},
                         Case{3, 2, BodyState::kLanding}, Case{11, 1, BodyState::kAir}}) {
        Enter(&Robot::StateAir, 7, c.counter);
        r->groundState = c.ground;
        Controls(r, 5, {kButtonJump});
        // The state is called without a frame around it, so the controls have to be copied into
        // the input by hand.
        r->input = r->netInput;
        r->StateAir();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " ground " << int(c.ground);
    }
}

TEST_F(RobotMovement, FallFloatsOnlyInItsFirstThirtyOneFramesWithBoostLeft) {
    r->lowerModel.world.m[3][1] = 100;
    r->groundState = 1;
    Enter(&Robot::StateFall, 8);
    // Counters 0 to 30 float: gravity 0.013 less 0.012 leaves 0.001 a frame, so the speed is
    // -0.031. The next frame has full gravity and brings it to -0.044.
    Frames(31);
    EXPECT_NEAR(r->velocity.y, -31 * (kGravity - 0.012f), 1e-5f);
    Frame();
    EXPECT_NEAR(r->velocity.y, -31 * (kGravity - 0.012f) - kGravity, 1e-5f);
    Enter(&Robot::StateFall, 8);
    r->velocity.y = 0;
    // The maximum is cleared too, so the gauge cannot refill before the fall looks at it.
    r->boost = r->boostMax = 0;
    Frame();
    EXPECT_NEAR(r->velocity.y, -kGravity, 1e-6f);
}

TEST_F(RobotMovement, SecondJumpNeedsEightyBoostAndMoreThanTenFramesOfFalling) {
    struct Case {
        int32_t counter, boost;
        BodyState next;
        int32_t boostAfter;
    };
    // Both limits are met exactly: counter 10 is too early and 11 enough, 79 boost is refused and
    // 80 accepted, leaving 0. A refused jump costs nothing.
    for (const Case c : {Case{10, 500, BodyState::kFall, 500}, Case{11, 500, BodyState::kAir, 420},
                         Case{11, 79, BodyState::kFall, 79}, Case{11, 80, BodyState::kAir, 0}}) {
        r->lowerModel.world.m[3][1] = 30;
        Enter(&Robot::StateFall, 8, c.counter);
        r->groundState = 1;
        r->boost = c.boost;
        Controls(r, 5, {kButtonJump});
        r->input = r->netInput;
        r->StateFall();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " boost " << c.boost;
        EXPECT_EQ(r->boost, c.boostAfter) << c.counter << " boost " << c.boost;
        if (c.next == BodyState::kAir) {
            // The air state starts from 0 again, and with it the limits it sets by that counter.
            EXPECT_EQ(r->stateFrames, 0);
        }
    }
}

TEST_F(RobotMovement, StepFromTheFallNeedsMoreThanSevenFramesAndEightyBoost) {
    struct Case {
        int32_t counter, boost;
        bool steps;
    };
    for (const Case c : {Case{7, 500, false}, Case{8, 500, true}, Case{8, 79, false}, Case{8, 80, true}}) {
        r->lowerModel.world.m[3][1] = 30;
        Enter(&Robot::StateFall, 8, c.counter);
        r->groundState = 1;
        r->boost = c.boost;
        // The case before may have left a 4 here, which would make a refused step look like one
        // that was taken.
        r->stepDash[0] = 0;
        r->commandState[0].recognised = 3;
        Controls(r, 4);
        r->input = r->netInput;
        r->StateFall();
        EXPECT_EQ(r->boost, c.steps ? c.boost - 80 : c.boost) << c.counter << " boost " << c.boost;
        // A step stores the direction key it was made with, and direction 4 dashes toward -x.
        EXPECT_EQ(r->stepDash[0], c.steps ? 4 : 0) << c.counter << " boost " << c.boost;
        if (c.steps) {
            EXPECT_NEAR(r->dashDirection.x, -1, 1e-6f);
        }
    }
}

TEST_F(RobotMovement, StandingDoubleTapStepDashesOnlyWithBoost) {
    // With the maximum at 0 as well, the stand's recovery has nothing to fill, so the double tap
    // falls back to a walk.
    r->boost = r->boostMax = 0;
    r->commandState[0].recognised = 3;
    Controls(r, 4);
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kWalk));
    // One unit of boost (after the stand's own recovery) is enough, and the start takes none of it.
    Enter(&Robot::StateStand, 0);
    r->boostMax = 1;
    r->boost = 0;
    r->stepDash[0] = 0;
    r->commandState[0].recognised = 3;
    // The recovery lifts the gauge from 0 to its maximum of 1 before the step is looked at. The 1
    // is still there afterwards, unlike the step from the fall, which costs 80.
    Frame();
    EXPECT_NE(State(), Is(BodyState::kWalk));
    EXPECT_EQ(r->stepDash[0], 4);
    EXPECT_EQ(r->boost, 1);
}

TEST_F(RobotMovement, LandingRaisesDustOnItsFirstFrameOnly) {
    // Counts the random draws of one update: it keeps the number that comes next, starts again
    // from the same seed and counts how many come before that number. A result of 1000 means it
    // was not found.
    auto drawsIn = [this](int32_t counter) {
        Enter(&Robot::StateLanding, 5, counter);
        RandomSeed(1234);
        r->Update();
        const uint32_t next = RandomNext();
        RandomSeed(1234);
        int n = 0;
        while (RandomNext() != next && n < 1000)
            ++n;
        return n;
    };
    EXPECT_EQ(drawsIn(0), 100); // 20 puffs of five draws
    // This also shows that nothing else in the update draws, so the 100 above belong to the dust
    // alone.
    EXPECT_EQ(drawsIn(1), 0);
}

TEST_F(RobotMovement, LandingGuardTakesTwoThousandOfTheSpecialGauge) {
    struct Case {
        int32_t special, boost;
        bool motion, guards;
    };
    // The guard needs 2000 special, 10 boost and a motion 19 with records. Each failing case
    // misses just one of these, and it must leave the gauge and the melee value untouched.
    for (const Case c : {Case{2000, 10, true, true}, Case{1999, 10, true, false}, Case{2000, 9, true, false},
                         Case{5000, 100, false, false}}) {
        if (c.motion)
            SetMotion(19, {{30, ""}});
        else
            ClearMotion(19);
        Enter(&Robot::StateLanding, 5, 1);
        r->specialGauge = c.special;
        r->boost = c.boost;
        r->boostRecovery = 0; // the landing recovers boost before it looks
        r->meleeValues[1] = 7;
        // Cleared for each case, because a press sets the latch even when the guard is refused.
        r->Latch(kButtonGuard) = 0;
        Controls(r, 5, {kButtonGuard});
        r->input = r->netInput;
        r->StateLanding();
        EXPECT_EQ(State(), Is(c.guards ? BodyState::kGuard : BodyState::kLanding)) << c.special << " " << c.boost;
        EXPECT_EQ(r->specialGauge, c.guards ? c.special - 2000 : c.special);
        EXPECT_EQ(r->meleeValues[1], c.guards ? 0 : 7);
        EXPECT_EQ(r->Latch(kButtonGuard), 1);
    }
    // A held guard button does not try again; releasing it clears the latch.
    SetMotion(19, {{30, ""}});
    Enter(&Robot::StateLanding, 5, 1);
    r->specialGauge = 2000;
    r->boost = 100;
    // Gauge, boost and motion would all allow the guard now; only the latch left by the last case
    // holds it back.
    r->StateLanding();
    EXPECT_EQ(State(), Is(BodyState::kLanding));
    r->input = ControlInput{};
    r->StateLanding();
    EXPECT_EQ(r->Latch(kButtonGuard), 0);
}

TEST_F(RobotMovement, StopAndShortLandingHandOverToStandingWithinTheFrame) {
    // One pose in the frame: gravity is applied once.
    Enter(&Robot::StateStop, 6);
    Controls(r, 8);
    r->velocity = {};
    // The stop hands over to the stand, and the stand to the walk, in one update, so the code is
    // the stand's 0. A second pose would apply gravity twice and give -0.026.
    r->Update();
    EXPECT_EQ(State(), Is(BodyState::kWalk));
    EXPECT_EQ(r->stateCode, 0);
    EXPECT_FLOAT_EQ(r->velocity.y, -kGravity);

    // The short landing obeys a direction only once its counter is past 10.
    for (int32_t counter : {10, 11}) {
        Enter(&Robot::StateLandingShort, 6, counter);
        r->velocity = {};
        r->Update();
        EXPECT_EQ(State(), Is(counter > 10 ? BodyState::kWalk : BodyState::kLandingShort)) << counter;
        EXPECT_FLOAT_EQ(r->velocity.y, -kGravity) << counter;
    }
}

TEST_F(RobotMovement, StopAndShortLandingEndWithTheirMotion) {
    // Neutral controls, so that only the end of the motion can finish either state. Six frames
    // play it and the seventh finds it ended.
    Controls(r, 5);
    Enter(&Robot::StateStop, 6);
    Frames(6);
    EXPECT_EQ(State(), Is(BodyState::kStop));
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kStand));
    Enter(&Robot::StateLandingShort, 6);
    Frames(6);
    EXPECT_EQ(State(), Is(BodyState::kLandingShort));
    EXPECT_EQ(r->stateCode, 2);
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kStand));
}

TEST_F(RobotMovement, ShortLandingInTheAirFallsAndGoesOnWithItsFrame) {
    r->lowerModel.world.m[3][1] = 30;
    Enter(&Robot::StateLandingShort, 6, 3);
    r->groundState = 1;
    r->input = ControlInput{};
    r->StateLandingShort();
    EXPECT_EQ(State(), Is(BodyState::kFall));
    // The change sets the counter to 0 and the rest of the short landing still runs and adds 1.
    // Entered at 3, a counter that had not restarted would read 4.
    EXPECT_EQ(r->stateFrames, 1); // the fall's counter, counted by the short landing's last step
}

} // namespace
} // namespace robottest
