// The fighting actions driven by scripted controls: charged releases, the arm shot's angles and its aim, the
// guard and what it needs, the guard rush, the melee choice, the lunge, the swing's combos and cancels and their
// prices, the turn-fire, and one pose on every path.
#include "action_world.h"

namespace actiontest {
namespace {

// Adds latch clearing and target placement to the shared world. Some tests here drive whole frames
// through Controls and Frame. Most put the robot into a state with Enter, set its buttons with
// Press and call a single state or check method directly, so that one call's effect can be read
// without a frame around it.
class Combat : public ActionWorld {
protected:
    // A button whose latch is still 1 counts as held from before and its press is refused. The
    // table tests therefore clear the latches after Enter and before their own setup, which may
    // set one again on purpose.
    void ClearLatches() {
        for (uint8_t& l : r->pressLatch)
            l = 0;
    }
    // A target robot `distance` ahead of this one's body.
    Robot* TargetAhead(float distance) {
        // The offset is along world +z, whatever way the body faces, so it is "ahead" only for a
        // robot turned as Enter leaves it. Both poses are updated because the lunge measures
        // between the body nodes, whose matrices must match the positions first.
        const Vec3 at = r->Position();
        Robot* t = Spawn(at.x, 0, at.z + distance, kControlNetwork, 1);
        t->lowerModel.UpdatePose();
        r->lowerModel.UpdatePose();
        return t;
    }
};

// The level is the smaller of the full sixties held and the full two thousands in the gauge, and
// each level costs 2000. Held 180 frames with 3000 special, time would allow 3 levels but the
// gauge pays for 1, leaving 1000. Held 300 with 10000, both give 5 and nothing is left.
TEST_F(Combat, ChargedReleaseTakesSixtyFramesAndTwoThousandSpecialPerLevel) {
    // The press itself starts a plain action, and a release while that runs gives no charge.
    // Two-frame motions have ended long before the shortest hold of 59 frames is over.
    SetMotion(104, {{2, ""}});
    SetMotion(100, {{2, ""}});
    struct Case {
        int button;
        int32_t held, special;
        bool charged;
        int32_t level, left;
    };
    const Case cases[] = {
        {kButtonSub1, 119, 5000, true, 1, 3000}, {kButtonSub1, 180, 3000, true, 1, 1000},
        {kButtonSub1, 59, 5000, false, 0, 5000}, {kButtonSub1, 60, 2000, true, 1, 0},
        {kButtonSub1, 60, 1999, false, 0, 1999}, {kButtonSub1, 300, 10000, true, 5, 0},
        {kButtonShot, 119, 5000, true, 1, 3000}, {kButtonShot, 59, 5000, false, 0, 5000},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateStand, 0);
        ClearLatches();
        r->specialGauge = c.special;
        Controls(r, 5, {c.button});
        Frame();
        // The press starts the plain action at once.
        EXPECT_EQ(r->attackMode, c.button == kButtonShot ? 1 : 2);
        // The Frame above has already counted the first held frame, so held - 1 more bring
        // holdFrames to exactly the number in the table. The release then takes a frame of its
        // own.
        Frames(c.held - 1);
        ASSERT_EQ(r->holdFrames[c.button - 1], c.held);
        ASSERT_EQ(r->attackMode, 0) << "the plain action has ended";
        Controls(r, 5);
        Frame();
        EXPECT_EQ(r->attackMode != 0, c.charged) << c.held << " " << c.special;
        EXPECT_EQ(r->specialGauge, c.left) << c.held << " " << c.special;
        if (c.charged) {
            EXPECT_EQ(r->chargeLevel, c.level) << c.held << " " << c.special;
        }
        // The hold counter goes back to 0 on release whether or not a charge came of it, so frames
        // from a refused hold cannot add to the next one.
        EXPECT_EQ(r->holdFrames[c.button - 1], 0);
    }
}

// Seventy frames and 5000 special would be enough for one level. The 200-frame motion is still in
// its turn-fire state at the release, and that alone keeps the gauge and the level untouched.
TEST_F(Combat, ReleaseWhileThePlainMotionRunsStartsNoCharge) {
    SetMotion(104, {{200, ""}});
    r->specialGauge = 5000;
    Controls(r, 5, {kButtonSub1});
    Frames(70);
    ASSERT_EQ(State(), Is(BodyState::kTurnFire));
    Controls(r, 5);
    Frame();
    EXPECT_EQ(r->specialGauge, 5000);
    EXPECT_EQ(r->chargeLevel, 0);
}

// CheckWeaponButton latches the button even when it refuses, so a refused press is used up and
// does not start the motion later while still held. The delay rows show that sub weapon 2 looks at
// attackDelay[3] and is not held back by attackDelay[2].
TEST_F(Combat, SubButtonsStartTheirMotionAtOnceUnlessRefused) {
    struct Case {
        int sub;
        int32_t motion;
        void (*setup)(Robot& r);
        bool starts;
    };
    const Case cases[] = {
        {1, 104, [](Robot&) {}, true},
        {2, 105, [](Robot&) {}, true},
        {3, 109, [](Robot&) {}, true},
        {1, 104, [](Robot& r) { r.attackMode = 1; }, false},
        {2, 105, [](Robot& r) { r.channelState[1].attackDelay[3] = 4; }, false},
        {2, 105, [](Robot& r) { r.channelState[1].attackDelay[2] = 4; }, true},
        {1, 104, [](Robot& r) { r.Latch(kButtonSub1) = 1; }, false},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateStand, 0);
        ClearLatches();
        // The setups write into the robot's own channel state, so a delay left by one row would
        // refuse the rows after it.
        for (int32_t& delay : r->channelState[1].attackDelay)
            delay = 0;
        c.setup(*r);
        Press(5, {kButtonSub1 + c.sub - 1});
        EXPECT_EQ(r->CheckWeaponButton(c.sub), c.starts ? 1 : 0) << c.sub;
        EXPECT_EQ(r->Latch(kButtonSub1 + c.sub - 1), 1);
        if (c.starts) {
            EXPECT_EQ(State(), Is(BodyState::kTurnFire));
            EXPECT_EQ(LowerAnimation(), c.motion);
            EXPECT_EQ(UpperAnimation(), c.motion);
            EXPECT_EQ(r->attackMode, 2);
        }
    }
    // A type without the motion refuses the button too, and again the press is latched.
    ClearMotion(109);
    Enter(&Robot::StateStand, 0);
    ClearLatches();
    Press(5, {kButtonSub3});
    EXPECT_EQ(r->CheckWeaponButton(3), 0);
    EXPECT_EQ(r->Latch(kButtonSub3), 1);
}

// Enter leaves the body along +z and Face then turns only the facing, so the table's degrees are
// the angle between body and target line. The front pose holds at 44 and has given way to a side
// pose at 46; the side poses still hold at 95, and at 96 the shot becomes a whole-body turn-fire.
TEST_F(Combat, ArmShotPosesByTheTargetsAngleAndTurnsToFireBehind) {
    struct Case {
        float degrees;
        int32_t pose;
    };
    // Target to the right: side B (102); to the left: side A (101).
    const Case cases[] = {{0, 100},  {44, 100},  {-44, 100}, {46, 102},  {-46, 101},
                          {95, 102}, {-95, 101}, {96, 103},  {-96, 103}, {180, 103}};
    for (const Case& c : cases) {
        Enter(&Robot::StateStand, 0);
        ClearLatches();
        Face(Heading(c.degrees));
        Press(5, {kButtonShot});
        r->StateStand();
        EXPECT_EQ(LowerAnimation(), c.pose) << c.degrees;
        EXPECT_EQ(UpperAnimation(), c.pose) << c.degrees;
        if (c.pose == 103) {
            EXPECT_EQ(State(), Is(BodyState::kTurnFire)) << c.degrees;
            EXPECT_EQ(r->attackMode, 2);
        } else {
            // To the front and sides the legs keep their state: attackMode is 1 and UpperBodyAim
            // takes over the upper body. Behind, attackMode is 2 and the state itself changes.
            EXPECT_EQ(State(), Is(BodyState::kStand)) << c.degrees;
            EXPECT_EQ(r->attackMode, 1);
            EXPECT_TRUE(r->upperHandler == &Robot::UpperBodyAim);
            // The events come from motion 100 even when the pose shown is 101 or 102. The side
            // poses replace the animation, not the record that drives the shot.
            EXPECT_EQ(r->channelEvents[0], Type().events[100]);
            EXPECT_EQ(r->channelEvents[1], Type().events[100]);
        }
    }
}

// Follows one shot through its life: started to the front, re-posed to side B when the facing
// moves to 60 degrees, left alone at 150, then ended. A running shot does not become a turn-fire
// when the target slips behind.
TEST_F(Combat, ArmShotAimFollowsTheTargetAndGivesTheBodyBackToTheLegs) {
    Enter(&Robot::StateStand, 0);
    Press(5, {kButtonShot});
    r->StateStand();
    ASSERT_EQ(UpperAnimation(), 100);
    Face(Heading(60));
    r->UpperBodyAim();
    EXPECT_EQ(UpperAnimation(), 102);
    EXPECT_EQ(r->stateCode, 12);
    // Behind: the pose stays.
    Face(Heading(150));
    r->UpperBodyAim();
    EXPECT_EQ(UpperAnimation(), 102);
    // The guard latch is set by hand to show that the end of the shot clears it. Setting
    // upperEnded stands in for playing the motion out. Both channels go back to motion 0, since
    // the shot had posed the legs as well.
    r->Latch(kButtonGuard) = 1;
    r->upperEnded = 1;
    r->UpperBodyAim();
    EXPECT_EQ(r->channelEvents[0], Type().events[0]);
    EXPECT_EQ(LowerAnimation(), 0);
    EXPECT_EQ(r->channelEvents[1], Type().events[0]);
    EXPECT_EQ(UpperAnimation(), 0);
    EXPECT_EQ(r->attackMode, 0);
    EXPECT_EQ(r->upperHandler, nullptr);
    EXPECT_EQ(r->Latch(kButtonGuard), 0);
}

// In this flight the dash shot uses pose 113 and remembers it in upperAim. When it ends, the upper
// body takes the record and animation of motion 22, which the legs are still flying, and not those
// of the stand.
TEST_F(Combat, TwoHandedDashShotGivesItsUpperBodyBackToTheFlight) {
    SetMotion(22, {{200, "BoostDashMode=1;GvEnable=0"}});
    Enter(&Robot::StateBoostDash, 22, 10);
    r->StartDashArmShot();
    EXPECT_EQ(UpperAnimation(), 113);
    EXPECT_EQ(r->upperAim, 113);
    r->upperEnded = 1;
    r->UpperBodyAim();
    EXPECT_EQ(r->channelEvents[1], Type().events[22]);
    EXPECT_EQ(UpperAnimation(), 22);
    EXPECT_EQ(r->attackMode, 0);
}

// A refused guard press is latched like a refused weapon press, so a guard held while the boost is
// at 9 does not come up by itself once it reaches 10.
TEST_F(Combat, GuardStartsWithTenBoostNotNineAndNeedsItsMotionAndShield) {
    struct Case {
        const char* what;
        int32_t boost;
        void (*setup)(Robot& r);
        bool guards;
    };
    const Case cases[] = {
        {"10 boost", 10, [](Robot&) {}, true},
        {"9 boost", 9, [](Robot&) {}, false},
        {"no shield point", 100, [](Robot& r) { r.shieldNode = nullptr; }, false},
        {"shield away", 100, [](Robot& r) { r.shieldNode->hidden = 1; }, false},
        {"busy", 100, [](Robot& r) { r.attackMode = 1; }, false},
        {"held from before", 100, [](Robot& r) { r.Latch(kButtonGuard) = 1; }, false},
    };
    for (const Case& c : cases) {
        Enter(&Robot::StateStand, 0);
        ClearLatches();
        // The node pointer must be restored before its hidden flag is written: the "no shield
        // point" row leaves it null, and the "shield away" row leaves the head node hidden.
        r->shieldNode = r->headNode;
        r->shieldNode->hidden = 0;
        r->boost = c.boost;
        c.setup(*r);
        Press(5, {kButtonGuard});
        EXPECT_EQ(r->StartGuard(), c.guards ? 1 : 0) << c.what;
        EXPECT_EQ(State(), Is(c.guards ? BodyState::kGuard : BodyState::kStand)) << c.what;
        EXPECT_EQ(r->Latch(kButtonGuard), 1) << c.what;
        if (c.guards) {
            EXPECT_EQ(r->attackMode, 2);
        }
    }
    r->shieldNode->hidden = 0;
    ClearMotion(19);
    Enter(&Robot::StateStand, 0);
    ClearLatches();
    EXPECT_EQ(r->StartGuard(), 0);
    // With the button up, StartGuard leaves the latch at 0 even for a type that has no guard
    // motion, so the call is also what notices the release.
    Press(5);
    r->StartGuard();
    EXPECT_EQ(r->Latch(kButtonGuard), 0);
}

// Each call takes 5 boost, also on the frame that ends the guard: 500 becomes 495 on release. With
// 6 boost one is left and the guard goes on, with 5 nothing is left and it stops. A running flash
// keeps it up in either case, even with the button released.
TEST_F(Combat, GuardHoldsWhileItsBoostLastsOrAFlashRuns) {
    struct Case {
        int32_t boost, flash;
        bool held;
        BodyState next;
        int32_t left;
    };
    for (const Case c : {Case{5, 0, true, BodyState::kStop, 0}, Case{6, 0, true, BodyState::kGuard, 1},
                         Case{5, 1, true, BodyState::kGuard, 0}, Case{500, 0, false, BodyState::kStop, 495},
                         Case{500, 1, false, BodyState::kGuard, 495}}) {
        Enter(&Robot::StateGuard, 19, 8);
        r->boost = c.boost;
        r->flashFrames = c.flash;
        Press(5, c.held ? std::vector<int>{kButtonGuard} : std::vector<int>{});
        r->StateGuard();
        EXPECT_EQ(State(), Is(c.next)) << c.boost << " " << c.flash;
        EXPECT_EQ(r->boost, c.left);
    }
    // In the air it falls; a guard of 30 frames or more lets the fall float again.
    for (int32_t lasted : {29, 30}) {
        // The counter given to the fall tells the two apart: it starts at 60 after 29 guard frames
        // and at 0 after 30.
        Enter(&Robot::StateGuard, 19, lasted);
        r->groundState = 1;
        Press(5);
        r->StateGuard();
        EXPECT_EQ(State(), Is(BodyState::kFall));
        EXPECT_EQ(r->stateFrames, lasted >= 30 ? 0 : 60);
    }
}

// Counters 0 to 5 turn the body and 6 no longer does, so a guard can turn 6 times 30, or 180
// degrees, enough to meet a target anywhere around it. Here 100 degrees are wanted and one call
// gives 30.
TEST_F(Combat, GuardTurnsTheBodyThirtyDegreesAFrameForSixFrames) {
    for (int32_t counter : {5, 6}) {
        Enter(&Robot::StateGuard, 19, counter);
        Face(Heading(-100));
        Press(5, {kButtonGuard});
        r->StateGuard();
        EXPECT_NEAR(Degrees(BodyForward(), {0, 0, 1}), counter < 6 ? 30.0f : 0.0f, 1e-3f) << counter;
    }
    // Straight behind: 30 degrees about the vertical.
    Enter(&Robot::StateGuard, 19, 0);
    // Exactly opposite directions have a zero cross product, so the two vectors give no axis to
    // turn about. The turn must still happen, and by the same 30 degrees.
    Face({0, 0, -1});
    r->StateGuard();
    EXPECT_NEAR(Degrees(BodyForward(), {0, 0, 1}), 30.0f, 1e-3f);
}

// Shot and saber are read while the guard button stays down. If the rush cannot start, the call
// must still do a normal guard frame, seen by the counter going from 4 to 5, and the shot press is
// used up.
TEST_F(Combat, GuardGoesIntoARushOnShotOrAMeleeOnSaber) {
    Enter(&Robot::StateGuard, 19, 4);
    ClearLatches();
    Press(5, {kButtonGuard, kButtonShot});
    r->StateGuard();
    EXPECT_EQ(State(), Is(BodyState::kGuardRush));
    EXPECT_EQ(LowerAnimation(), 21);
    // Without the rush motion the guard goes on and counts.
    ClearMotion(21);
    Enter(&Robot::StateGuard, 19, 4);
    ClearLatches();
    r->StateGuard();
    EXPECT_EQ(State(), Is(BodyState::kGuard));
    EXPECT_EQ(r->stateFrames, 5);
    EXPECT_EQ(r->Latch(kButtonShot), 1);
    Press(8, {kButtonGuard, kButtonSaber});
    r->StateGuard();
    EXPECT_EQ(State(), Is(BodyState::kMeleeLunge));
}

// The 20 boost are paid on the last frame too: an ended rush goes from 500 to 480. From 21 one is
// left and the rush goes on, from 20 nothing is left and it ends. On the ground it ends in the
// short landing with motion 5, in the air in a fall.
TEST_F(Combat, GuardRushPaysTwentyAFrameAndEndsWithoutBoost) {
    struct Case {
        int32_t boost, ended;
        uint8_t ground;
        BodyState next;
    };
    for (const Case c : {Case{21, 0, 0, BodyState::kGuardRush}, Case{20, 0, 0, BodyState::kLandingShort},
                         Case{500, 1, 0, BodyState::kLandingShort}, Case{500, 1, 1, BodyState::kFall}}) {
        Enter(&Robot::StateGuardRush, 21, 8);
        Face(Heading(30));
        r->boost = c.boost;
        r->lowerEnded = c.ended;
        r->groundState = c.ground;
        Press(5);
        r->StateGuardRush();
        EXPECT_EQ(State(), Is(c.next)) << c.boost << " " << c.ended;
        EXPECT_EQ(r->boost, std::max(c.boost - 20, 0));
        if (c.next == BodyState::kLandingShort) {
            EXPECT_EQ(LowerAnimation(), 5);
        }
        // The dash direction is brought to the facing in each row, including those where the rush
        // ends on this very call.
        EXPECT_NEAR(Degrees(r->dashDirection, r->facing), 0, 1e-3f);
    }
}

// The three forward directions lunge if the type has motion 130. The sides and back have swings of
// their own, and whatever is missing falls back to 131, the neutral swing.
TEST_F(Combat, MeleeMotionFollowsTheDirectionAndWhatTheTypeHas) {
    struct Case {
        uint8_t d;
        std::vector<int32_t> missing;
        int32_t motion;
        BodyState state;
    };
    const Case cases[] = {
        {8, {}, 130, BodyState::kMeleeLunge},    {7, {}, 130, BodyState::kMeleeLunge},
        {9, {}, 130, BodyState::kMeleeLunge},    {8, {130}, 131, BodyState::kMeleeSwing},
        {4, {}, 141, BodyState::kMeleeSwing},    {6, {}, 146, BodyState::kMeleeSwing},
        {2, {}, 151, BodyState::kMeleeSwing},    {5, {}, 131, BodyState::kMeleeSwing},
        {4, {141}, 131, BodyState::kMeleeSwing}, {2, {151}, 131, BodyState::kMeleeSwing},
    };
    for (const Case& c : cases) {
        // Scripts all the motions again, because the row before may have removed one.
        ScriptActionMotions();
        for (int32_t m : c.missing)
            ClearMotion(m);
        Enter(&Robot::StateStand, 0);
        ClearLatches();
        // Values other than zero, so that the checks below prove the start of a melee clears them.
        r->meleeValues[1] = 3;
        r->invulnerableFrames = 9;
        Press(c.d, {kButtonSaber});
        EXPECT_EQ(r->CheckMeleeButton(c.d), 1);
        EXPECT_EQ(State(), Is(c.state)) << int(c.d);
        EXPECT_EQ(LowerAnimation(), c.motion) << int(c.d);
        EXPECT_EQ(UpperAnimation(), c.motion) << int(c.d);
        EXPECT_FLOAT_EQ(r->damping, c.motion == 130 ? 1.0f : 0.9f);
        EXPECT_EQ(r->attackMode, 2);
        EXPECT_EQ(r->meleeValues[1], 0);
        EXPECT_EQ(r->invulnerableFrames, 0);
    }
}

// With motion 18 present, a saber press on the walk strikes with the upper body alone: the legs
// keep walking in motion 1 and attackMode is 1 instead of 2. No lunge starts, though direction 8
// is held.
TEST_F(Combat, GunStrikeTakesOnlyTheUpperBodyAndSwordModeSwings) {
    SetMotion(18, {{10, ""}});
    Enter(&Robot::StateWalk, 1);
    ClearLatches();
    Press(8, {kButtonSaber});
    EXPECT_EQ(r->CheckMeleeButton(8), 1);
    EXPECT_EQ(State(), Is(BodyState::kWalk));
    EXPECT_EQ(UpperAnimation(), 18);
    EXPECT_EQ(LowerAnimation(), 1);
    EXPECT_EQ(r->attackMode, 1);
    EXPECT_TRUE(r->upperHandler == &Robot::UpperBodyReset);
    // At the strike's end the upper body takes the legs' motion.
    r->upperEnded = 1;
    r->UpperBodyReset();
    EXPECT_EQ(UpperAnimation(), 1);
    EXPECT_EQ(r->channelEvents[1], Type().events[1]);
    EXPECT_EQ(r->attackMode, 0);

    // Motion 18 is still there, so it is the weapon mode that turns the same press back into a
    // full swing.
    r->weaponMode = 1;
    Enter(&Robot::StateStand, 0);
    ClearLatches();
    Press(5, {kButtonSaber});
    EXPECT_EQ(r->CheckMeleeButton(5), 1);
    EXPECT_EQ(State(), Is(BodyState::kMeleeSwing));
    // Refused while the upper body is busy or the record forbids it.
    for (int refusal = 0; refusal < 2; ++refusal) {
        // The saber is still held from the Press above, and clearing the latch makes it count as a
        // new press. That leaves the busy upper body or the delay in attackDelay[1] as the ground
        // for refusal.
        Enter(&Robot::StateStand, 0);
        ClearLatches();
        if (refusal == 0)
            r->attackMode = 1;
        else
            r->channelState[1].attackDelay[1] = 5;
        EXPECT_EQ(r->CheckMeleeButton(5), 0) << refusal;
        EXPECT_EQ(State(), Is(BodyState::kStand));
        EXPECT_EQ(r->Latch(kButtonSaber), 1);
    }
}

// The target starts out of reach at 20 and is put 3 units away on the third call. Calls one to six
// still have to be lunge frames and the seventh turns into the swing, so seven states are
// recorded.
TEST_F(Combat, LungeRunsAtLeastSixFramesBeforeItsSwing) {
    Robot* t = TargetAhead(20);
    Enter(&Robot::StateStand, 0);
    r->StartMelee(8, 1);
    r->lockTarget = t;
    Press(8);
    std::vector<int32_t> states;
    for (int call = 0; call < 8; ++call) {
        if (call == 2) // the target is reached on the third frame
            t->lowerBodyNode->world.m[3][2] = r->lowerBodyNode->world.m[3][2] + 3.0f;
        r->StateMeleeLunge();
        states.push_back(State());
        if (State() == Is(BodyState::kMeleeSwing))
            break;
    }
    ASSERT_EQ(states.size(), 7u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(states[i], Is(BodyState::kMeleeLunge)) << i;
    // A swing that follows a lunge plays motion 136, not the 131 of a standing one, and its
    // counter starts over.
    EXPECT_EQ(LowerAnimation(), 136);
    EXPECT_EQ(r->stateFrames, 0);
    // Past frame 6 the swing comes within 3.5 units of the target's body, not farther.
    for (float distance : {3.5f, 3.6f}) {
        Enter(&Robot::StateMeleeLunge, 130, 10);
        r->lockTarget = t;
        // The robot's pose is updated first so that its body matrix is current. Copying the whole
        // matrix and shifting only z then puts the two bodies exactly the wanted distance apart.
        r->lowerModel.UpdatePose();
        t->lowerBodyNode->world = r->lowerBodyNode->world;
        t->lowerBodyNode->world.m[3][2] += distance;
        r->StateMeleeLunge();
        EXPECT_EQ(State(), Is(distance <= 3.5f ? BodyState::kMeleeSwing : BodyState::kMeleeLunge)) << distance;
    }
    // Far from it, the lunge goes on until its boost is spent.
    r->lockTarget = nullptr;
    // Without a target no distance can end the lunge, which leaves the boost to decide: 6 is
    // enough to go on and 5 is not.
    for (int32_t boost : {6, 5}) {
        Enter(&Robot::StateMeleeLunge, 130, 10);
        r->boost = boost;
        r->StateMeleeLunge();
        EXPECT_EQ(State(), Is(boost > 5 ? BodyState::kMeleeLunge : BodyState::kMeleeSwing)) << boost;
    }
}

// One swing and what a single StateMeleeSwing call should make of it: next is the state afterwards
// and left the special gauge. A cooldown other than 0 goes into bladeCooldown and makes the cancel
// free.
struct CancelCase {
    const char* what;
    int32_t counter, special, cooldown, boost;
    int step;  // the step sequence recognised (0-3), -1 none
    bool dash; // the boost-dash sequence recognised
    uint8_t d;
    BodyState next;
    int32_t left;
};

// A cancel needs a counter of at least 21, some boost, a recognised sequence and either 1500
// special or a running blade cooldown. The price is taken only when the dash really starts: a
// recognised step that cannot go in the held direction leaves all 5000.
TEST_F(Combat, SwingCancelsIntoADashFromCounterTwentyOneForFifteenHundred) {
    const CancelCase cases[] = {
        {"counter 20", 20, 5000, 0, 500, 0, false, 4, BodyState::kMeleeSwing, 5000},
        {"counter 21", 21, 5000, 0, 500, 0, false, 4, BodyState::kStepDash, 3500},
        {"short of 1500", 21, 1499, 0, 500, 0, false, 4, BodyState::kMeleeSwing, 1499},
        {"exactly 1500", 21, 1500, 0, 500, 0, false, 4, BodyState::kStepDash, 0},
        {"free after a hit", 21, 0, 1, 500, 0, false, 4, BodyState::kStepDash, 0},
        {"no boost", 21, 5000, 0, 0, 0, false, 4, BodyState::kMeleeSwing, 5000},
        {"boost dash", 21, 5000, 0, 500, -1, true, 5, BodyState::kBoostDash, 3500},
        {"nothing recognised costs nothing", 30, 5000, 0, 500, -1, false, 4, BodyState::kMeleeSwing, 5000},
        {"a step that cannot start costs nothing", 21, 5000, 0, 500, 1, false, 7, BodyState::kMeleeSwing, 5000},
    };
    for (const CancelCase& c : cases) {
        Enter(&Robot::StateStand, 0);
        r->StartMelee(5, 1);
        r->stateFrames = c.counter;
        r->specialGauge = c.special;
        r->bladeCooldown = c.cooldown;
        r->boost = c.boost;
        r->meleeValues[1] = 2;
        // A sequence recognised for one row would otherwise still be there in the next and cancel
        // a swing meant to go on. The entries are set by hand instead of playing the key presses:
        // 0 to 3 are the steps, 4 is the boost dash.
        for (CommandMatch& m : r->commandState)
            m = CommandMatch{};
        if (c.step >= 0)
            r->commandState[c.step].recognised = 5;
        if (c.dash)
            r->commandState[4].recognised = 5;
        ClearLatches();
        Press(c.d);
        r->StateMeleeSwing();
        EXPECT_EQ(State(), Is(c.next)) << c.what;
        EXPECT_EQ(r->specialGauge, c.left) << c.what;
        if (c.next != BodyState::kMeleeSwing) {
            EXPECT_EQ(r->meleeValues[1], 0) << c.what;
        }
        if (c.next == BodyState::kStepDash) {
            EXPECT_EQ(LowerAnimation(), 9) << c.what;
        }
        if (c.next == BodyState::kBoostDash) {
            // The recognised dash is used up by the cancel, so the same key sequence cannot start
            // a second one.
            EXPECT_EQ(r->commandState[4].recognised, 0);
            EXPECT_EQ(r->upperHandler, nullptr);
        }
    }
}

// Unlike the dash, the guard cancel is open at counter 3. Both the price and the guard's own
// conditions must hold: with 5000 special but 9 boost nothing happens and nothing is paid, with 10
// boost 4200 are left. A refusal also keeps the hit count.
TEST_F(Combat, SwingGuardCancelCostsEightHundredOutsideTheBladeCooldown) {
    struct Case {
        int32_t special, cooldown, boost;
        bool guards;
        int32_t left;
    };
    for (const Case c : {Case{800, 0, 100, true, 0}, Case{799, 0, 100, false, 799}, Case{0, 1, 100, true, 0},
                         Case{5000, 0, 9, false, 5000}, Case{5000, 0, 10, true, 4200}}) {
        Enter(&Robot::StateStand, 0);
        r->StartMelee(5, 1);
        r->stateFrames = 3;
        r->specialGauge = c.special;
        r->bladeCooldown = c.cooldown;
        r->boost = c.boost;
        r->meleeValues[1] = 2;
        ClearLatches();
        Press(5, {kButtonGuard});
        r->StateMeleeSwing();
        EXPECT_EQ(State(), Is(c.guards ? BodyState::kGuard : BodyState::kMeleeSwing)) << c.special << " " << c.boost;
        EXPECT_EQ(r->specialGauge, c.left) << c.special << " " << c.boost;
        EXPECT_EQ(r->meleeValues[1], c.guards ? 0 : 2);
    }
}

// The running motion names its own follow-up, and a new saber press goes there with the counter
// back at 0. The new swing is damped by 0.9 if the last one hit and by 0.5 if it did not.
TEST_F(Combat, SwingCombosIntoItsSwordCancelMotion) {
    SetMotion(131, {{40, "SwordCancel=141"}});
    for (int32_t hits : {0, 1}) {
        Enter(&Robot::StateStand, 0);
        r->StartMelee(5, 1);
        r->stateFrames = 7;
        r->meleeValues[1] = hits;
        ClearLatches();
        Press(5, {kButtonSaber});
        r->StateMeleeSwing();
        EXPECT_EQ(State(), Is(BodyState::kMeleeSwing));
        EXPECT_EQ(LowerAnimation(), 141);
        EXPECT_EQ(UpperAnimation(), 141);
        EXPECT_EQ(r->stateFrames, 0);
        EXPECT_FLOAT_EQ(r->damping, hits ? 0.9f : 0.5f);
        // Held, it does not combo again.
        r->StateMeleeSwing();
        // A second combo would have put the counter back to 0, so 1 shows that the held button was
        // ignored and the swing counted on.
        EXPECT_EQ(r->stateFrames, 1);
    }
    // A cancel naming a motion the type lacks, or none, gives no combo.
    for (const char* text : {"SwordCancel=141", ""}) {
        SetMotion(131, {{40, text}});
        ClearMotion(141);
        Enter(&Robot::StateStand, 0);
        r->StartMelee(5, 1);
        ClearLatches();
        Press(5, {kButtonSaber});
        r->StateMeleeSwing();
        EXPECT_EQ(LowerAnimation(), 131) << text;
        EXPECT_EQ(r->stateFrames, 1) << text;
    }
}

// The dash turns toward the facing by the motion's ShotTurnAng, 5 of the 60 degrees in one call.
// After a hit that angle is raised to 360, so the whole 60 are covered at once.
TEST_F(Combat, SwingTurnsItsDashTowardTheFacingAndAtOnceAfterAHit) {
    SetMotion(131, {{40, "ShotTurnAng=5"}});
    for (int32_t hits : {0, 1}) {
        Enter(&Robot::StateStand, 0);
        r->StartMelee(5, 1);
        r->dashDirection = {0, 0, 1};
        Face(Heading(60));
        r->meleeValues[1] = hits;
        Press(5);
        r->StateMeleeSwing();
        EXPECT_NEAR(Degrees(r->dashDirection, {0, 0, 1}), hits ? 60.0f : 5.0f, 1e-3f) << hits;
        if (hits) {
            EXPECT_FLOAT_EQ(r->channelState[0].shotTurnAng, 360);
        }
    }
    for (uint8_t ground : {uint8_t(0), uint8_t(1)}) {
        Enter(&Robot::StateStand, 0);
        r->StartMelee(5, 1);
        r->lowerEnded = 1;
        r->groundState = ground;
        r->StateMeleeSwing();
        EXPECT_EQ(State(), Is(ground ? BodyState::kFall : BodyState::kLandingShort));
        EXPECT_EQ(LowerAnimation(), ground ? 8 : 6);
        EXPECT_EQ(r->attackMode, 0);
    }
}

// Left turns by minus 1.5 degrees a call, right by plus 1.5, and neutral not at all. Degrees gives
// an angle without a sign, so the side is read from the x of the body's forward.
TEST_F(Combat, TurnFireTurnsByItsSideKeyAndEndsWithItsMotion) {
    SetMotion(104, {{20, "Sub_LRKey=1.5"}});
    for (uint8_t d : {uint8_t(4), uint8_t(6), uint8_t(5)}) {
        Enter(&Robot::StateStand, 0);
        r->StartAttackMotion(104);
        Press(d);
        r->StateTurnFire();
        const float yaw = d == 4 ? -1.5f : d == 6 ? 1.5f : 0;
        EXPECT_NEAR(Degrees(BodyForward(), {0, 0, 1}), std::abs(yaw), 1e-3f) << int(d);
        EXPECT_EQ(BodyForward().x < 0, yaw < 0) << int(d);
        EXPECT_EQ(r->stateCode, 12);
    }
    Enter(&Robot::StateStand, 0);
    r->StartAttackMotion(104);
    r->lowerEnded = 1;
    r->StateTurnFire();
    EXPECT_EQ(State(), Is(BodyState::kLandingShort));
    EXPECT_EQ(LowerAnimation(), 6);
    EXPECT_EQ(r->attackMode, 0);
}

// Covers the ways out of a state as well as staying in it, since a path that changes state could
// pose in both the old and the new one, or in neither. One pose takes the dash pitch from 1000 to
// 950, which Poses reads as 1; two would leave 902.5.
TEST_F(Combat, EveryPathPosesOnce) {
    struct Case {
        const char* path;
        BodyHandler state;
        int32_t motion, counter;
        void (*setup)(Robot& r);
        uint8_t d;
        std::vector<int> held;
    };
    // Only the number of poses is checked, so each row has to meet its path's conditions by
    // itself. The step and dash rows use counter 25, past the limit of 21, with exactly 1500
    // special, and "lunge swings" uses 8, past the six-frame minimum.
    const Case cases[] = {
        {"guard holds", &Robot::StateGuard, 19, 3, [](Robot&) {}, 5, {kButtonGuard}},
        {"guard ends", &Robot::StateGuard, 19, 3, [](Robot&) {}, 5, {}},
        {"guard rushes", &Robot::StateGuard, 19, 3, [](Robot&) {}, 5, {kButtonGuard, kButtonShot}},
        {"guard slashes", &Robot::StateGuard, 19, 3, [](Robot&) {}, 5, {kButtonGuard, kButtonSaber}},
        {"rush", &Robot::StateGuardRush, 21, 3, [](Robot&) {}, 5, {}},
        {"rush ends", &Robot::StateGuardRush, 21, 3, [](Robot& r) { r.lowerEnded = 1; }, 5, {}},
        {"lunge", &Robot::StateMeleeLunge, 130, 3, [](Robot&) {}, 8, {}},
        {"lunge swings", &Robot::StateMeleeLunge, 130, 8, [](Robot& r) { r.lowerEnded = 1; }, 8, {}},
        {"swing", &Robot::StateMeleeSwing, 131, 3, [](Robot&) {}, 5, {}},
        {"swing ends", &Robot::StateMeleeSwing, 131, 3, [](Robot& r) { r.lowerEnded = 1; }, 5, {}},
        {"swing guards", &Robot::StateMeleeSwing, 131, 3, [](Robot& r) { r.specialGauge = 800; }, 5, {kButtonGuard}},
        {"swing steps",
         &Robot::StateMeleeSwing,
         131,
         25,
         [](Robot& r) {
             r.specialGauge = 1500;
             r.commandState[0].recognised = 3;
         },
         4,
         {}},
        {"swing dashes",
         &Robot::StateMeleeSwing,
         131,
         25,
         [](Robot& r) {
             r.specialGauge = 1500;
             r.commandState[4].recognised = 3;
         },
         5,
         {}},
        {"turn-fire", &Robot::StateTurnFire, 104, 3, [](Robot&) {}, 4, {}},
        {"turn-fire ends", &Robot::StateTurnFire, 104, 3, [](Robot& r) { r.lowerEnded = 1; }, 5, {}},
    };
    for (const Case& c : cases) {
        Enter(c.state, c.motion, c.counter);
        ClearLatches();
        for (CommandMatch& m : r->commandState)
            m = CommandMatch{};
        // A flash still running would hold the guard up, and "guard ends" would then test the
        // holding path again.
        r->flashFrames = 0;
        c.setup(*r);
        Press(c.d, c.held);
        EXPECT_EQ(Poses(c.state), 1) << c.path;
    }
    // The combo too, with a motion to go to.
    SetMotion(131, {{40, "SwordCancel=146"}});
    Enter(&Robot::StateMeleeSwing, 131, 3);
    ClearLatches();
    Press(5, {kButtonSaber});
    EXPECT_EQ(Poses(&Robot::StateMeleeSwing), 1);
    EXPECT_EQ(LowerAnimation(), 146);
}

} // namespace
} // namespace actiontest
