// The battle's 60 Hz clock: a step runs when it is due, a late step makes the next one run undrawn, and enough
// late steps give up the lost time by re-basing the clock instead of catching up.
#include "client/world/battle_scene.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/os/clock.h"
#include "platform/os/run_options.h"

namespace {

BattleClockFn g_clock = nullptr;
int32_t g_lateSteps = 0;

// The platform's 32-bit clock widened to 64 bits; called on the main thread only.
uint64_t WideClock() {
    static uint32_t last = 0;
    static uint64_t high = 0;
    const uint32_t now = plat::os::ClockMs();
    if (now < last)
        high += uint64_t{1} << 32;
    last = now;
    return high | now;
}

} // namespace

BattleClockFn SetBattleClock(BattleClockFn clock) {
    const BattleClockFn previous = g_clock ? g_clock : WideClock;
    g_clock = clock;
    return previous;
}

uint64_t BattleClockNow() {
    return g_clock ? g_clock() : WideClock();
}

int32_t& BattleLateSteps() {
    return g_lateSteps;
}

int32_t BattleScene::FrameWrapper() {
    App& app = GetApp();
    if (app.quitRequest)
        app.exitRequested = 1;
    GraphicsManager& gm = GetGraphicsManager();
    if (gm.deviceLost) {
        if (gm.CheckDevice())
            return 0;
        gm.deviceLost = 0;
    }
    // A test run without the pace steps at once and leaves the waiting to the network.
    static const bool unpaced = plat::os::BattlePaceSkipped();
    const uint64_t now = BattleClockNow();
    if (!unpaced && now - baseTime < uint64_t(nextDue)) {
        plat::os::SleepMs(1);
        return 0;
    }
    ++stepCount;
    if (stepCount == 0xFFFFFFFFu)
        stepCount = 0;
    const int32_t r = frameStep ? (this->*frameStep)() : Step();
    if (r == kTaskSceneSwitched) {
        plat::os::SleepMs(1);
        return 0;
    }
    if (r == 0) {
        lastStepEnd = BattleClockNow();
        const double elapsed = double(lastStepEnd - baseTime);
        if (elapsed < double(stepCount) * kBattleStepMs) {
            app.renderThisFrame = 1;
        } else if (++g_lateSteps >= app.maxFrameSkip) {
            baseTime = lastStepEnd;
            stepCount = 0;
            g_lateSteps = 0;
            app.renderThisFrame = 1;
        } else {
            app.renderThisFrame = 0;
        }
    } else if (r == 1) {
        lastStepEnd = BattleClockNow();
        baseTime = lastStepEnd;
        stepCount = 0;
    }
    // A run that only computes the battle never draws it.
    if (DrawingSkipped())
        app.renderThisFrame = 0;
    nextDue = int64_t(double(stepCount) * kBattleStepMs);
    if (!unpaced)
        plat::os::SleepMs(1);
    return 0;
}
