// Shock bombs, the flame shot and their bursts: fire balls along the flight, blast clouds, rings and flames.
#include "client/world/shots/bombs.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/effects/impact_feedback.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBurstKey = 3;
constexpr int32_t kFireTexture = 3; // "explode1.png"
constexpr float kFireAdditive = 18.0f;
constexpr float kFireDamping = 0.96f;
constexpr int32_t kFireSound = 3; // "explode_m.wav"
constexpr int kCloudBlasts = 5;

constexpr uint32_t kRingKey = 1;
constexpr float kRingSize = 0.3f;
constexpr float kRingSpeed = 0.1f;
constexpr int32_t kRingTexture = 20; // "WindRing.png"

constexpr uint32_t kFlameKey = 2;
constexpr float kFlameSize = 0.7f;
constexpr int32_t kFlameTexture = 2; // "explode2.png"
constexpr float kFlameAdditive = 15.0f;
constexpr float kFlameFrameTime = 1.0f;
constexpr float kFlameDamping = 0.99f;
constexpr int32_t kFlameStartCount = 10;

// The fire balls of a burst: the first at rest, the others drifting along the flight (or back along it).
struct FireBurst {
    int extras;
    float size, sizeRange;
    float along, alongRange;
    float sense; // +1 along the flight, -1 back along it
};
constexpr FireBurst kLargeBurst = {8, 3.0f, 7.0f, 0.05f, 0.95f, 1.0f};
// Five fire balls sized 0.5 to 3, the four extras drifting back at 0.01 to 0.2.
constexpr FireBurst kSmallBurst = {4, 0.5f, 2.5f, 0.01f, 0.19f, -1.0f};

// Row 2 of the matrix is the forward axis. Normalizing it makes kRingSpeed and the drift factors
// true speeds, whatever scale the matrix carries.
Vec3 ForwardOf(const plat::math::Matrix& m) {
    return plat::math::Normalize({m.m[2][0], m.m[2][1], m.m[2][2]});
}

void LaunchFireBall(WorldObjectList& effects, const Vec3& p, float size, const Vec3& velocity, float frameTime) {
    effects.Create<Explosion>(kBurstKey)->Launch2(p, size, velocity, kEffectAlpha, EffectTexture(kFireTexture), kWhite,
                                                  kFireAdditive, frameTime, kFireDamping, 0);
}

// Fire balls at p; the sound and the shake are measured from heardFrom.
void Burst(const FireBurst& kind, const Vec3& p, const Vec3& d, const Vec3& heardFrom) {
    // Without a scene there is nowhere to put the fire balls, and the sound and shake are skipped
    // with them.
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    {
        // Each random draw goes into its own local so the draws happen in a fixed sequence.
        // Written as function arguments, the compiler could take them in any order.
        const float frameTime = 2 + RandomFraction();
        const float size = kind.size + kind.sizeRange * RandomFraction();
        LaunchFireBall(scene->effects, p, size, {}, frameTime);
    }
    for (int i = 0; i < kind.extras; ++i) {
        const float vx = RandomFraction() * 0.04f - 0.02f;
        const float vy = RandomFraction() * 0.04f - 0.02f;
        const float vz = RandomFraction() * 0.04f - 0.02f;
        // With kLargeBurst and a fraction of 0.5, t is 0.05 + 0.95 * 0.5 = 0.525. The ball then
        // moves at 0.525 along d, plus a jitter of at most 0.02 on each axis.
        const float t = kind.along + kind.alongRange * RandomFraction();
        const float frameTime = 2 + RandomFraction();
        const float size = kind.size + kind.sizeRange * RandomFraction();
        LaunchFireBall(scene->effects, p, size, Vec3{vx, vy, vz} + d * (t * kind.sense), frameTime);
    }
    PlayImpactSound(kFireSound, p, heardFrom);
    ShakeCamera(*scene, heardFrom, 1.0f);
}

// Five harmless blasts rising from p; the sound plays at soundAt, the shake is measured from there.
void BlastCloud(const Vec3& p, const Vec3& soundAt) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    for (int i = 0; i < kCloudBlasts; ++i) {
        const float size = 3 + 7 * RandomFraction();
        const float vx = RandomFraction() * 0.04f - 0.02f;
        // The vertical part has no negative half, so a blast climbs or stays level but never sinks
        // at launch.
        const float vy = RandomFraction() * 0.17f;
        const float vz = RandomFraction() * 0.04f - 0.02f;
        // The null owner and the zeros after it leave this blast without damage, radius or force;
        // it is drawn from the effects list only.
        scene->effects.Create<BlastArea>(kBurstKey)->Launch(
            p, size, {vx, vy, vz}, kEffectAlpha, EffectTexture(kBlastTexture), kWhite, nullptr, 0, 0, 0, 0, 0, 0);
    }
    PlayImpactSound(kFireSound, soundAt);
    ShakeCamera(*scene, soundAt, 1.0f);
}
} // namespace

int32_t ShockBomb::Update() {
    // Dead links go first, so the homing below never steers by a target that is gone.
    DropDeadLinks();
    MoveForward();
    HomeOnTarget(true);
    ReportThreat();
    // A ring on each update that finds an even lifetime. Zero is even too, and this runs ahead of
    // the lifetime test, so a bomb ended by a hit can still leave a ring.
    if (lifetime % 2 == 0) {
        if (BattleScene* scene = CurrentBattleScene())
            scene->effects.Create<ShockRing>(kRingKey)->Launch2(trail.Position(), kRingSize,
                                                                ForwardOf(trail.world) * kRingSpeed, kEffectAlpha,
                                                                EffectTexture(kRingTexture), kWhite);
    }
    // Past its lifetime the bomb adds no point and queues no mesh. It stays only until ShrinkTrail
    // reports true, and then returns 1.
    if (LifetimeOver())
        return ShrinkTrail() ? 1 : 0;
    AddTrailPoint();
    QueueMesh();
    return 0;
}

void ShockBomb::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Burst(kLargeBurst, point, ForwardOf(trail.world), trail.Position());
    // Ends the flight without removing the bomb here: Update sees the spent lifetime and lets the
    // ribbon shrink.
    lifetime = 0;
}

// The null unit is fine because OnHitRobot ignores it. The call is virtual, so a SmallShockBomb,
// which inherits this method, answers a shield with its own small burst and flies on.
void ShockBomb::OnBlocked(const Vec3& shieldPosition, TrailPoint* node, Combatant*, const plat::math::Matrix*) {
    OnHitRobot(shieldPosition, node, nullptr);
}

void ShockBomb::OnHitMap(const Vec3& point, TrailPoint*) {
    BlastCloud(point, point);
    lifetime = 0;
}

void ShockBomb::OnHitAttack(const Vec3& point) {
    BlastCloud(point, trail.Position());
    // A bomb with hit points left shows the cloud and flies on; only at 0 or below does it end.
    if (hitPoints <= 0)
        lifetime = 0;
}

// Unlike the base, lifetime is left alone, so one bomb can burst at several contacts.
void SmallShockBomb::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Burst(kSmallBurst, point, ForwardOf(trail.world), trail.Position());
}

void SmallShockBomb::OnHitMap(const Vec3& point, TrailPoint*) {
    Burst(kSmallBurst, point, ForwardOf(trail.world), point);
}

void SmallShockBomb::OnHitAttack(const Vec3& point) {
    BlastCloud(point, trail.Position());
}

int32_t FlameShot::Update() {
    DropDeadLinks();
    MoveForward();
    HomeOnTarget(true);
    ReportThreat();
    // One flame on every update, with no sideways limit but the small x and z drift. This also
    // runs while the ribbon shrinks, so the head keeps burning until the shot is gone.
    if (BattleScene* scene = CurrentBattleScene()) {
        const float vx = RandomFraction() * 0.04f - 0.02f;
        const float vz = RandomFraction() * 0.04f - 0.02f;
        // Behind the flames already burning, so it is drawn over them.
        scene->effects.CreateAfter<Explosion>(kFlameKey)->Launch2(
            trail.Position(), kFlameSize, {vx, 0, vz}, kEffectAdditive, EffectTexture(kFlameTexture), kWhite,
            kFlameAdditive, kFlameFrameTime, kFlameDamping, kFlameStartCount);
    }
    if (LifetimeOver()) {
        // The shrinking ribbon must not hit anything more. It loses its oldest point on each
        // update, and the update that empties it returns 1.
        collideFlags = 0;
        trail.DropOldest();
        return trail.count == 0 ? 1 : 0;
    }
    AddTrailPoint();
    return 0;
}

void FlameShot::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Burst(kLargeBurst, point, ForwardOf(trail.world), trail.Position());
    lifetime = 0;
}

void FlameShot::OnBlocked(const Vec3& shieldPosition, TrailPoint* node, Combatant*, const plat::math::Matrix*) {
    OnHitRobot(shieldPosition, node, nullptr);
}

void FlameShot::OnHitMap(const Vec3& point, TrailPoint*) {
    BlastCloud(point, point);
    lifetime = 0;
}
