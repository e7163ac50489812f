// STAND-INS for the battle pieces that come with later work: no overlays, rule tasks, respawn rules,
// battleships, online steps or pause menu yet. Each later piece replaces its functions here.
#include "client/battle/battle_hooks.h"

void InstallRespawnRule(Robot& robot, RespawnKind kind) {
    (void)robot;
    (void)kind;
}

Combatant* SpawnBattleshipUnit(BattleScene& scene, const BattleshipPlacement& placement) {
    (void)scene;
    (void)placement;
    return nullptr;
}

void UpdateBattleshipCamera(Combatant& ship) {
    (void)ship;
}

void CreateOverlayTasks(BattleScene& scene) {
    (void)scene;
}

void CreateLivesIconsTask(BattleScene& scene) {
    (void)scene;
}

void CreateTimerDisplayTask(BattleScene& scene) {
    (void)scene;
}

void CreateTeamScoreTask(BattleScene& scene) {
    (void)scene;
}

ScoreboardTask* CreateScoreboardTask(BattleScene& scene) {
    (void)scene;
    return nullptr;
}

void CreateSurvivalEndTask(BattleScene& scene) {
    (void)scene;
}

void CreateBattleRuleTask(BattleScene& scene, BattleRule rule) {
    (void)scene;
    (void)rule;
}

void InstallOnlineFrameStep(BattleScene& scene) {
    (void)scene;
}

TextInputHandler BattleChatKeyHandler() {
    return nullptr;
}

void OpenPauseMenu(BattleScene& scene) {
    (void)scene;
}
