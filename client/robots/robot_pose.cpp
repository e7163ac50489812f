// One frame of movement and posing: velocity, gravity and drag, the turn, both models posed, the bends of the lower
// body, upper body, arms and head toward the target, the boosters and the lock-on warning; and the two direction
// operations the states use.
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using Mat = plat::math::Matrix;
using plat::math::Quaternion;
using plat::math::Vec3;

namespace {

// Taken from velocity.y on each UpdatePose while it is above kTerminalFall. From rest, with no
// other force and a vfMulti of 1, the fall passes -0.8 on the 62nd call and stops growing at about
// -0.806.
constexpr float kGravity = 0.013f;
constexpr float kTerminalFall = -0.8f;
constexpr float kAirDrag = 0.95f;
constexpr float kGroundDrag = 0.9f;
constexpr float kTiltDecay = 0.95f;
constexpr float kRampStep = 0.1f;
constexpr float kHeadRampStep = 0.142f;
// A first limit of this size or more is a command and not an angle: the aim holds its last stored
// rotation instead of following the target.
constexpr float kFrozenLimit = 999.0f;
constexpr float kFallOutHeight = -20.0f;
constexpr float kResetHeight = 10.0f;
constexpr float kHeadFacingAhead = 0.1745f;
constexpr float kHeadTurnLimit = 1.3962634f;
constexpr float kWarningCone = 0.707106f;
constexpr int32_t kBurnerFrameStep = 4;

float Radians(float degrees) {
    return degrees * 0.017453292f;
}

Vec3 Flat(const Vec3& v) {
    return plat::math::Normalize(Vec3{v.x, 0, v.z});
}

Vec3 RowOf(const Mat& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// The matrix's rotation part times r, with its position kept.
void RotateInPlace(Mat* m, const Mat& r) {
    Mat rotation = *m;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0;
    Mat out = rotation * r;
    out.m[3][0] = m->m[3][0];
    out.m[3][1] = m->m[3][1];
    out.m[3][2] = m->m[3][2];
    *m = out;
}

// Turns a world direction into the axes of the given matrix; its position plays no part. A matrix
// without an inverse gives the vector back in world axes.
Vec3 IntoFrame(const Vec3& v, const Mat& world) {
    Mat inverse;
    if (!plat::math::MatrixInverse(&inverse, world))
        return v;
    return plat::math::TransformNormal(v, inverse);
}

} // namespace

// Gives the pitch bend for one body part in three phases. While on, it follows the facing and
// eases in through the ramp; with a frozen limit it repeats the stored rotation; once off, it
// fades the stored rotation out. bent turns false when the fade has finished.
Quaternion Robot::BendQuaternion(uint8_t on, const float limits[2], int ramp, int quaternion, bool* bent) {
    float& r = aimRamps[ramp];
    Quaternion& stored = aimQuaternions[quaternion];
    *bent = true;
    if (on && limits[0] < kFrozenLimit) {
        const Vec3 flat = Flat(facing);
        // The cosine of the facing's pitch. Facing (0, -0.5, 0.866) flattens to (0, 0, 1) and
        // gives 0.866, or 30 degrees; with a full ramp and limits[0] of 20 the bend is 20.
        // Downward facings use limits[0], upward ones limits[1].
        const float c = plat::math::Dot(flat, facing);
        Quaternion q;
        if (c > -1 && c < 1) {
            const float angle = std::acos(c) * r;
            if (facing.y < 0)
                q = plat::math::QuaternionRotationAxis(right, std::min(angle, Radians(limits[0])));
            else
                q = plat::math::QuaternionRotationAxis(right, -std::min(angle, Radians(limits[1])));
        }
        q = plat::math::QuaternionNormalize(q);
        stored = q;
        r = std::min(1.0f, r + kRampStep);
        return q;
    }
    if (on)
        return stored;
    if (r > 0) {
        // The stored rotation is left alone while the ramp falls, so the part returns along the
        // same arc, in about ten frames from a full ramp.
        r = std::max(0.0f, r - kRampStep);
        return plat::math::QuaternionSlerp(Quaternion{}, stored, r);
    }
    *bent = false;
    return Quaternion{};
}

void Robot::UpdatePose(float yawDegrees) {
    const ScriptEvent& c0 = channelState[0];
    const ScriptEvent& c1 = channelState[1];
    // Saved before anything moves, so previous holds the matrices of the last frame.
    lowerModel.previous = lowerModel.world;
    upperModel.previous = upperModel.world;

    // Order matters: vfMulti comes last and so scales this frame's force and gravity too. A
    // vfMulti of 0 stops the unit's velocity completely.
    velocity += Vec3{c0.force[0], c0.force[1], c0.force[2]};
    if (velocity.y > kTerminalFall && c0.gvEnable == 1)
        velocity.y -= kGravity;
    if (groundState == 1) {
        velocity.x *= kAirDrag;
        velocity.z *= kAirDrag;
    } else if (groundState == 0) {
        velocity.x *= kGroundDrag;
        velocity.z *= kGroundDrag;
    }
    velocity *= c0.vfMulti;
    if (invulnerableFrames > 0)
        --invulnerableFrames;
    if (flashFrames > 0)
        --flashFrames;

    // The turn toward the facing is limited to shotTurnAng degrees a frame, while yawDegrees is
    // added on top without a limit.
    const float turn = TurnToward(Flat(facing), c0.shotTurnAng) + yawDegrees;
    ScriptEvent& moving = channelState[0];
    // Damping is written back into the channel state, so a move fades over frames until a record
    // sets it again. With damping 0.9, a move of 1.0 acts as 0.9 on the first frame and 0.81 on
    // the second.
    for (float& m : moving.move)
        m *= damping;
    // move[0] steers the dash and does not shift the unit sideways. With the dash at (0, 0, 1),
    // right at (1, 0, 0) and move[0] at 0.1, the new direction is about (0.0995, 0, 0.995);
    // move[2] alone sets the distance.
    const Vec3 sum = dashDirection + right * moving.move[0];
    // Directions that cancel out leave the dash along the facing, the same on every client.
    dashDirection = plat::math::LengthSq(sum) > 0 ? plat::math::Normalize(sum) : Flat(facing);
    const Vec3 step = dashDirection * moving.move[2];

    Mat& world = lowerModel.world;
    // With the rotation on the left, the unit turns about its own position and the translation row
    // stays as it was.
    world = plat::math::MatrixRotationY(Radians(turn)) * world;
    world.m[3][0] += step.x + velocity.x;
    world.m[3][1] += step.y + velocity.y;
    world.m[3][2] += step.z + velocity.z;
    if (world.m[3][1] < kFallOutHeight)
        world.m[3][1] = kResetHeight;

    // Both models share one node tree. The lower pass leaves out the body's branch, which the
    // upper model poses further down with its own animation.
    if (bodyNode)
        bodyNode->animationMode = kNodeSkipped;
    lowerModel.UpdatePose();

    bool bent = false;
    const Quaternion lower = BendQuaternion(c0.lockBodyDown, c1.bodyDownLimits, kRampLower, kAimLower, &bent);
    dashTilt[0] *= kTiltDecay;
    dashTilt[1] *= kTiltDecay;
    if (lowerBodyNode) {
        const Mat& rootWorld = lowerModel.root ? lowerModel.root->world : world;
        // The tilt axes are the root's z and x directions in world space, which fits
        // RotateInPlace: it multiplies on the right and so turns about world axes.
        const Mat r1 = plat::math::MatrixRotationAxis(RowOf(rootWorld, 2), Radians(dashTilt[0]));
        const Mat r2 = plat::math::MatrixRotationAxis(RowOf(rootWorld, 0), Radians(dashTilt[1]));
        RotateInPlace(&lowerBodyNode->world, plat::math::MatrixRotationQuaternion(lower) * r1 * r2);
        lowerModel.UpdateNodeWorld(lowerBodyNode);
    }

    if (bodyNode) {
        bodyNode->animationMode = kNodeAnimated;
        // The lower body must have its bend and tilt by now, because its matrix is the parent of
        // the whole upper branch.
        upperModel.UpdatePoseSubtree(bodyNode, lowerBodyNode ? lowerBodyNode->world : world);
        const Quaternion upper = BendQuaternion(c1.lockBodyUp, c1.bodyUpLimits, kRampUpper, kAimUpper, &bent);
        if (bent) {
            RotateInPlace(&bodyNode->world, plat::math::MatrixRotationQuaternion(upper));
            lowerModel.UpdateNodeWorld(bodyNode);
        }
    }
    ApplyArmAim(1);
    ApplyArmAim(2);
    ApplyHeadAim();

    // Taken after every bend, so the inverses match the final pose of this frame.
    if (lowerBodyNode)
        plat::math::MatrixInverse(&lowerBodyInverse, lowerBodyNode->world);
    if (bodyNode)
        plat::math::MatrixInverse(&bodyInverse, bodyNode->world);
    PlaceBurners();
    WarnTarget();
}

// Swings arm 1 or 2 about its own z axis toward the lock target, or along the facing without one.
// It follows, holds or fades as BendQuaternion does, and leaves the animated arm alone once the
// ramp is 0.
void Robot::ApplyArmAim(int k) {
    ModelNode* arm = attackArmNodes[k - 1];
    const ScriptEvent& c1 = channelState[1];
    const uint8_t on = k == 1 ? c1.lockArm1 : c1.lockArm2;
    const float* limits = k == 1 ? c1.arm1Limits : c1.arm2Limits;
    float& ramp = aimRamps[k == 1 ? kRampArm1 : kRampArm2];
    Quaternion& stored = aimQuaternions[k == 1 ? kAimArm1 : kAimArm2];
    if (!arm)
        return;
    Quaternion q;
    if (on == 1 && limits[0] < kFrozenLimit) {
        const Vec3 armPosition = RowOf(arm->world, 3);
        Vec3 direction = facing;
        if (lockTarget) {
            if (const Mat* body = lockTarget->TargetMatrix())
                direction = RowOf(*body, 3) - armPosition;
        }
        Vec3 v = IntoFrame(direction, arm->world);
        v.z = 0;
        v = plat::math::Normalize(v);
        // An unbent arm points along its own -y. A direction of (0.5, -0.866, 0) gives 0.866, so
        // 30 degrees about +z, cut to limits[1]; a direction with negative x turns the other way
        // under limits[0].
        const float c = -v.y;
        if (c > -1 && c < 1) {
            const float angle = std::acos(c) * ramp;
            if (v.x > 0)
                q = plat::math::QuaternionRotationAxis({0, 0, 1}, std::min(angle, Radians(limits[1])));
            else
                q = plat::math::QuaternionRotationAxis({0, 0, -1}, std::min(angle, Radians(limits[0])));
        }
        q = plat::math::QuaternionNormalize(q);
        stored = q;
        ramp = std::min(1.0f, ramp + kRampStep);
    } else if (on == 1) {
        q = stored;
    } else if (ramp > 0) {
        ramp = std::max(0.0f, ramp - kRampStep);
        q = plat::math::QuaternionSlerp(Quaternion{}, stored, ramp);
    } else {
        return;
    }
    // The rotation is on the left, so it acts in the arm's own axes and keeps the shoulder
    // position.
    arm->world = plat::math::MatrixRotationQuaternion(q) * arm->world;
    lowerModel.UpdateNodeWorld(arm);
}

void Robot::ApplyHeadAim() {
    if (!headNode)
        return;
    float& ramp = aimRamps[kRampHead];
    Quaternion& stored = aimQuaternions[kAimHead];
    const Vec3 inBody = bodyNode ? IntoFrame(facing, bodyNode->world) : facing;
    Quaternion q;
    // For a facing of unit length this means within about 80 degrees of the body's forward axis.
    // Past that, or without a target, the head eases back to its animated pose.
    if (inBody.z > kHeadFacingAhead && lockTarget) {
        Vec3 h = IntoFrame(facing, headNode->world);
        h.y = 0;
        h = plat::math::Normalize(h);
        const float full = std::acos(std::clamp(h.z, -1.0f, 1.0f));
        float angle = full * ramp;
        if (h.x < 0)
            angle = -angle;
        // A turn of more than 80 degrees is dropped, not cut to the limit. The unramped angle is
        // tested, so the head does not start on a turn it would have to give up halfway.
        if (full > kHeadTurnLimit)
            angle = 0;
        q = plat::math::QuaternionRotationAxis({0, 1, 0}, angle);
        stored = q;
        ramp = std::min(1.0f, ramp + kHeadRampStep);
    } else {
        ramp = std::max(0.0f, ramp - kRampStep);
        q = plat::math::QuaternionSlerp(Quaternion{}, stored, ramp);
    }
    headNode->world = plat::math::MatrixRotationQuaternion(q) * headNode->world;
    lowerModel.UpdateNodeWorld(headNode);
}

void Robot::PlaceBurners() {
    if (stateFrames % kBurnerFrameStep != 0)
        return;
    const ScriptEvent& c0 = channelState[0];
    const ScriptEvent& c1 = channelState[1];
    for (int i = 0; i < kEventBurners; ++i) {
        // Value 1 lights the burner from either channel, 3 from channel 0 alone and 2 from channel
        // 1 alone.
        if (c0.burner[i] == 1 || c0.burner[i] == 3 || c1.burner[i] == 1 || c1.burner[i] == 2)
            UpdateBurners(i, burnerSizes[i]);
    }
}

// Tells a locked robot from which of four sides it is being targeted. The result is written into
// the target's own fields, with kind 2 while this unit has an attack mode and 1 otherwise.
void Robot::WarnTarget() {
    if (!lockTarget || lockTarget->Kind() != kKindRobot || !lowerBodyNode)
        return;
    const Mat* body = lockTarget->TargetMatrix();
    if (!body)
        return;
    Robot* target = static_cast<Robot*>(lockTarget);
    const Vec3 n = plat::math::Normalize(RowOf(lowerBodyNode->world, 3) - RowOf(*body, 3));
    // The direction from the target to this unit, measured along the target's right and facing
    // with height dropped. A result of (-1, 0) is its left, slot 0; (0.6, 0.8) is ahead, slot 1;
    // (0, -1) is behind, slot 3.
    const Vec3 side =
        plat::math::Normalize(Vec3{plat::math::Dot(n, target->right), 0, plat::math::Dot(n, target->facing)});
    const float x = side.x, z = side.z;
    int e = 3;
    if (-kWarningCone < z && z < kWarningCone && x <= 0)
        e = 0;
    else if (-kWarningCone < x && x < kWarningCone && z >= 0)
        e = 1;
    else if (-kWarningCone < z && z < kWarningCone && x > 0)
        e = 2;
    target->warningFrames[e] = 2;
    target->warningKind[e] = attackMode != 0 ? 2 : 1;
}

// Returns the degrees to turn toward a world direction, positive toward the model's +x, and turns
// nothing itself. A zero direction gives 0, so WantedDirection's neutral result means no turn.
float Robot::TurnToward(const Vec3& direction, float maxDegrees) {
    if (plat::math::LengthSq(direction) == 0)
        return 0;
    const Vec3 v = plat::math::Normalize(IntoFrame(direction, lowerModel.world));
    float t = std::asin(std::clamp(v.x, -1.0f, 1.0f)) * 57.29578f;
    if (v.z < 0) {
        if (t > 0)
            t += 90;
        else if (t < 0)
            t -= 90;
        else
            t = 180;
    }
    // A negative limit from a script gives a defined result instead of an empty range.
    if (t > maxDegrees)
        t = maxDegrees;
    // Tested after the upper limit, so this one decides when the two cross: a maxDegrees of -5
    // gives 5 whatever the angle was.
    if (t < -maxDegrees)
        t = -maxDegrees;
    return t;
}

// Reads the input as number pad digits relative to the unit: 8 is ahead, 6 right and 9 between
// them. Diagonals are normalized to the same length as straight directions, and any other digit
// gives a zero vector.
Vec3 Robot::WantedDirection() const {
    Vec3 v;
    switch (input.direction) {
    case 8:
        v = facing;
        break;
    case 2:
        v = -facing;
        break;
    case 6:
        v = right;
        break;
    case 4:
        v = -right;
        break;
    case 9:
        v = facing + right;
        break;
    case 7:
        v = facing - right;
        break;
    case 3:
        v = right - facing;
        break;
    case 1:
        v = -facing - right;
        break;
    default:
        return {};
    }
    return Flat(v);
}
