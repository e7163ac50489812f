// The hold counters, the command sequences and the two gauges the states fill.
#include "client/robots/robot.h"

void Robot::CountHolds() {
    for (int b = kButtonJump; b <= kButtonSub3; ++b) {
        if (!Held(b))
            continue;
        ++holdFrames[b - 1];
        // Jump and target change are held alongside the rest; any other button held alone counts.
        if (b == kButtonJump || b == kButtonTarget)
            continue;
        for (int other = 0; other < kHoldCounters; ++other) {
            if (other != b - 1)
                holdFrames[other] = 0;
        }
    }
}

void Robot::MatchCommands() {
    MatchCommandSequences(commands, commandState, input);
}

void Robot::AddBoost(int32_t amount) {
    int64_t v = int64_t(boost) + amount;
    if (v > boostMax)
        v = boostMax;
    if (v < 0)
        v = 0;
    boost = int32_t(v);
}

void Robot::AddEnergy(int32_t amount) {
    int64_t v = int64_t(energy) + amount;
    if (v > energyMax)
        v = energyMax;
    if (v < 0)
        v = 0;
    energy = int32_t(v);
}
