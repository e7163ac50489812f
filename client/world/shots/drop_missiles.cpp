// The drop classes: the drop and its ignition, the flight with exhaust puffs and burners, the end, and the large
// and smoke blasts.
#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/shots/missiles.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Vec3;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr DropProfile kDropLaunch{30, 0.006f, 0.4f, -2, 0.6666667f, 2.0f, 1.0f};
constexpr DropProfile kSmokeTrail{3, 0.0f, 0.2f, -4, 0.6666667f, 1.0f, 0.5f};
constexpr int32_t kHomingFromAge = 50; // homing once the age is above it
// Added on each flying update: from rest, top speed takes 234 of them.
constexpr float kAcceleration = 0.003f;
constexpr float kTopSpeed = 0.7f;
constexpr uint32_t kPuffKey = 1;
constexpr float kPuffSpread = 0.02f; // each component from -0.01 to 0.01
constexpr float kPuffBackward = 0.1f;
constexpr int32_t kPuffTexture = 17;
constexpr int32_t kBurnerEvery = 4;
constexpr int32_t kRemoveAge = 520;

// Blasts.
constexpr uint32_t kBlastKey = 3;
constexpr int kBlastPairs = 8;
constexpr float kRisingSpread = 0.04f, kRisingLift = 0.17f;
constexpr float kFlatSpread = 0.1f, kFlatLift = 0.01f;
constexpr float kLargeSize = 6.0f, kLargeExtraSize = 14.0f, kLargeVelocityScale = 2.0f;
constexpr float kSmokeSize = 3.0f, kSmokeExtraSize = 7.0f, kSmokeVelocityScale = 1.0f;
constexpr float kDamagingSize = 15.0f;
constexpr float kDamagingSpread = 0.1f, kDamagingLift = 0.17f;
constexpr float kDamagingRadius = 3.0f;
constexpr int32_t kDamageDivisor = 4;
constexpr int32_t kBlastDownValue = 401;
constexpr float kBlastForce = 0.6f;
constexpr int32_t kBlastModeBits = 16; // not stopped by a raised shield
constexpr int kLargeBigExplosions = 5;
constexpr int kSmokeBigExplosions = 3;
constexpr uint32_t kBigExplosionKey = 1;
constexpr float kBigSpread = 0.56f, kBigLift = 0.25f;
constexpr float kBigPlacement = 5.0f;
constexpr int32_t kBigExplosionCount = 200;
constexpr float kShakeReach = 30.0f;
constexpr float kShakeScale = 1.5f;

// A fraction centred on 0: from -spread / 2 to spread / 2.
float Centred(float spread) {
    return RandomFraction() * spread - spread / 2;
}
} // namespace

// Sets the movement per update for the drop phase; once the missile flies, speed and the trail's
// direction take over. The result is always 0.
int32_t DropLaunchMissile::SetDropVelocity(const Vec3& velocity) {
    dropVelocity = velocity;
    return 0;
}

// Update, Drop and Fly read their numbers through this virtual call, so SmokeTrailMissile changes
// the timing and look without a flight code of its own.
const DropProfile& DropLaunchMissile::Profile() const {
    return kDropLaunch;
}

const DropProfile& SmokeTrailMissile::Profile() const {
    return kSmokeTrail;
}

void DropLaunchMissile::Drop(int32_t age) {
    const DropProfile& p = Profile();
    // The move comes before gravity, so the first update uses the velocity exactly as it was set.
    trail.Translate(dropVelocity);
    dropVelocity.y -= p.gravity;
    // The last update of the drop: with 30 drop frames the sound plays at age 29, and age 30 is
    // the first to fly.
    if (age == p.dropFrames - 1)
        PlayShotSound(kSoundIgnition, trail.Position());
}

void DropLaunchMissile::Fly(int32_t age) {
    const DropProfile& p = Profile();
    MoveForward();
    if (age > kHomingFromAge)
        HomeOnTarget(false);
    // The clamp keeps the last step from overshooting. The new speed counts from the next update,
    // as the move is already done, and a missile launched faster than kTopSpeed is not slowed.
    if (speed < kTopSpeed)
        speed = std::min(speed + kAcceleration, kTopSpeed);
    BattleScene* scene = CurrentBattleScene();
    // Checked only after the movement, so the flight does not depend on a scene; just the puff
    // does.
    if (!scene)
        return;
    const Vec3 forward = plat::math::RowVec3(trail.world, 2);
    // The puff leaves at 0.1 against the flight direction, with a jitter of up to 0.01 on each
    // axis.
    const float x = Centred(kPuffSpread) - kPuffBackward * forward.x;
    const float y = Centred(kPuffSpread) - kPuffBackward * forward.y;
    const float z = Centred(kPuffSpread) - kPuffBackward * forward.z;
    scene->effects.Create<ExhaustPuff>(kPuffKey)->Launch(trail.Position(), p.puffSize, {x, y, z}, kEffectAlpha,
                                                         EffectTexture(kPuffTexture), kWhite, p.puffAlphaStep);
}

// Here lifetime counts up as an age. The movement uses the age before the increment, the end test
// and the burners the age after it.
int32_t DropLaunchMissile::Update() {
    const DropProfile& p = Profile();
    DropDeadLinks();
    if (lifetime < p.dropFrames)
        Drop(lifetime);
    else
        Fly(lifetime);
    ReportThreat();
    const int32_t age = ++lifetime;
    if (age > kDropMissileEndAge) {
        collideFlags = 0;
        // Fly still runs in the updates after the end and raises speed a little each time. Setting
        // it back to 0 before the next move holds the missile where it stopped.
        speed = 0;
        trail.DropOldest();
        // Both conditions must hold: an empty ribbon alone does not remove the missile before
        // kRemoveAge.
        return trail.count == 0 && age >= kRemoveAge ? 1 : 0;
    }
    AddTrailPoint();
    // Every fourth age, never during the drop: with 30 drop frames the first burners come at age
    // 33, with 3 at age 5.
    if (age >= p.dropFrames && age % kBurnerEvery == 1)
        LaunchBurners(p.flameWidth, p.flameLength, p.glowSize);
    QueueMesh();
    return 0;
}

// One way in for all contacts. Once the end age is reached, further contacts are ignored, so
// several in a row cannot blast again. With ends false the missile blasts, flies on and may blast
// at its next contact.
void DropLaunchMissile::EndWithBlast(const Vec3& point, bool ends) {
    if (lifetime >= kDropMissileEndAge)
        return;
    Blast(point);
    // The next update counts past this age and takes the ending branch, which clears the collide
    // flags.
    if (ends)
        lifetime = kDropMissileEndAge;
}

void DropLaunchMissile::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    EndWithBlast(point, true);
}

void DropLaunchMissile::OnBlocked(const Vec3& shieldPosition, TrailPoint*, Combatant*, const plat::math::Matrix*) {
    EndWithBlast(shieldPosition, true);
}

void DropLaunchMissile::OnHitMap(const Vec3& point, TrailPoint*) {
    EndWithBlast(point, true);
}

void DropLaunchMissile::OnHitAttack(const Vec3& point) {
    // An attack that leaves hit points still sets off the blast but does not stop the missile.
    EndWithBlast(point, hitPoints <= 0);
}

void DropLaunchMissile::OnShotDown(const Vec3& point) {
    EndWithBlast(point, hitPoints <= 0);
}

// Sixteen clouds sized 6 to 20 at double velocity, five big explosions and a damaging blast.
void DropLaunchMissile::Blast(const Vec3& point) {
    BlastAround(point, kLargeSize, kLargeExtraSize, kLargeVelocityScale, true, kLargeBigExplosions);
}

// Clouds sized 3 to 10 at plain velocity and three big explosions, with nothing that does damage.
void SmokeTrailMissile::Blast(const Vec3& point) {
    BlastAround(point, kSmokeSize, kSmokeExtraSize, kSmokeVelocityScale, false, kSmokeBigExplosions);
}

void DropLaunchMissile::BlastAround(const Vec3& p, float sizeBase, float sizeExtra, float scale, bool damaging,
                                    int bigExplosions) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    Texture* fire = EffectTexture(kBlastTexture);
    // Each pair is one cloud that climbs and one that spreads low over the ground: at scale 1 the
    // first rises by up to 0.17, the second by only 0.01 but with a wider sideways range.
    for (int i = 0; i < kBlastPairs; ++i) {
        const float risingSize = sizeBase + sizeExtra * RandomFraction();
        const float rx = Centred(kRisingSpread) * scale;
        const float ry = RandomFraction() * kRisingLift * scale;
        const float rz = Centred(kRisingSpread) * scale;
        scene->effects.Create<BlastArea>(kBlastKey)->Launch(p, risingSize, {rx, ry, rz}, kEffectAlpha, fire, kWhite,
                                                            nullptr, 0, 0, 0, 0, 0, 0);
        const float flatSize = sizeBase + sizeExtra * RandomFraction();
        const float fx = Centred(kFlatSpread) * scale;
        const float fy = RandomFraction() * kFlatLift * scale;
        const float fz = Centred(kFlatSpread) * scale;
        scene->effects.Create<BlastArea>(kBlastKey)->Launch(p, flatSize, {fx, fy, fz}, kEffectAlpha, fire, kWhite,
                                                            nullptr, 0, 0, 0, 0, 0, 0);
    }
    if (damaging) {
        const float x = Centred(kDamagingSpread);
        const float y = RandomFraction() * kDamagingLift;
        const float z = Centred(kDamagingSpread);
        // This blast goes to the field objects, not the effects, and carries owner and team. Its
        // damage is a quarter of the missile's in whole numbers: 250 gives 62, and anything under
        // 4 gives 0.
        scene->fieldObjects.Create<BlastArea>(kBlastKey)->Launch(
            p, kDamagingSize, {x, y, z}, kEffectAlpha, fire, kWhite, owner, kDamagingRadius, damage / kDamageDivisor,
            kBlastDownValue, kBlastForce, kBlastModeBits, team);
    }
    // The big explosions, sound and shake are placed at the missile's head, while the clouds above
    // sit at the contact point.
    const Vec3 q = trail.Position();
    for (int i = 0; i < bigExplosions; ++i) {
        const float x = Centred(kBigSpread);
        const float y = RandomFraction() * kBigLift;
        const float z = Centred(kBigSpread);
        const Vec3 v{x, y, z};
        scene->effects.Create<BigExplosion>(kBigExplosionKey)
            ->Launch(q + v * kBigPlacement, 1.0f, v, kEffectAlpha, nullptr, kWhite, kBigExplosionCount);
    }
    PlayShotSound(kSoundLargeBlast, q);
    const float d = CameraDistance(q);
    if (d < kShakeReach)
        RaiseCameraShake(int32_t((kShakeReach - d) * kShakeScale));
}

uint64_t DropLaunchMissile::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    // The drop velocity changes with gravity and decides where the missile goes, so it belongs to
    // the hashed state.
    return HashVec3(h, dropVelocity);
}
