// What the camera hears and feels of an impact: world sounds within earshot of the camera and the camera shake
// of nearby blasts. Neither decides anything in the battle.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

class BattleScene;

// Battle sound slot at the point when the listening point lies within 100 units of the camera.
void PlayImpactSound(int32_t slot, const plat::math::Vec3& at, const plat::math::Vec3& listeningPoint);
inline void PlayImpactSound(int32_t slot, const plat::math::Vec3& at) {
    PlayImpactSound(slot, at, at);
}
// The shake (30 - d) x scale, truncated, when the point lies within 30 units of the camera and the shake is
// larger than the one running.
void ShakeCamera(BattleScene& scene, const plat::math::Vec3& from, float scale);
