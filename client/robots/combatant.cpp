// The shared unit fields and their reset.
#include "client/robots/combatant.h"

#include "client/engine/assets/model.h"
#include "platform/window/key_map.h"

#include <cstring>

namespace {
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
} // namespace

Combatant::Combatant() {
    Combatant::Reset();
}

const plat::math::Matrix* Combatant::WorldMatrix() {
    Model* model = LowerModel();
    return model ? &model->world : nullptr;
}

void Combatant::Reset() {
    std::memcpy(keyMap, kDefaultKeyMap, sizeof keyMap);
    input = ControlInput{};
    sendInput = ControlInput{};
    std::memset(pressLatch, 0, sizeof pressLatch);
    holdReserved = 0;
    std::memset(holdFrames, 0, sizeof holdFrames);
    uniqueId = 0;
    team = 0;
    radarColour = 0;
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
