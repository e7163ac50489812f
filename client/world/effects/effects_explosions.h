// Explosions: fire balls that play an 8 x 8 picture sheet while they drift (and some grow), the blast flash, and
// the big explosion that flies off and trails fire debris.
#pragma once

#include "client/world/effects/effect.h"

constexpr int32_t kSheetColumns = 8;
constexpr int32_t kSheetRows = 8;
constexpr int32_t kSheetFrames = kSheetColumns * kSheetRows;

// The common part of the sheet explosions: the sheet launch, drift and count.
class SheetEffect : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour);
    int32_t Draw() override { return DrawSheet(); }

    float launchSize = 0;
    plat::math::Vec3 velocity;
    int32_t count = 0;

protected:
    // Additive and counting by 2 below the threshold, then drawn blended counting by 1; 1 at the end count. With
    // a growth other than 0 the quad is resized to count x growth + the launch size. The frame is count / step.
    int32_t SheetStep(int32_t threshold, int32_t end, float growth, int32_t frameStep);
};

// One pass through the sheet, additive for its first 30 frames.
class BurstExplosion : public SheetEffect {
public:
    int32_t Update() override;
};

class GrowingExplosion : public SheetEffect {
public:
    int32_t Update() override;
};

// The small fire balls a big explosion leaves behind.
class ExplosionDebris : public SheetEffect {
public:
    int32_t Update() override;
};

class FlipbookExplosion : public SheetEffect {
public:
    int32_t Update() override;
};

// A fire ball with its own pace (frames per picture), damping and additive share.
class Explosion : public SheetEffect {
public:
    void Launch2(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                 Texture* texture, uint32_t colour, float additiveFraction, float frameTime, float damping,
                 int32_t startCount);
    int32_t Update() override;

    float additiveFraction = 0;
    float frameTime = 0;
    float damping = 0;
};

class BlastFlash : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                int32_t startCount);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }

    int32_t count = 0;
};

// Flies off, falls, and leaves a fire-ball debris on every even count; its debris velocities are drawn at
// random (two draws each, x then z).
class BigExplosion : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, int32_t count);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }
    uint64_t Digest(uint64_t h) const override;

    float launchSize = 0;
    plat::math::Vec3 velocity;
    int32_t count = 0;
};
