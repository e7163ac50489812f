// The respawn rule the set-up gives each unit it places.
#include "client/battle/battle_hooks.h"
#include "client/robots/robot.h"

// Turns a RespawnKind into behaviour by pointing the robot's respawnRule at one of Robot's member
// functions; nothing respawns here, and a later call replaces the earlier rule.
void InstallRespawnRule(Robot& robot, RespawnKind kind) {
    // A value without a case leaves the present rule untouched, so a new kind needs its own case.
    switch (kind) {
    case RespawnKind::kSame:
        robot.respawnRule = &Robot::RespawnSame;
        return;
    case RespawnKind::kSameOnline:
        robot.respawnRule = &Robot::RespawnSameOnline;
        return;
    case RespawnKind::kWithLives:
        robot.respawnRule = &Robot::RespawnWithLives;
        return;
    case RespawnKind::kWithTeamLives:
        robot.respawnRule = &Robot::RespawnWithTeamLives;
        return;
    case RespawnKind::kRandom:
        robot.respawnRule = &Robot::RespawnRandom;
        return;
    case RespawnKind::kRandomLevelUp:
        robot.respawnRule = &Robot::RespawnRandomLevelUp;
        return;
    case RespawnKind::kNever:
        robot.respawnRule = &Robot::RespawnNever;
        return;
    }
}
