// Flashes, spark sprays, shield curls and the sounds of shot impacts.
#include "client/world/effects/shot_impacts.h"

#include "client/engine/app/random.h"
#include "client/engine/sound/sound_manager.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/sprite_streaks.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Matrix;
using plat::math::Vec3;

namespace {
// The spray functions loop over a count, drawing random values, creating an object in the current
// battle scene and launching it. Flashes and sparks go into the effects list, curls into
// attackObjects. Outside a battle nothing is created and no random number is drawn, and the camera
// distance becomes so large that shot sounds stay silent.
constexpr uint32_t kImpactKey = 1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kSpinDegrees = 360.0f;
constexpr float kFallingSpread = 0.6f;
constexpr int16_t kFallingAlpha = 255;
constexpr float kHearing = 100.0f;
constexpr int32_t kEffectsCategory = 0;
constexpr float kFarAway = 1e30f;
// Curling streaks off a shield.
constexpr int32_t kCurlPoints = 20;
constexpr float kCurlSpeed = 0.5f;
constexpr uint32_t kCurlTurns = 360;
constexpr float kCurlTilt = 90.0f;
constexpr float kCurlRibbonScale = 1.0f;

WorldObjectList* Effects() {
    BattleScene* scene = CurrentBattleScene();
    return scene ? &scene->effects : nullptr;
}
} // namespace

void LaunchHitFlash(const Vec3& point, float size, int32_t texture) {
    if (WorldObjectList* effects = Effects())
        effects->Create<HitFlash>(kImpactKey)->Launch(point, size, kEffectAdditive, EffectTexture(texture), kWhite);
}

void SpraySparks(const Vec3& point, int count, const SparkSpray& spray) {
    WorldObjectList* effects = Effects();
    if (!effects)
        return;
    const float half = spray.spread / 2;
    for (int i = 0; i < count; ++i) {
        // Each draw goes into its own variable because C++ does not fix the order in which
        // function arguments are evaluated. With a spread of 0.4, a fraction of 0.75 gives 0.3 -
        // 0.2 = 0.1.
        const float x = RandomFraction() * spray.spread - half;
        const float y = RandomFraction() * spray.spread - half;
        const float z = RandomFraction() * spray.spread - half;
        const float length = spray.length + spray.extraLength * RandomFraction();
        const float spin = kSpinDegrees * RandomFraction();
        effects->Create<Spark>(kImpactKey)
            ->Launch(point, spray.width, length, {x, y, z}, kEffectAdditive, EffectTexture(spray.texture), kWhite,
                     spin);
    }
}

void SprayFallingSparks(const Vec3& point, int count, const FallingSpray& spray) {
    WorldObjectList* effects = Effects();
    if (!effects)
        return;
    const float half = kFallingSpread / 2;
    for (int i = 0; i < count; ++i) {
        // The range is centred on zero before scaling, so scale widens it evenly: at 0.6 the
        // velocity lies within 0.18 either way.
        const float x = (RandomFraction() * kFallingSpread - half) * spray.scale;
        const float y = (RandomFraction() * kFallingSpread - half) * spray.scale;
        const float z = (RandomFraction() * kFallingSpread - half) * spray.scale;
        effects->Create<FallingSpark>(kImpactKey)
            ->Launch(point, spray.left, spray.right, spray.top, spray.bottom, {x, y, z}, kEffectAdditive,
                     EffectTexture(spray.texture), kWhite, kFallingAlpha);
    }
}

void SprayShieldCurls(const Matrix* shield, int count, const CurlSpray& spray) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const Matrix base = shield ? *shield : plat::math::MatrixIdentity();
    const Matrix tilt = plat::math::MatrixRotationX(kCurlTilt * plat::math::kDegToRad);
    for (int i = 0; i < count; ++i) {
        const uint32_t turn = RandomNext() % kCurlTurns;
        const float width = spray.baseHalfWidth + spray.extraHalfWidth * RandomFraction();
        // Row vectors meet the turn first, then the tilt, then the shield. The tilt lays the
        // turn's y axis along the shield's z axis, so the streaks, which fly along their own z,
        // fan out in the shield's x-y plane.
        const Matrix start = plat::math::MatrixRotationY(float(turn) * plat::math::kDegToRad) * tilt * base;
        CurlStreak* curl = scene->attackObjects.Create<CurlStreak>(kImpactKey);
        curl->Launch(start, width, kCurlPoints, kCurlSpeed, kRibbonAdditive, EffectTexture(spray.texture), kWhite);
        // Set after Launch, so these values hold whatever Launch assigns.
        curl->ribbonStyle = 0;
        curl->ribbonScale = kCurlRibbonScale;
    }
}

float CameraDistance(const Vec3& point) {
    const BattleScene* scene = CurrentBattleScene();
    return scene ? plat::math::Length(point - scene->camera.Position()) : kFarAway;
}

void PlayShotSound(int32_t sound, const Vec3& heardAt, const Vec3& playedAt) {
    // Hearing is judged at heardAt while the sound is placed at playedAt, so the two may differ;
    // exactly 100 units is still heard.
    if (CameraDistance(heardAt) <= kHearing)
        GetSoundManager().Play3D(sound, playedAt.x, playedAt.y, playedAt.z, kEffectsCategory, 0);
}

void RaiseCameraShake(int32_t value) {
    if (BattleScene* scene = CurrentBattleScene())
        scene->cameraShake = std::max(scene->cameraShake, value);
}
