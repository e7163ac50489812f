// Input sequences a robot recognises (double taps, jump-release-jump): the patterns and their matching state.
#pragma once

#include "protocol/control_input.h"

#include <cstdint>

constexpr int kCommandSteps = 10;
constexpr int kCommandSequences = 20;
constexpr int16_t kCommandAnyButton = 2;
constexpr int16_t kCommandAnyDirection = 0;

struct CommandStep {
    int16_t last = 0;                         // 1 on the final step
    int16_t direction = 0;                    // 0 any, else the keypad code that must be held
    int16_t button[kControlButtonCount] = {}; // 0 or 1 required, 2 any
};

struct CommandSequence {
    int32_t window = 0; // frames allowed from the first matched step; 0: not defined, never matched
    CommandStep steps[kCommandSteps];
    int32_t cooldown = 0; // frames the recognised signal stays
};

struct CommandMatch {
    int32_t framesLeft = 0;
    int32_t step = 0;
    int32_t directionMatched = 0;
    int32_t unused = 0;
    int32_t buttonsMatched = 0;
    int32_t recognised = 0; // counts down from the cooldown; not 0 right after the sequence was entered
};
static_assert(sizeof(CommandMatch) == 24);

// The five built-in patterns: double taps of left, up, right and down (0-3), and jump, release, jump (4); the
// other sequences are cleared.
void SetBuiltInCommands(CommandSequence (&commands)[kCommandSequences]);
// One frame of every defined sequence against this frame's controls.
void MatchCommandSequences(const CommandSequence (&commands)[kCommandSequences],
                           CommandMatch (&state)[kCommandSequences], const ControlInput& input);
