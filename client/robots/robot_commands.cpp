// The built-in input sequences and their frame-by-frame matching.
#include "client/robots/robot_commands.h"

namespace {

// Compares each frame's controls with short input patterns and reports a finished one as a
// countdown. SetBuiltInCommands fills the pattern table once; MatchCommandSequences then runs once
// a frame and keeps its progress in a CommandMatch for each pattern. A pattern moves on by at most
// one step per call, so a three-step pattern needs at least three frames.
constexpr int32_t kBuiltInWindow = 20;
constexpr int32_t kStepCooldown = 10;
constexpr int32_t kDashCooldown = 20;
constexpr int kStepSequences = 4;
constexpr int kDashSequence = 4;

CommandStep DirectionStep(int16_t direction, int16_t last) {
    CommandStep s;
    s.last = last;
    s.direction = direction;
    // A double tap counts whatever buttons are held meanwhile.
    for (int16_t& b : s.button)
        b = kCommandAnyButton;
    return s;
}

CommandStep JumpStep(int16_t jump, int16_t last) {
    CommandStep s;
    s.last = last;
    s.direction = kCommandAnyDirection;
    // The other buttons keep their default 0, which means released, so holding another button
    // blocks the step.
    s.button[0] = jump;
    return s;
}

} // namespace

void SetBuiltInCommands(CommandSequence (&commands)[kCommandSequences]) {
    for (CommandSequence& c : commands)
        c = CommandSequence{};
    const int16_t taps[kStepSequences] = {4, 8, 6, 2};
    for (int i = 0; i < kStepSequences; ++i) {
        CommandSequence& c = commands[i];
        c.window = kBuiltInWindow;
        c.steps[0] = DirectionStep(taps[i], 0);
        // The neutral step between the taps keeps one long hold of a direction from counting as
        // two.
        c.steps[1] = DirectionStep(kDirectionNeutral, 0);
        c.steps[2] = DirectionStep(taps[i], 1);
        c.cooldown = kStepCooldown;
    }
    CommandSequence& dash = commands[kDashSequence];
    dash.window = kBuiltInWindow;
    dash.steps[0] = JumpStep(1, 0);
    dash.steps[1] = JumpStep(0, 0);
    dash.steps[2] = JumpStep(1, 1);
    dash.cooldown = kDashCooldown;
}

void MatchCommandSequences(const CommandSequence (&commands)[kCommandSequences],
                           CommandMatch (&state)[kCommandSequences], const ControlInput& input) {
    for (int k = 0; k < kCommandSequences; ++k) {
        const CommandSequence& c = commands[k];
        // A cleared sequence must be skipped: its zeroed steps accept any direction with no button
        // held.
        if (c.window == 0)
            continue;
        CommandMatch& m = state[k];
        // Counted down before matching, so a signal set to 10 in this call reads 10 now and 0 ten
        // calls later.
        if (m.recognised > 0)
            --m.recognised;
        // A window opened at 20 reaches 0 on the twentieth call after the first match, before that
        // call's matching, so the last step must come by the nineteenth.
        if (m.framesLeft != 0 && --m.framesLeft == 0) {
            m.step = 0;
            m.directionMatched = 0;
            m.buttonsMatched = 0;
        }
        if (m.step < 0 || m.step >= kCommandSteps)
            m.step = 0;
        const CommandStep& s = c.steps[m.step];
        // A matched direction stays matched until the buttons match too, even if the stick has
        // moved on by then.
        if (!m.directionMatched) {
            if (s.direction == kCommandAnyDirection) {
                m.directionMatched = 1;
            } else if (s.direction == input.direction) {
                m.directionMatched = 1;
                if (m.step == 0 && m.framesLeft == 0)
                    m.framesLeft = c.window;
            }
        }
        if (!m.directionMatched)
            continue;
        bool buttons = true;
        for (int b = 0; b < kControlButtonCount; ++b) {
            if (s.button[b] != kCommandAnyButton && s.button[b] != input.buttons[b])
                buttons = false;
        }
        if (buttons) {
            m.buttonsMatched = 1;
            // A step that takes any direction opens its window here, on the buttons, so waiting
            // for the first jump press uses up no time.
            if (m.step == 0 && m.framesLeft == 0)
                m.framesLeft = c.window;
        }
        if (m.directionMatched && m.buttonsMatched) {
            m.directionMatched = 0;
            m.buttonsMatched = 0;
            ++m.step;
            if (s.last == 1) {
                m.step = 0;
                m.recognised = c.cooldown;
            }
        }
    }
}
