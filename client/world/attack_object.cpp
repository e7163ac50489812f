// Attack objects: launches, the per-frame rule steps, the state digest and the shared impact burst.
#include "client/world/attack_object.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/sound/sound_manager.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
constexpr int32_t kCollideLaunch = kCollideUnits | kCollideMap | kCollideAttacks;
constexpr int32_t kCollideLaunchHittable = kCollideLaunch | kCollideHittable;
// This serves as both the step and the threshold in FadeOut, so the end is reported before another
// step could take the half width below zero.
constexpr float kFadeStep = 0.01f;

// The impact burst.
constexpr uint32_t kBurstKey = 1;
constexpr uint32_t kBurstColour = 0xFFFFFFFFu;
constexpr float kBurstFlashSize = 2.0f;
constexpr int32_t kBurstFlashTexture = 10;
constexpr int32_t kBurstSparkTexture = 14;
constexpr int kBurstSparks = 40;
constexpr float kSparkSpeed = 0.4f; // each component from -0.2 to 0.2
constexpr float kSparkWidth = 0.05f;
constexpr float kSparkLength = 0.5f;
// A spark's length is 0.5 + 2.5 x r, so a draw of 0.4 gives 1.5.
constexpr float kSparkExtraLength = 2.5f;
constexpr float kSparkSpin = 360.0f;
constexpr int kBurstFallingSparks = 20;
constexpr float kFallingSpread = 0.6f; // (r x 0.6 - 0.3) x 0.6
constexpr float kFallingScale = 0.6f;
constexpr float kFallingLeft = 0.01f, kFallingRight = 0.01f, kFallingTop = 0.1f, kFallingBottom = 0.0f;
constexpr int16_t kFallingAlpha = 255;
constexpr int32_t kBurstSound = 7;
constexpr float kImpactHearing = 100.0f;
constexpr int32_t kEffectsCategory = 0;

// Any life state other than kLifeAlive counts as lost, even while the unit is still in its list.
// The unit must not be null; DropDeadLinks tests that first.
bool LinkLost(const Combatant* unit) {
    return unit->removed || unit->lifeState != kLifeAlive;
}

// The three draws are separate statements so that x, y and z take the random numbers in a fixed
// order. With a spread of 0.4, a draw of 0.75 gives 0.75 x 0.4 - 0.2 = 0.1.
Vec3 RandomVelocity(float spread) {
    const float x = RandomFraction() * spread - spread / 2;
    const float y = RandomFraction() * spread - spread / 2;
    const float z = RandomFraction() * spread - spread / 2;
    return {x, y, z};
}

// Draws in the same x, y, z order as RandomVelocity, but scales once more after centring: a draw
// of 1 would give (0.6 - 0.3) x 0.6 = 0.18, so the components stay within about 0.18 either way.
Vec3 FallingVelocity() {
    const float x = (RandomFraction() * kFallingSpread - kFallingSpread / 2) * kFallingScale;
    const float y = (RandomFraction() * kFallingSpread - kFallingSpread / 2) * kFallingScale;
    const float z = (RandomFraction() * kFallingSpread - kFallingSpread / 2) * kFallingScale;
    return {x, y, z};
}
} // namespace

// The on-hit operations are empty rather than pure, so a class overrides just the outcomes it
// reacts to.
void AttackObject::OnHitRobot(const Vec3&, TrailPoint*, Combatant*) {}
void AttackObject::OnBlocked(const Vec3&, TrailPoint*, Combatant*, const Mat4*) {}
void AttackObject::OnHitMap(const Vec3&, TrailPoint*) {}
void AttackObject::OnReflected(const Vec3&, TrailPoint*, Combatant*) {}
void AttackObject::OnHitAttack(const Vec3&) {}
void AttackObject::OnShotDown(const Vec3&) {}

// The one place where the three public launches store their values; they differ in the flags
// passed last. Many neighbouring parameters share the type int32_t, so a swapped pair compiles
// without complaint: keep the order the same here, in the header and in each caller. Hit points
// are not set here.
void AttackObject::SetLaunch(const Mat4& start, float width, int32_t maxPoints, float unitsPerFrame,
                             float degreesPerFrame, int32_t blend, Texture* ribbonTexture, uint32_t argb,
                             Combatant* firer, Combatant* aim, int32_t hurt, int32_t down, float push, int32_t mode,
                             int32_t rehit, int32_t segments, int32_t side, int32_t frames, int32_t flags) {
    SpriteObject::Launch(start, width, maxPoints, blend, ribbonTexture, argb);
    speed = unitsPerFrame;
    turnRate = degreesPerFrame;
    owner = firer;
    target = aim;
    damage = hurt;
    downValue = down;
    knockBack = push;
    modeFlags = mode;
    reHitFrames = rehit;
    segmentCount = segments;
    team = side;
    lifetime = frames;
    collideFlags = flags;
}

void AttackObject::Launch(const Mat4& start, float width, int32_t maxPoints, float unitsPerFrame, float degreesPerFrame,
                          int32_t blend, Texture* ribbonTexture, uint32_t argb, Combatant* firer, Combatant* aim,
                          int32_t hurt, int32_t down, float push, int32_t mode, int32_t rehit, int32_t segments,
                          int32_t side, int32_t frames) {
    SetLaunch(start, width, maxPoints, unitsPerFrame, degreesPerFrame, blend, ribbonTexture, argb, firer, aim, hurt,
              down, push, mode, rehit, segments, side, frames, kCollideLaunch);
}

void AttackObject::LaunchHittable(const Mat4& start, float width, int32_t maxPoints, float unitsPerFrame,
                                  float degreesPerFrame, int32_t blend, Texture* ribbonTexture, uint32_t argb,
                                  Combatant* firer, Combatant* aim, int32_t hurt, int32_t down, float push,
                                  int32_t mode, int32_t rehit, int32_t segments, int32_t side, int32_t frames) {
    SetLaunch(start, width, maxPoints, unitsPerFrame, degreesPerFrame, blend, ribbonTexture, argb, firer, aim, hurt,
              down, push, mode, rehit, segments, side, frames, kCollideLaunchHittable);
}

// Hit points, mesh and render mode are stored after the common launch; the other two launches
// leave hitPoints as it was, which is 0 on a new object.
void AttackObject::LaunchMesh(const Mat4& start, float width, int32_t maxPoints, float unitsPerFrame,
                              float degreesPerFrame, int32_t blend, Texture* ribbonTexture, uint32_t argb,
                              Combatant* firer, Combatant* aim, int32_t hurt, int32_t down, float push, int32_t mode,
                              int32_t rehit, int32_t segments, int32_t side, int32_t frames, int16_t points,
                              Mesh* bodyMesh, uint8_t bodyRenderMode) {
    SetLaunch(start, width, maxPoints, unitsPerFrame, degreesPerFrame, blend, ribbonTexture, argb, firer, aim, hurt,
              down, push, mode, rehit, segments, side, frames, kCollideLaunchHittable);
    hitPoints = points;
    mesh = bodyMesh;
    renderMode = GetApp().disableShader ? uint8_t(kRenderPlain) : bodyRenderMode;
}

// Reads the units through the stored pointers, so it has to run while they are still allocated,
// and before the steps that use target. The links are tested separately: losing the owner does not
// stop the homing.
void AttackObject::DropDeadLinks() {
    if (owner && LinkLost(owner))
        owner = nullptr;
    if (target && LinkLost(target))
        target = nullptr;
}

// A speed of 0, as ShrinkTrail sets it, leaves the object in place.
void AttackObject::MoveForward() {
    trail.MoveLocal(0, 0, speed);
}

void AttackObject::HomeOnTarget(bool dropBehind) {
    // A turn rate of 0 also skips the drop-behind test, so an object that flies straight keeps its
    // target.
    if (!target || turnRate == 0)
        return;
    const Mat4* aim = target->TargetMatrix();
    if (!aim)
        return;
    // Row 3 of the matrix is the translation, so u is the unit direction from this object to the
    // aim point.
    const Vec3 u = plat::math::Normalize(plat::math::RowVec3(*aim, 3) - trail.Position());
    trail.TurnTowardLimited(u, turnRate);
    // The forward axis (row 2) is read after the turn, so the target is dropped when it is still
    // more than 90 degrees off. With a turn rate of 5, a target 93 degrees off ends at 88 and is
    // kept; one 100 degrees off ends at 95 and is let go.
    if (dropBehind && plat::math::Dot(plat::math::RowVec3(trail.world, 2), u) < 0)
        target = nullptr;
}

// nearestThreat holds an offset from the target's aim point, not a world position. Each homing
// object compares its own distance with the length held there, so the shortest offset remains
// whatever the order of the calls.
void AttackObject::ReportThreat() {
    if (!target)
        return;
    const Mat4* aim = target->TargetMatrix();
    if (!aim)
        return;
    const Vec3 v = trail.Position() - plat::math::RowVec3(*aim, 3);
    const Vec3 held{target->nearestThreat[0], target->nearestThreat[1], target->nearestThreat[2]};
    // Strictly less: at equal distance the offset reported first stays.
    if (plat::math::Length(v) < plat::math::Length(held)) {
        target->nearestThreat[0] = v.x;
        target->nearestThreat[1] = v.y;
        target->nearestThreat[2] = v.z;
    }
}

// The test uses the value before the decrement. A lifetime of 3 gives false, false, then true on
// the third call, and true on each call after that while the count keeps falling.
bool AttackObject::LifetimeOver() {
    const int32_t before = lifetime--;
    return before <= 1;
}

int32_t AttackObject::FadeOut() {
    collideFlags = 0;
    // Keeps LifetimeOver true on the next frame, so an update that branches on it stays in its
    // ending.
    lifetime = 0;
    halfWidth -= kFadeStep;
    return halfWidth < kFadeStep ? 1 : 0;
}

// Adding trail points in the same frames would work against this: the count has to reach 0 for the
// ending to finish.
bool AttackObject::ShrinkTrail() {
    speed = 0;
    collideFlags = 0;
    trail.DropOldest();
    return trail.count == 0;
}

// Call this from the object's own update: UpdateWorldObjects empties the draw queue just before
// the attack objects update, so an entry made earlier in that pass would be lost.
void AttackObject::QueueMesh() {
    if (!mesh)
        return;
    if (BattleScene* scene = CurrentBattleScene())
        scene->QueueDraw(this);
}

// The order of the values is part of the result, so digests compare only between builds that hash
// the same fields in the same order.
uint64_t AttackObject::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashMatrix(h, trail.world);
    h = HashValue(h, speed);
    h = HashValue(h, turnRate);
    h = HashValue(h, lifetime);
    h = HashValue(h, hitPoints);
    h = HashValue(h, damage);
    h = HashValue(h, collideFlags);
    h = HashValue(h, halfWidth);
    // Units go in by id, since pointer values differ from one process to the next; 0 stands for no
    // unit.
    h = HashValue(h, owner ? owner->id : 0u);
    h = HashValue(h, target ? target->id : 0u);
    h = HashValue(h, team);
    h = HashValue(h, trail.count);
    // An empty trail has no first point to hash; the count above already tells it apart.
    if (const TrailPoint* p = trail.FirstPoint())
        h = HashVec3(h, p->position);
    return h;
}

// Without a battle it returns before any random number is drawn.
void AttackObject::Explode(const Vec3& p) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    WorldObjectList& effects = scene->effects;
    effects.Create<HitFlash>(kBurstKey)->Launch(p, kBurstFlashSize, kEffectAdditive, EffectTexture(kBurstFlashTexture),
                                                kBurstColour);
    // Each pass draws velocity, then length, then spin. Reordering these lines, or making a draw
    // depend on the camera, would change the random numbers that later code receives.
    for (int i = 0; i < kBurstSparks; ++i) {
        const Vec3 velocity = RandomVelocity(kSparkSpeed);
        const float length = kSparkLength + kSparkExtraLength * RandomFraction();
        const float spin = kSparkSpin * RandomFraction();
        effects.Create<Spark>(kBurstKey)->Launch(p, kSparkWidth, length, velocity, kEffectAdditive,
                                                 EffectTexture(kBurstSparkTexture), kBurstColour, spin);
    }
    for (int i = 0; i < kBurstFallingSparks; ++i) {
        const Vec3 velocity = FallingVelocity();
        effects.Create<FallingSpark>(kBurstKey)->Launch(p, kFallingLeft, kFallingRight, kFallingTop, kFallingBottom,
                                                        velocity, kEffectAdditive, EffectTexture(kBurstSparkTexture),
                                                        kBurstColour, kFallingAlpha);
    }
    // Heard or not, the burst is the same for every client: the camera only decides the sound.
    if (plat::math::Length(p - scene->camera.Position()) <= kImpactHearing)
        GetSoundManager().Play3D(kBurstSound, p.x, p.y, p.z, kEffectsCategory, 0);
}
