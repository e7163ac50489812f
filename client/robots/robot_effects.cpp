// Dust puffs and booster flames in the battle's effect list.
// PLACEHOLDER until the effects land: the robot has made its decisions and draws; nothing is shown yet.
#include "client/robots/robot_effects.h"

void LaunchSmokePuff(BattleScene& scene, const SmokePuff& puff) {
    (void)scene;
    (void)puff;
}

void LaunchBurnerFlames(BattleScene& scene, ModelNode* node, float size) {
    (void)scene;
    (void)node;
    (void)size;
}
