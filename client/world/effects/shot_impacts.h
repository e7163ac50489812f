// The pieces of impact that the shot classes share: flashes, sprays of sparks and falling sparks, curling streaks
// thrown off a shield, and battle sounds heard only near the camera.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

// How a spray of sparks flies and looks: each velocity component r x spread - spread / 2, width, length
// + extraLength x r, texture; each spark spins by 360 x r.
struct SparkSpray {
    float spread;
    float width;
    float length;
    float extraLength;
    int32_t texture;
};
// The impact burst's sparks.
constexpr SparkSpray kBurstSparks{0.4f, 0.05f, 0.5f, 2.5f, 14};

// Edges of a falling spark's quad, velocity components (r x 0.6 - 0.3) x scale, texture.
struct FallingSpray {
    float left, right, top, bottom;
    float scale;
    int32_t texture;
};
// The impact burst's own falling sparks, and the taller ones most shot impacts throw.
constexpr FallingSpray kBurstFalling{0.01f, 0.01f, 0.1f, 0.0f, 0.6f, 14};
constexpr FallingSpray kTallFalling{0.015f, 0.015f, 0.3f, 0.0f, 0.6f, 14};

// How curling streaks fly off a shield: half-width base + extra x r, texture.
struct CurlSpray {
    float baseHalfWidth;
    float extraHalfWidth;
    int32_t texture;
};
constexpr CurlSpray kShieldCurls{0.05f, 0.1f, 0};

// Battle sounds of the shots.
enum ShotSound : int32_t {
    kSoundMissileBlast = 3,
    kSoundLargeBlast = 4,
    kSoundBeamHit = 7,
    kSoundIgnition = 14,
    kSoundBulletHit = 15,
    kSoundBeamReflect = 16,
};

// An additive hit flash of effect picture n at the point (key 1).
void LaunchHitFlash(const plat::math::Vec3& point, float size, int32_t texture);
// Sparks at the point (six draws each: velocity x, y, z, length, spin, and the spark's own).
void SpraySparks(const plat::math::Vec3& point, int count, const SparkSpray& spray);
// Falling sparks at the point (three draws each), full alpha.
void SprayFallingSparks(const plat::math::Vec3& point, int count, const FallingSpray& spray);
// Curling streaks thrown off a shield (two draws each: the turn about the shield's y axis, then the width); they
// live among the attack objects. A null shield matrix throws them from the origin.
void SprayShieldCurls(const plat::math::Matrix* shield, int count, const CurlSpray& spray);
// The battle sound at playedAt when heardAt lies within 100 units of the camera. Draws nothing.
void PlayShotSound(int32_t sound, const plat::math::Vec3& heardAt, const plat::math::Vec3& playedAt);
inline void PlayShotSound(int32_t sound, const plat::math::Vec3& at) {
    PlayShotSound(sound, at, at);
}
// Distance from the point to the battle's camera; a large number outside a battle.
float CameraDistance(const plat::math::Vec3& point);
// The battle's camera shake rises to the value (never falls because of it).
void RaiseCameraShake(int32_t value);
