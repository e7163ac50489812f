// Weapon procedures that send out things that act on their own: the remote arm (5), the laser charge (8), drones
// (22), magic circles (23) and the thrown part (29).
#include "client/robots/weapons/robot_procedures.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/units/drones.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/units/remote_arm.h"
#include "client/world/units/thrown_part.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::math::Vec3;
using namespace weapons;

namespace {
// The remote arm.
constexpr float kArmHalfWidth = 0.05f;
constexpr int32_t kArmPoints = 15;
constexpr float kArmSpeed = 0.6f;
constexpr float kArmTurn = 8.0f;
constexpr int32_t kArmTexture = 19;
constexpr int32_t kArmFirstAttack = 200;
constexpr uint32_t kArmFirstAttackSpread = 21;

// The laser charge.
constexpr float kChargeSize = 0.4f;
constexpr float kChargeRise = 0.5f;
constexpr float kChargeSpeed = 0.1f;
constexpr int32_t kChargeTexture = 10;

// Magic circles.
constexpr float kCircleSize = 2.0f;
constexpr int32_t kCircleTexture = 33;
constexpr uint32_t kCircleColour = 0x00FFFFFFu;
constexpr uint32_t kPulseDraw = 61;
constexpr int32_t kPulseOffset = 60;
// One fixed circle of the formation: its offset from the lower body point, its largest size and
// its spin, whose sign gives the direction of turning.
struct CircleSpot {
    Vec3 offset;
    float largest;
    float spin;
};
// A large circle in the middle and two smaller ones at mirrored offsets, one of them spinning the
// other way.
constexpr CircleSpot kCircles[3] = {
    {{0, 0, 0}, 40.0f, 0.1f}, {{10, 7, 10}, 25.0f, -0.1f}, {{-10, -7, -10}, 25.0f, 0.05f}};

// The thrown part.
constexpr float kThrowHalfWidth = 0.2f;
constexpr int32_t kThrowPoints = 30;
constexpr float kThrowSpeed = 0.5f;
constexpr int32_t kThrowBlend = 2;
constexpr int32_t kThrowReHit = 5;
constexpr int32_t kThrowLifetime = 30;

int32_t Pulse() {
    // The remainder is 0 to 60, so the result runs from -60 to 0.
    return int32_t(RandomNext() % kPulseDraw) - kPulseOffset;
}

void LaunchCircle(Robot& r, const Vec3& at, float largest, float spin, int32_t pulse) {
    Battle()
        ->effects.Create<MagicCircle>(kObjectKey)
        ->Launch(at, kCircleSize, kEffectAdditive, Picture(kCircleTexture), kCircleColour, &r, r.lockTarget, largest,
                 spin, r.team, pulse);
}
} // namespace

// Launches the arm at the robot's lock target without aiming, then attaches it to the weapon
// point. No attack values are passed at launch; the charge goes to Attach as level minus one, so
// level 1 and no charge both give 0.
void Robot::ProcRemoteArm(ProcedureArgs* args) {
    const int32_t* w = args->words;
    ModelNode* point = WeaponPoint(*this, w[kPointWord]);
    // PayEnergy stands last because the conditions stop at the first failure: a missing point, a
    // bad mesh word or a detached part costs nothing.
    if (!point || !Battle() || !MeshWordValid(w[2]) || Detached(point) || !PayEnergy(*this, w[kCostWord]))
        return;
    const Muzzle muzzle = PointMuzzle(point);
    const int32_t c = chargeLevel;
    RemoteArm* arm = Battle()->attackObjects.Create<RemoteArm>(kObjectKey);
    arm->Launch(muzzle.m, kArmHalfWidth, kArmPoints, kArmSpeed, kArmTurn, kRibbonAdditive, Picture(kArmTexture), kWhite,
                this, lockTarget, team, 1, ExtraMesh(*this, w[2]), ExtraMeshMode(*this, w[2]));
    SetRibbon(arm, 1.0f);
    // Gives a value from 200 to 220, so several arms need not start attacking together.
    const int32_t firstAttack = kArmFirstAttack + int32_t(RandomNext() % kArmFirstAttackSpread);
    arm->Attach(point, c != 0 ? c - 1 : 0, firstAttack);
    if (c != 0)
        MuzzleFlashes(*this, 4);
}

// Sends the charge off along the facing, tilted upwards, and hands it the robot's charge level. No
// attack values are read here, and a detached weapon point is not turned away.
void Robot::ProcLaserCharge(ProcedureArgs* args) {
    ModelNode* point = WeaponPoint(*this, args->words[kPointWord]);
    if (!point || !Battle() || !PayEnergy(*this, args->words[kCostWord]))
        return;
    const Muzzle muzzle = PointMuzzle(point);
    // Normalising after adding the rise keeps the speed at 0.1. For a level facing of length 1,
    // the upward share is 0.5 / 1.118, about 0.045.
    const Vec3 velocity = plat::math::Normalize(facing + Vec3{0, kChargeRise, 0}) * kChargeSpeed;
    const int32_t jitter = int32_t(RandomNext() & 1);
    Battle()
        ->effects.Create<LaserCharge>(kObjectKey)
        ->Launch(muzzle.p, kChargeSize, velocity, kEffectAdditive, Picture(kChargeTexture), kWhite, this, chargeLevel,
                 jitter, team);
    if (chargeLevel != 0)
        MuzzleFlashes(*this, 30);
    HitFlashAt(muzzle.p, kHitFlashSize, kHitFlashTexture);
}

// Releases one or more drones at the weapon point, and each draws its own kind. The kind then
// selects hit points, mesh, render mode and lifetime, so the robot's extra meshes must be in the
// order of the drone kinds.
void Robot::ProcDrone(ProcedureArgs* args) {
    ModelNode* point = WeaponPoint(*this, args->words[kPointWord]);
    if (!point || !Battle() || Detached(point) || !PayEnergy(*this, args->words[kCostWord]))
        return;
    const Vec3 p = plat::math::RowVec3(point->world, 3);
    const int32_t c = chargeLevel;
    // The product is truncated before 1 is added: levels 1, 2, 3 and 4 give 1, 2, 4 and 5 drones.
    const int32_t count = c != 0 ? Trunc(1.5f * float(c - 1)) + 1 : 1;
    for (int32_t i = 0; i < count; ++i) {
        const DroneKind kind = DroneKindOfRoll(RandomNext() % 100);
        Drone* drone = CreateDrone(kind);
        // Just the position of the weapon point is used, so the drones start without its rotation.
        drone->Launch(plat::math::MatrixTranslation(p.x, p.y, p.z), kRibbonAdditive, kWhite, this, lockTarget, team,
                      DroneHitPoints(kind), ExtraMesh(*this, kind), ExtraMeshMode(*this, kind),
                      kind == kDroneCarrier ? kCarrierLifetime : kDroneLifetime, 0);
        // The cast relies on CreateDrone making a CarrierDrone for this kind. The tables are
        // filled here because the meshes belong to the robot.
        if (kind == kDroneCarrier) {
            // The carrier's own body is in its table too, for the carriers it releases in turn.
            CarrierDrone* carrier = static_cast<CarrierDrone*>(drone);
            for (int32_t k = 0; k < kDroneKinds; ++k) {
                carrier->kindMeshes[k] = ExtraMesh(*this, k);
                carrier->kindRenderModes[k] = ExtraMeshMode(*this, k);
            }
        }
    }
    if (c != 0)
        MuzzleFlashes(*this, 4);
}

// Places the three fixed circles around the lower body, then 3 x (level - 1) random ones: level 3
// adds six for nine in all. The weapon point serves for the checks and the hit flash, not for
// placing circles.
void Robot::ProcMagicCircle(ProcedureArgs* args) {
    ModelNode* point = WeaponPoint(*this, args->words[kPointWord]);
    if (!point || !Battle() || Detached(point) || !PayEnergy(*this, args->words[kCostWord]))
        return;
    const Vec3 b = LowerBodyPoint(*this);
    for (const CircleSpot& spot : kCircles)
        LaunchCircle(*this, b + spot.offset, spot.largest, spot.spin, Pulse());
    const int32_t c = chargeLevel;
    for (int32_t i = 0; c != 0 && i < 3 * (c - 1); ++i) {
        // This draw sets the amount of spin, from 0.05 to 0.2, and not the circle's size, which
        // comes from its own draw as 6 to 12.
        const float size = RandomFraction();
        const bool plus = (RandomNext() & 1) != 0;
        const float z = 30 * RandomFraction() - 15;
        const float y = 20 * RandomFraction() - 10;
        const float x = 30 * RandomFraction() - 15;
        const int32_t pulse = Pulse();
        const float largest = (RandomFraction() + 1) * 6;
        const float spin = 0.15f * size + 0.05f;
        LaunchCircle(*this, b + Vec3{x, y, z}, largest, plus ? spin : -spin, pulse);
    }
    HitFlashAt(plat::math::RowVec3(point->world, 3), kHitFlashSize, kHitFlashTexture);
}

// Uses two nodes: word 0's counterpart, the weapon point, gives the muzzle, and word 3 names the
// part that is thrown. Both must exist before energy is paid.
void Robot::ProcThrownPart(ProcedureArgs* args) {
    const int32_t* w = args->words;
    ModelNode* point = WeaponPoint(*this, w[kPointWord]);
    ModelNode* thrown = WeaponPoint(*this, w[3]);
    if (!point || !thrown || !Battle() || !MeshWordValid(w[2]) || !PayEnergy(*this, w[kCostWord]))
        return;
    // The energy is spent even when the part is still away.
    if (Detached(thrown))
        return;
    Muzzle muzzle = PointMuzzle(point);
    AimWithinCone(*this, &muzzle, 0.7f, false, AimTarget::kAimed);
    const AttackValues a = UpperAttack(*this);
    const int32_t c = chargeLevel;
    // Charge counts from level 1 here: a damage of 50 becomes 1.4 x 50 = 70 at that level.
    const int32_t damage = c != 0 ? Trunc((0.4f * float(c) + 1) * float(a.damage)) : a.damage;
    ThrownPart* part = Battle()->attackObjects.Create<ThrownPart>(kObjectKey);
    part->Launch(muzzle.m, kThrowHalfWidth, kThrowPoints, kThrowSpeed, muzzle.turnRate, kThrowBlend, Picture(0), kWhite,
                 this, muzzle.target, damage, a.down, a.force, a.flags, kThrowReHit, 1, team, kThrowLifetime);
    part->Attach(thrown, 0, 0, ExtraMesh(*this, w[2]), 0);
    if (c != 0)
        MuzzleFlashes(*this, 1);
}
