// Chat in an online battle: the line typed over the battle and the balloons over the speakers' units.
#include "client/battle/battle_links.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/online/online_battle_link.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "platform/window/key_map.h"
#include "protocol/cp932_cut.h"

#include <cstdio>
#include <string>

namespace {

namespace vk = plat::window::vk;

// Handles typing and showing chat during an online battle. OnBattleChatKey switches on
// scene->chatMode: Return opens the line, later keys edit the app's shared text input, and Return
// or Escape closes it again. ShowChatBalloon is the receiving side and does not depend on that
// mode.
constexpr int kBattleChatMaxBytes = 60;

// Leaves the typed text alone, so callers that want it gone clear it themselves. The input method
// is released even when there is no scene.
void EndChatMode(BattleScene* scene, TextInput& input) {
    if (scene)
        scene->chatMode = 0;
    input.ReleaseIme();
}

// Holding Ctrl while sending, bit 0x80 of its key state, limits the line to the team. An empty
// line sends nothing and just closes the input.
void SendLine(BattleScene* scene, App& app) {
    TextInput& input = app.textInput;
    const std::string& line = input.GetText();
    if (!line.empty()) {
        const bool ctrl = scene && (scene->keys[vk::kControl] & 0x80) != 0;
        SendChat(app.lobby.ownSlot, ctrl ? kChatTeam : kChatAll, line.c_str(), int(line.size()), app.game);
        // line is bound to the input's text, so clearing has to wait until SendChat has used it.
        input.SetText("");
    }
    EndChatMode(scene, input);
}

// Whole characters are taken off the end until the line fits.
void CutLine(TextInput& input) {
    const std::string& text = input.GetText();
    // CP932 characters take one or two bytes, so the kept length can end a byte short of the limit
    // instead of splitting a character. The + 1 covers the terminator.
    const int keep = Cp932FitLength(text.c_str(), int(text.size()) + 1, kBattleChatMaxBytes);
    if (keep < int(text.size()))
        input.SetText(text.substr(0, size_t(keep)).c_str());
}

} // namespace

void OnBattleChatKey(int32_t message, uint32_t key, int32_t flags) {
    (void)flags;
    App& app = GetApp();
    BattleScene* scene = CurrentBattleScene();
    TextInput& input = app.textInput;
    if (!scene)
        return;
    // The Return that opens the line ends here, so it is neither typed nor taken as a send.
    if (!scene->chatMode) {
        if (message == kMsgKeyDown && key == vk::kReturn) {
            scene->chatMode = 1;
            input.AttachIme(app.hwnd);
        }
        return;
    }
    // While the input method holds unfinished text, Return belongs to it and must not send the
    // line.
    const bool composing = !input.GetComposition().empty();
    if (message == kMsgKeyDown) {
        if (key == vk::kUp || key == vk::kDown)
            return;
        if (key == vk::kReturn) {
            if (!composing)
                SendLine(scene, app);
            return;
        }
        if (key == vk::kEscape) {
            input.SetText("");
            EndChatMode(scene, input);
            return;
        }
        input.OnKeyDown(key);
    } else if (message == kMsgChar) {
        input.OnChar(key);
    } else {
        return;
    }
    // Reached after an edit by key or character, so text of any origin is cut before it can be
    // sent.
    CutLine(input);
}

TextInputHandler BattleChatKeyHandler() {
    return OnBattleChatKey;
}

// The balloon needs a unit in the current scene, but the player's entry gets the text even without
// one. Both copies are cut to their buffers.
void ShowChatBalloon(int slot, const char* text) {
    if (slot < 0 || slot >= kPlayerSlotCount || !text)
        return;
    if (BattleScene* scene = CurrentBattleScene(); scene && slot < kBattleUnits && scene->units[slot]) {
        Combatant* unit = scene->units[slot];
        std::snprintf(unit->chatText, sizeof unit->chatText, "%s", text);
        unit->chatFrames = kChatBalloonFrames;
    }
    PlayerEntry& e = GetApp().players[slot];
    e.pendingPilotLine = 0;
    std::snprintf(e.lineText, sizeof e.lineText, "%s", text);
}
