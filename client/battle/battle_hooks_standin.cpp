// STAND-INS for the battle pieces that come with later work: no battleships or online steps yet. Each later piece
// replaces its functions here.
#include "client/battle/battle_hooks.h"

Combatant* SpawnBattleshipUnit(BattleScene& scene, const BattleshipPlacement& placement) {
    (void)scene;
    (void)placement;
    return nullptr;
}

void UpdateBattleshipCamera(Combatant& ship) {
    (void)ship;
}

void InstallOnlineFrameStep(BattleScene& scene) {
    (void)scene;
}
