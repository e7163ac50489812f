// Impact sounds and camera shakes.
#include "client/world/effects/impact_feedback.h"

#include "client/engine/sound/sound_manager.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

namespace {
// Both functions work from the distance to the scene's camera: sounds are skipped beyond 100
// units, and blasts within 30 units can raise the scene's shake but not lower it.
constexpr float kHearing = 100.0f;
constexpr float kShakeReach = 30.0f;
constexpr int32_t kEffectsCategory = 0;
} // namespace

void PlayImpactSound(int32_t slot, const plat::math::Vec3& at, const plat::math::Vec3& listeningPoint) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || plat::math::Length(listeningPoint - scene->camera.Position()) > kHearing)
        return;
    GetSoundManager().Play3D(slot, at.x, at.y, at.z, kEffectsCategory, 0);
}

void ShakeCamera(BattleScene& scene, const plat::math::Vec3& from, float scale) {
    const float d = plat::math::Length(from - scene.camera.Position());
    if (d > kShakeReach)
        return;
    // At distance 10 and scale 0.5 the shake is 20 x 0.5 = 10, replacing a running 8.
    const float s = (kShakeReach - d) * scale;
    if (s > float(scene.cameraShake))
        scene.cameraShake = int32_t(s);
}
