// What the respawn rules share with the battle set-up: the background preload of the next random robot type and
// the drop of a summon circle. The rules themselves are Robot operations (a RespawnRule value each):
// &Robot::RespawnSame, RespawnSameOnline, RespawnWithLives, RespawnWithTeamLives, RespawnRandom,
// RespawnRandomLevelUp, RespawnNever and DropSummonCircle.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class Texture;
struct RobotType;

// The texture slot of "summon.png" in BattleScene::effectTextures.
constexpr int kSummonCircleTexture = 23;

// Draws the next random robot folder (one RandomNext) into BattleScene::preloadType and starts loading its type on
// a loader thread at below-normal priority (a type already loaded is left as it is).
void StartRobotPreload(BattleScene& scene);
// Waits on the calling thread until the type's load has ended; the loader publishes the flag last, failed loads
// included, so the wait always ends once the load was started.
void WaitForRobotType(const RobotType& type, uint32_t pollMs);
// A summon circle in the field-object list (key 1), launched with these values.
void PlaceSummonCircle(BattleScene& scene, const plat::math::Vec3& position, float size,
                       const plat::math::Vec3& velocity, int32_t blend, Texture* texture, uint32_t colour, int32_t life,
                       int32_t team);
