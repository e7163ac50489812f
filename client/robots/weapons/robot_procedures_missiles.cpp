// Weapon procedures that launch missiles: homing missiles (3), the splitting missile (4), the drop-launched and
// smoke-trail missiles (10, 19) and the missile pod's streams (24, 25, 28).
#include "client/robots/weapons/robot_procedures.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/shots/missiles.h"
#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Vec3;
using namespace weapons;

namespace {
constexpr int32_t kSmokeTexture = 6;
constexpr float kDropSpeed = 0.1f;
constexpr int32_t kIgnitionSound = 14;
constexpr int32_t kBulletHitSound = 15;
constexpr int32_t kPodSound = 0;
constexpr int32_t kMissileMesh = 0;
constexpr int32_t kBigMissileMesh = 1;

int32_t SpreadDegrees() {
    // The remainder is 0 to 30, so the result is a whole number of degrees from -15 to 15, both
    // ends included.
    return int32_t(RandomNext() % 31) - 15;
}

// One homing missile off the muzzle, turned by its own spread, with its own speed.
void HomingMissileAt(Robot& r, const Muzzle& muzzle, const AttackValues& a) {
    // Yaw and pitch are drawn in statements of their own, which fixes their order in the random
    // sequence.
    const int32_t yaw = SpreadDegrees();
    const int32_t pitch = SpreadDegrees();
    const float speed = 0.5f + 0.2f * RandomFraction();
    HomingMissile* m = Battle()->attackObjects.Create<HomingMissile>(kObjectKey);
    // The turn rate is the fixed 0.7 and not the muzzle's, so the muzzle supplies just the matrix
    // and the target.
    m->LaunchMesh(TurnedX(TurnedY(muzzle.m, float(yaw)), float(pitch)), 0.1f, 60, speed, 0.7f, kRibbonAlpha,
                  Picture(kSmokeTexture), kTranslucentWhite, &r, muzzle.target, a.damage, a.down, a.force, a.flags,
                  kReHit, 1, r.team, kLifetime, 1, ExtraMesh(r, kMissileMesh), 0);
}

// The pod's stream from the words: half-width (2), speed (3) and turn rate (6) in hundredths, lifetime (4) and
// texture (5).
MissilePod* LaunchPod(Robot& r, const Muzzle& muzzle, const int32_t* w, int32_t points, int32_t endWithOwnerHit,
                      const plat::math::Matrix* follow, int32_t smokeProbe) {
    const AttackValues a = UpperAttack(r);
    const int32_t c = r.chargeLevel;
    float halfWidth = float(w[2]) / 100, speed = float(w[3]) / 100;
    int32_t damage = a.damage;
    // The charge counts from its first level here, without the usual minus one. At level 2 a
    // half-width word of 50 becomes 0.7, a speed word of 120 becomes 1.4, and a damage of 100
    // becomes 1.8 x 100 = 180.
    if (c != 0) {
        halfWidth += 0.1f * float(c);
        speed += 0.1f * float(c);
        damage = Trunc((0.4f * float(c) + 1) * float(a.damage));
    }
    MissilePod* pod = Battle()->attackObjects.Create<MissilePod>(kObjectKey);
    pod->Launch(muzzle.m, halfWidth, points, speed, float(w[6]) / 100, kRibbonAdditive, Picture(w[5]), kWhite, &r,
                muzzle.target, damage, a.down, a.force, a.flags, 5, 200, r.team, w[4], endWithOwnerHit, follow,
                uint8_t(smokeProbe));
    SetRibbon(pod, 2.0f);
    // Returned so that a caller can still set fields on the launched pod, as ProcMissilePod2 and
    // ProcMissilePod3 do with shakeFrames.
    return pod;
}

// The shared end of the three pod procedures. Flashes and recoil belong to a charged shot, while
// the hit flash and the sound come with both.
void PodEnd(Robot& r, const Muzzle& muzzle) {
    if (r.chargeLevel != 0) {
        MuzzleFlashes(r, 30);
        Recoil(r, 0.1f);
    }
    HitFlashAt(muzzle.p, 0.2f, 9);
    WeaponSound(kPodSound, muzzle.p);
}
} // namespace

// Charge adds missiles and leaves the first one's strength alone. Level 3 launches one at full
// values and two weaker ones; level 1 launches no extra missile but still shows the muzzle
// flashes.
void Robot::ProcHomingMissile(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    HomingMissileAt(*this, muzzle, a);
    const int32_t c = chargeLevel;
    if (c != 0) {
        // With a damage of 100 and a down value of 50, an extra missile gets 30 and 5. Its force
        // is a fifth, and the flags stay the same.
        const AttackValues extra{Trunc(0.3f * float(a.damage)), Trunc(0.1f * float(a.down)), 0.2f * a.force, a.flags};
        for (int32_t i = 1; i < c; ++i)
            HomingMissileAt(*this, muzzle, extra);
        MuzzleFlashes(*this, 4);
    }
}

void Robot::ProcSplittingMissile(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    // A charge of level n scales both damages by (n - 1) x 1.2, but never below the uncharged missile: a first
    // level that did nothing would waste the gauge it cost.
    const float scale = c != 0 ? std::max(float(c - 1) * 1.2f, 1.0f) : 1.0f;
    SplittingMissile* m = Battle()->attackObjects.Create<SplittingMissile>(kObjectKey);
    // The missile itself carries ten times the damage given to its children below. At charge level
    // 3 the scale is 2 x 1.2 = 2.4, so a base damage of 50 gives 1200 here and 120 for a child.
    m->LaunchMesh(muzzle.m, 0.1f, 60, 0.3f, 0.7f, kRibbonAlpha, Picture(kSmokeTexture), kTranslucentWhite, this,
                  muzzle.target, Trunc(scale * 10 * float(a.damage)), a.down, a.force, a.flags, kReHit, 1, team, 0, 1,
                  ExtraMesh(*this, kBigMissileMesh), 0);
    m->SetChild(ExtraMesh(*this, kMissileMesh), Trunc(scale * float(a.damage)));
    if (c != 0)
        MuzzleFlashes(*this, 1);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kIgnitionSound, muzzle.p);
}

void Robot::ProcDropLaunchMissile(ProcedureArgs* args) {
    if (!MeshWordValid(args->words[2]))
        return;
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    const float turn = c != 0 ? 0.1f * float(e) + 0.7f : 0.7f;
    const int32_t damage = c != 0 ? Trunc(float(a.damage) + 0.1f * float(e)) : a.damage;
    DropLaunchMissile* m = Battle()->attackObjects.Create<DropLaunchMissile>(kObjectKey);
    // The launch speed is 0, and the first motion comes from the drop velocity set right after,
    // 0.1 along row 2 of the muzzle matrix. The 200 is the missile's hit points, so a hit of 80
    // leaves it 120.
    m->LaunchMesh(muzzle.m, 0.4f, 6, 0, turn, kRibbonAlpha, Picture(kSmokeTexture), kTranslucentWhite, this,
                  muzzle.target, damage, a.down, a.force, a.flags, kReHit, 1, team, 0, 200,
                  ExtraMesh(*this, args->words[2]), 0);
    m->SetDropVelocity(plat::math::RowVec3(muzzle.m, 2) * kDropSpeed);
    if (c != 0)
        MuzzleFlashes(*this, 1);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kBulletHitSound, muzzle.p);
}

// Works like ProcDropLaunchMissile, with 100 hit points and a thinner, slower-turning missile when
// uncharged. The first charge level jumps from half-width 0.1 and turn rate 0.5 to 0.4 and 0.7;
// further levels add 0.1 to the turn rate alone.
void Robot::ProcSmokeTrailMissile(ProcedureArgs* args) {
    if (!MeshWordValid(args->words[2]))
        return;
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    float halfWidth = 0.1f, turn = 0.5f;
    int32_t damage = a.damage;
    if (c != 0) {
        halfWidth = 0.4f;
        turn = 0.1f * float(e) + 0.7f;
        damage = Trunc(float(a.damage) + 0.1f * float(e));
    }
    SmokeTrailMissile* m = Battle()->attackObjects.Create<SmokeTrailMissile>(kObjectKey);
    m->LaunchMesh(muzzle.m, halfWidth, 6, 0, turn, kRibbonAlpha, Picture(kSmokeTexture), kTranslucentWhite, this,
                  muzzle.target, damage, a.down, a.force, a.flags, kReHit, 1, team, 0, 100,
                  ExtraMesh(*this, args->words[2]), 0);
    m->SetDropVelocity(plat::math::RowVec3(muzzle.m, 2) * kDropSpeed);
    if (c != 0)
        MuzzleFlashes(*this, 30);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kBulletHitSound, muzzle.p);
}

// This pod is aimed and follows no matrix. Its smoke probe is word 7, whereas the other two pods
// take theirs from word 8 and use word 7 for shakeFrames.
void Robot::ProcMissilePod(ProcedureArgs* args) {
    const int32_t* w = args->words;
    if (!TextureWordValid(w[5]))
        return;
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0, false, AimTarget::kAlwaysLockTarget);
    LaunchPod(*this, muzzle, w, 200, 1, nullptr, w[7]);
    PodEnd(*this, muzzle);
}

void Robot::ProcMissilePod2(ProcedureArgs* args) {
    const int32_t* w = args->words;
    if (!TextureWordValid(w[5]))
        return;
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    // The address of the weapon point's matrix is passed as the one to follow, where
    // ProcMissilePod passes null.
    LaunchPod(*this, muzzle, w, 200, 1, &point->world, w[8])->shakeFrames = w[7];
    PodEnd(*this, muzzle);
}

void Robot::ProcMissilePod3(ProcedureArgs* args) {
    const int32_t* w = args->words;
    if (!TextureWordValid(w[5]))
        return;
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    // The stream has 20 points against 200 in the other two pods, and endWithOwnerHit is set just
    // for a charged shot.
    LaunchPod(*this, muzzle, w, 20, chargeLevel != 0 ? 1 : 0, &point->world, w[8])->shakeFrames = w[7];
    PodEnd(*this, muzzle);
}
