// What the battle's menus and result screens reach outside the battle: the scene switches that end it, the online
// game end, and the battle chat's text-input handler. Each switch deletes the current scene (this battle) and
// returns the update result that says so.
#pragma once

#include "client/engine/app/app.h"

#include <cstdint>

// Both server connections closed (harmless when they never opened), then the title scene.
int32_t LeaveBattleForTitle();
// The title scene; the connections stay as they are.
int32_t SwitchBattleToTitle();
// The online room scene.
int32_t SwitchBattleToRoom();
// Tells the room that this player leaves the battle.
void RequestGameEnd();
// The online battle's chat handler (OnBattleChatKey), which the pause menu puts back when it closes.
TextInputHandler BattleChatKeyHandler();
// Enter opens the chat line; in it Enter sends the line (to the own team with Ctrl held) and Esc drops it.
void OnBattleChatKey(int32_t message, uint32_t key, int32_t flags);
