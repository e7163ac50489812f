// STAND-INS for the battle pieces that come with later work: no rule tasks yet. Each later piece
// replaces its functions here.
#include "client/battle/battle_hooks.h"

void CreateSurvivalEndTask(BattleScene& scene) {
    (void)scene;
}

void CreateBattleRuleTask(BattleScene& scene, BattleRule rule) {
    (void)scene;
    (void)rule;
}
