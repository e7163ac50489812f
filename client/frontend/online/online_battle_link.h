// What the online front end needs from the battle side: the battle scene a room switches to, whether one exists
// now, the chat balloon over a speaker's unit (client/battle/battle_chat.cpp), and a computer player for the room.
#pragma once

#include "client/battle/game_mode.h"
#include "client/engine/net/player_entry.h"

#include <cstdint>

class Scene;

// GetBattleScene: builds and sets up the battle for App::gameMode (the room has filled the App's fields).
Scene* GetOnlineBattleScene();
// True while a battle scene exists (a balloon is skipped, never a battle scene created, when none does).
bool OnlineBattleSceneExists();
// The speaker's unit shows the text for 600 frames; the slot's pending line becomes 0 and its line text the text.
// slot is 0 to 19; text is NUL-terminated within 100 bytes.
void ShowChatBalloon(int slot, const char* text);
// The name of a computer opponent from the opponent table, a row picked with RandomNext; out holds 24 bytes.
void PickRoomComputerName(char* out);
