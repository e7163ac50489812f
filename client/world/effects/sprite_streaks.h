// Ribbon streaks thrown out by impacts: curling sparks off a shield (CurlStreak) or a hit unit (SparkStreak),
// and the trembling sparkles a homing stream sheds (DriftStreak). They live among the attack objects but never
// collide: they move, add ribbon points and narrow away.
#pragma once

#include "client/world/sprite_object.h"

class CurlStreak : public SpriteObject {
public:
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t points, float speed, int32_t blend,
                Texture* ribbonTexture, uint32_t colour);
    int32_t Update() override;

    float speed = 0;
    int32_t frames = 0;

protected:
    // Degrees turned about the own x axis in each of the first six updates.
    virtual float FirstTurn() const;
    // How much narrower each update from the ninth makes it.
    virtual float Narrowing() const;
};

class SparkStreak : public CurlStreak {
protected:
    float FirstTurn() const override;
    float Narrowing() const override;
};

class DriftStreak : public SpriteObject {
public:
    // unused: a launch argument that nothing reads.
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t points, float unused, int32_t blend,
                Texture* ribbonTexture, uint32_t colour, const plat::math::Vec3& velocity, float spread,
                int32_t frames);
    int32_t Update() override;
    uint64_t Digest(uint64_t h) const override;

    int32_t frames = 0;
    plat::math::Vec3 velocity;
    float spread = 0;
    float baseHalfWidth = 0;
};
