// The effects a robot's movement leaves in the world: dust puffs and booster flames. The robot decides where and
// with which values; the effect objects themselves are the battle world's.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class ModelNode;

constexpr int32_t kDustTexture = 11; // "GSmoke.png" of the battle's effect textures

// One smoke puff as an effect launch takes it.
struct SmokePuff {
    plat::math::Vec3 position;
    float size = 0;
    plat::math::Vec3 velocity;
    int32_t blend = 0;
    int32_t texture = kDustTexture;
    uint32_t colour = 0;
    int32_t alphaStep = 0;
    float growth = 0;
};

// A Smoke effect in the scene's effect list (key 1), launched with the puff's values.
void LaunchSmokePuff(BattleScene& scene, const SmokePuff& puff);
// The flame and the glow of a booster point that follow its node's world matrix.
void LaunchBurnerFlames(BattleScene& scene, ModelNode* node, float size);
