// STAND-INS for the battle side of the online front end, until the battle scene lands: the "battle" tells the
// room it has left at once and goes back to the room; a chat balloon only marks the speaker's entry; computer
// players get numbered names. The merge replaces this file.
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/app/scene.h"
#include "client/frontend/client_messages.h"
#include "client/frontend/net_room_scene.h"
#include "client/frontend/online_battle_link.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kOpponentRows = 22;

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
    const uint32_t row = RandomNext() % kOpponentRows;
    std::snprintf(out, kPlayerNameSize, "CPU-%02u", row);
}
