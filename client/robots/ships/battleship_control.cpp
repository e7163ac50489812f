// The ship's own control each frame: the weapon gauge, the engine and its overheat, yaw and climb, the throttle,
// the five weapon groups, the move along its axis, the turrets' aim and the stern engines' exhaust.
#include "client/robots/ships/battleship.h"

#include "client/engine/assets/model_node.h"
#include "client/robots/robot_effects.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using Mat4 = plat::math::Matrix;
using plat::math::Vec3;

namespace {

constexpr int32_t kWeaponGain = 3;
constexpr float kThrottleStep = 0.0004f;
constexpr float kTopSpeed = 0.15f;
constexpr float kReverseSpeed = -0.05f;
// From this speed up the engine gauge drains instead of recovering; the pilot's cruise speed in
// ThinkAI is the same value.
constexpr float kDrainSpeed = 0.08f;
constexpr float kDrainPerSpeed = -60.0f;
constexpr float kYawRate = 0.1f;
constexpr float kClimbRate = 0.01f;
constexpr float kDriftDecay = 0.97f;
constexpr int32_t kExhaustEvery = 4;
constexpr float kExhaustPerSpeed = 10.0f;

constexpr int32_t kShellCooldown = 300;
constexpr int32_t kGunCooldown = 5;
constexpr int32_t kSalvoCooldown = 400;
constexpr int kSalvoRounds = 20;
constexpr int kShellPoints[] = {0, 1, 2, 3};
constexpr int kGunPoints[2] = {4, 5};
constexpr int kPairedA[2][2] = {{8, 10}, {9, 11}};
constexpr int kPairedB[2][2] = {{6, 12}, {7, 13}};
constexpr int kLaunchers[2] = {14, 15};

// A ship's engines face aft: their flames run along the nozzle's own forward axis.
constexpr int32_t kFlameAlongPlusZ = 1;

// Directions are laid out like a numeric keypad: 1, 4, 7 are left, 3, 6, 9 right, 1 to 3 down, 7
// to 9 up, and 5 is neutral.
bool Left(uint8_t d) {
    return d == 1 || d == 4 || d == 7;
}
bool Right(uint8_t d) {
    return d == 3 || d == 6 || d == 9;
}

// The salvo's missile: the first extra mesh the type loaded.
Mesh* SalvoMesh(RobotType* type) {
    if (!type)
        return nullptr;
    for (Mesh& m : type->extraMeshes) {
        if (m.mesh)
            return &m;
    }
    return nullptr;
}

} // namespace

// Steer goes first because Move uses the speed, yaw and climb it sets. Weapons fire before the
// move, from the poses the nodes already have. Turrets are aimed after Move has updated the pose,
// so their new angles enter the next pose update.
void Battleship::Control() {
    AddWeaponGauge(kWeaponGain);
    float climb = 0;
    Steer(&climb);
    FireWeapons();
    Move(climb);
    for (int i = 0; i < kShipTurrets && type; ++i) {
        if (type->turretUsed[i])
            AimTurret(lockTarget, turretNodes[i], type->turretParams[0][i], type->turretParams[1][i], turretGunNodes[i],
                      type->turretParams[2][i], type->turretParams[3][i], type->turretParams[4][i]);
    }
    if (frameCounter % kExhaustEvery == 0) {
        // Reversing gives a negative product, which is raised to 0; the top speed of 0.15 gives
        // 1.5 times the burner's own size.
        const float m = std::max(0.0f, speed * kExhaustPerSpeed);
        for (int i = 0; i < kShipBurners; ++i) {
            if (burnerNodes[i])
                EmitExhaust(i, m * burnerSizes[i]);
        }
    }
    // Collide times its repair and CarryRobot its deck mending by this count, so both depend on
    // Control running.
    ++frameCounter;
}

void Battleship::Steer(float* climb) {
    float& yawRate = drift[1];
    // Overheating shuts out throttle and direction until the gauge is full again, at half the
    // usual recovery. The yaw rate is not cleared here, so the ship's last turn dies away through
    // the decay in Move.
    if (overheated) {
        speed = std::max(0.0f, speed - kThrottleStep);
        AddEngineGauge(engineRecovery / 2);
        if (engineGauge >= engineCapacity)
            overheated = 0;
        *climb = 0;
        return;
    }
    const uint8_t d = input.direction;
    yawRate = Left(d) ? -kYawRate : Right(d) ? kYawRate : 0;
    *climb = d >= 1 && d <= 3 ? -kClimbRate : d >= 7 && d <= 9 ? kClimbRate : 0;
    if (input.buttons[kShipAccelerate])
        speed = std::min(kTopSpeed, speed + kThrottleStep);
    if (input.buttons[kShipBrake])
        speed = std::max(kReverseSpeed, speed - kThrottleStep);
    if (speed >= kDrainSpeed) {
        // The drain is cut to a whole number: at 0.15 it is 9 a frame, at 0.08 it is 4.8 and so 4.
        AddEngineGauge(int32_t(std::min(0.0f, kDrainPerSpeed * speed)));
        if (engineGauge == 0)
            overheated = 1;
    } else {
        AddEngineGauge(engineRecovery);
    }
}

// Each group needs its button and a cooldown of 0, and sets its own cooldown on firing. Points the
// model lacks are passed over, but the cooldown starts all the same.
void Battleship::FireWeapons() {
    int32_t* cooldown = channelState[0].attackDelay;
    auto fireGun = [this](int point) {
        if (ModelNode* n = weaponPoints[point])
            FireGun(lockTarget, n->world, team);
    };
    if (input.buttons[kShipHeavyShells] && cooldown[kCooldownShells] == 0) {
        for (int point : kShellPoints) {
            if (ModelNode* n = weaponPoints[point])
                FireShell(lockTarget, n->world, team);
        }
        cooldown[kCooldownShells] = kShellCooldown;
    }
    if (input.buttons[kShipGuns] && cooldown[kCooldownGuns] == 0) {
        // Single guns alternate between points 4 and 5, one shot each time.
        fireGun(kGunPoints[gunToggle & 1]);
        gunToggle = uint8_t(gunToggle ^ 1);
        cooldown[kCooldownGuns] = kGunCooldown;
    }
    // The two paired groups read one toggle, which turns once a frame after either has fired.
    bool paired = false;
    if (input.buttons[kShipPairedA] && cooldown[kCooldownPairedA] == 0) {
        // With the toggle at 0 this group fires points 8 and 10 and the other 6 and 12; at 1 they
        // are 9 and 11, and 7 and 13.
        for (int point : kPairedA[pairToggle & 1])
            fireGun(point);
        cooldown[kCooldownPairedA] = kGunCooldown;
        paired = true;
    }
    if (input.buttons[kShipPairedB] && cooldown[kCooldownPairedB] == 0) {
        for (int point : kPairedB[pairToggle & 1])
            fireGun(point);
        cooldown[kCooldownPairedB] = kGunCooldown;
        paired = true;
    }
    if (paired)
        pairToggle = uint8_t(pairToggle ^ 1);
    if (input.buttons[kShipSalvo] && cooldown[kCooldownSalvo] == 0) {
        Mesh* mesh = SalvoMesh(type);
        // All rounds leave in one frame: 20 from each of two launchers, 40 missiles when both
        // exist.
        for (int round = 0; round < kSalvoRounds; ++round) {
            for (int point : kLaunchers) {
                if (ModelNode* n = weaponPoints[point])
                    FireMissile(lockTarget, n->world, team, mesh);
            }
        }
        cooldown[kCooldownSalvo] = kSalvoCooldown;
    }
}

void Battleship::Move(float climb) {
    // Multiplying on the left moves the ship along its own axes, so moveAxis turns with the hull.
    // The climb below is added to world height instead.
    model.world =
        plat::math::MatrixTranslation(moveAxis.x * speed, moveAxis.y * speed, moveAxis.z * speed) * model.world;
    model.world.m[3][1] += climb;
    model.RotateYKeepPosition(drift[1]);
    // The hull's animation plays at the lower channel's pace; the turrets keep what their aim gave them.
    for (AnimationTrack& t : model.tracks) {
        t.speed = channelState[0].speed;
        t.loop = channelState[0].animeLoop;
    }
    // The clock is about to return to 0, so start times shift by the same amount: an event due at
    // 32 with the clock at 30 is then due at 2.
    for (ModelEvent* e = model.events.First(); !model.events.IsEnd(e); e = e->next)
        e->startTime -= model.clock;
    model.clock = 0;
    model.AdvanceAnimation(1);
    model.UpdatePose();
    // Steer writes the yaw rate afresh on normal frames, so for yaw the decay shows only while
    // overheated.
    for (float& d : drift)
        d *= kDriftDecay;
}

// Turns the turret toward the target by at most yawStep degrees, then tilts the gun by at most
// pitchStep. Both angles are measured in the node's own axes and applied to its local matrix, so
// the hull's turning needs no separate correction.
void Battleship::AimTurret(Combatant* target, ModelNode* turret, float yawStep, float unused, ModelNode* gun,
                           float pitchStep, float limitA, float limitB) {
    (void)unused;
    const Mat4* aim = target ? target->TargetMatrix() : nullptr;
    if (!aim || !turret)
        return;
    const Vec3 at = plat::math::RowVec3(*aim, 3);
    const Vec3 r = at - plat::math::RowVec3(turret->world, 3);
    // The bearing in the turret's plane, from the whole offset (a far target is not pulled toward 45 degrees).
    const Vec3 bearing = plat::math::Normalize(Vec3{plat::math::Dot(r, plat::math::RowVec3(turret->world, 0)), 0,
                                                    plat::math::Dot(r, plat::math::RowVec3(turret->world, 2))});
    // Rounding can carry a unit vector's part just past 1, where acos has no result.
    const float t = std::clamp(bearing.z, -1.0f, 1.0f);
    // At 1 the turret already points at the target; at -1 the target is straight behind and
    // neither side is nearer.
    if (t > -1 && t < 1) {
        const float step = std::min(std::acos(t) * 57.29578f, yawStep);
        const float degrees = bearing.x > 0 ? step : -step;
        turret->local = plat::math::MatrixRotationY(degrees * 0.017453292f) * turret->local;
    }
    // The gun tilts only once the target is within about 45 degrees of the turret's front, as
    // measured before this frame's turn.
    if (!gun || t < 0.707106f)
        return;
    const Vec3 g = at - plat::math::RowVec3(gun->world, 3);
    const Vec3 elevation = plat::math::Normalize(Vec3{0, plat::math::Dot(g, plat::math::RowVec3(gun->world, 1)),
                                                      plat::math::Dot(g, plat::math::RowVec3(gun->world, 2))});
    const float p = std::clamp(elevation.z, -1.0f, 1.0f);
    if (!(p > -1 && p < 1))
        return;
    const float step = std::min(std::acos(p) * 57.29578f, pitchStep) * 0.017453292f;
    // Height of the gun's forward axis in its parent's space, which stands for its tilt. limitA
    // bounds it below and limitB above. They are checked before the step, so the gun can pass a
    // limit by up to one step.
    const float forwardY = gun->local.m[2][1];
    // (0, 0, 1) x elevation has x = -elevation.y: a target below the gun's line turns it down.
    if (plat::math::Cross(Vec3{0, 0, 1}, elevation).x > 0) {
        if (forwardY >= limitA)
            gun->local = plat::math::MatrixRotationX(step) * gun->local;
    } else if (forwardY < limitB) {
        gun->local = plat::math::MatrixRotationX(-step) * gun->local;
    }
}

void Battleship::EmitExhaust(int32_t burner, float size) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || burner < 0 || burner >= kShipBurners || !burnerNodes[burner])
        return;
    LaunchBurnerFlames(*scene, burnerNodes[burner], size, this, kFlameAlongPlusZ);
}
