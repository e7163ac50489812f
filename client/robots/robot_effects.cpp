// Dust puffs and booster flames in the battle's effect list.
#include "client/robots/robot_effects.h"

#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_puffs.h"
#include "platform/math/vector.h"

namespace {

// Turns a few movement values into effect objects in the scene's effect list. Dust goes through a
// SmokePuff and LaunchSmokePuff, while a booster point gets a flame and a glow that share its
// node's matrix.
constexpr uint32_t kEffectKey = 1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kFlameWidthShare = 0.5f;
constexpr float kGlowSizeShare = 0.33333334f;
constexpr float kGlowOffsetShare = 0.125f;
constexpr int32_t kGlowLife = 4;
constexpr float kTrailDustSize = 1.4f;
constexpr float kTrailDustOffset = 0.2f;

// An index outside the texture table gives null, and the effect is launched with that null
// texture.
Texture* SceneTexture(BattleScene& scene, int32_t n) {
    return n >= 0 && n < kBattleTextures ? &scene.effectTextures[n] : nullptr;
}

} // namespace

void LaunchSmokePuff(BattleScene& scene, const SmokePuff& puff) {
    scene.effects.Create<Smoke>(kEffectKey)
        ->Launch(puff.position, puff.size, puff.velocity, puff.blend, SceneTexture(scene, puff.texture), puff.colour,
                 int16_t(puff.alphaStep), puff.growth);
}

void LaunchTrailDust(BattleScene* scene, const plat::math::Vec3& at, float groundDistance, float spread, float rise) {
    // The draws come before the scene test so that the random sequence advances equally with and
    // without a scene. Separate statements fix their order.
    const float vz = RandomFraction();
    const float vy = RandomFraction();
    const float vx = RandomFraction();
    const float oz = RandomFraction();
    const float ox = RandomFraction();
    if (!scene)
        return;
    SmokePuff puff;
    // Subtracting half the range centres the offset on the point: a draw of 0.75 gives 0.75 * 0.2
    // - 0.1 = 0.05.
    puff.position = {at.x + ox * kTrailDustOffset - kTrailDustOffset / 2, at.y - groundDistance,
                     at.z + oz * kTrailDustOffset - kTrailDustOffset / 2};
    puff.size = kTrailDustSize;
    puff.velocity = {vx * spread - spread / 2, vy * rise, vz * spread - spread / 2};
    puff.blend = 0;
    puff.texture = kDustTexture;
    puff.colour = kWhite;
    puff.alphaStep = -4;
    puff.growth = 0.005f;
    LaunchSmokePuff(*scene, puff);
}

void LaunchBurnerFlames(BattleScene& scene, ModelNode* node, float size, WorldObject* holder, int32_t side) {
    if (!node)
        return;
    // Row 3 of the world matrix holds the translation. This copy is only the starting point; the
    // launches also receive the matrix's address, so the matrix must stay in place while the
    // effects use it.
    const plat::math::Vec3 at = plat::math::RowVec3(node->world, 3);
    scene.effects.Create<BurnerFlame>(kEffectKey)
        ->Launch(at, size * kFlameWidthShare, size, 1, SceneTexture(scene, kBurnerFlameTexture), kWhite, &node->world,
                 side, holder);
    // The glow is scaled from the same size as the flame: size 3 gives a glow of 1, set off by
    // 0.375 along z.
    scene.effects.Create<BurnerGlow>(kEffectKey)
        ->Launch(at, size * kGlowSizeShare, {0, 0, size * kGlowOffsetShare}, 1, SceneTexture(scene, kBurnerGlowTexture),
                 kWhite, &node->world, kGlowLife, holder);
}
