// Scene switches and the room's game end, as the battle's menus and result screens use them.
#include "client/battle/battle_links.h"

#include "client/battle/battle_digest.h"
#include "client/engine/app/scene.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/online/net_room_scene.h"

int32_t LeaveBattleForTitle() {
    App& app = GetApp();
    app.lobby.Disconnect();
    app.game.Disconnect();
    return SwitchBattleToTitle();
}

int32_t SwitchBattleToTitle() {
    return SwitchScene(GetApp().services.titleScene);
}

int32_t SwitchBattleToRoom() {
    NoteBattleDigest("room");
    return SwitchScene(GetNetRoomScene);
}

void RequestGameEnd() {
    SendGameEnd(GetApp().lobby);
}
