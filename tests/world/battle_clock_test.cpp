// The battle clock on a fake 64-bit millisecond clock: steps when due, late steps run undrawn until the count of
// late steps re-bases the clock, a step result of 1 re-bases at once, -1 leaves the deleted scene alone, and the
// set-up runs before the clock starts.
#include "world_fixture.h"

#include "platform/os/clock.h"

#include <functional>

namespace worldtest {
namespace {

uint64_t g_now = 0;
int g_sleeps = 0;

uint64_t FakeNow() {
    return g_now;
}

// Every sleep the wrapper takes passes the fake time by that much.
const plat::os::ClockHooks kHooks = {[] { return uint32_t(g_now); },
                                     [](uint32_t ms) {
                                         g_now += ms;
                                         ++g_sleeps;
                                     }};

// A scene whose step takes a chosen time and returns a chosen result.
class ClockedScene : public BattleScene {
public:
    int32_t TimedStep() {
        ++steps;
        g_now += duration;
        // A copy: the step may delete this scene, and the function with it.
        const std::function<int32_t()> step = onStep;
        return step ? step() : 0;
    }
    uint64_t duration = 0;
    int steps = 0;
    std::function<int32_t()> onStep;
};

class BattleClock : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBattleApp();
        g_now = 1000;
        g_sleeps = 0;
        previous_ = SetBattleClock(FakeNow);
        plat::os::SetClockHooks(&kHooks);
        BattleLateSteps() = 0;
        scene = new ClockedScene();
        scene->frameStep = static_cast<BattleScene::StepFn>(&ClockedScene::TimedStep);
        scene->baseTime = g_now;
    }
    void TearDown() override {
        delete scene;
        plat::os::SetClockHooks(nullptr);
        SetBattleClock(previous_ == FakeNow ? nullptr : previous_);
        SetBattleSetup(nullptr);
        ResetBattleApp();
    }
    // Calls the wrapper until the scene has run n more steps.
    void RunSteps(int n) {
        const int target = scene->steps + n;
        for (int guard = 0; scene->steps < target && guard < 100000; ++guard)
            scene->FrameWrapper();
        ASSERT_EQ(scene->steps, target);
    }

    ClockedScene* scene = nullptr;
    BattleClockFn previous_ = nullptr;
};

TEST_F(BattleClock, StepsAreDueEverySixtiethOfASecondFromTheBase) {
    App& app = GetApp();
    app.maxFrameSkip = 5;
    // The wrapper's own 1 ms sleep is all the time a step takes.
    std::vector<uint64_t> stepTimes;
    scene->onStep = [&] {
        stepTimes.push_back(g_now - scene->baseTime);
        return 0;
    };
    RunSteps(7);
    // Step n is due at n x 16.666666 truncated: 49.999998 gives 49.
    EXPECT_EQ(stepTimes, (std::vector<uint64_t>{0, 16, 33, 49, 66, 83, 99}));
    EXPECT_EQ(scene->nextDue, 116);
    EXPECT_EQ(app.renderThisFrame, 1);
    EXPECT_EQ(BattleLateSteps(), 0);
}

TEST_F(BattleClock, NothingRunsBeforeTheStepIsDue) {
    scene->nextDue = 50;
    // Each call that finds the step not yet due sleeps 1 ms: 50 of them pass the 50 ms.
    for (int i = 0; i < 50; ++i)
        scene->FrameWrapper();
    EXPECT_EQ(scene->steps, 0);
    EXPECT_EQ(g_sleeps, 50);
    scene->FrameWrapper();
    EXPECT_EQ(scene->steps, 1);
}

// maxFrameSkip 1: every late step re-bases at once and the next step is drawn.
TEST_F(BattleClock, WithSkipOneEveryLateStepRebasesAndTheNextIsDrawn) {
    App& app = GetApp();
    app.maxFrameSkip = 1;
    scene->duration = 20;
    RunSteps(1);
    EXPECT_EQ(app.renderThisFrame, 1);
    EXPECT_EQ(scene->stepCount, 0u);
    EXPECT_EQ(scene->baseTime, scene->lastStepEnd);
    EXPECT_EQ(scene->nextDue, 0);
    EXPECT_EQ(BattleLateSteps(), 0);
}

// maxFrameSkip 10: nine late steps in total run undrawn, the tenth re-bases; steps in time between them do not
// reset the count.
TEST_F(BattleClock, WithSkipTenNineLateStepsRunUndrawnBeforeTheRebase) {
    App& app = GetApp();
    app.maxFrameSkip = 10;
    for (int late = 1; late <= 9; ++late) {
        scene->duration = 40;
        RunSteps(1);
        EXPECT_EQ(app.renderThisFrame, 0) << "late step " << late;
        EXPECT_EQ(BattleLateSteps(), late);
        // Let the clock catch up, then a step in time keeps the count.
        scene->duration = 0;
        g_now = scene->baseTime + uint64_t(scene->nextDue) + 200;
        scene->baseTime = g_now - uint64_t(scene->nextDue);
        RunSteps(1);
        EXPECT_EQ(app.renderThisFrame, 1);
        EXPECT_EQ(BattleLateSteps(), late);
    }
    scene->duration = 40;
    RunSteps(1);
    EXPECT_EQ(app.renderThisFrame, 1);
    EXPECT_EQ(BattleLateSteps(), 0);
    EXPECT_EQ(scene->stepCount, 0u);
    EXPECT_EQ(scene->baseTime, scene->lastStepEnd);
}

TEST_F(BattleClock, LateCountOutlivesTheBattle) {
    GetApp().maxFrameSkip = 3;
    scene->duration = 40;
    RunSteps(2);
    EXPECT_EQ(BattleLateSteps(), 2);
    delete scene;
    scene = new ClockedScene();
    scene->frameStep = static_cast<BattleScene::StepFn>(&ClockedScene::TimedStep);
    scene->baseTime = g_now;
    scene->duration = 40;
    RunSteps(1);
    EXPECT_EQ(BattleLateSteps(), 0);
    EXPECT_EQ(GetApp().renderThisFrame, 1);
}

TEST_F(BattleClock, StepResultOneRebasesAtOnceAndKeepsTheLateCount) {
    App& app = GetApp();
    app.maxFrameSkip = 10;
    scene->duration = 40;
    RunSteps(2);
    ASSERT_EQ(BattleLateSteps(), 2);
    ASSERT_EQ(app.renderThisFrame, 0);
    scene->onStep = [] { return 1; };
    RunSteps(1);
    EXPECT_EQ(scene->stepCount, 0u);
    EXPECT_EQ(scene->baseTime + 1, g_now); // the wrapper's sleep followed the step
    EXPECT_EQ(scene->baseTime, scene->lastStepEnd);
    EXPECT_EQ(scene->nextDue, 0);
    EXPECT_EQ(BattleLateSteps(), 2);
    EXPECT_EQ(app.renderThisFrame, 0);
}

TEST_F(BattleClock, StepResultMinusOneLeavesTheDeletedSceneAlone) {
    App& app = GetApp();
    app.renderThisFrame = 1;
    scene->duration = 100;
    scene->onStep = [this] {
        delete scene;
        scene = nullptr;
        return -1;
    };
    const int sleeps = g_sleeps;
    ClockedScene* s = scene;
    s->FrameWrapper();
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(app.renderThisFrame, 1);
    EXPECT_EQ(BattleLateSteps(), 0);
    EXPECT_EQ(g_sleeps, sleeps + 1);
}

TEST_F(BattleClock, ClockRunsOnPastThirtyTwoBits) {
    GetApp().maxFrameSkip = 1;
    g_now = 0xFFFFFFFFull - 40;
    scene->baseTime = g_now;
    RunSteps(6);
    EXPECT_GT(g_now, 0xFFFFFFFFull);
    EXPECT_EQ(scene->stepCount, 6u);
    EXPECT_EQ(GetApp().renderThisFrame, 1);
    EXPECT_EQ(BattleLateSteps(), 0);
}

TEST_F(BattleClock, QuitRequestEndsTheProgramAfterTheFrame) {
    GetApp().quitRequest = 1;
    scene->FrameWrapper();
    EXPECT_EQ(GetApp().exitRequested, 1);
    EXPECT_EQ(scene->steps, 1);
}

TEST_F(BattleClock, PauseStopsTheFrameCounterOfTheOneWindowStepOnly) {
    scene->paused = 1;
    scene->Step();
    scene->Step();
    EXPECT_EQ(scene->frameCounter, 0u);
    scene->StepStereo();
    EXPECT_EQ(scene->frameCounter, 1u);
    scene->paused = 0;
    scene->Step();
    EXPECT_EQ(scene->frameCounter, 2u);
}

TEST(BattleSceneAccessor, SetupRunsBeforeTheClockStartsAndTheSceneIsMadeOnce) {
    ResetBattleApp();
    g_now = 5000;
    const BattleClockFn previous = SetBattleClock(FakeNow);
    static int setups = 0;
    setups = 0;
    SetBattleSetup([](BattleScene& s) {
        ++setups;
        EXPECT_EQ(s.frameStep, &BattleScene::Step);
        g_now += 3000; // a long load
    });
    BattleScene* s = GetBattleScene();
    EXPECT_EQ(GetBattleScene(), s);
    EXPECT_EQ(CurrentBattleScene(), s);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(s->baseTime, 8000u);
    EXPECT_EQ(s->stepCount, 0u);
    EXPECT_EQ(s->nextDue, 0);
    EXPECT_EQ(s->lastSentFrame, -1);
    EXPECT_FLOAT_EQ(s->stereoSeparation, 0.1f);
    delete s;
    EXPECT_EQ(CurrentBattleScene(), nullptr);
    SetBattleSetup(nullptr);
    SetBattleClock(previous == FakeNow ? nullptr : previous);
    ResetBattleApp();
}

} // namespace
} // namespace worldtest
