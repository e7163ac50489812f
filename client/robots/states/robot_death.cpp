// The destruction sequence of a dying robot: thirty frames of smoke, the explosion on the 31st with the pilot's
// cry and a camera shake, and the wreck from the 32nd.
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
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
constexpr int32_t kExplosionFrame = 31;
constexpr int32_t kWreckFrame = 32;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kFireTexture = 3;     // "explode1.png"
constexpr int32_t kSmallBlastSound = 3; // "explode_m.wav"
constexpr int32_t kLargeBlastSound = 4; // "explode_l.wav"
constexpr float kSmokeSize = 5.0f;
constexpr int kCoreBlasts = 3;
constexpr float kCoreSize = 10.0f;
constexpr int kFlyingBlasts = 10;
constexpr float kFlyingSize = 4.0f;
constexpr int kDebrisBlasts = 10;
constexpr float kDebrisSize = 1.0f;
constexpr float kDebrisReach = 5.0f;
constexpr int32_t kDebrisCount = 200;
constexpr float kShakeScale = 1.5f;

// Three draws, taken for z, then y, then x: component = scale x r + offset.
Vec3 DrawnZYX(const Vec3& scale, const Vec3& offset) {
    const float z = scale.z * RandomFraction() + offset.z;
    const float y = scale.y * RandomFraction() + offset.y;
    const float x = scale.x * RandomFraction() + offset.x;
    return {x, y, z};
}

const Vec3 kSmokeDrift{0.02f, 0.02f, 0.02f}, kSmokeDriftOffset{-0.01f, -0.01f, -0.01f};
const Vec3 kSmokeSpread{0.8f, 0.8f, 0.8f}, kSmokeSpreadOffset{-0.4f, -0.4f, -0.4f};
const Vec3 kBlastSpread{6, 4, 6}, kBlastSpreadOffset{-3, -1, -3};
const Vec3 kFling{0.56f, 0.25f, 0.56f}, kFlingOffset{-0.28f, 0, -0.28f};
} // namespace

int32_t Robot::UpdateDestruction() {
    const int32_t n = ++wreckFrames;
    active = 0;
    BattleScene* scene = CurrentBattleScene();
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
        if (n % kSmokeEvery == 0) {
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
        for (int i = 0; i < kCoreBlasts; ++i) {
            const Vec3 p = body + DrawnZYX(kBlastSpread, kBlastSpreadOffset);
            effects.Create<GrowingExplosion>(4)->Launch(p, kCoreSize, {}, kEffectAlpha, EffectTexture(kFireTexture),
                                                        kWhite);
        }
        for (int i = 0; i < kFlyingBlasts; ++i) {
            const Vec3 v = DrawnZYX(kFling, kFlingOffset);
            const Vec3 p = body + DrawnZYX(kBlastSpread, kBlastSpreadOffset);
            effects.Create<GrowingExplosion>(3)->Launch(p, kFlyingSize, v, kEffectAlpha, EffectTexture(kFireTexture),
                                                        kWhite);
        }
        for (int i = 0; i < kDebrisBlasts; ++i) {
            const Vec3 v = DrawnZYX(kFling, kFlingOffset);
            effects.Create<BigExplosion>(1)->Launch(body + v * kDebrisReach, kDebrisSize, v, kEffectAlpha, nullptr,
                                                    kWhite, kDebrisCount);
        }
        if (pilot >= 0 && pilot < kPilotResourceSets && IsViewedOrNearCamera())
            GetApp().pilots.sets[pilot].PlayDieVoice();
        PlayImpactSound(kLargeBlastSound, at);
        StopBurnerSound();
        ShakeCamera(*scene, at, kShakeScale);
    }
    return 0;
}
