// STAND-IN until the field objects land: a summon circle is not placed yet. The merge makes a SummonCircle with
// WorldObjectList::Create<SummonCircle>(1) in scene.fieldObjects and launches it with these values.
#include "client/robots/robot_respawn.h"

void PlaceSummonCircle(BattleScene& scene, const plat::math::Vec3& position, float size,
                       const plat::math::Vec3& velocity, int32_t blend, Texture* texture, uint32_t colour, int32_t life,
                       int32_t team) {
    (void)scene;
    (void)position;
    (void)size;
    (void)velocity;
    (void)blend;
    (void)texture;
    (void)colour;
    (void)life;
    (void)team;
}
