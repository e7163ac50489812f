// Weapon procedures that fire beams: beam shots (1, 2, 12), burst shots (6, 11), curving shots (13, 21), the
// jitter shot (14) and the continuous beams (15, 17).
#include "client/robots/weapons/robot_procedures.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/continuous_beams.h"
#include "platform/math/vector.h"
#include "platform/os/text.h"

#include <cstdio>

using plat::math::Vec3;
using namespace weapons;

namespace {
constexpr float kRibbonScale = 1.0f;
constexpr float kWideRibbonScale = 2.0f;
constexpr float kRecoil = 0.005f;
constexpr int32_t kBeamSound = 0;
constexpr int32_t kBulletSound = 13;

// "この関数はつかっちゃダメポ": procedure 17's own warning that it is not to be used.
constexpr char kForbiddenText[] =
    "\x82\xB1\x82\xCC\x8A\xD6\x90\x94\x82\xCD\x82\xC2\x82\xA9\x82\xC1\x82\xBF\x82\xE1\x83\x5F\x83\x81\x83\x7C";

// The beam shot every variant launches: the muzzle's target and turn rate unless given.
struct BeamLaunch {
    // The procedures fill this struct by position, so a new field belongs at the end with a
    // default; one put in the middle would shift the values after it.
    float halfWidth;
    int32_t points;
    float speed;
    float turnRate;
    int32_t texture;
    // Damage, down and force start from UpperAttack and may be scaled for charge. The attack flags
    // are not here: LaunchBeam takes them unchanged from AttackValues.
    int32_t damage;
    int32_t down;
    float force;
    int32_t segments = 1;
};

// Creates the shot in the scene's attack objects and launches it with the values all these
// variants share. Battle() is not tested here, so the caller must have passed Ready first. The
// start matrix is separate from the muzzle so that a variant can scatter its shots; the muzzle
// supplies only the target. The returned pointer is for finishing touches such as SetRibbon.
template <class Shot>
Shot* LaunchBeam(Robot& r, const Muzzle& muzzle, const plat::math::Matrix& start, const BeamLaunch& b,
                 const AttackValues& a) {
    Shot* shot = Battle()->attackObjects.Create<Shot>(kObjectKey);
    shot->Launch(start, b.halfWidth, b.points, b.speed, b.turnRate, kRibbonAdditive, Picture(b.texture), kWhite, &r,
                 muzzle.target, b.damage, b.down, b.force, a.flags, kReHit, b.segments, r.team, kLifetime);
    return shot;
}

void ReportForbiddenOnce() {
    // The flag is static, so the message appears once per run of the program and not once per
    // robot.
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    // A modal box here would hold up the battle step of every client: the warning goes to the log instead.
    std::fprintf(stderr, "robot: procedure 17: %s\n", plat::os::Cp932ToUtf8(kForbiddenText).c_str());
}
} // namespace

// The pattern the other shots vary: Ready checks and pays, the muzzle is posed and aimed, charge
// adjusts the base values, then the shot is launched and its effects follow. At charge 2 the half
// width is 0.4, the points 50, the speed 1.2, the damage 1.8 times and the down value twice the
// base.
void Robot::ProcBeamShot(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    // Must run before b is filled, since b copies the turn rate found here, 0.35 at the most.
    AimWithinCone(*this, &muzzle, 0.35f, false, AimTarget::kAimed);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    BeamLaunch b{0.2f, 30, 1.0f, muzzle.turnRate, 0, a.damage, a.down, a.force};
    // The test is needed for the down value: c x a.down would be 0 for an uncharged shot, while
    // the other formulas give their base values at c = 0.
    if (c != 0) {
        b.halfWidth = 0.1f * float(c) + 0.2f;
        b.points = 10 * c + 30;
        b.speed = 0.1f * float(c) + 1.0f;
        b.damage = Trunc((0.4f * float(c) + 1) * float(a.damage));
        b.down = c * a.down;
    }
    SetRibbon(LaunchBeam<BeamShot>(*this, muzzle, muzzle.m, b, a), kRibbonScale);
    if (c != 0)
        MuzzleFlashes(*this, 1);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
    WeaponSound(kBeamSound, muzzle.p);
}

// The shot leaves straight along the weapon point and relies on a fixed turn rate instead of the
// cone. Charge does not touch the down value or the number of points.
void Robot::ProcBeamShotRecoil(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    // The formulas count from e, so charge 1 keeps the base width, turn rate and damage and only
    // raises the speed from 0.6 to 1.0. Charge 3 gives width 0.4, speed 1.2, turn rate 0.5 and 1.4
    // times the damage.
    const int32_t c = chargeLevel, e = c - 1;
    BeamLaunch b{0.2f, 40, 0.6f, 0.4f, 16, a.damage, a.down, a.force};
    if (c != 0) {
        b.halfWidth = 0.1f * float(e) + 0.2f;
        b.speed = 0.1f * float(e) + 1.0f;
        b.turnRate = 0.05f * float(e) + 0.4f;
        b.damage = Trunc((0.2f * float(e) + 1) * float(a.damage));
    }
    LaunchBeam<BeamShot>(*this, muzzle, muzzle.m, b, a);
    if (c != 0) {
        MuzzleFlashes(*this, 5);
        Recoil(*this, kRecoil);
    }
    HitFlashAt(muzzle.p, 0.5f, 9);
}

void Robot::ProcBurstBeamShot(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0.35f, false, AimTarget::kAimed);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    BeamLaunch b{0.05f, 3, 0.8f, muzzle.turnRate, 15, a.damage, a.down, a.force};
    if (c != 0) {
        b.points = c + 3;
        b.speed = 0.1f * float(c) + 0.8f;
        // Charge adds a flat 0.4 a level here, not a factor as in ProcBeamShot, and the sum is cut
        // to a whole number: 100 damage at charge 3 gives 101.2 and so 101.
        b.damage = Trunc(float(a.damage) + 0.4f * float(c));
        b.down = c * a.down;
    }
    BurstBeamShot* shot = LaunchBeam<BurstBeamShot>(*this, muzzle, muzzle.m, b, a);
    if (c != 0) {
        // Only a charged shot gets its ribbon set here; an uncharged one keeps what its launch
        // gave it.
        SetRibbon(shot, kRibbonScale);
        MuzzleFlashes(*this, 7);
        Recoil(*this, 0.02f);
    }
    HitFlashAt(muzzle.p, 0.2f, 22);
    WeaponSound(kBulletSound, muzzle.p);
}

// Unlike ProcBurstBeamShot this turns onto the lock target at any angle, with no cone, and uses a
// fixed turn rate of 0.1 at any distance. With the aim limited or no lock, the shot leaves
// straight and without a target.
void Robot::ProcBurstBeamShot2(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    const plat::math::Matrix* aim = lockTarget ? lockTarget->TargetMatrix() : nullptr;
    if (lockTarget && !aimLimited) {
        muzzle.target = lockTarget;
        // The needles scatter about the target by 2% of its distance each way.
        const Vec3 at = aim ? plat::math::RowVec3(*aim, 3) : Vec3{};
        const float d = plat::math::Length(at - muzzle.p);
        // At a distance of 50 each offset is 2 r - 1, so between -1 and 1. The draws go z, y, x,
        // and another order would give the axes different numbers from the same sequence.
        const float z = 0.04f * d * RandomFraction() - 0.02f * d;
        const float y = 0.04f * d * RandomFraction() - 0.02f * d;
        const float x = 0.04f * d * RandomFraction() - 0.02f * d;
        if (aim) {
            Transform t;
            t.world = muzzle.m;
            // The direction runs from the muzzle to the scattered point, so the offset is added to
            // the target's position before the muzzle is subtracted.
            t.SetAxes(at + Vec3{x, y, z} - muzzle.p, {0, 1, 0});
            muzzle.m = t.world;
        }
    }
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    BeamLaunch b{0.05f, 3, 0.8f, 0.1f, 15, a.damage, a.down, a.force};
    if (c != 0) {
        b.points = c + 3;
        b.speed = 0.1f * float(c) + 0.8f;
        b.damage = Trunc(float(a.damage) + 0.4f * float(c));
        b.down = c * a.down;
    }
    BurstBeamShot* shot = LaunchBeam<BurstBeamShot>(*this, muzzle, muzzle.m, b, a);
    if (c != 0) {
        SetRibbon(shot, kRibbonScale);
        MuzzleFlashes(*this, 5);
        Recoil(*this, kRecoil);
    }
    WeaponSound(kBulletSound, muzzle.p);
}

void Robot::ProcBeamShot2(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    // Yaw and pitch each lie within 10 degrees either way. The yaw is drawn first, and the pitch
    // then turns about the x axis already yawed. Only start is turned; its position is still the
    // muzzle's, so the hit flash below fits the shot.
    const float yaw = 20 * RandomFraction() - 10;
    const float pitch = 20 * RandomFraction() - 10;
    const plat::math::Matrix start = TurnedX(TurnedY(muzzle.m, yaw), pitch);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    BeamLaunch b{0.3f, 10, 1.0f, 0.4f, 24, a.damage, a.down, a.force};
    if (c != 0) {
        b.points = 5 * c + 10;
        b.speed = 0.1f * float(c) + 1.0f;
        b.damage = Trunc(float(a.damage) + 0.4f * float(c));
    }
    SetRibbon(LaunchBeam<BeamShot>(*this, muzzle, start, b, a), kRibbonScale);
    if (c != 0) {
        MuzzleFlashes(*this, 5);
        Recoil(*this, kRecoil);
    }
    HitFlashAt(muzzle.p, 0.1f, 9);
}

// Charge leaves the main shot as it is and adds c weaker ones. With 100 damage and charge 3, four
// shots leave, one of 100 and three of 30. Energy is paid once, in Ready, however many are
// launched.
void Robot::ProcCurvingBeamShot(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    BeamLaunch b{0.3f, 30, 0.6f, 9.0f, 24, a.damage, a.down, a.force};
    SetRibbon(LaunchBeam<CurvingBeamShot>(*this, muzzle, muzzle.m, b, a), kRibbonScale);
    if (c != 0) {
        // A copy, so the extras share the main shot's width, speed, turn rate and texture and
        // differ only in the values set below.
        BeamLaunch extra = b;
        extra.damage = Trunc(0.3f * float(a.damage));
        extra.down = Trunc(0.1f * float(a.down));
        extra.force = 0.2f * a.force;
        for (int32_t i = 0; i < c; ++i) {
            // The remainder of 11 less 5 gives whole degrees from -5 to 5. It is cast to a signed
            // type before the subtraction so that the result can be negative.
            const int32_t roll = int32_t(RandomNext() % 11) - 5;
            const int32_t pitch = int32_t(RandomNext() % 11) - 5;
            // The roll alone would leave the forward axis where it is; it decides to which side
            // the pitch then tips the shot.
            const plat::math::Matrix start = TurnedX(TurnedZ(muzzle.m, float(roll)), float(pitch));
            SetRibbon(LaunchBeam<CurvingBeamShot>(*this, muzzle, start, extra, a), kRibbonScale);
        }
        MuzzleFlashes(*this, 5);
        Recoil(*this, kRecoil);
    }
    HitFlashAt(muzzle.p, 1.5f, 10);
}

// Each shot is turned about the muzzle's y axis by a random angle from the full circle, so it may
// leave in any direction around that axis. The lock target and the turn rate of 7 go along with
// it.
void Robot::ProcCurvingBeamShot2(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    NoAim(*this, &muzzle);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    BeamLaunch b{0.2f, 30, 0.75f, 7.0f, 27, a.damage, a.down, a.force};
    const float yaw = 360 * RandomFraction();
    SetRibbon(LaunchBeam<CurvingBeamShot>(*this, muzzle, TurnedY(muzzle.m, yaw), b, a), kRibbonScale);
    if (c != 0) {
        // The extras are narrower than the main shot, 0.15 against 0.2, and carry 0.3 of its
        // damage and force and 0.1 of its down value. Each draws its own angle.
        BeamLaunch extra = b;
        extra.halfWidth = 0.15f;
        extra.damage = Trunc(0.3f * float(a.damage));
        extra.down = Trunc(0.1f * float(a.down));
        extra.force = 0.3f * a.force;
        for (int32_t i = 0; i < c; ++i) {
            const float turn = 360 * RandomFraction();
            SetRibbon(LaunchBeam<CurvingBeamShot>(*this, muzzle, TurnedY(muzzle.m, turn), extra, a), kRibbonScale);
        }
        MuzzleFlashes(*this, 5);
        Recoil(*this, kRecoil);
    }
    HitFlashAt(muzzle.p, 0.5f, 9);
    WeaponSound(kBeamSound, muzzle.p);
}

void Robot::ProcJitterBeamShot(ProcedureArgs* args) {
    ModelNode* point = Ready(*this, *args);
    if (!point)
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0.35f, false, AimTarget::kAimed);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    // The last value overrides the default of one segment with 3. Width, points and speed grow
    // with charge as in ProcBeamShot, but damage gains only a flat 0.4 a level.
    BeamLaunch b{0.3f, 30, 1.3f, muzzle.turnRate, 4, a.damage, a.down, a.force, 3};
    if (c != 0) {
        b.halfWidth = 0.1f * float(c) + 0.3f;
        b.points = 10 * c + 30;
        b.speed = 0.1f * float(c) + 1.3f;
        b.damage = Trunc(float(a.damage) + 0.4f * float(c));
        b.down = c * a.down;
    }
    SetRibbon(LaunchBeam<JitterBeamShot>(*this, muzzle, muzzle.m, b, a), kRibbonScale);
    if (c != 0)
        MuzzleFlashes(*this, 1);
    HitFlashAt(muzzle.p, 1.5f, 10);
    WeaponSound(kBeamSound, muzzle.p);
}

void Robot::ProcContinuousBeam2(ProcedureArgs* args) {
    ModelNode* point = WeaponPoint(*this, args->words[kPointWord]);
    // Ready is not used because it would pay before the Detached test. Here a hidden weapon point
    // refuses the procedure at no cost, and the null test must come before Detached, which reads
    // the node.
    if (!point || !Battle() || Detached(point) || !PayEnergy(*this, args->words[kCostWord]))
        return;
    const Muzzle muzzle = PointMuzzle(point);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    ContinuousBeam2* beam = Battle()->attackObjects.Create<ContinuousBeam2>(kObjectKey);
    // The target is null and the turn rate 0, so the beam takes only the weapon point's direction
    // at launch. The value after team is 600 both uncharged and at charge 1, and 1000 at charge 3
    // (200 x 3 + 400). Charge does not change the damage.
    beam->Launch(muzzle.m, 0.3f, 200, 5.0f, 0, kRibbonAdditive, Picture(7), kWhite, this, nullptr, a.damage, a.down,
                 a.force, a.flags, kReHit, 5, team, c != 0 ? 200 * c + 400 : 600, 0);
    // Clears the map bit alone and leaves the beam's other collision flags as they are.
    beam->collideFlags &= ~kCollideMap;
    SetRibbon(beam, kRibbonScale);
    if (c != 0)
        MuzzleFlashes(*this, 10);
    HitFlashAt(muzzle.p, 1.5f, 10);
}

void Robot::ProcContinuousBeam(ProcedureArgs* args) {
    // Comes before the checks, so even a call that is then refused writes the message.
    ReportForbiddenOnce();
    const int32_t* w = args->words;
    ModelNode* point = WeaponPoint(*this, w[kPointWord]);
    // The script's texture word is checked before it reaches Picture and before the payment, so a
    // bad word costs no energy.
    if (!point || !Battle() || !TextureWordValid(w[3]) || Detached(point) || !PayEnergy(*this, w[kCostWord]))
        return;
    const Muzzle muzzle = PointMuzzle(point);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel, e = c - 1;
    // Charge 1 equals no charge, since e is 0 for it: speed 1.5 and base damage. Charge 3 gives
    // speed 1.7, and the flat 0.2 a level adds its first whole point of damage at charge 6.
    const float speed = c != 0 ? 0.1f * float(e) + 1.5f : 1.5f;
    const int32_t damage = c != 0 ? Trunc(float(a.damage) + 0.2f * float(e)) : a.damage;
    ContinuousBeam* beam = Battle()->attackObjects.Create<ContinuousBeam>(kObjectKey);
    // Word 2 holds the width in hundredths, so 30 means 0.3; the division by an integer happens in
    // float because the word is cast first.
    beam->Launch(muzzle.m, float(w[2]) / 100, 200, speed, 0, kRibbonAdditive, Picture(w[3]), kWhite, this, nullptr,
                 damage, a.down, a.force, a.flags, 5, 200, team, 80, 1);
    SetRibbon(beam, kWideRibbonScale);
    if (c != 0)
        MuzzleFlashes(*this, 10);
    HitFlashAt(muzzle.p, 1.5f, 10);
    WeaponSound(kBeamSound, muzzle.p);
}
