// Stagger, knock-down and the recovery chain: getting up, the quick rise, the recovery after getting up, and the
// escapes a player buys with the special gauge, with the invulnerability each of them gives.
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/robots/robot_effects.h"
#include "client/robots/robot_turns.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_sparks.h"
#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Vec3;

namespace {

constexpr uint8_t kCodeDown = 3;
constexpr uint8_t kCodeGetUp = 6;
constexpr uint8_t kCodeAfterGetUp = 0;
constexpr uint8_t kCodeRecoveryMove = 1;
constexpr int32_t kMotionGetUp = 16;
constexpr int32_t kMotionRecover = 17;
constexpr int32_t kMotionQuickRise = 20;
constexpr int32_t kMotionRecoveryMove = 27;
constexpr int32_t kGuardEscapeCost = 6000;
constexpr int32_t kStaggerMoveCost = 5000;
constexpr int32_t kGetUpMoveCost = 3000;
constexpr int32_t kGuardEscapeFrames = 6;
constexpr int32_t kMoveEscapeFrames = 3;
constexpr int32_t kHeavyDownFrames = 30;
constexpr int32_t kHeavyGetUpFrames = 180;
constexpr int32_t kRecoverFrames = 30;
constexpr int32_t kAfterRecoverFrames = 60;
constexpr int32_t kQuickRiseFrames = 5;
constexpr int32_t kDownGetsUpAfter = 10;
constexpr int32_t kQuickRiseWindow = 8;
constexpr int32_t kGetUpDirectionFrames = 60;
constexpr float kQuickRiseLift = 0.01f;
constexpr int32_t kRecoveryMoveCost = 5;
constexpr int32_t kRecoveryTurnFrames = 6;
constexpr float kRecoveryTurn = 30.0f;
constexpr int32_t kGetUpDust = 20;
constexpr float kShakeReach = 15.0f;
constexpr int32_t kShakePerUnit = 3;
constexpr int32_t kBurstFlashes = 30;
constexpr int32_t kBurstTexture = 7; // "laser2.bmp"

} // namespace

// The escape burst: light streaks out of the body in every direction.
void Robot::EscapeBurst() {
    // Without a scene the loop still draws its random numbers, so later draws do not depend on
    // whether anything was shown.
    BattleScene* scene = CurrentBattleScene();
    const Vec3 at = bodyNode ? plat::math::RowVec3(bodyNode->world, 3) : Position();
    for (int i = 0; i < kBurstFlashes; ++i) {
        const float z = RandomFraction();
        const float y = RandomFraction();
        const float x = RandomFraction();
        // A fraction from 0 to 1 becomes a speed from -0.15 to 0.15 on each axis, with 0.5 giving
        // none.
        const Vec3 velocity = {(x * 0.6f - 0.3f) * 0.5f, (y * 0.6f - 0.3f) * 0.5f, (z * 0.6f - 0.3f) * 0.5f};
        if (scene)
            scene->effects.Create<MuzzleFlash>(1)->Launch(at, 0.1f, 0.1f, 2.5f, 0, velocity, 1,
                                                          &scene->effectTextures[kBurstTexture], 0xFFFFFFFFu, 255);
    }
}

// Buying out of a state with two buttons pressed together: both latches are set on the press; with the motion the
// robot goes to the escape state, pays and is invulnerable for a few frames. True when it escaped.
bool Robot::TryEscape(int first, int second, int32_t cost, int32_t motion, BodyHandler state, float fade,
                      float newDamping, int32_t frames) {
    uint8_t& a = Latch(first);
    uint8_t& b = Latch(second);
    // A failure here leaves both latches as they were, so another TryEscape in the same frame can
    // still succeed. A latch still set from an earlier press blocks the escape.
    if (!Held(first) || !Held(second) || a != 0 || b != 0 || specialGauge < cost)
        return false;
    // Set before the motion is looked up, so a robot without that motion uses up the press instead
    // of asking again on every frame.
    a = b = 1;
    if (!HasMotion(motion))
        return false;
    GoTo(state, motion, fade, newDamping, 1);
    specialGauge -= cost;
    invulnerableFrames = frames;
    EscapeBurst();
    // The frame's pose is made here, so a caller must return at once when the result is true.
    UpdatePose(0);
    return true;
}

void Robot::StateStagger() {
    stateCode = kCodeDown;
    AddEnergy(2);
    if (lowerEnded == 1) {
        lowerEnded = 0;
        if (groundState == 1)
            GoTo(&Robot::StateFall, kMotionFall, 0.1f, 0.9f, 1);
        else
            GoTo(&Robot::StateStand, kMotionStand, 0.1f, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    // The dearer escape is tried first. With 5500 in the gauge it fails on cost without touching a
    // latch, which leaves shot and saber free to buy the move below.
    if (TryEscape(kButtonSaber, kButtonGuard, kGuardEscapeCost, kMotionGuard, &Robot::StateGuard, 3, 0.8f,
                  kGuardEscapeFrames))
        return;
    if (TryEscape(kButtonShot, kButtonSaber, kStaggerMoveCost, kMotionRecoveryMove, &Robot::StateRecoveryMove, 3, 1.0f,
                  kMoveEscapeFrames))
        return;
    // Releasing the button arms it for the next press.
    if (!Held(kButtonSaber))
        Latch(kButtonSaber) = 0;
    if (!Held(kButtonGuard))
        Latch(kButtonGuard) = 0;
    if (groundState == 2) {
        GoTo(&Robot::StateLanding, kMotionLanding, 0.1f, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

// The knock-down's frame; heavy adds what the heavy knock-down does besides.
void Robot::KnockedDown(bool heavy) {
    stateCode = kCodeDown;
    AddEnergy(2);
    // Set on every frame so that a button held through the knock-down is not a fresh press in
    // StateGetUp. Saber is cleared again below once it is released, while shot stays set until
    // StateGetUp sees it released.
    Latch(kButtonShot) = 1;
    Latch(kButtonSaber) = 1;
    if (heavy) {
        // Renewed on every frame, so Touchable() turns away fields and shots for as long as the
        // robot lies here.
        downValue = 0;
        invulnerableFrames = kHeavyDownFrames;
    }
    // A robot that is dying stays down until it blows up.
    const bool living = lifeState == kLifeAlive;
    if (lowerEnded == 1 && living) {
        lowerEnded = 0;
        GoTo(&Robot::StateStand, kMotionStand, 0.1f, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    if (!Held(kButtonSaber))
        Latch(kButtonSaber) = 0;
    if (!Held(kButtonGuard))
        Latch(kButtonGuard) = 0;
    // The eleventh counted frame is the first that can rise. With groundState 1 the robot goes on
    // lying until it lands or its motion ends.
    if (stateFrames > kDownGetsUpAfter && (groundState == 0 || groundState == 2) && living) {
        // Covers the rise. StateRecover replaces whatever is left of it with its own shorter
        // count.
        if (heavy)
            invulnerableFrames = kHeavyGetUpFrames;
        GoTo(&Robot::StateGetUp, kMotionGetUp, 2, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateDown() {
    KnockedDown(false);
}

void Robot::StateDownHeavy() {
    KnockedDown(true);
}

void Robot::GetUpDust() {
    BattleScene* scene = CurrentBattleScene();
    const Vec3 at = Position();
    // As in EscapeBurst, the draws are made with or without a scene, and a missing one skips only
    // the launch.
    for (int i = 0; i < kGetUpDust; ++i) {
        const float vz = RandomFraction();
        const float vy = RandomFraction();
        const float vx = RandomFraction();
        const float oz = RandomFraction();
        const float ox = RandomFraction();
        SmokePuff puff;
        // For fractions from 0 to 1 the puffs spread up to 1.2 to either side of the robot, at its
        // own height.
        puff.position = {at.x + ox * 2.4f - 1.2f, at.y, at.z + oz * 2.4f - 1.2f};
        puff.size = 2.0f;
        puff.velocity = {vx * 0.16f - 0.08f, vy * 0.04f, vz * 0.16f - 0.08f};
        puff.blend = 0;
        puff.texture = kDustTexture;
        puff.colour = 0xFFFFFFFFu;
        puff.alphaStep = -4;
        puff.growth = 0.005f;
        if (scene)
            LaunchSmokePuff(*scene, puff);
    }
    if (!scene)
        return;
    // Only the camera looks at the shake; a larger one already under way is never lowered.
    const float dist = plat::math::Length(at - scene->camera.Position());
    // The test uses the exact distance but the new value uses its whole part: at 4.5 a shake below
    // 31.5 becomes (15 - 4) * 3 = 33. At 15 the limit is 0, so nothing is set.
    if (dist <= kShakeReach && float(scene->cameraShake) < (kShakeReach - dist) * float(kShakePerUnit))
        scene->cameraShake = (int32_t(kShakeReach) - int32_t(dist)) * kShakePerUnit;
}

void Robot::StateGetUp() {
    stateCode = kCodeGetUp;
    // The down value drains on every second frame here, and on every frame in StateRecover.
    if (stateFrames % 2 == 0)
        DownTick();
    AddBoost(boostRecovery);
    AddEnergy(3);
    if (stateFrames == 0)
        GetUpDust();
    // From frame 60 on, holding a direction cuts the rest of the motion short.
    if (lowerEnded == 1 || (stateFrames >= kGetUpDirectionFrames && input.direction != kDirectionNeutral)) {
        lowerEnded = 0;
        GoTo(&Robot::StateRecover, kMotionRecover, 2, 0.9f, 1);
        Latch(kButtonShot) = 0;
        UpdatePose(0);
        return;
    }
    // In frames 0 to 7 a fresh press of either button is a quick rise. Pressing both together
    // counts as one too, so the paid escape below can succeed only from frame 8.
    if (stateFrames < kQuickRiseWindow) {
        bool rise = false;
        for (int button : {kButtonShot, kButtonSaber}) {
            uint8_t& latch = Latch(button);
            if (!Held(button)) {
                latch = 0;
            } else if (latch == 0) {
                latch = 1;
                rise = true;
            }
        }
        if (rise) {
            GoTo(&Robot::StateAfterGetUp, kMotionQuickRise, 2, 0.9f, 1);
            UpdatePose(0);
            return;
        }
    }
    if (TryEscape(kButtonShot, kButtonSaber, kGetUpMoveCost, kMotionRecoveryMove, &Robot::StateRecoveryMove, 3, 1.0f,
                  kMoveEscapeFrames))
        return;
    PoseAndCount(0);
}

void Robot::StateRecover() {
    stateCode = kCodeGetUp;
    AddBoost(boostRecovery);
    AddEnergy(2);
    DownTick();
    // Renewed on every frame, and it overwrites a longer count brought in from the heavy
    // knock-down.
    invulnerableFrames = kRecoverFrames;
    if (lowerEnded == 1) {
        lowerEnded = 0;
        GoTo(&Robot::StateStand, kMotionStand, 5, 0.9f, 1);
        // Has to come after the renewal above, which would otherwise cut it back to 30. It
        // protects the robot's first moments of standing.
        invulnerableFrames = kAfterRecoverFrames;
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateAfterGetUp() {
    stateCode = kCodeAfterGetUp;
    // Renewed on every frame, so the short count starts to run out only when the state is left.
    invulnerableFrames = kQuickRiseFrames;
    if (lowerEnded == 1) {
        lowerEnded = 0;
        // The lift below has been raising the robot, so the next state is the fall and not the
        // stand.
        GoTo(&Robot::StateFall, kMotionFall, 5, 0.9f, 1);
        UpdatePose(0);
        return;
    }
    // Added on every frame, so it builds up: ten frames put 0.1 on the upward speed, before
    // anything else that changes it.
    velocity.y += kQuickRiseLift;
    // A guard that has started has already chosen the next state, so only the pose is left to do
    // and the frame is not counted.
    if (StartGuard() == 1) {
        UpdatePose(0);
        return;
    }
    PoseAndCount(0);
}

void Robot::StateRecoveryMove() {
    stateCode = kCodeRecoveryMove;
    // Paid on every frame, so the move ends with its motion or with the boost, whichever comes
    // first: 100 boost is used up on the twentieth frame.
    AddBoost(-kRecoveryMoveCost);
    downValue = 0;
    float t = 0;
    // Only the first six frames turn the body. The height is taken out of facing so that aiming up
    // or down does not tilt the turn.
    if (stateFrames < kRecoveryTurnFrames) {
        const Vec3 v = plat::math::Normalize(Vec3{facing.x, 0, facing.z});
        const Vec3 b = plat::math::Normalize(ForwardAxis(lowerModel.world));
        bool turned = false;
        const Vec3 turnedBody = TurnVectorToward(b, v, kRecoveryTurn, &turned);
        // The step was already limited to 30 above, so the wide limit of 360 lets TurnToward make
        // all of it.
        if (turned)
            t = TurnToward(turnedBody, 360);
    }
    // Outside the turning frames too, so the direction follows facing for the whole move.
    dashDirection = facing;
    if (lowerEnded != 1 && boost != 0) {
        PoseAndCount(t);
        return;
    }
    lowerEnded = 0;
    if (groundState == 0)
        GoTo(&Robot::StateLandingShort, kMotionLanding, 2, 0.9f, 1);
    else
        GoTo(&Robot::StateFall, kMotionFall, 5, 0.9f, 1);
    // The turn is handed on even on the last frame, so a state that ends while turning does not
    // lose it.
    UpdatePose(t);
}
