// Effects that fire: the laser charge, a pulsing ball of light that drifts and then sprays beam shots in random
// directions, and the magic circle, a spinning circle that turns toward its owner's target and launches missile
// pod streams from its face.
#pragma once

#include "client/world/effects/effect.h"

class Combatant;

class LaserCharge : public Effect {
public:
    // jitter: 0 beam shots, else jittering beam shots; team: every shot's team.
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, Combatant* owner, int32_t level, int32_t jitter, int32_t team);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }
    uint64_t Digest(uint64_t h) const override;

    plat::math::Vec3 velocity;
    Combatant* owner = nullptr;
    int32_t frameCount = 0;
    int32_t level = 0;
    int32_t jitter = 0;
    int32_t team = 0;

private:
    // One shot in a random direction from the charge (two draws).
    void Fire();
};

class MagicCircle : public Effect {
public:
    // Lies flat until it turns toward a target; pulse: whether the alpha rises first once the circle is grown.
    void Launch(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                Combatant* owner, Combatant* target, float largestSize, float spin, int32_t team, int32_t pulse);
    int32_t Update() override;
    int32_t Draw() override { return DrawOriented(quad.Width() * kHalfDiagonal); }
    uint64_t Digest(uint64_t h) const override;

    float largestSize = 0;
    float spin = 0; // degrees a frame
    int32_t frameCount = 0;
    Combatant* owner = nullptr;
    Combatant* target = nullptr;
    int32_t pulse = 0;
    int32_t team = 0;

private:
    void CheckLinks();
    void Grow();
    void Pulse();
    // One draw every frame (the large stream, 1 in 1000); two more on every tenth count (the small stream).
    void Fire();
};
