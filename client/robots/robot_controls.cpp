// Controls from the key state, the hold counters, the command sequences and the two gauges the states fill.
#include "client/robots/robot.h"

namespace {

constexpr int kKeyLeft = 0;
constexpr int kKeyUp = 1;
constexpr int kKeyRight = 2;
constexpr int kKeyDown = 3;
constexpr int kKeyFirstButton = 4;
constexpr int kKeyedButtons = 8;

bool Down(const uint8_t* keys, uint8_t code) {
    return (keys[code] & 0x80) != 0;
}

void FillControls(const uint8_t* keys, const uint8_t* keyMap, ControlInput* in) {
    const bool left = Down(keys, keyMap[kKeyLeft]);
    const bool up = Down(keys, keyMap[kKeyUp]);
    const bool rightKey = Down(keys, keyMap[kKeyRight]);
    const bool down = Down(keys, keyMap[kKeyDown]);
    if (up)
        in->direction = left ? 7 : rightKey ? 9 : 8;
    else if (down)
        in->direction = left ? 1 : rightKey ? 3 : 2;
    else if (left)
        in->direction = 4;
    else if (rightKey)
        in->direction = 6;
    for (int b = 0; b < kKeyedButtons; ++b) {
        if (Down(keys, keyMap[kKeyFirstButton + b]))
            in->buttons[b] = 1;
    }
}

} // namespace

void Robot::ReadControls(const uint8_t* keys) {
    if (keys)
        FillControls(keys, keyMap, &input);
}

void Robot::ReadControlsForSend(const uint8_t* keys) {
    sendInput.direction = kDirectionNeutral;
    if (keys)
        FillControls(keys, keyMap, &sendInput);
}

void Robot::ClearReleasedHolds(const uint8_t* keys) {
    (void)keys;
    for (int b = kButtonJump; b <= kButtonSub3; ++b) {
        if (!Held(b))
            holdFrames[b - 1] = 0;
    }
}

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
