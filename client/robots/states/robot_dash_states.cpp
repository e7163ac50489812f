// Step dash, boost dash and free-flight dash: short bursts along a body direction, long flights that steer toward
// the held direction, and the free flight that pitches and rolls. All drain boost and leave dust near the ground.
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/robots/robot_effects.h"
#include "client/robots/robot_turns.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using plat::math::Vec3;

namespace {

constexpr uint8_t kCodeStepDash = 1;
constexpr uint8_t kCodeBoostDash = 7;
constexpr int kDashSequence = 4;
constexpr int32_t kMotionStepLeft = 9;
constexpr int32_t kMotionStepRight = 10;
constexpr int32_t kMotionStepFront = 11;
constexpr int32_t kMotionStepBack = 12;
constexpr int32_t kMotionBoostDashEnd = 24;
constexpr int32_t kMotionFreeFlight = 25;
constexpr int32_t kMotionFreeFlightEnd = 26;
constexpr int32_t kMotionDashSubBase = 109;   // + k: sub weapon k fired from a boost dash
constexpr int32_t kMotionFlightSubBase = 115; // + k: from free flight
constexpr int32_t kDashPoses = 106;
constexpr int32_t kFlightPoses = 113;
// A little under the cosine of 45 degrees (about 0.7071), so a level dash halfway between two body
// axes still passes and can't fall between the candidates.
constexpr float kStepPass = 0.7f;
constexpr int32_t kStepCost = 4;
constexpr int32_t kDashCost = 5;
constexpr int32_t kStepJumpCost = 80;
constexpr int32_t kStepHeldFrames = 15;
constexpr int32_t kStepLongest = 60;
constexpr float kStepForward = 0.3f;
constexpr float kKeepDistance = 6.0f;
constexpr float kKeepDistanceMost = 0.4f;
constexpr float kStepBodyTurn = 3.0f;
constexpr float kStepDustHeight = 0.1f;
constexpr float kDashDustHeight = 2.0f;
constexpr float kFlatToTarget = 30.0f;
constexpr int32_t kDashQuickTurnFrames = 10;
constexpr float kDashQuickTurn = 15.0f;
constexpr int32_t kDashReleaseFrames = 30;
constexpr int32_t kDashButtonFrames = 5; // buttons act from the frame after this one
constexpr int32_t kFlightButtonFrames = 20;
constexpr int32_t kFlightRollFrames = 10;
constexpr float kFlightTurn = 2.0f;
constexpr float kFlightPitchStep = 2.0f;
constexpr float kFlightPitchLift = -0.02f;
constexpr float kFlightRollStep = 2.5f;
constexpr float kFlightRollGuardLimit = 30.0f;
constexpr float kFlightRollLimit = 60.0f;
constexpr int32_t kChargeFrames = 60;
constexpr int32_t kChargeCost = 2000;

// One step direction's candidates: the body direction tested, the motion it gives and the quarter kept.
struct StepChoice {
    int8_t forward; // +1 forward, -1 backward, 0 a side
    int8_t side;    // +1 right, -1 left, 0 forward or backward
    int32_t motion;
    uint8_t quarter;
};

// The quarter is the heading the body turns to, as StateStepDash reads it: 0 is -right, 1 facing,
// 2 right, 3 -facing. For key 8 along the body's right side it is 0, since a body whose right
// points along facing looks along -right. Row order settles which motion wins when two directions
// pass. Codes other than 8, 4, 6 and 2 give null.
const StepChoice* StepChoices(int32_t d) {
    static const StepChoice up[4] = {{1, 0, kMotionStepFront, 1},
                                     {-1, 0, kMotionStepBack, 3},
                                     {0, 1, kMotionStepRight, 0},
                                     {0, -1, kMotionStepLeft, 2}};
    static const StepChoice left[4] = {{0, -1, kMotionStepLeft, 1},
                                       {0, 1, kMotionStepRight, 3},
                                       {1, 0, kMotionStepFront, 0},
                                       {-1, 0, kMotionStepBack, 2}};
    static const StepChoice right[4] = {{0, 1, kMotionStepRight, 1},
                                        {0, -1, kMotionStepLeft, 3},
                                        {1, 0, kMotionStepFront, 2},
                                        {-1, 0, kMotionStepBack, 0}};
    static const StepChoice down[4] = {{-1, 0, kMotionStepBack, 1},
                                       {1, 0, kMotionStepFront, 3},
                                       {0, 1, kMotionStepRight, 2},
                                       {0, -1, kMotionStepLeft, 0}};
    switch (d) {
    case 8:
        return up;
    case 4:
        return left;
    case 6:
        return right;
    case 2:
        return down;
    default:
        return nullptr;
    }
}

// The direction a keypad code asks of a dash, or the present dash direction for 5 and anything else.
Vec3 DashWanted(const Robot& r, uint8_t d) {
    const Vec3& f = r.facing;
    const Vec3& rt = r.right;
    switch (d) {
    case 6:
        return rt;
    case 4:
        return -rt;
    case 8:
        return f;
    case 2:
        return -f;
    case 7:
        return f - rt;
    case 9:
        return f + rt;
    case 1:
        return -f - rt;
    case 3:
        return rt - f;
    default:
        return r.dashDirection;
    }
}

} // namespace

// The motion depends on how the body stands, not on the key alone: dashDirection is measured
// against the lower model's axes and the first candidate that passes starts StateStepDash.
// dashDirection is only read here, so it must already hold the step's direction. stepDash[0] is
// written even when no candidate passes and no state starts.
void Robot::StartStepDash(int32_t direction) {
    stepDash[0] = uint8_t(direction);
    const StepChoice* choices = StepChoices(direction);
    if (!choices)
        return;
    const Vec3 forward = plat::math::Normalize(ForwardAxis(lowerModel.world));
    const Vec3 side = plat::math::Normalize(RightAxis(lowerModel.world));
    for (int i = 0; i < 4; ++i) {
        const StepChoice& c = choices[i];
        const Vec3 body = forward * float(c.forward) + side * float(c.side);
        const float dot = std::clamp(plat::math::Dot(dashDirection, body), -1.0f, 1.0f);
        if (dot < kStepPass)
            continue;
        stepDash[1] = c.quarter;
        ChangeState(c.motion, 5, 1, 0, 1.0f, 1, &Robot::StateStepDash);
        return;
    }
}

void Robot::TrailDust(float spread) {
    LaunchTrailDust(CurrentBattleScene(), Position(), groundDistance, spread, 0.04f);
}

// Pays for the frame, tests for an end or a jump, rebuilds the direction, turns the body and last
// looks at other actions. Through frame 15 neither a released direction nor the jump button cuts
// the step short.
void Robot::StateStepDash() {
    stateCode = kCodeStepDash;
    DownTick();
    // A gauge that can't pay 4 is emptied and the count pushed to 61, past the longest step, so
    // the end test below passes in this same frame. A gauge of exactly 4 still pays.
    if (boost - kStepCost < 0) {
        boost = 0;
        stateFrames = kStepLongest + 1;
    } else {
        AddBoost(-kStepCost);
    }
    AddEnergy(1);
    ClearEndFlag();
    if (groundDistance < kStepDustHeight && stateFrames % 2 == 0)
        TrailDust(0.08f);

    const uint8_t d = input.direction;
    if (stateFrames > kStepHeldFrames) {
        // Changing to another direction ends the step just as letting go does; the player must
        // keep the key that started it.
        if (d == kDirectionNeutral || d != stepDash[0] || stateFrames > kStepLongest) {
            if (groundState == 1) {
                GoTo(&Robot::StateFall, kMotionFall, 10, 0.95f, Free());
                UpdatePose(0);
                return;
            }
            // On the ground the landing takes over from the next frame; this one runs on.
            if (attackMode != 0)
                GoTo(&Robot::StateLanding, kMotionLanding, 8, 0.9f, 0);
            else
                GoTo(&Robot::StateLandingShort, kMotionStop, 8, 0.92f, 1);
        }
        // This comes after the landing choice, so on the ground a held jump can still replace a
        // landing picked a moment ago. A step that ran out of boost can't do so, as its gauge is 0
        // and the jump needs 80.
        if (Held(kButtonJump) && attackMode == 0 && boost >= kStepJumpCost) {
            AddBoost(-kStepJumpCost);
            if (groundDistance < kStepDustHeight)
                GoTo(&Robot::StateJumpSquat, kMotionJumpSquat, 5, 0.9f, 1);
            else
                GoTo(&Robot::StateAir, kMotionJumpRise, 2, 1.0f, 1);
            StopBurnerSound();
            UpdatePose(0);
            return;
        }
    }

    // Rebuilt from the present facing and right rather than kept from the start, so the path bends
    // as the robot's facing turns.
    switch (stepDash[0]) {
    case 6:
        dashDirection = right;
        break;
    case 4:
        dashDirection = -right;
        break;
    case 8:
        dashDirection = facing;
        break;
    case 2:
        dashDirection = -facing;
        break;
    default:
        break;
    }
    // Matters for side steps, which lean about 17 degrees toward facing (0.3 forward for 1
    // sideways). A forward or backward step keeps its direction once normalized.
    dashDirection += facing * kStepForward;
    if (lockTarget && lowerBodyNode) {
        if (const plat::math::Matrix* body = lockTarget->TargetMatrix()) {
            const float distance =
                plat::math::Length(plat::math::RowVec3(lowerBodyNode->world, 3) - plat::math::RowVec3(*body, 3));
            // Within 6 units of the target the forward lean is taken back. At distance 5.8 a side
            // step keeps 0.1 of its 0.3; at 5.6 or nearer it gets -0.1 and drifts away. A forward
            // step still goes forward, with 1.3 - 0.4 left before normalizing.
            if (distance <= kKeepDistance)
                dashDirection -= facing * std::min(kKeepDistance - distance, kKeepDistanceMost);
        }
    }
    // Flattened before the normalize, so a step on the ground keeps unit length along the ground.
    if (groundState != 1)
        dashDirection.y = 0;
    dashDirection = plat::math::Normalize(dashDirection);

    float t = 0;
    {
        Vec3 v;
        // The body turns toward the quarter picked at the start, so that the chosen step motion
        // keeps matching the direction of travel.
        switch (stepDash[1]) {
        case 0:
            v = -right;
            break;
        case 1:
            v = facing;
            break;
        case 2:
            v = right;
            break;
        default:
            v = -facing;
            break;
        }
        v.y = 0;
        v = plat::math::Normalize(v);
        const Vec3 b = plat::math::Normalize(ForwardAxis(lowerModel.world));
        bool turned = false;
        const Vec3 turnedBody = TurnVectorToward(b, v, kStepBodyTurn, &turned);
        if (turned) {
            const float c = std::clamp(plat::math::Dot(v, b), -1.0f, 1.0f);
            // Caps the turn at what is left: 10 degrees off asks for 3, 2 degrees off asks for 2,
            // so the body doesn't swing past its heading.
            const float angle = std::min(plat::math::ToDegrees(std::acos(c)), kStepBodyTurn);
            t = TurnToward(turnedBody, angle);
        }
    }

    // When this returns true, the frame ends with a turn of 0 and without counting; the turn
    // worked out above is dropped.
    if (ActionChecks(0, d)) {
        UpdatePose(0);
        return;
    }
    ++stateFrames;
    UpdatePose(t);
}

// Steps 1 to 4 of both boost-dash states: the dash sequence forgotten, the gauges, the dust and the free turn.
void Robot::DashFrameStart() {
    CommandMatch& dash = commandState[kDashSequence];
    dash.framesLeft = 0;
    dash.step = 0;
    dash.directionMatched = 0;
    dash.buttonsMatched = 0;
    DownTick();
    if (groundDistance < kDashDustHeight && stateFrames % 2 == 0)
        TrailDust(0.1f);
    // Paid without a test first. Both dash states call DashEnds later in the same frame, and it
    // ends the dash once the gauge is at 0 or below.
    AddBoost(-kDashCost);
    AddEnergy(1);
    FreeTurn(input.direction);
}

// Holding either jump or a direction keeps the dash going. An attack under way puts off the end by
// release, but not the end by a finished motion or an empty gauge.
bool Robot::DashEnds() const {
    return lowerEnded == 1 ||
           (!Held(kButtonJump) && input.direction == kDirectionNeutral && stateFrames > kDashReleaseFrames &&
            attackMode == 0) ||
           boost <= 0;
}

// Returns true when the caller should finish its frame. A fresh press counts even if an attack or
// a delay keeps the shot from starting. The latch is held at 0 through the first frames, so a
// button held since before a boost dash acts on frame 6.
bool Robot::DashShot() {
    uint8_t& latch = Latch(kButtonShot);
    if (Held(kButtonShot) && stateFrames > kDashButtonFrames) {
        if (latch != 0)
            return false;
        latch = 1;
        if (attackMode == 0 && channelState[1].attackDelay[0] == 0)
            StartDashArmShot();
        return true;
    }
    latch = 0;
    // A charge fires when the button comes up, never while it is still held through the dash's first frames.
    const int32_t held = holdFrames[kButtonShot - 1];
    if (Held(kButtonShot) || held < kChargeFrames || specialGauge < kChargeCost || attackMode != 0)
        return false;
    StartDashArmShot();
    // Whole levels only, limited by both time and gauge: 200 frames held gives 3, a gauge of 5000
    // gives 2, so the level is 2 and 1000 is left. The tests above make both quotients at least 1.
    chargeLevel = std::min(held / kChargeFrames, specialGauge / kChargeCost);
    specialGauge -= chargeLevel * kChargeCost;
    return true;
}

// Needs the three sub weapon buttons to have consecutive numbers. Their delays sit at indexes 2 to
// 4, after the shot's 0 and the saber's 1. Returns true only when a weapon starts.
bool Robot::DashSubWeapons(int32_t motionBase, int32_t poses) {
    for (int32_t k = 1; k <= 3; ++k) {
        const int button = kButtonSub1 + k - 1;
        uint8_t& latch = Latch(button);
        if (!Held(button) || stateFrames <= kDashButtonFrames) {
            latch = 0;
            continue;
        }
        if (latch != 0)
            continue;
        // Latched before the tests below, so a press refused for a delay, a running attack or a
        // motion without events is used up; the button must come up before it can try again.
        latch = 1;
        ScriptEvent* events = MotionEvents(motionBase + k);
        if (attackMode != 0 || channelState[1].attackDelay[k + 1] != 0 || !events)
            continue;
        ApplyScriptEvent(events, 0, 1);
        // Only the upper body is handed over; the lower body stays in its dash state, and
        // attackMode blocks further attacks meanwhile.
        attackMode = 1;
        upperAim = poses;
        upperHandler = &Robot::UpperBodyAim;
        upperEnded = 0;
        return true;
    }
    return false;
}

// Steers first, then tests in fixed order: end, shot, saber, guard, sub weapons. The first that
// acts ends the frame, so the later ones don't see their buttons that frame.
void Robot::StateBoostDash() {
    stateCode = kCodeBoostDash;
    DashFrameStart();
    const uint8_t d = input.direction;
    Vec3 v = DashWanted(*this, d);
    // Far from the target the dash stays level; within 30 units it may climb or dive along facing.
    if (plat::math::Length(toTarget) > kFlatToTarget)
        v.y = 0;
    v = plat::math::Normalize(v);
    // For the first 10 frames the dash can swing 15 degrees a frame. After that the limit grows
    // with the error: 0.5 when aligned, 2.5 at a right angle, 4.5 when reversed.
    const float limit =
        stateFrames < kDashQuickTurnFrames ? kDashQuickTurn : 2 * (1 - plat::math::Dot(v, dashDirection)) + 0.5f;
    dashDirection = TurnVectorToward(dashDirection, v, limit);
    const float t = TurnToward(dashDirection, 360);

    if (DashEnds()) {
        lowerEnded = 0;
        if (HasMotion(kMotionBoostDashEnd))
            ChangeState(kMotionBoostDashEnd, 10, 1, 15, 0.98f, 1, &Robot::StateFall);
        else
            ChangeState(kMotionFall, 30, 1, 15, 0.98f, 1, &Robot::StateFall);
        // A finished motion or an empty gauge can end the dash in the middle of an attack, so the
        // upper body's part is dropped too.
        attackMode = 0;
        upperHandler = nullptr;
        UpdatePose(t);
        return;
    }
    if (DashShot()) {
        UpdatePose(t);
        return;
    }
    // Unlike the shot, the saber has no waiting frames, and a latch already set on entry holds
    // until the button comes up.
    uint8_t& saber = Latch(kButtonSaber);
    if (Held(kButtonSaber)) {
        if (saber == 0) {
            saber = 1;
            if (attackMode == 0 && channelState[1].attackDelay[1] == 0) {
                chargeLevel = 0;
                StartMelee(d, 1);
                UpdatePose(t);
                return;
            }
        }
    } else {
        saber = 0;
    }
    uint8_t& guard = Latch(kButtonGuard);
    if (Held(kButtonGuard) && stateFrames > kDashButtonFrames) {
        if (guard == 0) {
            guard = 1;
            if (attackMode == 0 && HasMotion(kMotionFreeFlight)) {
                ChangeState(kMotionFreeFlight, 3, 1, 0, 1.0f, 1, &Robot::StateBoostDashLoop);
                aimQuaternions[kAimLower] = plat::math::Quaternion{};
                attackMode = 0;
                upperHandler = nullptr;
                UpdatePose(t);
                return;
            }
        }
    } else {
        guard = 0;
    }
    if (DashSubWeapons(kMotionDashSubBase, kDashPoses)) {
        UpdatePose(t);
        return;
    }
    PoseAndCount(t);
}

// Free flight: the heading turns at most 2 degrees a frame toward the held direction, while guard
// and jump change the pitch. The tilt changed below steers from the next frame on.
void Robot::StateBoostDashLoop() {
    stateCode = kCodeBoostDash;
    DashFrameStart();
    Vec3 v = DashWanted(*this, input.direction);
    v.y = 0;
    v = plat::math::Normalize(v);
    // Set on a level unit vector, so the slope depends on the tilt alone. Ten frames of jump give
    // a tilt of -20, hence y = 0.4, a climb of about 22 degrees.
    v.y = dashTilt[1] * kFlightPitchLift;
    v = plat::math::Normalize(v);

    float c = std::clamp(plat::math::Dot(v, dashDirection), -1.0f, 1.0f);
    Vec3 axis;
    if (c < 1) {
        axis = plat::math::Normalize(plat::math::Cross(dashDirection, v));
        // A reversed direction has no cross product to turn about. The up axis and c = 0 stand in,
        // giving 90 degrees cut to 2, so the turn gets started.
        if (plat::math::LengthSq(axis) == 0) {
            axis = {0, 1, 0};
            c = 0;
        }
        const float angle = std::min(plat::math::ToDegrees(std::acos(c)), kFlightTurn);
        dashDirection = plat::math::Normalize(RotateAbout(dashDirection, axis, angle));
    }
    const float t = TurnToward(dashDirection, 360);

    if (DashEnds()) {
        lowerEnded = 0;
        if (HasMotion(kMotionFreeFlightEnd))
            ChangeState(kMotionFreeFlightEnd, 10, 1, 15, 0.98f, 1, &Robot::StateFall);
        else
            ChangeState(kMotionFall, 15, 1, 15, 0.98f, 1, &Robot::StateFall);
        attackMode = 0;
        upperHandler = nullptr;
        aimQuaternions[kAimLower] = plat::math::Quaternion{};
        // StateBoostDash doesn't reset the tilt when it starts free flight, so without this the
        // next flight would begin pitched and rolled.
        dashTilt[0] = dashTilt[1] = 0;
        UpdatePose(t);
        return;
    }
    if (Held(kButtonGuard)) {
        dashTilt[1] += kFlightPitchStep;
        // Guard limits the roll on one side and jump on the other. A roll of 50 drops to 30 at
        // once, though the step below may add 2.5 again.
        dashTilt[0] = std::min(dashTilt[0], kFlightRollGuardLimit);
    }
    if (Held(kButtonJump)) {
        dashTilt[1] -= kFlightPitchStep;
        dashTilt[0] = std::max(dashTilt[0], -kFlightRollGuardLimit);
    }
    if (stateFrames >= kFlightRollFrames) {
        // The sign of the turn axis tells the side of the turn. The roll grows by 2.5 a frame and
        // takes 24 frames from level to 60; with no sideways turn it stays as it is.
        if (axis.y < 0)
            dashTilt[0] = std::min(dashTilt[0] + kFlightRollStep, kFlightRollLimit);
        else if (axis.y > 0)
            dashTilt[0] = std::max(dashTilt[0] - kFlightRollStep, -kFlightRollLimit);
    }
    if (stateFrames >= kFlightButtonFrames && (DashShot() || DashSubWeapons(kMotionFlightSubBase, kFlightPoses))) {
        UpdatePose(t);
        return;
    }
    PoseAndCount(t);
}
