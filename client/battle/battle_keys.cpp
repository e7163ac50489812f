// The battle's own keys: bloom and shadows on and off, leaving a demo for the title, and the pilot lines.
#include "client/battle/battle_frame_tasks.h"

#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/frontend/online/client_messages.h"
#include "client/robots/combatant.h"
#include "platform/window/key_map.h"

namespace {

namespace vk = plat::window::vk;

// Each of these keys acts once per press.
constexpr uint32_t kOncePerPress = 100000;
constexpr uint8_t kVoiceScopeAll = 0;
constexpr uint8_t kVoiceScopeTeam = 1;

// A code of 0 stands for no key, so an unset entry in the App's key codes does not read as held;
// the top bit of the state byte is the held bit.
bool Down(const uint8_t* keys, uint8_t key) {
    return key != 0 && (keys[key] & 0x80) != 0;
}

// Switching off works at any time, switching on only while shaders are not disabled.
void ToggleBloom(App& app) {
    if (app.hdr)
        app.hdr = 0;
    else if (!app.disableShader)
        app.hdr = 1;
}

void ToggleShadows(BattleScene& scene, const App& app) {
    if (scene.shadowsOn)
        scene.shadowsOn = 0;
    else if (!app.disableShader && app.shadow > 0)
        scene.shadowsOn = 1;
}

bool AnyControlKeyDown(const uint8_t* keys, const App& app) {
    for (uint8_t code : app.keyCodes) {
        if (Down(keys, code))
            return true;
    }
    return Down(keys, vk::kReturn) || Down(keys, vk::kEscape);
}

// The cooldown drops by one per update, and no digit is read until it has reached 0. Two digits
// pressed in the same update are both sent online, while the own unit keeps the higher one, as the
// loop overwrites pendingSpeech.
void PilotLines(BattleScene& scene, App& app) {
    if (scene.pilotLineCooldown > 0) {
        --scene.pilotLineCooldown;
        return;
    }
    for (int n = 0; n <= 9; ++n) {
        if (!KeyPressed(scene.keys, uint8_t('0' + n), kOncePerPress))
            continue;
        if (app.gameMode == kGameModeOnline)
            SendVoicePlay(n, Down(scene.keys, vk::kShift) ? kVoiceScopeTeam : kVoiceScopeAll, app.lobby);
        if (scene.ownUnit >= 0 && scene.ownUnit < kBattleUnits && scene.units[scene.ownUnit])
            scene.units[scene.ownUnit]->pendingSpeech = uint8_t(n);
        scene.pilotLineCooldown = kPilotLineCooldown;
    }
}

} // namespace

int BattleKeys::Update() {
    App& app = GetApp();
    if (KeyPressed(scene->keys, vk::kF1 + 3, kOncePerPress))
        ToggleBloom(app);
    if (KeyPressed(scene->keys, vk::kF1 + 4, kOncePerPress))
        ToggleShadows(*scene, app);
    if (app.demoPlay == 1 && AnyControlKeyDown(scene->keys, app)) {
        // Deleting the scene ends this battle, so the scene pointer must not be used again: the
        // update returns at once instead of going on to the pilot lines.
        delete app.scene;
        app.scene = app.services.titleScene ? app.services.titleScene() : nullptr;
        return kTaskSceneSwitched;
    }
    PilotLines(*scene, app);
    return kTaskKeep;
}
