// Homing and splitting missiles: flight with burners, the shrinking end, the swarm release and their explosions.
#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/shots/missiles.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBurnerKey = 1;
constexpr int32_t kFlameTexture = 8;
constexpr int32_t kGlowTexture = 9;
constexpr int32_t kGlowLife = 4;
constexpr int32_t kBurnerEvery = 4; // burners when the age or lifetime leaves 1 divided by it

constexpr float kHomingFlameWidth = 0.35f, kHomingFlameLength = 0.7f, kHomingGlowSize = 0.2f;
constexpr int32_t kShrinkFrames = -19; // removed once the lifetime has counted below it
constexpr uint32_t kBlastFlashKey = 2;
constexpr float kBlastFlashSize = 4.0f;

// The splitting missile.
constexpr float kSplitSlowing = 0.002f;
constexpr float kSplitLeastSpeed = 0.04f;
constexpr int32_t kSplitLastFlight = 109;
constexpr int32_t kSplitLastCoast = 140;
constexpr int32_t kSplitRemoveAge = 320;
constexpr int32_t kSplitLastExplosion = 299;
constexpr int32_t kSplitExplodedAge = 300;
constexpr float kSplitFlameWidth = 0.6f, kSplitFlameLength = 1.2f, kSplitGlowSize = 0.3f;
constexpr uint32_t kSplitTurns = 31; // degrees from -15 to 15
constexpr int32_t kSplitTurnOffset = 15;
constexpr uint32_t kChildKey = 1;
constexpr float kChildHalfWidth = 0.1f;
constexpr int32_t kChildPoints = 20;
constexpr float kChildSpeed = 0.5f, kChildExtraSpeed = 0.2f;
constexpr float kChildTurnRate = 0.3f;
constexpr int32_t kChildTexture = 6;
constexpr uint32_t kChildColour = 0x80FFFFFFu;
constexpr int32_t kChildReHit = 10;
constexpr int32_t kChildSegments = 1;
constexpr int32_t kChildLifetime = 300;
constexpr int16_t kChildHitPoints = 1;
constexpr uint32_t kBlastAreaKey = 3;
constexpr int kSplitBlastAreas = 5;
constexpr float kSplitBlastSize = 3.0f, kSplitBlastExtraSize = 7.0f;
constexpr float kSplitBlastSpread = 0.04f; // x and z from -0.02 to 0.02
constexpr float kSplitBlastRise = 0.17f;
} // namespace

// Both effects get the address of the trail's matrix and the missile itself, not a copy of the
// matrix. Without a battle scene nothing is made.
void Missile::LaunchBurners(float flameWidth, float flameLength, float glowSize) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const Vec3 at = trail.Position();
    scene->effects.Create<BurnerFlame>(kBurnerKey)
        ->Launch(at, flameWidth, flameLength, kEffectAdditive, EffectTexture(kFlameTexture), kWhite, &trail.world, 0,
                 this);
    scene->effects.Create<BurnerGlow>(kBurnerKey)
        ->Launch(at, glowSize, {0, 0, 0}, kEffectAdditive, EffectTexture(kGlowTexture), kWhite, &trail.world, kGlowLife,
                 this);
}

int32_t HomingMissile::Update() {
    // Dead links go first, because homing and the threat report below work with the target.
    DropDeadLinks();
    MoveForward();
    HomeOnTarget(false);
    ReportThreat();
    // Movement, homing and the threat report above still run after the lifetime is over; new trail
    // points, burners and the mesh stop.
    if (LifetimeOver()) {
        const bool empty = ShrinkTrail();
        // Both conditions must hold: an empty trail still waits until the lifetime is below -19,
        // and a long trail keeps the missile until its last point is gone.
        return empty && lifetime < kShrinkFrames ? 1 : 0;
    }
    AddTrailPoint();
    // Lifetimes such as 9, 5 and 1 light the burners, so a new pair comes every fourth update.
    if (lifetime % kBurnerEvery == 1)
        LaunchBurners(kHomingFlameWidth, kHomingFlameLength, kHomingGlowSize);
    QueueMesh();
    return 0;
}

void HomingMissile::OnHitMap(const Vec3& point, TrailPoint*) {
    // A missile that is already shrinking has had its end, so a further map contact makes no
    // second flash or sound.
    if (lifetime <= 0)
        return;
    if (BattleScene* scene = CurrentBattleScene())
        scene->effects.Create<BlastFlash>(kBlastFlashKey)
            ->Launch(point, kBlastFlashSize, kEffectAdditive, EffectTexture(kBlastTexture), kWhite, 0);
    PlayShotSound(kSoundMissileBlast, point);
    // Zero sends the next update into the shrinking branch; the missile is not removed here, so
    // its trail can run out.
    lifetime = 0;
}

// Must be called before the first release, at age 142 at the earliest, because ReleaseChild reads
// both values at the moment it launches each child.
int32_t SplittingMissile::SetChild(Mesh* mesh, int32_t damage) {
    childMesh = mesh;
    childDamage = damage;
    return 0;
}

// The lifetime counts up here as an age and picks the stage. Up to 109 the missile burns and grows
// its trail, up to 140 it coasts with the mesh alone, then it releases children while the trail
// shortens, and at last it stands still until it can be removed.
int32_t SplittingMissile::Update() {
    DropDeadLinks();
    MoveForward();
    HomeOnTarget(false);
    ReportThreat();
    // The slowing comes after the move, so it acts from the next update on. From a speed of 0.3 it
    // takes about 130 updates to reach the floor of 0.04.
    speed = std::max(speed - kSplitSlowing, kSplitLeastSpeed);
    const int32_t age = ++lifetime;
    if (age <= kSplitLastFlight) {
        AddTrailPoint();
        if (age % kBurnerEvery == 1)
            LaunchBurners(kSplitFlameWidth, kSplitFlameLength, kSplitGlowSize);
        QueueMesh();
    } else if (age <= kSplitLastCoast) {
        QueueMesh();
    } else if (age <= kSplitLastRelease) {
        // Even ages release, so a child leaves every second update. The mesh is no longer queued
        // from here on.
        if (age % 2 == 0)
            ReleaseChild();
        trail.DropOldest();
    } else {
        collideFlags = 0;
        // The floor above lifts the speed to 0.04 again in each update, but this line resets it to
        // 0 before the next MoveForward, so the missile stays in place.
        speed = 0;
        trail.DropOldest();
        // The age limit holds the object even when its trail is already empty, and a trail that is
        // still left holds it past the limit.
        if (trail.count == 0 && age >= kSplitRemoveAge)
            return 1;
    }
    return 0;
}

void SplittingMissile::ReleaseChild() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // The remainder runs from 0 to 30, so 0 gives -15 degrees, 15 gives straight ahead and 30
    // gives 15 degrees.
    const int32_t yaw = int32_t(RandomNext() % kSplitTurns) - kSplitTurnOffset;
    const int32_t pitch = int32_t(RandomNext() % kSplitTurns) - kSplitTurnOffset;
    const float childSpeed = kChildSpeed + kChildExtraSpeed * RandomFraction();
    // The small turns stand left of the world matrix, so they act in the missile's own axes and
    // the child starts at the missile's position. On the right they would swing that position
    // around the world origin.
    const Mat4 start = plat::math::MatrixRotationY(float(yaw) * plat::math::kDegToRad) *
                       plat::math::MatrixRotationX(float(pitch) * plat::math::kDegToRad) * trail.world;
    HomingMissile* child = scene->attackObjects.Create<HomingMissile>(kChildKey);
    Texture* smoke = EffectTexture(kChildTexture);
    // The child takes over owner, target, team and the knock-down values, but hurts by
    // childDamage. Its speed lies between 0.5 and 0.7, whatever this missile has slowed to.
    child->Launch(start, kChildHalfWidth, kChildPoints, childSpeed, kChildTurnRate, kRibbonAlpha, smoke, kChildColour,
                  owner, target, childDamage, downValue, knockBack, modeFlags, kChildReHit, kChildSegments, team,
                  kChildLifetime);
    child->LaunchMesh(start, kChildHalfWidth, kChildPoints, childSpeed, kChildTurnRate, kRibbonAlpha, smoke,
                      kChildColour, owner, target, childDamage, downValue, knockBack, modeFlags, kChildReHit,
                      kChildSegments, team, kChildLifetime, kChildHitPoints, childMesh, kRenderPlain);
}

void SplittingMissile::OnHitMap(const Vec3& point, TrailPoint*) {
    // OnHitMap itself sets the age to 300, so this test lets one explosion through and ignores
    // later contacts.
    if (lifetime > kSplitLastExplosion)
        return;
    if (BattleScene* scene = CurrentBattleScene()) {
        for (int i = 0; i < kSplitBlastAreas; ++i) {
            const float size = kSplitBlastSize + kSplitBlastExtraSize * RandomFraction();
            const float x = RandomFraction() * kSplitBlastSpread - kSplitBlastSpread / 2;
            const float y = RandomFraction() * kSplitBlastRise;
            const float z = RandomFraction() * kSplitBlastSpread - kSplitBlastSpread / 2;
            // These blasts carry no owner, reach or damage and go into effects, so they only show
            // the explosion. Sizes run from 3 to 10.
            scene->effects.Create<BlastArea>(kBlastAreaKey)
                ->Launch(point, size, {x, y, z}, kEffectAlpha, EffectTexture(kBlastTexture), kWhite, nullptr, 0, 0, 0,
                         0, 0, 0);
        }
    }
    PlayShotSound(kSoundMissileBlast, point);
    // Jumping the age ahead skips the stages in between. The next update makes it 301, so removal
    // at 320 comes no sooner than the 20th update after the hit, and later if the trail still has
    // points.
    lifetime = kSplitExplodedAge;
}

uint64_t SplittingMissile::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    return HashValue(h, childDamage);
}
