// The effects a robot's movement leaves in the world: dust puffs and booster flames. The robot decides where and
// with which values; the effect objects themselves are the battle world's.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class ModelNode;
class WorldObject;

constexpr int32_t kDustTexture = 11;       // "GSmoke.png" of the battle's effect textures
constexpr int32_t kBurnerFlameTexture = 8; // "burner.png"
constexpr int32_t kBurnerGlowTexture = 9;  // "burner2.png"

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

// One puff of a dash's dust trail on the ground below at (height less the ground distance). It takes five
// RandomNext draws, in this order, whether or not there is a scene: the velocity's z, y and x, then the z and the x
// offset; spread is the velocity's horizontal range (centred on 0) and rise its vertical range (from 0).
void LaunchTrailDust(BattleScene* scene, const plat::math::Vec3& at, float groundDistance, float spread, float rise);
// A Smoke effect in the scene's effect list (key 1), launched with the puff's values.
void LaunchSmokePuff(BattleScene& scene, const SmokePuff& puff);
// The flame and the glow of a booster point that follow its node's world matrix; holder is the unit the node
// belongs to, which the two let go of once it is removed or no longer alive. The flame's side flag: 0 along the
// node's -z (a robot's boosters), 1 along its +z (a ship's engines).
void LaunchBurnerFlames(BattleScene& scene, ModelNode* node, float size, WorldObject* holder, int32_t side = 0);
