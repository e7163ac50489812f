// Escorts a ship launches every 1,300 frames: a robot of the preloaded type over the ship, strong one time in a
// hundred, that leaves a summon circle when it falls; then the next type starts loading.
#include "client/robots/ships/battleship.h"

#include "client/engine/app/random.h"
#include "client/robots/display_name.h"
#include "client/robots/robot.h"
#include "client/robots/pilot/robot_respawn.h"
#include "client/world/battle_scene.h"

namespace {

constexpr int32_t kEscortEvery = 1300;
constexpr uint32_t kStrongChance = 100;
constexpr float kEscortLift = 10.0f;
constexpr float kStrongHp = 1.5f;
constexpr float kOrdinaryHp = 0.2f;
constexpr int32_t kStrongLevel = 10;
constexpr int32_t kOrdinaryLevel = 5;
constexpr float kEscortYaw = 180.0f;
constexpr uint32_t kLoadPollMs = 1;
// "[護衛兵]"
constexpr char kEscortMark[] = "[\x8C\xEC\x89\x71\x95\xBA]";

} // namespace

void Battleship::LaunchEscort() {
    if (frameCounter % kEscortEvery != 0)
        return;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const int32_t type = scene->preloadType;
    if (type < 0 || type >= kRobotTypeCount)
        return;
    WaitForRobotType(scene->robotTypes[type], kLoadPollMs);
    const bool strong = RandomNext() % kStrongChance == 0;
    const plat::math::Vec3 at = Position();
    // Only the ten colour sets exist: a ship of another team dresses its escorts in the first.
    const int32_t colourSet = team >= 0 && team < kColourSets ? team : 0;
    Robot* escort = scene->CreateRobot(type, at.x, at.y + kEscortLift, at.z, strong ? kStrongHp : kOrdinaryHp, team,
                                       kControlComputer, colourSet, kEscortYaw);
    escort->respawnRule = &Robot::DropSummonCircle;
    escort->level = strong ? kStrongLevel : kOrdinaryLevel;
    escort->active = 1;
    if (strong)
        AppendToDisplayName(*escort, kEscortMark);
    StartRobotPreload(*scene);
}
