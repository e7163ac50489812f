// Stagger, knock-down and the recovery chain driven by scripted controls: the escapes' order and prices, the
// quick-rise window, the invulnerability each state gives, the down value, the get-up's dust and shake, and one
// pose on every path.
#include "action_world.h"

#include "client/world/effects/effects_sparks.h"

namespace actiontest {
namespace {

// Drives one robot's body-state handlers directly, in most tests with a single call per table row.
// Enter puts the robot in a state with a given motion and frame counter, the test then overwrites
// gauges, latches or ground state, Press sets direction and buttons, and the handler runs once
// before the results are read. The order matters: whatever is written before Enter may be replaced
// by it, and the robot is shared by all rows of a test, so each row sets again what it depends on.
// Press latches carry over between calls, which is how a held button is told from a fresh one.
class Knockdown : public ActionWorld {
protected:
    // A latch of 1 marks a button as already held, so a later press of it is refused. Zeroing them
    // all makes every button in the next Press count as fresh.
    void ClearLatches() {
        for (uint8_t& l : r->pressLatch)
            l = 0;
    }
    // This is the total of live effects, including those left by earlier rows, so callers compare
    // it before and after a call.
    int CountEffects() const { return scene->effects.Count(); }
};

// Guard with saber costs 6000, and shot with saber costs 5000. The guard escape is tried first,
// but one that can't be paid for does not block the cheaper move.
TEST_F(Knockdown, StaggerEscapesTakeTheGuardFirstThenTheRecoveryMoveAtTheirPrices) {
    struct Case {
        int32_t special;
        std::vector<int> held;
        BodyState next;
        int32_t left, invulnerable;
    };
    // The rows bracket each price by one point. With all three buttons held, 6000 buys the guard
    // and leaves 0, while 5999 is one short of it and buys the recovery move instead, leaving 5999
    // - 5000 = 999. A refused escape leaves the gauge untouched.
    const Case cases[] = {
        {6000, {kButtonSaber, kButtonGuard}, BodyState::kGuard, 0, 5},
        {5999, {kButtonSaber, kButtonGuard}, BodyState::kStagger, 5999, 0},
        {6000, {kButtonShot, kButtonSaber, kButtonGuard}, BodyState::kGuard, 0, 5},
        {5999, {kButtonShot, kButtonSaber, kButtonGuard}, BodyState::kRecoveryMove, 999, 2},
        {5000, {kButtonShot, kButtonSaber}, BodyState::kRecoveryMove, 0, 2},
        {4999, {kButtonShot, kButtonSaber}, BodyState::kStagger, 4999, 0},
    };
    for (const Case& c : cases) {
        // The previous row may have ended in guard or in the recovery move, so the stagger is
        // entered anew each time.
        Enter(&Robot::StateStagger, 13, 2);
        ClearLatches();
        r->specialGauge = c.special;
        r->invulnerableFrames = 0;
        Press(5, c.held);
        // Counted after the setup and just before the call, so that only effects made by the
        // stagger handler are in the difference.
        const int before = CountEffects();
        testsupport::RandomDrawCounter draws;
        r->StateStagger();
        EXPECT_EQ(State(), Is(c.next)) << c.special << " " << c.held.size();
        EXPECT_EQ(r->specialGauge, c.left) << c.special << " " << c.held.size();
        EXPECT_EQ(r->invulnerableFrames, c.invulnerable) << c.special << " " << c.held.size();
        const bool escaped = c.next != BodyState::kStagger;
        // The escape burst: thirty flashes of three draws each.
        EXPECT_EQ(CountEffects() - before, escaped ? 30 : 0);
        EXPECT_EQ(draws.Draws(), escaped ? 90u : 0u);
    }
}

// The three parts run on without another Enter, because the last one checks latches that the
// second one set.
TEST_F(Knockdown, StaggerEscapeNeedsBothButtonsFreshAndTheMotion) {
    Enter(&Robot::StateStagger, 13, 2);
    r->specialGauge = 9000;
    ClearLatches();
    // The saber is fresh and 9000 covers the price, so the shot's latch alone can refuse the
    // escape here.
    r->Latch(kButtonShot) = 1; // held from before the hit
    Press(5, {kButtonShot, kButtonSaber});
    r->StateStagger();
    EXPECT_EQ(State(), Is(BodyState::kStagger));
    EXPECT_EQ(r->specialGauge, 9000);
    // Without the motion the press only sets the latches.
    ClearMotion(27);
    // Both buttons are still down from the Press above. Clearing their latches makes them fresh
    // again, which leaves the missing motion as the one reason for refusal.
    ClearLatches();
    r->StateStagger();
    EXPECT_EQ(State(), Is(BodyState::kStagger));
    EXPECT_EQ(r->specialGauge, 9000);
    EXPECT_EQ(r->Latch(kButtonShot), 1);
    EXPECT_EQ(r->Latch(kButtonSaber), 1);
    // Up, the saber and guard latches clear; the shot's stays.
    Press(5);
    // The guard was never pressed in this test, so its latch is set by hand to show that it is
    // cleared.
    r->Latch(kButtonGuard) = 1;
    r->StateStagger();
    EXPECT_EQ(r->Latch(kButtonSaber), 0);
    EXPECT_EQ(r->Latch(kButtonGuard), 0);
    EXPECT_EQ(r->Latch(kButtonShot), 1);
}

// When the motion ends, ground state 1 leads to a fall and 0 to standing. Ground state 2 lands the
// robot at once, even with the motion still running.
TEST_F(Knockdown, StaggerEndsByGroundAndKeepsTheDownValue) {
    struct Case {
        int32_t ended;
        uint8_t ground;
        BodyState next;
    };
    for (const Case c : {Case{1, 1, BodyState::kFall}, Case{1, 0, BodyState::kStand}, Case{0, 2, BodyState::kLanding},
                         Case{0, 1, BodyState::kStagger}}) {
        Enter(&Robot::StateStagger, 14, 3);
        r->lowerEnded = c.ended;
        r->groundState = c.ground;
        r->downValue = 300;
        Press(5);
        r->StateStagger();
        EXPECT_EQ(State(), Is(c.next)) << c.ended << " " << int(c.ground);
        EXPECT_EQ(r->downValue, 300);
    }
}

// The counter is judged as it stands on entry: 10 stays down and 11 gets up, for both knock-downs.
// Ground state 1 blocks the get-up however late it is, but not the stand that follows the motion's
// end, as the row with counter 5 shows.
TEST_F(Knockdown, KnockDownGetsUpAfterFrameTenOnTheGroundAndStandsWhenItsMotionEndsFirst) {
    struct Case {
        BodyHandler state;
        int32_t counter, ended;
        uint8_t ground;
        BodyState next;
    };
    const Case cases[] = {
        {&Robot::StateDown, 10, 0, 0, BodyState::kDown},
        {&Robot::StateDown, 11, 0, 0, BodyState::kGetUp},
        {&Robot::StateDown, 11, 0, 2, BodyState::kGetUp},
        {&Robot::StateDown, 11, 0, 1, BodyState::kDown},
        {&Robot::StateDown, 5, 1, 1, BodyState::kStand},
        {&Robot::StateDownHeavy, 11, 0, 0, BodyState::kGetUp},
        {&Robot::StateDownHeavy, 10, 0, 0, BodyState::kDownHeavy},
    };
    for (const Case& c : cases) {
        Enter(c.state, 15, c.counter);
        r->lowerEnded = c.ended;
        r->groundState = c.ground;
        Press(5);
        (r->*c.state)();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " " << c.ended << " " << int(c.ground);
    }
}

// Counter 20 on ground state 0 would make a living robot get up, and an ended motion would make it
// stand; after Die neither exit is taken. The counter still runs, one per call: 20 + 2 = 22.
TEST_F(Knockdown, DyingRobotStaysDownUntilItBlowsUp) {
    r->Die();
    r->groundState = 0;
    r->stateFrames = 20;
    r->StateDown();
    EXPECT_EQ(State(), Is(BodyState::kDown));
    r->lowerEnded = 1;
    r->StateDown();
    EXPECT_EQ(State(), Is(BodyState::kDown));
    EXPECT_EQ(r->stateFrames, 22);
}

// The window covers counters 0 to 7. Inside it the quick rise is free and wins even when both
// buttons could pay for the recovery move, so 9000 stays 9000 at counter 3. From 8 on, the two
// buttons together buy the move for 3000, less than the 5000 it costs from a stagger.
TEST_F(Knockdown, QuickRiseTakesAFreshShotOrSaberInTheGetUpsFirstEightFrames) {
    struct Case {
        int32_t counter;
        std::vector<int> held;
        int32_t special;
        BodyState next;
        int32_t left;
    };
    const Case cases[] = {
        {7, {kButtonShot}, 0, BodyState::kAfterGetUp, 0},
        {8, {kButtonShot}, 0, BodyState::kGetUp, 0},
        {0, {kButtonSaber}, 0, BodyState::kAfterGetUp, 0},
        {3, {kButtonShot, kButtonSaber}, 9000, BodyState::kAfterGetUp, 9000},
        {8, {kButtonShot, kButtonSaber}, 9000, BodyState::kRecoveryMove, 6000},
        {8, {kButtonShot, kButtonSaber}, 2999, BodyState::kGetUp, 2999},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateGetUp, 16, c.counter);
        ClearLatches();
        r->specialGauge = c.special;
        Press(5, c.held);
        r->StateGetUp();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " " << c.held.size() << " " << c.special;
        EXPECT_EQ(r->specialGauge, c.left) << c.counter << " " << c.held.size() << " " << c.special;
    }
}

// This one runs whole frames instead of single handler calls, so the latch has to survive the real
// change from knock-down to get-up.
TEST_F(Knockdown, ShotHeldThroughTheFallMustBePressedAgainToRise) {
    Enter(&Robot::StateDown, 15);
    Controls(r, 5, {kButtonShot});
    int frames = 0;
    // The limit of 100 frames keeps a robot that never gets up from hanging the test; the
    // assertion after the loop then reports it.
    while (State() != Is(BodyState::kGetUp) && frames++ < 100)
        Frame();
    ASSERT_EQ(State(), Is(BodyState::kGetUp));
    Frames(2);
    EXPECT_EQ(State(), Is(BodyState::kGetUp)); // still held: no rise
    // One frame with the button up releases the latch. The new press comes about four frames into
    // the get-up, still inside the window of eight.
    Controls(r, 5);
    Frame();
    Controls(r, 5, {kButtonShot});
    Frame();
    EXPECT_EQ(State(), Is(BodyState::kAfterGetUp));
}

TEST_F(Knockdown, InvulnerabilityOfEachState) {
    // The setup is a plain function pointer, so its lambdas can't capture anything and must work
    // through the robot they are given.
    struct Case {
        const char* path;
        BodyHandler state;
        int32_t motion, counter;
        void (*setup)(Robot& r);
        std::vector<int> held;
        int32_t frames; // after the frame's pose
    };
    // The values are those left after the call, and the pose has already taken one frame off the
    // held ones: 30 reads 29, 180 reads 179, 60 reads 59 and 5 reads 4. The ordinary knock-down
    // gives nothing on getting up, unlike the heavy one.
    const Case cases[] = {
        {"heavy knock-down holds 30", &Robot::StateDownHeavy, 15, 2, [](Robot&) {}, {}, 29},
        {"heavy knock-down's get-up", &Robot::StateDownHeavy, 15, 11, [](Robot&) {}, {}, 179},
        {"knock-down's get-up", &Robot::StateDown, 15, 11, [](Robot&) {}, {}, 0},
        {"recover holds 30", &Robot::StateRecover, 17, 2, [](Robot&) {}, {}, 29},
        {"after the recover", &Robot::StateRecover, 17, 2, [](Robot& r) { r.lowerEnded = 1; }, {}, 59},
        {"quick rise holds 5", &Robot::StateAfterGetUp, 20, 2, [](Robot&) {}, {}, 4},
        {"guard escape",
         &Robot::StateStagger,
         13,
         2,
         [](Robot& r) { r.specialGauge = 6000; },
         {kButtonSaber, kButtonGuard},
         5},
        {"recovery move from the stagger",
         &Robot::StateStagger,
         13,
         2,
         [](Robot& r) { r.specialGauge = 5000; },
         {kButtonShot, kButtonSaber},
         2},
        {"recovery move from the get-up",
         &Robot::StateGetUp,
         16,
         9,
         [](Robot& r) { r.specialGauge = 3000; },
         {kButtonShot, kButtonSaber},
         2},
    };
    for (const Case& c : cases) {
        Enter(c.state, c.motion, c.counter);
        ClearLatches();
        r->invulnerableFrames = 0;
        r->groundState = 0;
        // Runs after the common resets so that a row can override them.
        c.setup(*r);
        Press(5, c.held);
        (r->*c.state)();
        EXPECT_EQ(r->invulnerableFrames, c.frames) << c.path;
    }
}

// From 300, the get-up takes one off at counter 2 and nothing at counter 3, while the recover
// takes one off at counter 3 too. Stagger and ordinary knock-down leave the value alone.
TEST_F(Knockdown, DownValueFallsOnlyOnEvenGetUpFramesAndIsClearedByHeavyAndTheMove) {
    struct Case {
        BodyHandler state;
        int32_t motion, counter, after;
    };
    const Case cases[] = {
        {&Robot::StateStagger, 13, 2, 300}, {&Robot::StateGetUp, 16, 2, 299},      {&Robot::StateGetUp, 16, 3, 300},
        {&Robot::StateDownHeavy, 15, 2, 0}, {&Robot::StateRecoveryMove, 27, 2, 0}, {&Robot::StateRecover, 17, 3, 299},
        {&Robot::StateDown, 15, 2, 300},
    };
    for (const Case& c : cases) {
        Enter(c.state, c.motion, c.counter);
        r->downValue = 300;
        Press(5);
        (r->*c.state)();
        EXPECT_EQ(r->downValue, c.after) << c.counter;
    }
}

TEST_F(Knockdown, GetUpRaisesDustAndAShakeThatNeverLowersALargerOne) {
    struct Case {
        int32_t before;
        float distance;
        int32_t after;
    };
    // The rows fit a shake of three per unit of distance short of 15, compared exactly but stored
    // with the distance rounded up. At 5.5 the compared value is 9.5 * 3 = 28.5, so 28 is raised,
    // to 10 * 3 = 30, while 29 is kept. At 14.9 the stored value is 1 * 3 = 3, and from 15 on
    // nothing is added.
    const Case cases[] = {
        {0, 5, 30},     {40, 5, 40},   {30, 5, 30}, {29, 5, 30}, {28, 5.5f, 30},
        {29, 5.5f, 29}, {0, 14.9f, 3}, {0, 15, 0},  {0, 16, 0},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateGetUp, 16, 0);
        const Vec3 at = r->Position();
        // The camera is offset along x alone, so its distance from the robot is exactly the row's
        // value.
        scene->camera.world = plat::math::MatrixTranslation(at.x + c.distance, at.y, at.z);
        scene->cameraShake = c.before;
        Press(5);
        const int before = scene->effects.Count();
        testsupport::RandomDrawCounter draws;
        r->StateGetUp();
        EXPECT_EQ(scene->cameraShake, c.after) << c.before << " at " << c.distance;
        // A hundred draws for twenty effects come to five per effect.
        EXPECT_EQ(draws.Draws(), 100u);
        EXPECT_EQ(scene->effects.Count() - before, 20);
    }
    // Only the first frame.
    testsupport::RandomDrawCounter draws;
    // No Enter comes before this call, so the counter has moved on from 0 and the dust must not be
    // raised again.
    r->StateGetUp();
    EXPECT_EQ(draws.Draws(), 0u);
}

// The sixty-frame exit needs a direction other than the neutral 5, whereas the motion's end needs
// none.
TEST_F(Knockdown, GetUpEndsWithItsMotionOrAfterSixtyFramesWithADirection) {
    struct Case {
        int32_t counter, ended;
        uint8_t d;
        BodyState next;
    };
    for (const Case c : {Case{60, 0, 4, BodyState::kRecover}, Case{59, 0, 4, BodyState::kGetUp},
                         Case{60, 0, 5, BodyState::kGetUp}, Case{12, 1, 5, BodyState::kRecover}}) {
        Enter(&Robot::StateGetUp, 16, c.counter);
        r->lowerEnded = c.ended;
        r->Latch(kButtonShot) = 1;
        Press(c.d);
        r->StateGetUp();
        EXPECT_EQ(State(), Is(c.next)) << c.counter << " " << c.ended << " " << int(c.d);
        // The latch was set by hand above. Going on to the recover clears it, and staying in the
        // get-up keeps it.
        EXPECT_EQ(r->Latch(kButtonShot), c.next == BodyState::kRecover ? 0 : 1);
    }
}

TEST_F(Knockdown, RecoveryMoveTurnsToTheFacingThenEndsOnItsMotionOrItsBoost) {
    Enter(&Robot::StateRecoveryMove, 27, 0);
    Face(Heading(100));
    Press(5);
    r->StateRecoveryMove();
    // One call turns the body by 30 of the 100 degrees, while the dash direction takes the new
    // facing in full.
    EXPECT_NEAR(Degrees(BodyForward(), {0, 0, 1}), 30, 1e-3f);
    EXPECT_NEAR(Degrees(r->dashDirection, r->facing), 0, 1e-3f);
    struct Case {
        int32_t ended, boost;
        uint8_t ground;
        BodyState next;
        int32_t motion;
    };
    // Boost 5 on entry ends the move with its motion still running, and 6 lets it go on. Either
    // way of ending leads to the short landing on ground state 0; with ground state 1, the
    // motion's end leads to a fall.
    for (const Case c : {Case{0, 500, 0, BodyState::kRecoveryMove, 27}, Case{1, 500, 0, BodyState::kLandingShort, 5},
                         Case{1, 500, 1, BodyState::kFall, 8}, Case{0, 5, 0, BodyState::kLandingShort, 5},
                         Case{0, 6, 0, BodyState::kRecoveryMove, 27}}) {
        Enter(&Robot::StateRecoveryMove, 27, 8);
        r->lowerEnded = c.ended;
        r->boost = c.boost;
        r->groundState = c.ground;
        r->StateRecoveryMove();
        EXPECT_EQ(State(), Is(c.next)) << c.ended << " " << c.boost << " " << int(c.ground);
        EXPECT_EQ(LowerAnimation(), c.motion);
    }
}

TEST_F(Knockdown, QuickRiseLiftsFallsAtItsEndAndMayGuard) {
    Enter(&Robot::StateAfterGetUp, 20, 2);
    Press(5);
    // Starting from zero leaves just this call's lift of 0.01, less one frame of gravity, in the
    // velocity.
    r->velocity = {};
    r->StateAfterGetUp();
    EXPECT_NEAR(r->velocity.y, 0.01f - kGravity, 1e-6f);
    r->Latch(kButtonGuard) = 0;
    Press(5, {kButtonGuard});
    r->StateAfterGetUp();
    EXPECT_EQ(State(), Is(BodyState::kGuard));
    // The guard above left the quick rise, so it is entered again for the check of its end.
    Enter(&Robot::StateAfterGetUp, 20, 2);
    r->lowerEnded = 1;
    r->StateAfterGetUp();
    EXPECT_EQ(State(), Is(BodyState::kFall));
}

// Rows cover both staying in a state and leaving it, since a handler that hands over to the next
// state must neither skip the pose nor let both states make one.
TEST_F(Knockdown, EveryPathPosesOnce) {
    struct Case {
        const char* path;
        BodyHandler state;
        int32_t motion, counter;
        void (*setup)(Robot& r);
        std::vector<int> held;
    };
    const Case cases[] = {
        {"stagger", &Robot::StateStagger, 13, 2, [](Robot&) {}, {}},
        {"stagger ends", &Robot::StateStagger, 13, 2, [](Robot& r) { r.lowerEnded = 1; }, {}},
        {"stagger lands", &Robot::StateStagger, 13, 2, [](Robot& r) { r.groundState = 2; }, {}},
        {"stagger escapes",
         &Robot::StateStagger,
         13,
         2,
         [](Robot& r) { r.specialGauge = 9000; },
         {kButtonSaber, kButtonGuard}},
        {"down", &Robot::StateDown, 15, 2, [](Robot&) {}, {}},
        {"down gets up", &Robot::StateDownHeavy, 15, 12, [](Robot&) {}, {}},
        {"down stands", &Robot::StateDown, 15, 2, [](Robot& r) { r.lowerEnded = 1; }, {}},
        {"get-up", &Robot::StateGetUp, 16, 0, [](Robot&) {}, {}},
        {"get-up rises", &Robot::StateGetUp, 16, 2, [](Robot&) {}, {kButtonShot}},
        {"get-up recovers", &Robot::StateGetUp, 16, 2, [](Robot& r) { r.lowerEnded = 1; }, {}},
        {"get-up moves",
         &Robot::StateGetUp,
         16,
         9,
         [](Robot& r) { r.specialGauge = 3000; },
         {kButtonShot, kButtonSaber}},
        {"recover", &Robot::StateRecover, 17, 2, [](Robot&) {}, {}},
        {"recover stands", &Robot::StateRecover, 17, 2, [](Robot& r) { r.lowerEnded = 1; }, {}},
        {"quick rise", &Robot::StateAfterGetUp, 20, 2, [](Robot&) {}, {}},
        {"quick rise guards", &Robot::StateAfterGetUp, 20, 2, [](Robot&) {}, {kButtonGuard}},
        {"quick rise falls", &Robot::StateAfterGetUp, 20, 2, [](Robot& r) { r.lowerEnded = 1; }, {}},
        {"recovery move", &Robot::StateRecoveryMove, 27, 2, [](Robot&) {}, {}},
        {"recovery move ends", &Robot::StateRecoveryMove, 27, 2, [](Robot& r) { r.lowerEnded = 1; }, {}},
    };
    for (const Case& c : cases) {
        Enter(c.state, c.motion, c.counter);
        ClearLatches();
        // Ground state 0 is the default for each row; the landing row replaces it with 2 in its
        // setup.
        r->groundState = 0;
        c.setup(*r);
        Press(5, c.held);
        EXPECT_EQ(Poses(c.state), 1) << c.path;
    }
}

} // namespace
} // namespace actiontest
