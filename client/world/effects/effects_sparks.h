// Effects drawn as streaks along their motion: sparks, muzzle flashes and falling sparks.
#pragma once

#include "client/world/effects/effect.h"

// A straight spark flying at a constant velocity. Its launch draws one random number (the spin).
class Spark : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float width, float length, const plat::math::Vec3& velocity,
                int32_t blend, Texture* texture, uint32_t colour, float spin);
    int32_t Update() override;
    int32_t Draw() override { return DrawAlongMotion(radius, direction); }
    uint64_t Digest(uint64_t h) const override;

    plat::math::Vec3 velocity;
    plat::math::Vec3 direction;
    float radius = 0;
};

// A flash that slows down and fades by 8 a frame; its alpha is kept apart from the quad's and rewritten whole.
class MuzzleFlash : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float left, float right, float top, float bottom,
                const plat::math::Vec3& velocity, int32_t blend, Texture* texture, uint32_t colour, int16_t alpha);
    int32_t Update() override;
    int32_t Draw() override { return DrawAlongMotion(radius, direction); }

    plat::math::Vec3 velocity;
    plat::math::Vec3 direction;
    float radius = 0;
    int16_t alpha = 0;

protected:
    // The flash's colour and fade; 1 once the alpha is spent.
    int32_t FadeWhite();
};

// A muzzle flash that falls.
class FallingSpark : public MuzzleFlash {
public:
    int32_t Update() override;
};
