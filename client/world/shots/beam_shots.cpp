// Beam shots: the four updates, and what a hit on a unit, a shield, the map or another shot does to them.
#include "client/world/shots/beam_shots.h"

#include "client/engine/app/random.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/shot_impacts.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
// Moves beam shots, lays their ribbons and decides how each kind ends or changes sides. The
// updates share AgeAndTrail, which either fades the shot or adds the point chosen by the virtual
// RibbonPoint. Most hit handlers launch effects and set the lifetime to zero, leaving the fade to
// a later update, whereas a reflection keeps the shot flying under a new owner. Handlers and
// updates work on the same trail, whose world matrix is the shot's pose.
constexpr float kJitter = 0.6f; // each offset from -0.3 to 0.3
constexpr float kCurvingEase = 0.95f;
constexpr float kCurvingLeastTurn = 0.2f;

// The shared burst at a map hit, with taller falling sparks.
constexpr float kImpactFlashSize = 2.0f;
constexpr int32_t kImpactFlashTexture = 10;
constexpr int kImpactSparks = 40;
constexpr int kImpactFallingSparks = 20;
constexpr int kBlockCurls = 20;

// The burst shot's burst.
constexpr uint32_t kFireBallKey = 2;
constexpr float kFireBallSize = 0.5f;
constexpr float kFireBallDrift = 0.004f; // each component from -0.002 to 0.002
constexpr int32_t kFireBallTexture = 2;
constexpr int kBurstSparkCount = 5;
constexpr SparkSpray kBurstShotSparks{0.2f, 0.025f, 0.25f, 1.25f, 21};
constexpr int kBurstFallingCount = 3;
constexpr FallingSpray kBurstShotFalling{0.015f, 0.015f, 0.3f, 0.0f, 0.5f, 26};
constexpr float kBlockFlashSize = 1.0f;
constexpr int32_t kBlockFlashTexture = 22;
constexpr int kBurstBlockCurls = 5;
constexpr CurlSpray kBurstBlockCurlSpray{0.01f, 0.04f, 21};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

constexpr float kHalfTurn = 180.0f;
const Vec3 kWorldUp{0, 1, 0};
} // namespace

int32_t BeamShot::AgeAndTrail() {
    // Once the lifetime is over, no further points are added and the fade's result becomes the
    // result of the update.
    if (LifetimeOver())
        return FadeOut();
    trail.AddPoint(RibbonPoint());
    return 0;
}

int32_t BeamShot::Update() {
    // Links are dropped before homing and the threat report, which may use the target.
    DropDeadLinks();
    MoveForward();
    HomeOnTarget(true);
    ReportThreat();
    return AgeAndTrail();
}

// The offset lies along the shot's own right and up axes and goes only into the ribbon. The pose
// is untouched, so the tremble does not alter the flight path.
Vec3 JitterBeamShot::RibbonPoint() {
    const float a = RandomFraction() * kJitter - kJitter / 2;
    const float b = RandomFraction() * kJitter - kJitter / 2;
    const Vec3 right = plat::math::RowVec3(trail.world, 0), up = plat::math::RowVec3(trail.world, 1);
    return trail.Position() + right * a + up * b;
}

int32_t CurvingBeamShot::Update() {
    DropDeadLinks();
    // The pose has to be saved before the move, or the previous and current poses would be the
    // same.
    trail.previous = trail.world;
    MoveForward();
    HomeOnTarget(false);
    ReportThreat();
    // A rate of 1.0 becomes 0.95, then 0.9025, and reaches the floor after 32 updates. A rate that
    // starts below 0.2 is raised to it on the first update.
    turnRate = std::max(turnRate * kCurvingEase, kCurvingLeastTurn);
    return AgeAndTrail();
}

void BeamShot::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Explode(point);
}

void BeamShot::OnHitMap(const Vec3& point, TrailPoint*) {
    LaunchHitFlash(point, kImpactFlashSize, kImpactFlashTexture);
    SpraySparks(point, kImpactSparks, kBurstSparks);
    SprayFallingSparks(point, kImpactFallingSparks, kTallFalling);
    PlayShotSound(kSoundBeamHit, point, trail.Position());
    lifetime = 0;
}

void BlockBeamShot(AttackObject& shot, TrailPoint* node, const Mat4* shield) {
    // Moves the ribbon point to the shield's position, taken from the matrix's translation row.
    // Either pointer may be null, and then the ribbon stays as it is.
    if (node && shield)
        node->position = plat::math::RowVec3(*shield, 3);
    SprayShieldCurls(shield, kBlockCurls, kShieldCurls);
    shot.lifetime = 0;
}

void ReflectBeamShot(AttackObject& shot, Combatant* unit) {
    if (!unit)
        return;
    shot.team = unit->team;
    // This tests the previous owner, so it has to run before the owner is replaced below. A shot
    // that had no owner keeps its old target.
    if (shot.owner)
        shot.target = unit->lockTarget;
    TrailPart& trail = shot.trail;
    const Mat4* aim = unit->lockTarget ? unit->lockTarget->TargetMatrix() : nullptr;
    if (aim)
        trail.LookAt(plat::math::RowVec3(*aim, 3), kWorldUp);
    else
        trail.world = plat::math::MatrixRotationY(kHalfTurn * plat::math::kDegToRad) * trail.world;
    shot.owner = unit;
    // Adds a point where the reflection happens, so the ribbon bends there.
    trail.AddPoint(trail.Position());
}

void BeamShot::OnBlocked(const Vec3&, TrailPoint* node, Combatant*, const Mat4* shield) {
    BlockBeamShot(*this, node, shield);
}

void BeamShot::OnReflected(const Vec3&, TrailPoint*, Combatant* unit) {
    ReflectBeamShot(*this, unit);
}

void BurstBeamShot::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    if (BattleScene* scene = CurrentBattleScene()) {
        // Subtracting half the range centres the drift on zero: a draw of 0.75 gives 0.003 - 0.002
        // = 0.001.
        const float x = RandomFraction() * kFireBallDrift - kFireBallDrift / 2;
        const float y = RandomFraction() * kFireBallDrift - kFireBallDrift / 2;
        const float z = RandomFraction() * kFireBallDrift - kFireBallDrift / 2;
        scene->effects.Create<BurstExplosion>(kFireBallKey)
            ->Launch(point, kFireBallSize, {x, y, z}, kEffectAdditive, EffectTexture(kFireBallTexture), kWhite);
    }
    // Sparks, sound and the end of the shot do not depend on the scene; without one only the fire
    // ball is left out.
    SpraySparks(point, kBurstSparkCount, kBurstShotSparks);
    SprayFallingSparks(point, kBurstFallingCount, kBurstShotFalling);
    PlayShotSound(kSoundBulletHit, point);
    lifetime = 0;
}

// Unlike the plain beam's block, this leaves the ribbon's points where they are and adds a flash
// and a sound.
void BurstBeamShot::OnBlocked(const Vec3& shieldPosition, TrailPoint*, Combatant*, const Mat4* shield) {
    LaunchHitFlash(shieldPosition, kBlockFlashSize, kBlockFlashTexture);
    SprayShieldCurls(shield, kBurstBlockCurls, kBurstBlockCurlSpray);
    PlayShotSound(kSoundBeamHit, trail.Position());
    lifetime = 0;
}

// Deliberately empty in effect: it replaces the inherited reflection, so team, owner and heading
// stay unchanged.
void BurstBeamShot::OnReflected(const Vec3&, TrailPoint*, Combatant*) {}
