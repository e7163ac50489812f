// Weapon procedures that throw explosives: grenades (7), shock bombs (9, 18, 26), the falling bomb (16), the flame
// shot (20) and the blast area with its fire balls (27).
#include "client/robots/weapons/robot_procedures.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/bombs.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/shots/field_blasts.h"
#include "platform/math/vector.h"

using plat::math::Vec3;
using namespace weapons;

namespace {
constexpr int32_t kSmokeTexture = 6;
constexpr int32_t kBlastSound = 3;
constexpr int32_t kIgnitionSound = 14;
// The largest value of the signed 16-bit hit points. Charged ProcShockBomb and ProcSmallShockBomb
// launches use it, while their uncharged ones get 1.
constexpr int16_t kUnbreakable = 0x7FFF;
constexpr int32_t kBombLifetime = 180;

// Grenades.
constexpr float kGrenadeSize = 0.4f;
constexpr float kGrenadeReach = 0.4f;
constexpr float kGrenadeGlow = 0.6f;
constexpr float kGrenadeSide = 0.6f; // l = 0.6 r - 0.3
constexpr float kGrenadeLift = 0.3f;
constexpr float kGrenadeSpeed = 0.3f, kGrenadeExtraSpeed = 0.099999994f;
constexpr int32_t kGrenadeTexture = 9;
constexpr int32_t kGrenadeFuse = 150;
constexpr uint32_t kGrenadeFuseSpread = 101;
constexpr int32_t kOwnGrenadeFrames = 20;

// The blast area.
constexpr uint32_t kBlastKey = 3;
constexpr float kBlastSize = 2.0f;
constexpr float kBlastReach = 0.7f;
constexpr int kFireBalls = 3;
constexpr float kFireBallDrift = 0.04f; // each component from -0.02 to 0.02
constexpr float kFireBallAdditive = 18;
constexpr float kFireBallDamping = 0.96f;

// The bombs' shared end: the wind ring, the hit flash and the blast sound.
void BombEnd(const Muzzle& muzzle) {
    WindRing(muzzle.p);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kBlastSound, muzzle.p);
}

// A shock bomb of the class with speed, turn rate, hit points, mesh and the muzzle's target.
template <class Bomb>
void LaunchBomb(Robot& r, const Muzzle& muzzle, float halfWidth, float speed, int32_t damage, int16_t hitPoints,
                Mesh* mesh) {
    const AttackValues a = UpperAttack(r);
    Bomb* bomb = Battle()->attackObjects.Create<Bomb>(kObjectKey);
    // Turn rate and target are read from the muzzle, so the caller has to aim before calling this.
    // The damage arrives as a parameter because the callers have already worked it out from the
    // charge.
    bomb->LaunchMesh(muzzle.m, halfWidth, 5, speed, muzzle.turnRate, kRibbonAdditive, Picture(kSmokeTexture), kWhite,
                     &r, muzzle.target, damage, a.down, a.force, a.flags, kReHit, 1, r.team, kBombLifetime, hitPoints,
                     mesh, 0);
}
} // namespace

// Throws one grenade per charge level, or one when there is no charge. They share the muzzle point
// and attack values but draw their own side angle, speed and fuse, so a volley spreads out. No
// aiming is done: the direction comes from the robot's facing.
void Robot::ProcGrenade(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    const Muzzle muzzle = PointMuzzle(point);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    const int32_t count = c != 0 ? c : 1;
    // Charge 3 gives e = 2, hence three grenades with a reach of 0.1 x 2 + 0.4 = 0.6 and a glow of
    // 0.8. At charge 1, e is 0 and the single grenade has the uncharged reach and glow.
    const float reach = c != 0 ? 0.1f * float(e) + kGrenadeReach : kGrenadeReach;
    const float glow = c != 0 ? 0.1f * float(e) + kGrenadeGlow : kGrenadeGlow;
    for (int32_t i = 0; i < count; ++i) {
        const float l = kGrenadeSide * RandomFraction() - kGrenadeSide / 2;
        // The sum is normalised before the speed is applied, so the sideways draw and the lift
        // change the direction of the throw without making it faster.
        const Vec3 direction = plat::math::Normalize(facing + right * l + Vec3{0, kGrenadeLift, 0});
        const float speed = kGrenadeExtraSpeed * RandomFraction() + kGrenadeSpeed;
        // The remainder runs from 0 to 100, so the fuse lies between 150 and 250.
        const int32_t fuse = kGrenadeFuse + int32_t(RandomNext() % kGrenadeFuseSpread);
        Grenade* g = Battle()->fieldObjects.Create<Grenade>(kObjectKey);
        // The 0 stands where ProcBlastArea passes its damage. The grenade's a.damage goes in
        // separately after the team, next to the glow.
        g->Launch(muzzle.p, kGrenadeSize, direction * speed, kEffectAdditive, Picture(kGrenadeTexture), kWhite, fuse,
                  this, reach, 0, a.down, a.force, a.flags, team, a.damage, glow);
        // The thrower does not catch its own grenade as it leaves the hand.
        g->AddHit(this, kOwnGrenadeFrames);
        if (c != 0)
            MuzzleFlashes(*this, 1);
    }
}

// Aims first, because LaunchBomb reads the matrix, turn rate and target from the muzzle. Charge
// level 1 has e = 0 and so keeps the speed of 3, but it already swaps the single hit point for
// kUnbreakable; level 3 flies at 0.2 x 2 + 3 = 3.4.
void Robot::ProcShockBomb(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0, false, AimTarget::kAlwaysLockTarget);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    if (c != 0)
        LaunchBomb<ShockBomb>(*this, muzzle, 0.3f, 0.2f * float(e) + 3, Trunc(float(a.damage) + 0.1f * float(e)),
                              kUnbreakable, nullptr);
    else
        LaunchBomb<ShockBomb>(*this, muzzle, 0.3f, 3.0f, a.damage, 1, nullptr);
    if (c != 0)
        MuzzleFlashes(*this, 30);
    BombEnd(muzzle);
}

// The mesh comes from word 2, an aiming flag from word 3 and the random spread from word 4. Charge
// raises the speed, from 0.8 at level 1 to 1.2 at level 3, but the bomb keeps one hit point,
// unlike a charged ProcShockBomb.
void Robot::ProcShockBomb2(ProcedureArgs* args) {
    const int32_t* w = args->words;
    if (!MeshWordValid(w[2]))
        return;
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0.5f, w[3] == 1, AimTarget::kAimed);
    const float yaw = SpreadDraw(w[4]);
    const float pitch = SpreadDraw(w[4]);
    // The spread turns the matrix that has already been aimed, so the shots scatter around the
    // aimed line. Yaw is applied before pitch.
    muzzle.m = TurnedX(TurnedY(muzzle.m, yaw), pitch);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    const float speed = c != 0 ? 0.2f * float(e) + 0.8f : 0.8f;
    const int32_t damage = c != 0 ? Trunc(float(a.damage) + 0.1f * float(e)) : a.damage;
    LaunchBomb<ShockBomb>(*this, muzzle, 0.15f, speed, damage, 1, ExtraMesh(*this, w[2]));
    if (c != 0)
        MuzzleFlashes(*this, 30);
    BombEnd(muzzle);
}

void Robot::ProcSmallShockBomb(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0, false, AimTarget::kAlwaysLockTarget);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    // Word 2 is the speed in hundredths: 150 gives 1.5, and charge level 3 adds 0.2 x 2 for 1.9.
    const float speed = float(args->words[2]) / 100;
    if (c != 0)
        LaunchBomb<SmallShockBomb>(*this, muzzle, 0.3f, speed + 0.2f * float(e),
                                   Trunc(float(a.damage) + 0.1f * float(e)), kUnbreakable, nullptr);
    else
        LaunchBomb<SmallShockBomb>(*this, muzzle, 0.3f, speed, a.damage, 1, nullptr);
    if (c != 0)
        MuzzleFlashes(*this, 30);
    BombEnd(muzzle);
}

// Follows the same course as the shock bombs, but the FlameShot gets neither a mesh nor a ribbon
// texture and has one hit point at any charge. Level 2 flies at 0.2 + 0.7 = 0.9.
void Robot::ProcFlameShot(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0.42f, false, AimTarget::kAlwaysLockTarget);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    const float speed = c != 0 ? 0.2f * float(e) + 0.7f : 0.7f;
    const int32_t damage = c != 0 ? Trunc(float(a.damage) + 0.1f * float(e)) : a.damage;
    FlameShot* flame = Battle()->attackObjects.Create<FlameShot>(kObjectKey);
    flame->LaunchMesh(muzzle.m, 0.15f, 3, speed, muzzle.turnRate, 2, nullptr, kWhite, this, muzzle.target, damage,
                      a.down, a.force, a.flags, kReHit, 1, team, kBombLifetime, 1, nullptr, 0);
    if (c != 0)
        MuzzleFlashes(*this, 30);
    BombEnd(muzzle);
}

// The charge level plays no part here and the muzzle is not aimed. The bomb gets a velocity
// vector, row 2 of the muzzle matrix times 0.3, and the procedure ends with the ignition sound and
// no wind ring, so it does not go through BombEnd.
void Robot::ProcFallingBomb(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    FallingBomb* bomb = Battle()->attackObjects.Create<FallingBomb>(kObjectKey);
    bomb->Launch(muzzle.m, 0.1f, 3, kRibbonAlpha, Picture(kSmokeTexture), kWhite, this, muzzle.target, a.damage, a.down,
                 a.force, a.flags, kReHit, 1, team, 1, ExtraMesh(*this, 1), 0, plat::math::RowVec3(muzzle.m, 2) * 0.3f);
    SetRibbon(bomb, 1.0f);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kIgnitionSound, muzzle.p);
}

// Splits the blast in two: one BlastArea among the field objects carries the attack values, and
// three explosions among the effects are given none. All of them start at the muzzle point, and
// the area has zero velocity.
void Robot::ProcBlastArea(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    const Muzzle muzzle = PointMuzzle(point);
    const AttackValues a = UpperAttack(*this);
    BattleScene* scene = Battle();
    scene->fieldObjects.Create<BlastArea>(kBlastKey)->Launch(muzzle.p, kBlastSize, {0, 0, 0}, kEffectAlpha,
                                                             Picture(kBlastTexture), kWhite, this, kBlastReach,
                                                             a.damage, a.down, a.force, a.flags, team);
    for (int i = 0; i < kFireBalls; ++i) {
        // Separate statements fix the order of the draws as z, y, x. Drawn inside the arguments of
        // one call, their order could change.
        const float z = kFireBallDrift * RandomFraction() - kFireBallDrift / 2;
        const float y = kFireBallDrift * RandomFraction() - kFireBallDrift / 2;
        const float x = kFireBallDrift * RandomFraction() - kFireBallDrift / 2;
        const float frameTime = 2 + RandomFraction();
        // Maps the draw to a size from 0.5 to 1, for example 0.5 to 0.75.
        const float size = (RandomFraction() + 1) * 0.5f;
        scene->effects.Create<Explosion>(kBlastKey)->Launch2(muzzle.p, size, {x, y, z}, kEffectAlpha,
                                                             Picture(kBlastTexture), kWhite, kFireBallAdditive,
                                                             frameTime, kFireBallDamping, 0);
    }
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kBlastSound, muzzle.p);
}
