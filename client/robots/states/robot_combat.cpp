// Combat: the button checks the movement states call (shot, saber, guard, sub weapons, with charged releases),
// the fighting body states (guard, guard rush, melee lunge and swing, turn-fire) and the upper-body actions that
// aim an arm shot and hand the upper body back to the legs.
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

// Moves run through two handler pointers: bodyHandler drives the whole body, upperHandler the
// upper half while the legs carry on. A start method plays a motion on channel 0 (lower), channel
// 1 (upper) or both, installs a handler and sets attackMode, 1 for an upper-body action and 2 for
// a whole-body one. The Check methods and StartGuard begin nothing while attackMode is nonzero.
// Handlers watch lowerEnded and upperEnded to learn that a motion is over, then pass control on.
// Latches make one press count once, however long the button is held.
constexpr uint8_t kCodeGuard = 4;
constexpr uint8_t kCodeSwing = 5;
constexpr uint8_t kCodeLunge = 8;
constexpr uint8_t kCodeGuardRush = 11;
constexpr uint8_t kCodeAiming = 12;
constexpr int32_t kMotionStrike = 18;
constexpr int32_t kMotionGuardRush = 21;
constexpr int32_t kMotionSwordShot = 68;
constexpr int32_t kMotionArmShot = 100;
constexpr int32_t kMotionTurnFire = 103;
constexpr int32_t kMotionDashShot = 106;
constexpr int32_t kMotionDashShotTwoHands = 113;
constexpr int32_t kMotionLunge = 130;
constexpr int32_t kMotionSwing = 131;
constexpr int32_t kMotionLungeSwing = 136;
constexpr int32_t kMotionSwingLeft = 141;
constexpr int32_t kMotionSwingRight = 146;
constexpr int32_t kMotionSwingBack = 151;
constexpr int32_t kSubMotions[3] = {104, 105, 109};
constexpr int kDashSequence = 4;

constexpr int32_t kChargeFrames = 60;
constexpr int32_t kChargeCost = 2000;
constexpr int32_t kGuardBoost = 10;
constexpr int32_t kGuardCost = 5;
constexpr int32_t kGuardRushCost = 20;
constexpr int32_t kLungeCost = 5;
constexpr int32_t kBodyTurnFrames = 6;
constexpr float kBodyTurn = 30.0f;
constexpr int32_t kGuardLong = 30;
constexpr int32_t kGuardFallCounter = 60;
constexpr float kLungeReach = 3.5f;
constexpr int32_t kLungeLeast = 6;
constexpr float kLungeDustHeight = 0.1f;
constexpr int32_t kGuardCancelCost = 800;
constexpr int32_t kDashCancelCost = 1500;
constexpr int32_t kDashCancelFrom = 21;
constexpr float kFront = 0.707f;
constexpr float kBehind = -0.1f;
constexpr float kTurnAtOnce = 360.0f;

Vec3 Flat(const Vec3& v) {
    return plat::math::Normalize(Vec3{v.x, 0, v.z});
}

} // namespace

void Robot::StartOnChannel(int32_t c, int32_t motion, float fade) {
    // Comes first because the speed and loop given to PlayAnimation are read from the channel's
    // state, which has to belong to the new motion by then.
    StartChannel(c, motion);
    Model& m = c == 0 ? lowerModel : upperModel;
    m.PlayAnimation(motion, 0, fade, channelState[c].speed, 1.0f, 0, channelState[c].animeLoop);
}

float Robot::ChannelFrame(int32_t c) const {
    const Model& m = c == 0 ? lowerModel : upperModel;
    return m.tracks[m.currentTrack].frame;
}

int32_t Robot::ChannelAnimation(int32_t c) const {
    const Model& m = c == 0 ? lowerModel : upperModel;
    return m.tracks[m.currentTrack].animation;
}

bool Robot::ChargeReleased(int button) const {
    // Buttons count from 1 and holdFrames from 0. The callers ask only once the button is up, so
    // the hold count must still be standing at that moment. Both limits are the price of one
    // level, so TakeCharge gets at least level 1.
    return holdFrames[button - 1] >= kChargeFrames && specialGauge >= kChargeCost && attackMode == 0;
}

void Robot::TakeCharge(int button) {
    // The level is the smaller of what was held and what can be paid: 200 frames allow 3, a gauge
    // of 5000 allows 2, so the level is 2, 4000 is taken and 1000 remains.
    chargeLevel = std::min(holdFrames[button - 1] / kChargeFrames, specialGauge / kChargeCost);
    specialGauge -= chargeLevel * kChargeCost;
}

// ---- button checks

int32_t Robot::CheckWeaponButton(int32_t sub) {
    if (sub < 1 || sub > 3)
        return 0;
    const int button = kButtonSub1 + sub - 1;
    const int32_t motion = kSubMotions[sub - 1];
    uint8_t& latch = Latch(button);
    if (Held(button)) {
        if (latch != 0)
            return 0;
        // Latched before the other conditions, so a press that is refused is used up too and the
        // button must be released before it can fire.
        latch = 1;
        // Slots 0 and 1 of attackDelay belong to the arm shot and the saber, so sub weapon 1 waits
        // on slot 2 and sub weapon 3 on slot 4.
        if (attackMode != 0 || channelState[1].attackDelay[sub + 1] != 0 || !HasMotion(motion))
            return 0;
        StartAttackMotion(motion);
        return 1;
    }
    latch = 0;
    if (!ChargeReleased(button))
        return 0;
    StartAttackMotion(motion);
    // Must follow the start, which sets chargeLevel to 0 and would erase the level taken here.
    // CheckArmShotButton keeps the same order.
    TakeCharge(button);
    return 1;
}

int32_t Robot::CheckArmShotButton(int32_t both) {
    uint8_t& latch = Latch(kButtonShot);
    if (Held(kButtonShot)) {
        if (latch != 0)
            return 0;
        latch = 1;
        if (attackMode != 0 || channelState[1].attackDelay[0] != 0)
            return 0;
        StartArmShot(both);
        return 1;
    }
    latch = 0;
    if (!ChargeReleased(kButtonShot))
        return 0;
    StartArmShot(both);
    TakeCharge(kButtonShot);
    return 1;
}

int32_t Robot::CheckMeleeButton(int32_t direction) {
    uint8_t& latch = Latch(kButtonSaber);
    // Letting go only clears the latch: unlike the shot and the sub weapons, the saber has no
    // charged release.
    if (!Held(kButtonSaber)) {
        latch = 0;
        return 0;
    }
    if (latch != 0)
        return 0;
    latch = 1;
    if (attackMode != 0 || channelState[1].attackDelay[1] != 0)
        return 0;
    chargeLevel = 0;
    StartMelee(direction, 1);
    return 1;
}

int32_t Robot::StartGuard() {
    uint8_t& latch = Latch(kButtonGuard);
    if (!Held(kButtonGuard)) {
        latch = 0;
        return 0;
    }
    if (latch != 0)
        return 0;
    latch = 1;
    // The guard needs a shield node that is present and not hidden, the motion itself, and at
    // least 10 boost. With 9 the press is used up and nothing starts.
    if (attackMode != 0 || boost < kGuardBoost || !HasMotion(kMotionGuard) || !shieldNode || shieldNode->hidden)
        return 0;
    ChangeState(kMotionGuard, 3, 1, 0, 0.8f, 1, &Robot::StateGuard);
    // Set after ChangeState, so the value 2 stands whatever the change writes to attackMode.
    attackMode = 2;
    return 1;
}

// ---- action starts

void Robot::StartAttackMotion(int32_t motion) {
    StartOnChannel(0, motion, 5);
    StartOnChannel(1, motion, 5);
    stateFrames = 0;
    damping = 0.95f;
    upperEnded = 0;
    chargeLevel = 0;
    invulnerableFrames = 0;
    bodyHandler = &Robot::StateTurnFire;
    attackMode = 2;
}

void Robot::StartMelee(int32_t direction, int32_t both) {
    // In weapon mode 0, a type with the strike motion plays it on the upper body alone. Direction
    // and both are ignored and the legs keep their current state.
    if (weaponMode == 0 && HasMotion(kMotionStrike)) {
        StartOnChannel(1, kMotionStrike, 5);
        upperEnded = 0;
        attackMode = 1;
        upperHandler = &Robot::UpperBodyReset;
        return;
    }
    int32_t motion = kMotionSwing;
    BodyHandler handler = &Robot::StateMeleeSwing;
    damping = 0.9f;
    // Directions follow a number pad: 7, 8 and 9 are forward, 4 left, 6 right, 2 back. A direction
    // whose motion the type lacks, and any other value, falls back to the plain swing.
    if ((direction == 7 || direction == 8 || direction == 9) && HasMotion(kMotionLunge)) {
        motion = kMotionLunge;
        handler = &Robot::StateMeleeLunge;
        damping = 1.0f;
    } else if (direction == 4 && HasMotion(kMotionSwingLeft)) {
        motion = kMotionSwingLeft;
    } else if (direction == 6 && HasMotion(kMotionSwingRight)) {
        motion = kMotionSwingRight;
    } else if (direction == 2 && HasMotion(kMotionSwingBack)) {
        motion = kMotionSwingBack;
    }
    if (both)
        StartOnChannel(0, motion, 2);
    StartOnChannel(1, motion, 2);
    stateFrames = 0;
    bodyHandler = handler;
    lowerEnded = 0;
    upperEnded = 0;
    meleeValues[1] = 0;
    invulnerableFrames = 0;
    attackMode = 2;
    // The swing's travel direction starts along the facing; StateMeleeSwing later turns it from
    // here within a limit.
    dashDirection = plat::math::Normalize(facing);
}

// The pose of a set (front, side A = front + 1, side B = front + 2) for the target's side of the body; -1 when the
// target is behind.
int32_t Robot::AimPose(const Vec3& toward, int32_t front) const {
    const Vec3 forward = plat::math::Normalize(ForwardAxis(lowerModel.world));
    // Cosine limits of about 45 and 96 degrees split the field. For the set at 100, a target 30
    // degrees off (0.87) gives 100, one 80 degrees off (0.17) gives 101 or 102 by side, and one
    // 120 degrees off (-0.5) gives -1.
    const float c = plat::math::Dot(toward, forward);
    if (c < kBehind)
        return -1;
    if (c >= kFront)
        return front;
    return plat::math::Cross(toward, forward).y > 0 ? front + 1 : front + 2;
}

void Robot::StartTurnFire(float fade) {
    // Used when the target is behind the body, where no arm pose reaches: both halves play one
    // motion and the body handler takes over.
    StartOnChannel(0, kMotionTurnFire, fade);
    StartOnChannel(1, kMotionTurnFire, fade);
    stateFrames = 0;
    damping = 0.98f;
    bodyHandler = &Robot::StateTurnFire;
    attackMode = 2;
    chargeLevel = 0;
    invulnerableFrames = 0;
    upperEnded = 0;
}

void Robot::StartArmShot(int32_t both) {
    if (weaponMode == 1 && HasMotion(kMotionSwordShot)) {
        StartOnChannel(1, kMotionSwordShot, 5);
        upperEnded = 0;
        attackMode = 1;
        upperHandler = &Robot::UpperBodyReset;
        return;
    }
    const int32_t pose = AimPose(facing, kMotionArmShot);
    if (pose < 0) {
        StartTurnFire(10);
        return;
    }
    if (both) {
        // The channel is started with motion 100 whichever pose is played; only the animation
        // differs. UpperBodyAim relies on this to recognise legs that joined the shot.
        StartChannel(0, kMotionArmShot);
        lowerModel.PlayAnimation(pose, 0, 10, channelState[0].speed, 1.0f, 0, channelState[0].animeLoop);
    }
    StartChannel(1, kMotionArmShot);
    upperModel.PlayAnimation(pose, 0, 10, channelState[1].speed, 1.0f, 0, channelState[1].animeLoop);
    attackMode = 1;
    upperAim = kMotionArmShot;
    upperHandler = &Robot::UpperBodyAim;
    chargeLevel = 0;
    invulnerableFrames = 0;
    upperEnded = 0;
}

void Robot::StartDashArmShot() {
    if (weaponMode == 1) {
        StartOnChannel(1, kMotionSwordShot, 5);
        attackMode = 1;
        upperEnded = 0;
        upperHandler = &Robot::UpperBodyReset;
        return;
    }
    // With mode 0 the dash shot has three poses and follows the target. Otherwise one two-handed
    // motion is played, and UpperBodyAim does not switch its pose.
    if (channelState[1].boostDashMode == 0) {
        const int32_t pose = AimPose(facing, kMotionDashShot);
        if (pose < 0) {
            StartTurnFire(5);
            return;
        }
        StartChannel(1, kMotionDashShot);
        upperModel.PlayAnimation(pose, 0, 10, channelState[1].speed, 1.0f, 0, channelState[1].animeLoop);
        upperAim = kMotionDashShot;
    } else {
        StartOnChannel(1, kMotionDashShotTwoHands, 10);
        upperAim = kMotionDashShotTwoHands;
    }
    attackMode = 1;
    chargeLevel = 0;
    upperEnded = 0;
    upperHandler = &Robot::UpperBodyAim;
}

// ---- upper-body actions

void Robot::UpperBodyAim() {
    const int32_t front = upperAim;
    const bool armSet = front == kMotionArmShot;
    if (armSet)
        stateCode = kCodeAiming;
    const bool aims = armSet || channelState[1].boostDashMode == 0;
    if (aims) {
        const int32_t pose = AimPose(Flat(facing), front);
        // The pose changes only when the target crosses into another sector, since replaying it on
        // each call would restart the blend. The new pose takes over at the current frame, so the
        // shot's progress is kept. A target behind gives -1 and the last pose stays.
        if (pose >= 0 && ChannelAnimation(1) != pose)
            upperModel.PlayAnimation(pose, 0, armSet ? 20 : 10, channelState[1].speed, 1.0f, ChannelFrame(1),
                                     channelState[1].animeLoop);
    }
    if (upperEnded != 1)
        return;
    upperEnded = 0;
    if (aims) {
        // With the latch cleared, a guard button held through the shot counts as a fresh press for
        // StartGuard.
        if (front != kMotionDashShotTwoHands)
            Latch(kButtonGuard) = 0;
        const ScriptEvent* lower = channelEvents[0];
        // Legs that joined the arm shot are put back to standing first, because UpperFollowsLegs
        // copies the leg animation and would otherwise pick up the aiming pose again.
        if (lower && (lower == MotionEvents(kMotionArmShot) || lower == MotionEvents(kMotionArmShot + 1) ||
                      lower == MotionEvents(kMotionArmShot + 2))) {
            StartChannel(0, kMotionStand);
            lowerModel.PlayAnimation(kMotionStand, 0, armSet ? 10 : 5, channelState[0].speed, 1.0f, 0,
                                     channelState[0].animeLoop);
        }
        UpperFollowsLegs(armSet ? 20 : 10, true);
    } else {
        UpperFollowsLegs(10, front == kMotionDashShotTwoHands);
    }
    attackMode = 0;
    upperHandler = nullptr;
}

void Robot::UpperFollowsLegs(float fade, bool withMotion) {
    // The upper channel takes the legs' event list and index, then their animation at the same
    // frame, so both halves run in step. Without withMotion the upper animation is left playing
    // and only the events change over.
    ApplyScriptEvent(channelEvents[0], channelIndex[0], 1);
    if (withMotion)
        upperModel.PlayAnimation(ChannelAnimation(0), 0, fade, channelState[1].speed, 1.0f, ChannelFrame(0),
                                 channelState[1].animeLoop);
}

void Robot::UpperBodyReset() {
    stateCode = 0;
    if (upperEnded != 1)
        return;
    upperEnded = 0;
    int32_t b = ChannelAnimation(0);
    // Sword motions lie kSwordMotionOffset above the ordinary ones. The leg animation's number is
    // shifted into the range of the current weapon mode, so the upper body comes back holding the
    // right weapon.
    if (weaponMode == 1 && b < kSwordMotionOffset)
        b += kSwordMotionOffset;
    else if (weaponMode == 0 && b >= kSwordMotionOffset)
        b -= kSwordMotionOffset;
    const float frame = ChannelFrame(0);
    ApplyScriptEvent(channelEvents[0], channelIndex[0], 1);
    upperModel.PlayAnimation(b, 0, 15, channelState[1].speed, 1.0f, frame, channelState[1].animeLoop);
    attackMode = 0;
    upperHandler = nullptr;
}

// ---- body states

// The body turned toward the level facing during a guard's first frames: the yaw that does it, else 0.
float Robot::GuardBodyTurn() {
    // Steps of 30 over the first six frames add up to 180, enough for a body that starts facing
    // the opposite way.
    if (stateFrames >= kBodyTurnFrames)
        return 0;
    const Vec3 v = Flat(facing);
    const Vec3 b = plat::math::Normalize(ForwardAxis(lowerModel.world));
    bool turned = false;
    Vec3 turnedBody = TurnVectorToward(b, v, kBodyTurn, &turned);
    // Directly opposite vectors define no plane to turn in, so the vertical axis is chosen. If
    // nothing was turned for another reason, the body needs no yaw.
    if (!turned && plat::math::Dot(b, v) <= -1)
        turnedBody = RotateAbout(b, {0, 1, 0}, kBodyTurn);
    else if (!turned)
        return 0;
    return TurnToward(turnedBody, 360);
}

void Robot::StateGuard() {
    stateCode = kCodeGuard;
    DownTick();
    AddBoost(-kGuardCost);
    AddEnergy(1);
    const float t = GuardBodyTurn();
    // The guard lasts while the motion runs, boost remains and the button is held. A shield that
    // has just repelled a blade stays up through its flash frames even after the button is
    // released.
    const bool holds = (lowerEnded == 0 && boost > 0 && Held(kButtonGuard)) || flashFrames > 0;
    if (!holds) {
        lowerEnded = 0;
        if (groundState != 0) {
            // Read before ChangeState, which may overwrite stateFrames. A guard that lasted 30
            // frames or more begins its fall with stateFrames at 0.
            const int32_t lasted = stateFrames;
            ChangeState(kMotionFall, 5, 1, kGuardFallCounter, 0.99f, 1, &Robot::StateFall);
            if (lasted >= kGuardLong)
                stateFrames = 0;
        } else {
            ChangeState(kMotionStop, 5, 1, 0, 0.9f, 1, &Robot::StateStop);
        }
        UpdatePose(t);
        return;
    }
    uint8_t& shot = Latch(kButtonShot);
    uint8_t& saber = Latch(kButtonSaber);
    if (!Held(kButtonShot)) {
        shot = 0;
    } else if (shot == 0) {
        shot = 1;
        if (HasMotion(kMotionGuardRush)) {
            ChangeState(kMotionGuardRush, 3, 1, 0, 1.0f, 1, &Robot::StateGuardRush);
            UpdatePose(t);
            return;
        }
    }
    if (!Held(kButtonSaber)) {
        saber = 0;
    } else if (saber == 0) {
        saber = 1;
        chargeLevel = 0;
        // Started directly because attackMode is already 2 during a guard, and CheckMeleeButton
        // would refuse the swing. This path does not look at the saber's delay slot either.
        StartMelee(input.direction, 1);
        UpdatePose(t);
        return;
    }
    UpdatePose(t);
    ++stateFrames;
}

void Robot::StateGuardRush() {
    stateCode = kCodeGuardRush;
    DownTick();
    AddBoost(-kGuardRushCost);
    const float t = GuardBodyTurn();
    // Set again on each call, so the rush bends after the facing instead of keeping its first
    // direction.
    dashDirection = facing;
    if (lowerEnded == 0 && boost > 0) {
        PoseAndCount(t);
        return;
    }
    lowerEnded = 0;
    if (groundState != 0)
        ChangeState(kMotionFall, 5, 1, 0, 0.9f, 1, &Robot::StateFall);
    else
        ChangeState(kMotionLanding, 2, 1, 0, 0.9f, 1, &Robot::StateLandingShort);
    UpdatePose(t);
}

void Robot::StateMeleeLunge() {
    stateCode = kCodeLunge;
    DownTick();
    AddBoost(-kLungeCost);
    if (groundDistance < kLungeDustHeight && stateFrames % 2 == 0)
        TrailDust(0.08f);
    if (lockTarget && lowerBodyNode) {
        if (const plat::math::Matrix* body = lockTarget->TargetMatrix()) {
            const Vec3 d = plat::math::RowVec3(*body, 3) - plat::math::RowVec3(lowerBodyNode->world, 3);
            // Coming within 3.5 of the target counts as the end of the lunge motion, so the same
            // test below starts the swing.
            if (plat::math::Length(d) <= kLungeReach)
                lowerEnded = 1;
        }
    }
    // The lunge runs for at least six frames: a target in reach at frame 2, or boost that is
    // already spent, does not start the swing before stateFrames is 6.
    if ((lowerEnded == 0 && boost > 0) || stateFrames < kLungeLeast) {
        PoseAndCount(0);
        return;
    }
    lowerEnded = 0;
    StartOnChannel(0, kMotionLungeSwing, 5);
    StartOnChannel(1, kMotionLungeSwing, 5);
    upperEnded = 0;
    stateFrames = 0;
    damping = 0.9f;
    bodyHandler = &Robot::StateMeleeSwing;
    attackMode = 2;
    StopBurnerSound();
    UpdatePose(0);
}

bool Robot::SwingCombo() {
    uint8_t& saber = Latch(kButtonSaber);
    if (!Held(kButtonSaber)) {
        saber = 0;
        return false;
    }
    if (saber != 0)
        return false;
    saber = 1;
    // SwordCancel 0 names no combo (every type has a motion 0).
    const int32_t next = channelState[1].swordCancel;
    if (next <= 0 || !HasMotion(next))
        return false;
    StartOnChannel(0, next, 5);
    StartOnChannel(1, next, 5);
    stateFrames = 0;
    // The hit count carries over into the next swing of a combo; damping is 0.5 as long as nothing
    // has landed and 0.9 after a hit.
    damping = meleeValues[1] == 0 ? 0.5f : 0.9f;
    lowerEnded = 0;
    upperEnded = 0;
    StopBurnerSound();
    attackMode = 2;
    return true;
}

// A cancel costs nothing while the blade cooldown runs; otherwise the cost is taken when it can be paid.
bool Robot::CanPayCancel(int32_t cost) const {
    return bladeCooldown > 0 || specialGauge >= cost;
}

void Robot::PayCancel(int32_t cost) {
    // Must mirror CanPayCancel: a cancel allowed by the cooldown is not charged, or the gauge
    // could drop below zero.
    if (bladeCooldown <= 0)
        specialGauge -= cost;
}

bool Robot::SwingGuardCancel() {
    uint8_t& guard = Latch(kButtonGuard);
    if (!Held(kButtonGuard)) {
        guard = 0;
        return false;
    }
    if (guard != 0)
        return false;
    guard = 1;
    if (boost <= 9 || !HasMotion(kMotionGuard) || !CanPayCancel(kGuardCancelCost))
        return false;
    PayCancel(kGuardCancelCost);
    ChangeState(kMotionGuard, 3, 1, 0, 0.8f, 1, &Robot::StateGuard);
    meleeValues[1] = 0;
    return true;
}

bool Robot::SwingDashCancel(uint8_t d) {
    if (stateFrames < kDashCancelFrom || boost < 1 || !CanPayCancel(kDashCancelCost))
        return false;
    CommandMatch& dash = commandState[kDashSequence];
    // The boost dash is tried before the step. Its recognised command is cleared once used, so one
    // input cannot trigger a second dash.
    if (dash.recognised >= 1) {
        dash.recognised = 0;
        PayCancel(kDashCancelCost);
        ChangeState(kMotionBoostDash, 3, 1, 0, 1.0f, 1, &Robot::StateBoostDash);
        attackMode = 0;
        upperHandler = nullptr;
        meleeValues[1] = 0;
        return true;
    }
    if (!StepRecognised())
        return false;
    // StartStepDash returns no result, so the direction is set beforehand, success is read from
    // bodyHandler, and the old direction is restored if no step began. The payment waits for that
    // answer.
    const Vec3 kept = dashDirection;
    switch (d) {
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
    StartStepDash(d);
    // A step that does not start (a diagonal or no direction, or a tilted body) costs nothing and the swing goes on.
    if (bodyHandler != &Robot::StateStepDash) {
        dashDirection = kept;
        return false;
    }
    PayCancel(kDashCancelCost);
    meleeValues[1] = 0;
    return true;
}

void Robot::StateMeleeSwing() {
    const uint8_t d = input.direction;
    stateCode = kCodeSwing;
    DownTick();
    if (lowerEnded == 1) {
        lowerEnded = 0;
        if (groundState != 0)
            ChangeState(kMotionFall, 5, 1, 0, 0.9f, 1, &Robot::StateFall);
        else
            ChangeState(kMotionStop, 5, 1, 0, 0.9f, 1, &Robot::StateLandingShort);
        attackMode = 0;
        meleeValues[1] = 0;
        UpdatePose(0);
        return;
    }
    // The first one that succeeds ends the chain, so at most one follow-up starts per call, with
    // the combo ahead of the guard and the dash. A swing whose motion has ended was dealt with
    // above and cannot be cancelled.
    if (SwingCombo() || SwingGuardCancel() || SwingDashCancel(d)) {
        UpdatePose(0);
        return;
    }
    float limit = channelState[0].shotTurnAng;
    // After a hit the limit becomes 360, so the swing follows the facing at once. The value is
    // also stored in the channel and stays there until something else writes it.
    if (meleeValues[1] > 0) {
        channelState[0].shotTurnAng = kTurnAtOnce;
        limit = kTurnAtOnce;
    }
    dashDirection = TurnVectorToward(dashDirection, facing, limit);
    PoseAndCount(0);
}

void Robot::StateTurnFire() {
    stateCode = kCodeAiming;
    DownTick();
    AddEnergy(1);
    float yaw = 0;
    if (lowerEnded == 1) {
        lowerEnded = 0;
        if (groundState != 0)
            ChangeState(kMotionFall, 5, 1, 0, 0.99f, 1, &Robot::StateFall);
        else
            ChangeState(kMotionStop, 5, 1, 0, 0.9f, 1, &Robot::StateLandingShort);
        attackMode = 0;
    } else {
        // A positive subLRKey lets the player turn the body by that amount per call while firing:
        // with 2, direction 4 gives -2 and direction 6 gives 2. At zero or below the body keeps
        // its heading.
        const float lr = channelState[0].subLRKey;
        if (lr > 0) {
            if (input.direction == 4)
                yaw = -lr;
            else if (input.direction == 6)
                yaw = lr;
        }
        ++stateFrames;
    }
    UpdatePose(yaw);
}
