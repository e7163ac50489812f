// The ground and air body states: stand, walk, stop, jump squat, jump rise, air, fall, landing and short landing.
// Each sets its code, reads the frame's controls, may start the next state, and ends with one pose.
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/robots/robot_effects.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Vec3;

namespace {

constexpr uint8_t kCodeStand = 0;
constexpr uint8_t kCodeLanding = 2;
constexpr uint8_t kCodeWalk = 9;
constexpr uint8_t kCodeAirborne = 10;
// Place of the jump double tap in commandState. The entries before it, 0 to 3, are the steps that
// StepRecognised looks at.
constexpr int kDashSequence = 4;
constexpr int kStepSequences = 4;
constexpr float kMaxRise = 0.15f;
constexpr float kFloatLift = 0.012f;
constexpr float kFloatBelow = 0.05f;
constexpr int32_t kFloatFrames = 30;
constexpr int32_t kAirBoostCost = 5;
constexpr int32_t kAirStepCost = 80;
constexpr int32_t kLandingGuardCost = 2000;
constexpr int32_t kLandingGuardBoost = 10;
constexpr int32_t kDustPuffs = 20;

} // namespace

// Stops at 0, so states can call it on every frame without a check.
void Robot::DownTick() {
    if (downValue > 0)
        --downValue;
}

// For states that do not end with their motion. A flag left set would end a following state such
// as StateLanding on its first frame, because that state takes it for its own end.
void Robot::ClearEndFlag() {
    if (lowerEnded == 1)
        lowerEnded = 0;
}

// Fills in the arguments that the plain changes of state share. It makes no pose and counts no
// frame, which is left to the caller.
void Robot::GoTo(BodyHandler handler, int32_t motion, float fade, float newDamping, int32_t withUpper) {
    ChangeState(motion, fade, 1, 0, newDamping, withUpper, handler);
}

// The chain stops at the first check that returns 1, so at most one action starts, and the order
// is the priority: arm shot, melee, weapons 1 to 3, guard. On true the callers make a pose and
// return without counting the frame.
bool Robot::ActionChecks(int32_t both, int32_t direction) {
    return CheckArmShotButton(both) == 1 || CheckMeleeButton(direction) == 1 || CheckWeaponButton(1) == 1 ||
           CheckWeaponButton(2) == 1 || CheckWeaponButton(3) == 1 || StartGuard() == 1;
}

void Robot::FreeTurn(uint8_t direction) {
    if (lockTarget)
        return;
    // Degrees for one frame: direction 3 turns by 1.5, which makes 90 degrees in 60 frames. A
    // direction without a case leaves all the vectors as they are.
    float degrees = 0;
    switch (direction) {
    case 4:
        degrees = -1.0f;
        break;
    case 7:
        degrees = -0.5f;
        break;
    case 1:
        degrees = -1.5f;
        break;
    case 6:
        degrees = 1.0f;
        break;
    case 9:
        degrees = 0.5f;
        break;
    case 3:
        degrees = 1.5f;
        break;
    default:
        return;
    }
    // The factor is pi / 180, from degrees to radians. One matrix turns all three vectors so that
    // they stay in step.
    const plat::math::Matrix turn = plat::math::MatrixRotationY(degrees * 0.017453292f);
    // This vector and right are brought back to unit length so that rounding does not build up
    // over many frames. The length of toTarget is left as it is.
    facing = plat::math::Normalize(plat::math::TransformNormal(facing, turn));
    toTarget = plat::math::TransformNormal(toTarget, turn);
    right = plat::math::Normalize(plat::math::TransformNormal(right, turn));
}

// Only looks: the recognised flag is not cleared here, unlike the one for the dash in
// BoostDashFromAir.
bool Robot::StepRecognised() const {
    for (int k = 0; k < kStepSequences; ++k) {
        if (commandState[k].recognised != 0)
            return true;
    }
    return false;
}

// Limits the climb alone: 0.2 becomes 0.15, while a falling speed passes unchanged.
void Robot::CapRiseSpeed() {
    velocity.y = std::min(velocity.y, kMaxRise);
}

// The usual end of a frame in which the state goes on. The pose comes before the count, so
// UpdatePose still sees this frame's number.
void Robot::PoseAndCount(float yaw) {
    UpdatePose(yaw);
    ++stateFrames;
}

// The boost dash that a jump double tap starts in the air, posed and ended for this frame.
void Robot::BoostDashFromAir() {
    // Used up here, so that one double tap starts one dash.
    commandState[kDashSequence].recognised = 0;
    ChangeState(kMotionBoostDash, 3, 1, 0, 1.0f, 1, &Robot::StateBoostDash);
    // The dash takes the upper body as well, so an attack in progress is dropped together with its
    // handler.
    attackMode = 0;
    upperHandler = nullptr;
    UpdatePose(0);
}

void Robot::StateStand() {
    stateCode = kCodeStand;
    DownTick();
    AddBoost(boostRecovery);
    AddEnergy(4);
    ClearEndFlag();
    const uint8_t d = input.direction;
    if (d != kDirectionNeutral) {
        dashDirection = WantedDirection();
        // A step needs a recognised command, no attack under way and some boost. Without any one
        // of these the same input walks.
        if (StepRecognised() && attackMode == 0 && boost > 0)
            StartStepDash(d);
        else
            GoTo(&Robot::StateWalk, kMotionWalk, 5, 1.0f, Free());
        UpdatePose(0);
        return;
    }
    if (Held(kButtonJump) && attackMode == 0) {
        GoTo(&Robot::StateJumpSquat, kMotionJumpSquat, 5, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    // The ground is gone, so the robot falls, and an attack begun while standing does not carry on
    // into the air.
    if (groundState == 1) {
        GoTo(&Robot::StateFall, kMotionFall, 20, 0.99f, Free());
        attackMode = 0;
        UpdatePose(0);
        return;
    }
    // Asked last, so walking, jumping and falling all come before a new attack.
    if (ActionChecks(1, kDirectionNeutral)) {
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateWalk() {
    stateCode = kCodeWalk;
    DownTick();
    AddBoost(boostRecovery);
    AddEnergy(2);
    ClearEndFlag();
    const uint8_t d = input.direction;
    if (d == kDirectionNeutral) {
        GoTo(&Robot::StateStand, kMotionStand, 5, 0.8f, Free());
        UpdatePose(0);
        return;
    }
    FreeTurn(d);
    dashDirection = WantedDirection();
    // The turning limit drops from 12 to 2 during an attack, so walking can hardly swing the
    // attack round.
    const float t = TurnToward(dashDirection, attackMode == 0 ? 12.0f : 2.0f);
    if (Held(kButtonJump) && attackMode == 0) {
        GoTo(&Robot::StateJumpSquat, kMotionJumpSquat, 5, 1.0f, 1);
        UpdatePose(t);
        return;
    }
    if (groundState == 1) {
        GoTo(&Robot::StateFall, kMotionFall, 20, 0.99f, 1);
        attackMode = 0;
        UpdatePose(t);
        return;
    }
    if (ActionChecks(0, d)) {
        // The turn worked out above is dropped when an action starts.
        UpdatePose(0);
        return;
    }
    PoseAndCount(t);
}

void Robot::StateStop() {
    stateCode = kCodeStand;
    DownTick();
    AddBoost(boostRecovery);
    AddEnergy(3);
    if (input.direction != kDirectionNeutral) {
        // StateStand takes over within this same frame and makes the pose, so the return must
        // follow. Its down tick and recovery come on top of those above: 3 + 4 energy in this one
        // frame.
        bodyHandler = &Robot::StateStand;
        StateStand();
        return;
    }
    if (groundState == 1) {
        GoTo(&Robot::StateFall, kMotionFall, 3, 0.99f, 1);
        UpdatePose(0);
        return;
    }
    if (lowerEnded == 1) {
        lowerEnded = 0;
        GoTo(&Robot::StateStand, kMotionStand, 3, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    if (ActionChecks(1, kDirectionNeutral)) {
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateJumpSquat() {
    stateCode = kCodeAirborne;
    DownTick();
    AddEnergy(1);
    // No button or ground state is read during the squat, so the end of its motion is what leads
    // on to the rise.
    if (lowerEnded == 1) {
        lowerEnded = 0;
        GoTo(&Robot::StateJumpRise, kMotionJumpRise, 5, 1.0f, Free());
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateJumpRise() {
    stateCode = kCodeAirborne;
    DownTick();
    ClearEndFlag();
    CapRiseSpeed();
    AddBoost(-kAirBoostCost);
    AddEnergy(1);
    // The air state takes over from the next frame with this motion and this count.
    if (stateFrames == 10)
        bodyHandler = &Robot::StateAir;
    // A value of 0 is not taken as a landing during the rise. StateAir accepts it, but only past
    // frame 10.
    if (groundState == 2) {
        GoTo(&Robot::StateLanding, kMotionLanding, 8, 0.9f, Free());
        UpdatePose(0);
        return;
    }
    if (ActionChecks(0, input.direction)) {
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateAir() {
    stateCode = kCodeAirborne;
    DownTick();
    if (stateFrames > 10) {
        // Past frame 10 a jump double tap can no longer be completed here; one already recognised still counts.
        CommandMatch& dash = commandState[kDashSequence];
        dash.framesLeft = 0;
        dash.step = 0;
        dash.directionMatched = 0;
        dash.buttonsMatched = 0;
    }
    ClearEndFlag();
    // A recognised double tap is not enough: the dash also needs boost left and the robot off the
    // ground.
    if (commandState[kDashSequence].recognised > 0 && boost > 0 && groundState == 1) {
        BoostDashFromAir();
        return;
    }
    // Holds the height in frames 0 to 9. StateJumpRise hands over with the count already at 11, so
    // this matters for entries with a lower count, such as the jump out of StateFall.
    if (stateFrames < 10)
        velocity.y = 0;
    CapRiseSpeed();
    // Charged on every frame that gets this far, whether or not jump is still held.
    AddBoost(-kAirBoostCost);
    AddEnergy(1);
    float t = 0;
    const uint8_t d = input.direction;
    if (Held(kButtonJump) && boost > 0) {
        if (d != kDirectionNeutral) {
            FreeTurn(d);
            dashDirection = WantedDirection();
            t = TurnToward(dashDirection, attackMode == 0 ? 14.0f : 2.0f);
            SwapChannelEvents(0, kMotionAirSteer);
            // Channel 1 is left alone during an attack, so that steering does not replace the
            // attack's motion.
            if (attackMode == 0)
                SwapChannelEvents(1, kMotionAirSteer);
            // The step costs as much as 16 frames of flight, and the whole price must be there
            // before it is taken.
            if (StepRecognised() && attackMode == 0 && boost >= kAirStepCost) {
                AddBoost(-kAirStepCost);
                StartStepDash(d);
                UpdatePose(t);
                return;
            }
        }
    } else if (stateFrames >= 5) {
        // Jump was released or the boost ran out. The first five frames are flown in any case.
        GoTo(&Robot::StateFall, kMotionFall, 15, 0.99f, Free());
        UpdatePose(0);
        return;
    }
    // Early on, 0 is not trusted as a landing because the robot may have only just left the
    // ground, while 2 lands it at once.
    if ((stateFrames > 10 && groundState == 0) || groundState == 2) {
        GoTo(&Robot::StateLanding, kMotionLanding, 8, 0.9f, Free());
        UpdatePose(t);
        return;
    }
    if (ActionChecks(0, d)) {
        UpdatePose(0);
        return;
    }
    PoseAndCount(t);
}

void Robot::StateFall() {
    stateCode = kCodeAirborne;
    DownTick();
    AddEnergy(1);
    ClearEndFlag();
    // Softens the start of a fall. Up to frame 30, with boost left, a speed under 0.05 gains
    // 0.012: 0.045 becomes 0.057, then nothing is added until it drops below 0.05 again. No boost
    // is spent on this.
    if (stateFrames <= kFloatFrames && boost > 0 && velocity.y < kFloatBelow)
        velocity.y += kFloatLift;
    if (commandState[kDashSequence].recognised > 0 && boost > 0 && groundState == 1) {
        BoostDashFromAir();
        return;
    }
    const uint8_t d = input.direction;
    // Steps are taken from frame 8 on, and unlike the one from standing they need the full 80
    // boost.
    if (d != kDirectionNeutral && StepRecognised() && stateFrames > 7 && attackMode == 0 && boost >= kAirStepCost) {
        AddBoost(-kAirStepCost);
        dashDirection = WantedDirection();
        StartStepDash(d);
        UpdatePose(0);
        return;
    }
    // Rising again costs as much as an air step and waits for frame 11. No latch is read, so a
    // jump button held since before the fall is enough.
    if (Held(kButtonJump) && boost >= kAirStepCost && stateFrames > 10) {
        AddBoost(-kAirStepCost);
        GoTo(&Robot::StateAir, kMotionJumpRise, 2, 1.0f, Free());
        UpdatePose(0);
        return;
    }
    if (groundState == 0 || groundState == 2) {
        GoTo(&Robot::StateLanding, kMotionLanding, 8, 0.9f, Free());
        UpdatePose(0);
        return;
    }
    if (ActionChecks(0, d)) {
        UpdatePose(0);
        return;
    }
    // Counted before the pose, the other way round from PoseAndCount, so UpdatePose sees the next
    // number.
    ++stateFrames;
    UpdatePose(0);
}

void Robot::LandingDust() {
    BattleScene* scene = CurrentBattleScene();
    const Vec3 at = Position();
    // Five draws for each of 20 puffs make 100, with or without a scene, so the random sequence
    // moves on by the same amount.
    for (int i = 0; i < kDustPuffs; ++i) {
        // The draws are made in this order on every client.
        const float vz = RandomFraction(RandomNext());
        const float vy = RandomFraction(RandomNext());
        const float vx = RandomFraction(RandomNext());
        const float oz = RandomFraction(RandomNext());
        const float ox = RandomFraction(RandomNext());
        SmokePuff puff;
        puff.position = {at.x + ox * 2.4f - 1.2f, at.y, at.z + oz * 2.4f - 1.2f};
        puff.size = 2.0f;
        puff.velocity = {vx * 0.16f - 0.08f, vy * 0.03f, vz * 0.16f - 0.08f};
        puff.blend = 0;
        puff.texture = kDustTexture;
        puff.colour = 0xC8FFFFFFu;
        puff.alphaStep = -4;
        puff.growth = 0.005f;
        if (scene)
            LaunchSmokePuff(*scene, puff);
    }
}

void Robot::StateLanding() {
    stateCode = kCodeLanding;
    DownTick();
    AddBoost(boostRecovery);
    AddEnergy(3);
    // Takes the climb or drop of the flight out of the direction, leaving it level for the ground.
    dashDirection.y = 0;
    if (stateFrames == 0)
        LandingDust();
    if (lowerEnded == 1) {
        lowerEnded = 0;
        GoTo(&Robot::StateStand, kMotionStand, 5, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    if (groundState == 1) {
        GoTo(&Robot::StateFall, kMotionFall, 20, 0.99f, Free());
        UpdatePose(0);
        return;
    }
    uint8_t& guard = Latch(kButtonGuard);
    // A press is judged once: the latch is set even when the guard cannot be afforded, so the
    // button must be released before another try. The 10 boost is required but not taken here,
    // while the gauge pays 2000.
    if (Held(kButtonGuard)) {
        if (guard == 0) {
            guard = 1;
            if (boost >= kLandingGuardBoost && HasMotion(kMotionGuard) && specialGauge >= kLandingGuardCost) {
                specialGauge -= kLandingGuardCost;
                GoTo(&Robot::StateGuard, kMotionGuard, 3, 0.8f, 1);
                meleeValues[1] = 0;
                UpdatePose(0);
                return;
            }
        }
    } else {
        guard = 0;
    }
    PoseAndCount(0);
}

void Robot::StateLandingShort() {
    stateCode = kCodeLanding;
    DownTick();
    AddBoost(boostRecovery);
    AddEnergy(3);
    // Controls are ignored in frames 0 to 10. After that a direction goes over to StateStand
    // within the same frame, as in StateStop.
    if (stateFrames > 10) {
        if (input.direction != kDirectionNeutral) {
            bodyHandler = &Robot::StateStand;
            StateStand();
            return;
        }
        if (ActionChecks(0, kDirectionNeutral)) {
            UpdatePose(0);
            return;
        }
    }
    if (groundState == 1)
        GoTo(&Robot::StateFall, kMotionFall, 3, 0.99f, 1);
    if (lowerEnded == 1) {
        lowerEnded = 0;
        GoTo(&Robot::StateStand, kMotionStand, 3, 0.9f, Free());
        UpdatePose(0);
        return;
    }
    // Counts before posing, as StateFall does.
    ++stateFrames;
    UpdatePose(0);
}
