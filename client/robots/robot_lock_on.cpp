// Lock-on: switching targets with the target-change button, automatic acquisition, dropping a target that is out
// of range or out of the fight; then the aim that turns the facing toward the target.
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using plat::math::Vec3;

namespace {

// Chooses the unit this robot is locked onto and swings its facing toward it. UpdateLockOn settles
// lockTarget, UpdateAim turns facing and toTarget from it, and UpdateRightVector derives right
// from the new facing, so each relies on the result of the one before. Without a target, UpdateAim
// leaves the facing as it is.
constexpr float kNearRange = 10.0f;
constexpr float kMiddleRange = 50.0f;
constexpr uint8_t kRetargetAttackerFrames = 20;
constexpr uint8_t kLockOffToggleFrames = 40;
constexpr float kSteepAim = 0.785398f;
constexpr float kMaxAimTurn = 8.0f;
constexpr float kPushBackFacing = -0.99984f;
constexpr float kPushBackSpeed = 0.05f;

Vec3 BodyPosition(const plat::math::Matrix& m) {
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

} // namespace

void Robot::LevelFacing() {
    facing.y = 0;
    // A facing that was purely vertical has nothing left once y is cleared; z = 1 gives Normalize
    // a usable direction.
    if (plat::math::LengthSq(facing) == 0)
        facing.z = 1;
    facing = plat::math::Normalize(facing);
    // With no target, toTarget points 20 units straight ahead.
    toTarget = facing * 20.0f;
    right = {facing.z, 0, -facing.x};
}

void Robot::DropTarget() {
    lockTarget = nullptr;
    LevelFacing();
}

void Robot::UpdateLockOn() {
    BattleScene* scene = CurrentBattleScene();
    // The latch is 0 while the button is up, 1 on the frame of the press, and then counts the
    // frames held.
    uint8_t& latch = Latch(kButtonTarget);
    if (Held(kButtonTarget)) {
        if (latch == 0) {
            lockOff = 0;
            latch = 1;
            const uint8_t d = input.direction;
            // The stick chooses the search range: codes 7 to 9 use the full lock distance, 1 to 3
            // use 10, and the rest use 50.
            const float range = (d >= 7 && d <= 9) ? lockDistance : (d >= 1 && d <= 3) ? kNearRange : kMiddleRange;
            if (lockTarget) {
                // If no other unit qualifies, the current target stays.
                if (Combatant* next = NextEligible(lockTarget, range))
                    lockTarget = next;
            }
        } else {
            // Held on and on, the count stays at its top instead of wrapping into a new press.
            if (latch < 255)
                ++latch;
            // The count passes 20 and 40 once per hold, so each of these actions happens once
            // until the button is released.
            if (latch == kRetargetAttackerFrames && lockTarget) {
                if (Combatant* attacker = NextTargetingMe(lockTarget))
                    lockTarget = attacker;
            } else if (latch == kLockOffToggleFrames) {
                // The press set lockOff to 0, so this normally makes it 1: the target is dropped
                // below and none is acquired until the next press.
                lockOff = uint8_t(1 - lockOff);
            }
        }
    } else {
        latch = 0;
    }

    if (!lockTarget && lockOff == 0 && scene)
        lockTarget = FirstEligible(lockDistance);
    if (lockOff == 1 && lockTarget)
        DropTarget();
    if (lockTarget) {
        Combatant* t = lockTarget;
        const plat::math::Matrix* theirs = t->TargetMatrix();
        const plat::math::Matrix* mine = TargetMatrix();
        const bool fighting = t->lifeState == kLifeAlive || t->lifeState == kLifeDying;
        // Both matrices are tested before they are read. A target chosen earlier in this call goes
        // through the same checks, and a dying one may stay locked.
        const bool inRange =
            theirs && mine && plat::math::Length(BodyPosition(*theirs) - BodyPosition(*mine)) <= lockDistance;
        if (!theirs || !fighting || !inRange || t->removed)
            DropTarget();
    }
}

void Robot::UpdateAim() {
    if (!lockTarget)
        return;
    const plat::math::Matrix* theirs = lockTarget->TargetMatrix();
    if (!theirs)
        return;
    const Vec3 from = lowerBodyNode ? BodyPosition(lowerBodyNode->world) : Position();
    Vec3 d = BodyPosition(*theirs) - from;
    const float distance = plat::math::Length(d);
    // Two units at one point give no direction to aim along.
    if (!(distance > 0))
        return;
    Vec3 u = d / distance;
    aimLimited = 0;
    if (u.y > kSteepAim && u.y < 1) {
        const Vec3 flat = plat::math::Normalize(Vec3{u.x, 0, u.z});
        // The two unit vectors are at right angles, so their cosine and sine weights give a unit
        // vector again, and d keeps the true distance.
        u = Vec3{0, 1, 0} * std::cos(kSteepAim) + flat * std::sin(kSteepAim);
        d = u * distance;
        aimLimited = 1;
    }
    const float c = plat::math::Dot(u, facing);
    // Facing exactly along or against the aim leaves no rotation axis, and acos needs a value
    // within -1 to 1, so those cases take the aim directly.
    if (c > -1 && c < 1) {
        // At most 8 degrees per call: a target 30 degrees away takes turns of 8, 8, 8 and 6.
        const float degrees = std::min(std::acos(c) * 57.29578f, kMaxAimTurn);
        const Vec3 axis = plat::math::Cross(facing, u);
        facing = plat::math::Normalize(
            plat::math::TransformNormal(facing, plat::math::MatrixRotationAxis(axis, degrees * 0.017453292f)));
        toTarget = facing * distance;
    } else {
        facing = u;
        toTarget = d;
    }
}

void Robot::UpdateRightVector() {
    const Vec3 r{facing.z, 0, -facing.x};
    // A vertical facing has no level part, so the world x axis stands in.
    right = plat::math::LengthSq(r) > 0 ? plat::math::Normalize(r) : Vec3{1, 0, 0};
    // Within about one degree of straight down, each call takes 0.05 off the velocity along the
    // level part of the facing, pushing the robot backward.
    if (facing.y < kPushBackFacing) {
        const Vec3 flat = plat::math::Normalize(Vec3{facing.x, 0, facing.z});
        velocity -= flat * kPushBackSpeed;
    }
}
