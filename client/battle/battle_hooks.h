// What the battle set-up and frame tasks hand over to the pieces of the battle that come with their own work:
// the cockpit and overlay tasks, the rule and end tasks, the respawn rules, the battleships, the online steps. Each is
// one function here; battle_hooks_standin.cpp holds what they do until then.
#pragma once

#include "client/engine/app/app.h"

#include <cstdint>

class BattleScene;
class Combatant;
class Robot;
class ScoreboardTask;

enum class RespawnKind { kSame, kSameOnline, kWithLives, kWithTeamLives, kRandom, kRandomLevelUp, kNever };

// The rule a BattleRuleTask starts in.
enum class BattleRule { kTeamBattle, kBlitzTactics, kLivesSurvival, kTimeSurvival, kInterception };

// A battleship as a mode places it; the set-up gives every ship computer level 10 or none.
struct BattleshipPlacement {
    int32_t row = 1; // battleship type row
    float x = 0, y = 0, z = 0;
    float hpMultiplier = 1.0f;
    int32_t team = 0;
    uint8_t controlSource = 0;
    float yaw = 0;
    int32_t computerLevel = 0;
    bool respawns = false;        // the ship's own respawn callback
    bool launchesEscorts = false; // the escort launcher as its second behaviour
    bool holdsPlace = false;      // a flagship's computer pilot holds its place instead of attacking
};

// The unit's respawn rule.
void InstallRespawnRule(Robot& robot, RespawnKind kind);
// A battleship in the combatant list with the scene's next unique id (inactive until the opening fade ends); null
// for a type row outside the table.
Combatant* SpawnBattleshipUnit(BattleScene& scene, const BattleshipPlacement& placement);

// The overlays every battle has: cockpit display (1), radar (20000), name tags (1), chat line and chat log (100000).
void CreateOverlayTasks(BattleScene& scene);
void CreateLivesIconsTask(BattleScene& scene);   // key 100
void CreateTimerDisplayTask(BattleScene& scene); // key 100
void CreateTeamScoreTask(BattleScene& scene);    // key 100
// Key 201; null while the scoreboard cannot be made.
ScoreboardTask* CreateScoreboardTask(BattleScene& scene);

// Survival's end: key 1.
void CreateSurvivalEndTask(BattleScene& scene);
// A BattleRuleTask of key 1 in its first state; online rules keep the scene.
void CreateBattleRuleTask(BattleScene& scene, BattleRule rule);

// The frame step an online battle starts with (it waits for every player).
void InstallOnlineFrameStep(BattleScene& scene);
