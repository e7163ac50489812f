// The destruction sequence of a dying robot: thirty frames of smoke, the explosion on the 31st with the pilot's
// cry and a camera shake, and the wreck from the 32nd.
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/death_blasts.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/impact_feedback.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
constexpr int32_t kSmokeFrames = 30;
constexpr int32_t kSmokeEvery = 3;
constexpr int32_t kSmokeSoundFrame = 20;
// Must lie after the smoke frames and before the wreck frame, since both of those branches return
// before the explosion is tested.
constexpr int32_t kExplosionFrame = 31;
constexpr int32_t kWreckFrame = 32;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kFireTexture = 3;     // "explode1.png"
constexpr int32_t kSmallBlastSound = 3; // "explode_m.wav"
constexpr int32_t kLargeBlastSound = 4; // "explode_l.wav"
constexpr float kSmokeSize = 5.0f;
constexpr float kShakeScale = 1.5f;

// A robot takes its draws for z, then y, then x.
Vec3 DrawnZYX(const Vec3& scale, const Vec3& offset) {
    return DrawnVector(DrawOrder::kZYX, scale, offset);
}

// Offsets are minus half their scales, so draws from 0 to 1 give a drift within 0.01 and a spread
// within 0.4 either way.
const Vec3 kSmokeDrift{0.02f, 0.02f, 0.02f}, kSmokeDriftOffset{-0.01f, -0.01f, -0.01f};
const Vec3 kSmokeSpread{0.8f, 0.8f, 0.8f}, kSmokeSpreadOffset{-0.4f, -0.4f, -0.4f};
// The vertical offset is 0, so with draws from 0 to 1 the fling never points down.
const Vec3 kFling{0.56f, 0.25f, 0.56f}, kFlingOffset{-0.28f, 0, -0.28f};
} // namespace

// Advances the sequence by one frame per call, counting in wreckFrames.
int32_t Robot::UpdateDestruction() {
    const int32_t n = ++wreckFrames;
    active = 0;
    BattleScene* scene = CurrentBattleScene();
    // Tested before the scene, so the robot becomes a wreck even without one. Zeroing the count
    // lets a later destruction start from its first frame.
    if (n >= kWreckFrame) {
        input = ControlInput{};
        ClearReleasedHolds(scene ? scene->keys : nullptr);
        lifeState = kLifeWreck;
        wreckFrames = 0;
        return 0;
    }
    if (!scene)
        return 0;
    const Vec3 at = Position();
    const Vec3 body =
        lowerBodyNode ? Vec3{lowerBodyNode->world.m[3][0], lowerBodyNode->world.m[3][1], lowerBodyNode->world.m[3][2]}
                      : at;
    WorldObjectList& effects = scene->effects;
    if (n <= kSmokeFrames) {
        // Gives ten puffs, on frames 3, 6 and so on up to 30.
        if (n % kSmokeEvery == 0) {
            // Drift is drawn before spread in a statement of its own; swapping them would hand the
            // same random numbers to different uses.
            const Vec3 drift = DrawnZYX(kSmokeDrift, kSmokeDriftOffset);
            const Vec3 p = body + DrawnZYX(kSmokeSpread, kSmokeSpreadOffset);
            effects.Create<FlipbookExplosion>(3)->Launch(p, kSmokeSize, drift, kEffectAlpha,
                                                         EffectTexture(kFireTexture), kWhite);
        }
        if (n == kSmokeSoundFrame)
            PlayImpactSound(kSmallBlastSound, at);
        return 0;
    }
    if (n == kExplosionFrame) {
        LaunchDeathBlasts(effects, body, DrawOrder::kZYX, kFling, kFlingOffset);
        // The range test guards the index into the pilot sets. The cry needs the robot viewed or
        // near the camera; the blast sound below is requested regardless.
        if (pilot >= 0 && pilot < kPilotResourceSets && IsViewedOrNearCamera())
            GetApp().pilots.sets[pilot].PlayDieVoice();
        PlayImpactSound(kLargeBlastSound, at);
        StopBurnerSound();
        ShakeCamera(*scene, at, kShakeScale);
    }
    return 0;
}
