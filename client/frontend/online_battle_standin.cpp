// STAND-INS for the battle side of the online front end, until the battle scene lands: the "battle" tells the
// room it has left at once and goes back to the room; a chat balloon only marks the speaker's entry. The merge
// replaces this file; the computer player's name is the real one.
#include "client/engine/app/app.h"
#include "client/engine/app/scene.h"
#include "client/frontend/client_messages.h"
#include "client/frontend/net_room_scene.h"
#include "client/frontend/online_battle_link.h"
#include "client/robots/ai_opponent.h"
#include "protocol/cp932_cut.h"

#include <cstdio>
#include <cstring>

namespace {

class BattleSceneStandin;
BattleSceneStandin* g_battleStandin = nullptr;

class LeaveBattleTask : public Task {
public:
    int Update() override {
        delete GetApp().scene;
        GetApp().scene = GetNetRoomScene();
        return kTaskSceneSwitched;
    }
};

class BattleSceneStandin : public Scene {
public:
    BattleSceneStandin() {
        SendBattleStart(GetApp().lobby);
        SendGameEnd(GetApp().lobby);
        tasks.Create(1);
        tasks.CreateOf<LeaveBattleTask>(1);
    }
    ~BattleSceneStandin() override {
        tasks.Clear();
        g_battleStandin = nullptr;
    }
    int FrameStep() override {
        return PacedFrameStep([this] { return RunFrame(keys_, nullptr, false); });
    }

private:
    uint8_t keys_[kKeyStateSize] = {};
};

} // namespace

Scene* GetOnlineBattleScene() {
    if (!g_battleStandin)
        g_battleStandin = new BattleSceneStandin();
    return g_battleStandin;
}

bool OnlineBattleSceneExists() {
    return g_battleStandin != nullptr;
}

void ShowChatBalloon(int slot, const char* text) {
    if (slot < 0 || slot >= kPlayerSlotCount)
        return;
    PlayerEntry& e = GetApp().players[slot];
    e.pendingPilotLine = 0;
    std::snprintf(e.lineText, sizeof e.lineText, "%s", text);
}

void PickRoomComputerName(char* out) {
    AIOpponent pick;
    PickAIOpponent(&pick);
    // The room's name field is shorter than the table's.
    const int kept = Cp932FitLength(pick.name, kAIOpponentNameBytes, kPlayerNameSize - 1);
    std::memset(out, 0, kPlayerNameSize);
    std::memcpy(out, pick.name, size_t(kept));
}
