// The process-wide frame counter.
#include "client/engine/app/fps.h"

#include "client/engine/app/ms_clock.h"

namespace {
// Counts calls and publishes the total when a window of at least a second closes, so the result
// moves in steps and is 0 until the first close.
constexpr uint32_t kFpsWindowMs = 1000;

constinit uint32_t framesInWindow = 0;
constinit uint32_t windowStart = 0;
constinit uint32_t lastWindowFrames = 0;
} // namespace

uint32_t CountFps() {
    ++framesInWindow;
    const uint32_t now = MsClockNow();
    // The unsigned difference stays right when the clock wraps.
    if (now - windowStart < kFpsWindowMs)
        return lastWindowFrames;
    windowStart = now;
    lastWindowFrames = framesInWindow;
    framesInWindow = 0;
    return lastWindowFrames;
}
