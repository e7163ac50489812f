// The summon circle a fallen escort leaves, placed in the field-object list.
#include "client/robots/pilot/robot_respawn.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/summon_circle.h"

void PlaceSummonCircle(BattleScene& scene, const plat::math::Vec3& position, float size,
                       const plat::math::Vec3& velocity, int32_t blend, Texture* texture, uint32_t colour, int32_t life,
                       int32_t team) {
    SummonCircle* circle = scene.fieldObjects.Create<SummonCircle>(1);
    circle->Launch(position, size, velocity, blend, texture, colour, life, team);
}
