// The battleships a mode places: the ship itself, its computer pilot's weapon recovery and behaviour, its respawn
// and its escorts.
#include "client/battle/battle_hooks.h"

#include "client/robots/ships/battleship.h"
#include "client/world/battle_scene.h"

Combatant* SpawnBattleshipUnit(BattleScene& scene, const BattleshipPlacement& p) {
    Battleship* ship = scene.SpawnBattleship(p.row, p.x, p.y, p.z, p.hpMultiplier, p.team, p.controlSource, 0, p.yaw);
    if (!ship)
        return nullptr;
    // The computer level is the pilot's extra weapon gauge (half of it a frame).
    ship->aiWeaponRecovery = p.computerLevel;
    ship->aiMode = p.holdsPlace ? kShipHoldsPlace : kShipAttacker;
    if (p.respawns)
        ship->respawn = &Battleship::Respawn;
    if (p.launchesEscorts)
        ship->behaviours[1] = &Battleship::LaunchEscort;
    return ship;
}
