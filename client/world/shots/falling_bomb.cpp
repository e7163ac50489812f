// The falling bomb: dropped with a velocity, pulled down, collidable with everything from its 11th update, and a
// damaging blast at every contact.
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/bombs.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/effects/impact_feedback.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
constexpr float kDrag = 0.98f;
constexpr float kGravity = 0.01f;
// Drag and gravity alone would settle at -0.5, so this limit is really reached: a bomb dropped
// from rest gets there on its 46th update.
constexpr float kFallLimit = -0.3f;
constexpr int32_t kArmedAfter = 10;
constexpr int32_t kLastFrame = 500;
constexpr int32_t kArmedFlags = kCollideUnits | kCollideAttacks | kCollideHittable;

constexpr uint32_t kBlastKey = 3;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kBlastPairs = 8;
constexpr float kDamagingSize = 7.5f;
constexpr float kDamagingRadius = 1.5f;
constexpr int32_t kDamagingDamage = 120;
constexpr int32_t kDamagingDownValue = 401;
constexpr float kDamagingForce = 0.6f;
constexpr int32_t kBlastSound = 4; // "explode_l.wav"
constexpr float kShakeScale = 1.5f;

// Null owner and zero damage, radius and force: smoke for show, beside the one blast that hurts.
void LaunchSmoke(WorldObjectList& effects, const Vec3& p, float size, const Vec3& velocity) {
    effects.Create<BlastArea>(kBlastKey)->Launch(p, size, velocity, kEffectAlpha, EffectTexture(kBlastTexture), kWhite,
                                                 nullptr, 0, 0, 0, 0, 0, 0);
}
} // namespace

void FallingBomb::Launch(const plat::math::Matrix& start, float width, int32_t maxPoints, int32_t blend,
                         Texture* ribbonTexture, uint32_t argb, Combatant* firer, Combatant* aim, int32_t hurt,
                         int32_t down, float push, int32_t mode, int32_t rehit, int32_t segments, int32_t side,
                         int16_t points, Mesh* bodyMesh, uint8_t bodyRenderMode, const Vec3& v) {
    AttackObject::Launch(start, width, maxPoints, 0, 0, blend, ribbonTexture, argb, firer, aim, hurt, down, push, mode,
                         rehit, segments, side, 0);
    // Set after the base launch so that these flags are the ones that stand. Update adds the rest
    // later.
    collideFlags = kCollideUnits | kCollideMap;
    hitPoints = points;
    mesh = bodyMesh;
    // With shaders disabled the body falls back to plain rendering, whatever mode the caller asked
    // for.
    renderMode = GetApp().disableShader ? uint8_t(kRenderPlain) : bodyRenderMode;
    frames = 0;
    velocity = v;
}

int32_t FallingBomb::Update() {
    // The pose before the move is kept here because this class moves the trail itself and does not
    // call MoveForward.
    trail.previous = trail.world;
    // The target is only carried along, but a unit that is gone is let go all the same: it may be freed.
    DropDeadLinks();
    // The move uses the old velocity; drag and gravity shape the next one. Sideways speed only
    // fades, by 2 percent an update.
    trail.Translate(velocity);
    velocity.x *= kDrag;
    velocity.z *= kDrag;
    velocity.y = velocity.y * kDrag - kGravity;
    if (velocity.y < kFallLimit)
        velocity.y = kFallLimit;
    // Tested before the count goes up, so 10 is seen on the 11th update. The flags are added,
    // never taken back: a later reset of frames does not disarm the bomb.
    if (frames == kArmedAfter)
        collideFlags |= kArmedFlags;
    // The 501st update without a blast ends it at once, with no shrinking ribbon.
    if (++frames > kLastFrame) {
        collideFlags = 0;
        return 1;
    }
    AddTrailPoint();
    QueueMesh();
    return 0;
}

// Every kind of contact ends up here: the other handlers pass on their point, and the node is not
// used.
void FallingBomb::OnHitMap(const Vec3& p, TrailPoint*) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    for (int i = 0; i < kBlastPairs; ++i) {
        {
            const float size = 3 + 7 * RandomFraction();
            const float vx = RandomFraction() * 0.04f - 0.02f;
            const float vy = RandomFraction() * 0.17f;
            const float vz = RandomFraction() * 0.04f - 0.02f;
            LaunchSmoke(scene->effects, p, size, {vx, vy, vz});
        }
        {
            const float size = 3 + 7 * RandomFraction();
            const float vx = RandomFraction() * 0.1f - 0.05f;
            const float vy = RandomFraction() * 0.01f;
            const float vz = RandomFraction() * 0.1f - 0.05f;
            LaunchSmoke(scene->effects, p, size, {vx, vy, vz});
        }
    }
    // The damaging blast drifts at half the usual random velocity: up to 0.025 sideways and 0.085
    // upward.
    const float vx = (RandomFraction() * 0.1f - 0.05f) * 0.5f;
    const float vy = RandomFraction() * 0.17f * 0.5f;
    const float vz = (RandomFraction() * 0.1f - 0.05f) * 0.5f;
    // Its damage is the fixed kDamagingDamage, not the damage given at launch. Owner and team go
    // with it.
    scene->fieldObjects.Create<BlastArea>(kBlastKey)->Launch(
        p, kDamagingSize, {vx, vy, vz}, kEffectAlpha, EffectTexture(kBlastTexture), kWhite, owner, kDamagingRadius,
        kDamagingDamage, kDamagingDownValue, kDamagingForce, kFieldIgnoresShield, team);
    PlayImpactSound(kBlastSound, p);
    ShakeCamera(*scene, p, kShakeScale);
    // Restarts the count, so each blast gives the bomb another 500 updates. One that blasts before
    // it is armed waits its full ten updates again.
    frames = 0;
}

// Both fields decide later movement, arming and removal, so they are hashed after the base state.
uint64_t FallingBomb::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    h = HashValue(h, frames);
    return HashVec3(h, velocity);
}
