// The battle set-up's parts: BattleScene::Setup runs them in order (battle_setup.cpp); the combatants of each mode
// are placed by battle_setup_modes.cpp, the stage, sounds and music by battle_setup_resources.cpp.
#pragma once

#include <cstdint>
#include <string>

class App;
class BattleScene;
class Robot;
class StageRecord;

// Where the mode's units stand; the arrow keys held while the battle is set up change survival and practice.
struct SetupKeys {
    bool up = false;    // the player takes a battleship (not in demo play)
    bool right = false; // survival opponents start at level 10
};

// The combatants and the rule, timer and display tasks of App::gameMode.
void SetupModeCombatants(BattleScene& scene, const SetupKeys& keys);

// The stage folder of the battle, relative to the start folder; empty when the stage index names none.
std::string BattleStageFolder(const App& app);
// The stage record and the map grid from the folder's map script.
void LoadBattleStage(BattleScene& scene);
// The 101 sound slots with their volumes, the battle sounds and the music in slot 100.
void LoadBattleSounds(BattleScene& scene);
// The music file under "Sound": an own-music entry ("MyBgm/" + its name) when the choice names one, else one of
// the stage's music names (RandomNextAux picks); empty when there is none.
std::string BattleMusicFile(const App& app, const StageRecord& stage);

// Whether type is a robot folder index of the App's list.
bool ValidRobotType(int32_t type);
