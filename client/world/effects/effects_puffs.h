// Effects that sit or drift where they were made and fade: smoke, exhaust puffs, hit flashes, rings and the
// smoke line.
#pragma once

#include "client/world/effects/effect.h"

class Smoke : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, int16_t alphaStep, float growth);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }

    plat::math::Vec3 velocity;
    int16_t alphaStep = 0;
    float growth = 0;
};

class ExhaustPuff : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, int16_t alphaStep);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }

    plat::math::Vec3 velocity;
    int16_t alphaStep = 0;
};

class HitFlash : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }
};

class ExpandingRing : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }
};

// An expanding ring that lies across a direction instead of facing the camera.
class OrientedRing : public ExpandingRing {
public:
    void Launch2(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                 const plat::math::Vec3& direction);
    int32_t Draw() override { return DrawOriented(quad.Width() * kHalfDiagonal); }
};

// A ring that widens by a tenth a frame and fades faster and faster. Launch leaves it in place (no velocity).
class ShockRing : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour);
    void Launch2(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                 Texture* texture, uint32_t colour);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }

    plat::math::Vec3 velocity;
    int32_t count = 0;
};

// A line of smoke that slides back against its direction.
class SmokeLine : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float width, float length, const plat::math::Vec3& direction,
                int32_t blend, Texture* texture, uint32_t colour);
    int32_t Update() override;
    int32_t Draw() override { return DrawAlongDirection(radius, direction); }

    plat::math::Vec3 direction;
    float radius = 0;
};
