// Motion channels: how a record's values reach the channel state (Move, Force, attack delays), chains, procedures,
// the channel advance with its end and loop, sword-mode motions, and records that are missing or run away.
#include "robot_world.h"

#include "client/engine/assets/model_node.h"

namespace robottest {
namespace {

// The tests script a motion's records, hand them to the robot singly through Apply or by
// ChangeState and whole frames, then read what the channel state holds. Channel 0 is the lower
// body's and channel 1 the upper's, each with its own record array, index and countdown. A record
// stays current until its countdown has reached 0, and the following frame takes the next one.
// Values carry over from record to record, so where a test applies several, their order is part of
// what it checks.
constexpr int32_t kTestMotion = 40;

class RobotMotion : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptStillMotions();
        r = Spawn();
    }
    // Puts record j straight into channel c without running a frame: the countdown is set but not
    // yet counted, and no force has reached the velocity.
    void Apply(int32_t j, int32_t c = 0) { r->ApplyScriptEvent(Type().events[kTestMotion], j, c); }
    const ScriptEvent& S(int32_t c = 0) { return r->channelState[c]; }

    Robot* r = nullptr;
};

// Writes all three components, so a 0 passed here also replaces whatever the record held before.
void SetMove(ScriptEvent& e, float x, float y, float z) {
    e.move[0] = x;
    e.move[1] = y;
    e.move[2] = z;
}

// In Move a 0 means "leave as it is", so stopping a component needs a value of its own, 1.0e9.
TEST_F(RobotMotion, MoveKeepsZeroComponentsAndStopsAtOneBillion) {
    ScriptEvent* m = BlankMotion(kTestMotion, 4);
    SetMove(m[0], 1, 2, 3);
    SetMove(m[1], 0, 0, 5);
    SetMove(m[2], 1.0e9f, 0, 0);
    SetMove(m[3], 0, 1.0e9f, 1.0e9f);
    struct Step {
        float x, y, z;
    };
    // Each row builds on the one before: (0,0,5) over (1,2,3) gives (1,2,5), 1.0e9 in x clears x
    // alone, and the last record clears y and z while its 0 keeps the x already stopped.
    const Step expected[] = {{1, 2, 3}, {1, 2, 5}, {0, 2, 5}, {0, 0, 0}};
    for (int j = 0; j < 4; ++j) {
        Apply(j);
        EXPECT_EQ(S().move[0], expected[j].x) << j;
        EXPECT_EQ(S().move[1], expected[j].y) << j;
        EXPECT_EQ(S().move[2], expected[j].z) << j;
    }
}

TEST_F(RobotMotion, MoveZNineHundredMillionTurnsTheDashToTheFacingAndKeepsTheSpeed) {
    ScriptEvent* m = BlankMotion(kTestMotion, 2);
    SetMove(m[0], 0, 0, 4);
    SetMove(m[1], 0, 0, 9.0e8f);
    Apply(0);
    // Facing and dash direction must differ before the second record, or the turn could not be
    // seen. The speed of 4 survives because 9.0e8 is taken as a command and not stored as a speed.
    r->facing = {0.6f, 0, 0.8f};
    r->dashDirection = {0, 0, 1};
    Apply(1);
    EXPECT_EQ(S().move[2], 4);
    EXPECT_EQ(r->dashDirection.x, 0.6f);
    EXPECT_EQ(r->dashDirection.z, 0.8f);
}

// Force differs from Move in two ways: a 0 overwrites the old value, and 1.0e9 acts on the
// velocity while the stored force becomes 0. The other velocity components stay, as applying a
// record adds no force yet.
TEST_F(RobotMotion, ForceOfOneBillionStopsThatVelocityComponentOnly) {
    ScriptEvent* m = BlankMotion(kTestMotion, 2);
    m[0].force[0] = 0.5f;
    m[0].force[1] = 1.0e9f;
    m[1].force[0] = 0;
    m[1].force[2] = 0.25f;
    r->velocity = {1, 2, 3};
    Apply(0);
    EXPECT_EQ(r->velocity.x, 1);
    EXPECT_EQ(r->velocity.y, 0);
    EXPECT_EQ(r->velocity.z, 3);
    EXPECT_EQ(S().force[0], 0.5f);
    EXPECT_EQ(S().force[1], 0);
    // Zero is copied: it ends a force.
    Apply(1);
    EXPECT_EQ(S().force[0], 0);
    EXPECT_EQ(S().force[2], 0.25f);
    EXPECT_EQ(r->velocity.z, 3);
}

TEST_F(RobotMotion, AttackDelayRunsOnThroughRecordsThatGiveZeroAndStopsAtZero) {
    ScriptEvent* m = BlankMotion(kTestMotion, 3);
    // Ten frames outlast the four run below, so no following record can touch the delays while
    // they count.
    for (int j = 0; j < 3; ++j)
        m[j].time = 10;
    m[0].attackDelay[1] = 3;
    m[1].attackDelay[1] = 0;
    m[1].attackDelay[4] = 2;
    m[2].attackDelay[1] = 7;
    Apply(0, 1);
    Apply(1, 1);
    EXPECT_EQ(S(1).attackDelay[1], 3);
    EXPECT_EQ(S(1).attackDelay[4], 2);
    Frame();
    EXPECT_EQ(S(1).attackDelay[1], 2);
    // Delay 1 goes 2, 1, 0, 0 and delay 4 reaches 0 a frame earlier; neither goes below 0.
    Frames(3);
    EXPECT_EQ(S(1).attackDelay[1], 0);
    EXPECT_EQ(S(1).attackDelay[4], 0);
    Apply(2, 1);
    EXPECT_EQ(S(1).attackDelay[1], 7);
}

TEST_F(RobotMotion, ValuesOfTheEndRecordAreNotApplied) {
    ScriptEvent* m = BlankMotion(kTestMotion, 1);
    m[0].time = 4;
    m[0].shotTurnAng = 6;
    Apply(0);
    // Index 1 is the end record that follows the single scripted one. Only its time is taken over,
    // so the 6 from record 0 is still there.
    Apply(1);
    EXPECT_EQ(S().time, kEndRecordTime);
    EXPECT_EQ(r->channelCountdown[0], kEndRecordTime);
    EXPECT_EQ(S().shotTurnAng, 6);
}

TEST_F(RobotMotion, AChainAppliesBothRecordsAndTakesTheSecondsTime) {
    ScriptEvent* m = BlankMotion(kTestMotion, 4);
    m[0].time = 1;
    m[1].time = 4;
    m[1].goScriptIndex = 3;
    m[1].move[1] = 2; // 0 in record 3 keeps it
    m[2].time = 9;
    m[2].shieldGuard = 1;
    m[3].time = 6;
    SetMove(m[3], 0, 0, 0.5f);
    // The arguments used here are the motion, a restart flag (third), the state counter (fourth),
    // the damping (fifth), a flag that includes the upper body (sixth) and the handler.
    r->ChangeState(kTestMotion, 0, 1, 0, 1.0f, 0, &Robot::StateStand);
    ASSERT_EQ(r->channelIndex[0], 0);
    Frame(); // countdown 1 -> 0
    EXPECT_EQ(r->channelIndex[0], 0);
    Frame(); // record 1 and, in the same frame, record 3
    EXPECT_EQ(r->channelIndex[0], 3);
    // Record 3's time of 6 replaces record 1's 4, and the frame that applies a record also counts
    // it once, which leaves 5. Record 2 is jumped over, so its shield guard never shows.
    EXPECT_EQ(r->channelCountdown[0], 5);
    EXPECT_EQ(S().move[1], 2);
    EXPECT_EQ(S().shieldGuard, 0);
    EXPECT_EQ(S().time, 6);
}

TEST_F(RobotMotion, ChainEndsAtAnIndexOutsideItsArray) {
    ScriptEvent* m = BlankMotion(kTestMotion, 2);
    m[0].time = 3;
    m[0].goScriptIndex = 3; // the array holds records 0, 1 and the end record 2
    m[1].goScriptIndex = 2; // the end record ends a chain too
    // The target 3 lies past the end record, so the jump is dropped and record 0 stays current
    // with its own time.
    Apply(0);
    EXPECT_EQ(r->channelIndex[0], 0);
    EXPECT_EQ(r->channelCountdown[0], 3);
    Apply(1);
    EXPECT_EQ(r->channelIndex[0], 2);
    EXPECT_EQ(r->channelCountdown[0], kEndRecordTime);
}

TEST_F(RobotMotion, RunawayChainsAndZeroTimeLoopsStillEndTheFrame) {
    ScriptEvent* cycle = BlankMotion(kTestMotion, 2);
    cycle[0].goScriptIndex = 1;
    cycle[1].goScriptIndex = 0;
    // The records point at each other, so the call has to give up by itself. Which of the two it
    // stops on is left open; the index must only stay inside the pair.
    Apply(0);
    EXPECT_GE(r->channelIndex[0], 0);
    EXPECT_LE(r->channelIndex[0], 1);

    // Every record takes no time and the motion loops: the channel would go round for ever.
    ScriptEvent* loop = BlankMotion(kTestMotion + 1, 3);
    for (int j = 0; j < 3; ++j)
        loop[j].animeLoop = 1;
    r->ChangeState(kTestMotion + 1, 0, 1, 0, 1.0f, 1, &Robot::StateStand);
    Frames(3);
    EXPECT_EQ(r->lowerEnded, 0); // the stand state clears it each frame
    EXPECT_GE(r->channelIndex[0], 0);
    EXPECT_LT(r->channelIndex[0], 4);
    EXPECT_EQ(r->channelCountdown[0], 0); // still due: it goes on next frame
}

TEST_F(RobotMotion, MotionWithoutRecordsLeavesItsChannelEnded) {
    ClearMotion(3);
    // A marker value: with no record to apply, the channel state must keep it.
    r->channelState[0].shotTurnAng = 5;
    r->ChangeState(3, 0, 1, 0, 1.0f, 1, &Robot::StateJumpSquat);
    EXPECT_EQ(r->channelEvents[0], nullptr);
    EXPECT_EQ(r->channelCountdown[0], kEndRecordTime);
    EXPECT_EQ(r->channelState[0].shotTurnAng, 5);
    // The change itself does not raise the ended flag; the next frame does, on finding the channel
    // at its end.
    EXPECT_EQ(r->lowerEnded, 0);
    // The squat waits for its motion to end: without records it ends on the next frame.
    Frame();
    EXPECT_TRUE(r->bodyHandler == &Robot::StateJumpRise);
}

TEST_F(RobotMotion, AnIndexPastASwappedShorterArrayReadsAsTheEnd) {
    SetMotion(7, {{2, ""}, {2, ""}, {2, ""}, {2, ""}, {2, ""}});
    SetMotion(4, {{2, ""}, {2, ""}});
    r->ChangeState(7, 0, 1, 0, 1.0f, 1, &Robot::StateJumpSquat);
    // With no array given, the record comes from the one the channel already holds, motion 7's.
    // Index 3 is valid there but lies past the three entries of motion 4.
    r->ApplyScriptEvent(nullptr, 3, 0);
    // The swap changes the array and leaves index and countdown alone, so the 2 frames of the old
    // record still run out before the new array is read.
    r->SwapChannelEvents(0, 4);
    EXPECT_EQ(r->channelIndex[0], 3);
    // Without a handler no state reacts to the ended flag or clears it, so the checks see what the
    // channel advance did.
    r->bodyHandler = nullptr;
    Frames(2); // 2 -> 1 -> 0
    EXPECT_EQ(r->lowerEnded, 0);
    Frame(); // index 4 of a three-entry array
    EXPECT_EQ(r->lowerEnded, 1);
    EXPECT_EQ(r->channelCountdown[0], kEndRecordTime);
    EXPECT_EQ(r->channelIndex[0], 4);
}

TEST_F(RobotMotion, LoopingMotionStartsAgainInTheFrameItEnds) {
    SetMotion(kTestMotion, {{2, "AnimeLoop=1"}, {1, "AnimeLoop=1;ShotTurnAng=3"}});
    r->ChangeState(kTestMotion, 0, 1, 0, 1.0f, 1, nullptr);
    // Record 0 takes two frames and record 1 the third, so its countdown is now 0 and the next
    // frame meets the end record.
    Frames(3);
    EXPECT_EQ(r->channelIndex[0], 1);
    r->lowerEnded = 0;
    Frame(); // the end record, then record 0 again
    EXPECT_EQ(r->lowerEnded, 1);
    EXPECT_EQ(r->channelIndex[0], 0);
    // Record 0 lasts 2 and has been counted once in the frame that restarted it.
    EXPECT_EQ(r->channelCountdown[0], 1);
}

TEST_F(RobotMotion, SwordModePlaysMotionFiftyOnWithTheRecordsOfTheMotion) {
    SetMotion(10, {{5, "ShotTurnAng=2"}});
    // The mode shifts only the animation, 10 + 50 = 60. The records are still looked up under 10,
    // so both channels point at the array scripted above.
    r->weaponMode = 1;
    r->ChangeState(10, 5, 1, 7, 0.5f, 1, &Robot::StateWalk);
    EXPECT_EQ(r->lowerModel.tracks[r->lowerModel.currentTrack].animation, 60);
    EXPECT_EQ(r->upperModel.tracks[r->upperModel.currentTrack].animation, 60);
    EXPECT_EQ(r->channelEvents[0], Type().events[10]);
    EXPECT_EQ(r->channelEvents[1], Type().events[10]);
    EXPECT_EQ(S().shotTurnAng, 2);
    EXPECT_EQ(r->stateFrames, 7);
    EXPECT_EQ(r->damping, 0.5f);
    EXPECT_TRUE(r->bodyHandler == &Robot::StateWalk);
    r->weaponMode = 0;
    r->ChangeState(10, 5, 1, 0, 0.5f, 0, &Robot::StateWalk);
    EXPECT_EQ(r->lowerModel.tracks[r->lowerModel.currentTrack].animation, 10);
}

TEST_F(RobotMotion, ChangeStateKeepsTheFrameUnlessItRestarts) {
    SetMotion(10, {{5, ""}});
    // Only the lower track is set, yet the upper one must show 3.5 as well: without a restart both
    // halves go on from the lower body's frame.
    r->lowerModel.tracks[r->lowerModel.currentTrack].frame = 3.5f;
    r->ChangeState(10, 5, 0, 0, 1.0f, 1, &Robot::StateWalk);
    EXPECT_EQ(r->lowerModel.tracks[r->lowerModel.currentTrack].frame, 3.5f);
    EXPECT_EQ(r->upperModel.tracks[r->upperModel.currentTrack].frame, 3.5f);
    r->ChangeState(10, 5, 1, 0, 1.0f, 0, &Robot::StateWalk);
    EXPECT_EQ(r->lowerModel.tracks[r->lowerModel.currentTrack].frame, 0);
}

TEST_F(RobotMotion, UpperActionKeepsItsChannelWhenTheLegsChangeAlone) {
    SetMotion(10, {{5, "ShotTurnAng=2"}});
    r->attackMode = 1;
    const ScriptEvent* upper = r->channelEvents[1];
    // With the sixth argument 0 the upper channel keeps its very array and the attack mode stays;
    // with 1, below, the upper action is ended.
    r->ChangeState(10, 5, 1, 0, 1.0f, 0, &Robot::StateWalk);
    EXPECT_EQ(r->channelEvents[1], upper);
    EXPECT_EQ(r->attackMode, 1);
    r->ChangeState(10, 5, 1, 0, 1.0f, 1, &Robot::StateWalk);
    EXPECT_EQ(r->attackMode, 0);
}

TEST_F(RobotMotion, ProceduresRunPerChannelAndNumbersWithoutOneDoNothing) {
    ScriptEvent* m = BlankMotion(kTestMotion, 2);
    m[0].procDown[0] = 52; // sword
    m[0].procDown[1] = 150;
    m[0].procDown[2] = 7; // a weapon procedure that has not landed: nothing
    m[0].procArgs[1].words[0] = 42;
    m[0].procUp[0] = 51;
    m[1].procUp[0] = 51; // gun
    r->swordNodes[0] = r->lowerModel.FindNode("Hand_L.x");
    r->swordNodes[0]->SetHidden(1);
    WorldObject* blade = scene->fieldObjects.Create<WorldObject>(1);
    r->attached[4] = blade;

    // Channel 0 runs the procDown list and channel 1 the procUp list. Record 0 carries 51 in
    // procUp too, so weapon mode 1 here shows that the other channel's list was not run.
    Apply(0, 0);
    EXPECT_EQ(r->weaponMode, 1);
    EXPECT_EQ(r->swordNodes[0]->hidden, 0);
    EXPECT_EQ(r->gunNodes[0]->hidden, 1);
    EXPECT_EQ(S(0).procArgs[1].words[0], 42);
    // The sword keeps the objects that follow the robot; the gun ends them.
    EXPECT_EQ(r->attached[4], blade);
    Apply(1, 1);
    EXPECT_EQ(r->weaponMode, 0);
    EXPECT_EQ(r->swordNodes[0]->hidden, 1);
    EXPECT_EQ(r->gunNodes[0]->hidden, 0);
    EXPECT_EQ(r->attached[4], nullptr);
}

TEST_F(RobotMotion, EveryProcedureNumberWithoutAProcedureIsTheEmptyOne) {
    // Numbers without a procedure hold the empty one, number 0 included. The comparison works both
    // ways, so a procedure added outside the two ranges, or one removed from them, fails here.
    for (int n = 0; n < kProcedureCount; ++n) {
        const bool filled = (n >= 1 && n <= 29) || (n >= 51 && n <= 58);
        EXPECT_EQ(r->procedures.entries[n] == &Robot::ProcNone, !filled) << n;
    }
}

TEST_F(RobotMotion, DeathPlaysMotionFifteenAtOnce) {
    SetMotion(15, {{40, "AnimeLoop=0"}});
    r->lowerModel.PlayAnimation(1, 0, 5, 0.1f, 1, 0, 1);
    // Taken before Die, which starts another animation and so may change which track counts as the
    // previous one.
    const int32_t fading = r->lowerModel.previousTrack;
    r->velocity = {0.1f, 0.3f, 0};
    r->upperHandler = &Robot::StateStand;
    // No frame runs after this call, so all that follows is done by Die itself: the vertical speed
    // is dropped and the horizontal kept, and the new track has full weight at frame 0 with the
    // fading one switched off.
    r->Die();
    EXPECT_EQ(r->lifeState, kLifeDying);
    EXPECT_EQ(r->active, 0);
    EXPECT_EQ(r->stateCode, 3);
    EXPECT_TRUE(r->bodyHandler == &Robot::StateDown);
    EXPECT_EQ(r->upperHandler, nullptr);
    EXPECT_EQ(r->velocity.y, 0);
    EXPECT_EQ(r->velocity.x, 0.1f);
    EXPECT_EQ(r->damping, 1.0f);
    EXPECT_EQ(r->channelEvents[0], Type().events[15]);
    EXPECT_EQ(r->channelEvents[1], Type().events[15]);
    const AnimationTrack& t = r->lowerModel.tracks[r->lowerModel.currentTrack];
    EXPECT_EQ(t.animation, 15);
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(t.frame, 0);
    EXPECT_EQ(t.weight, 1.0f);
    EXPECT_EQ(r->lowerModel.tracks[fading].active, 0);
}

} // namespace
} // namespace robottest
