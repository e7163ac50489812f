// The shared unit fields and their reset, and the controls read from the key state.
#include "client/robots/combatant.h"

#include "client/engine/assets/model.h"
#include "platform/window/key_map.h"

#include <cstring>

namespace {
// Holds the default state of a unit and turns a key state into control input. Both read methods go
// through FillControls, which looks keys up in the unit's own key map, filled from this table by
// Reset. Since reading only adds pressed buttons, ClearControls has to come before ReadControls
// each frame, and ClearReleasedHolds after it, because it judges by the buttons just read.
const uint8_t kDefaultKeyMap[kCombatantKeys] = {plat::window::vk::kLeft,
                                                plat::window::vk::kUp,
                                                plat::window::vk::kRight,
                                                plat::window::vk::kDown,
                                                'Z',
                                                'X',
                                                'C',
                                                'V',
                                                'S',
                                                'A',
                                                'D',
                                                'F'};
// These indices must follow the order of the default table: four directions, then eight buttons,
// filling the twelve entries of kCombatantKeys.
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
    // Directions are numbered like a numeric keypad. Up wins over down, so up, down and right held
    // together give 9.
    if (up)
        in->direction = left ? 7 : rightKey ? 9 : 8;
    else if (down)
        in->direction = left ? 1 : rightKey ? 3 : 2;
    else if (left)
        in->direction = 4;
    else if (rightKey)
        in->direction = 6;
    for (int b = 0; b < kKeyedButtons; ++b) {
        // Map entry 4 feeds buttons[0], which is Z by default, and entry 11 feeds buttons[7].
        if (Down(keys, keyMap[kKeyFirstButton + b]))
            in->buttons[b] = 1;
    }
}

} // namespace

Combatant::Combatant() {
    // Virtual dispatch does not reach a derived class during construction, so a derived unit has
    // to set its own fields itself.
    Combatant::Reset();
}

const plat::math::Matrix* Combatant::WorldMatrix() {
    // The result points into the model, so it is valid only as long as that model lives.
    Model* model = LowerModel();
    return model ? &model->world : nullptr;
}

void Combatant::Reset() {
    // Any customised key map is lost here and has to be applied again after a reset.
    std::memcpy(keyMap, kDefaultKeyMap, sizeof keyMap);
    input = ControlInput{};
    sendInput = ControlInput{};
    std::memset(pressLatch, 0, sizeof pressLatch);
    holdReserved = 0;
    std::memset(holdFrames, 0, sizeof holdFrames);
    uniqueId = 0;
    team = 0;
    radarColour = 0;
    // Eligible accepts only living units, so a reset unit cannot be locked on to until its life
    // state is set.
    lifeState = kLifeGone;
    std::memset(warningKind, 0, sizeof warningKind);
    std::memset(warningFrames, 0, sizeof warningFrames);
    active = 0;
    controlSource = kControlLocal;
    std::memset(screenPosition, 0, sizeof screenPosition);
    lockTarget = nullptr;
    std::memset(nearestThreat, 0, sizeof nearestThreat);
    std::memset(chatText, 0, sizeof chatText);
    chatFrames = 0;
    pilot = kCombatantNoPilot;
    pendingSpeech = kNoSpeech;
    std::memset(speechText, 0, sizeof speechText);
    hp = 0;
    hpMax = 0;
    typeIndex = 0;
    std::memset(displayName, 0, sizeof displayName);
    std::memset(typeName, 0, sizeof typeName);
    score = 0;
    kills = 0;
    madeKill = 0;
    lives = 0;
}

void Combatant::ReadControls(const uint8_t* keys) {
    if (keys)
        FillControls(keys, keyMap, &input);
}

void Combatant::ReadControlsForSend(const uint8_t* keys) {
    // Set before the null test, so a missing key state still sends a neutral direction. Button
    // flags from an earlier read stay until ClearSendControls.
    sendInput.direction = kDirectionNeutral;
    if (keys)
        FillControls(keys, keyMap, &sendInput);
}

void Combatant::ClearReleasedHolds(const uint8_t* keys) {
    (void)keys;
    // Only the first eight of the nine hold counters are covered; the last keeps its value.
    for (int b = 0; b < kKeyedButtons; ++b) {
        if (!input.buttons[b])
            holdFrames[b] = 0;
    }
}
