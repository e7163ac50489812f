// The battle scene a room switches to, and a computer player's name for the room.
#include "client/frontend/online/online_battle_link.h"

#include "client/robots/pilot/ai_opponent.h"
#include "client/world/battle_scene.h"
#include "protocol/cp932_cut.h"

#include <cstring>

Scene* GetOnlineBattleScene() {
    return GetBattleScene();
}

bool OnlineBattleSceneExists() {
    return CurrentBattleScene() != nullptr;
}

void PickRoomComputerName(char* out) {
    AIOpponent pick;
    PickAIOpponent(&pick);
    // The room's name field is shorter than the table's.
    const int kept = Cp932FitLength(pick.name, kAIOpponentNameBytes, kPlayerNameSize - 1);
    std::memset(out, 0, kPlayerNameSize);
    std::memcpy(out, pick.name, size_t(kept));
}
