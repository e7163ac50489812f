// Smoke, exhaust puffs, hit flashes, rings and the smoke line.
#include "client/world/effects/effects_puffs.h"

#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Vec3;

namespace {
// Each update here moves, resizes and fades one quad, and its result is that of the alpha step: 1
// once the alpha can fall no further. A launch sets the size, place and blend mode, and the update
// needs nothing else from outside. Alpha changes in three ways: by a signed step given at launch,
// by a fixed amount, or by an amount that grows with the count. Width and height change alike on
// the square quads, which keeps the cull radius taken from the width valid.
constexpr float kSmokeDrag = 0.95f;
constexpr float kExhaustDrag = 0.99f;
constexpr float kExhaustGrowth = 0.01f;
constexpr float kFlashGrowth = 0.1f;
constexpr int32_t kFlashFade = 15;
constexpr float kRingGrowth = 0.15f;
constexpr int32_t kRingFade = 12;
constexpr float kShockRingGrowth = 1.1f;
constexpr float kShockRingDrag = 0.98f;
constexpr float kSmokeLineSlide = 0.3f;
constexpr int32_t kSmokeLineFade = 12;
} // namespace

void Smoke::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture, uint32_t colour,
                   int16_t step, float grow) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    // The step is signed and added, so a negative value fades the smoke out; with 0 or a positive
    // step the alpha test does not end it.
    alphaStep = step;
    growth = grow;
}

int32_t Smoke::Update() {
    quad.Translate(velocity);
    // Drag follows the move, so the first step is at full speed. The steps shrink by 0.95 each,
    // and the whole drift stays below 20 times the launch velocity.
    velocity *= kSmokeDrag;
    quad.GrowX(growth);
    quad.GrowY(growth);
    return StepAlpha(alphaStep);
}

void ExhaustPuff::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                         uint32_t colour, int16_t step) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    alphaStep = step;
}

int32_t ExhaustPuff::Update() {
    quad.Translate(velocity);
    // With 0.99 the drift can reach towards 100 times the launch velocity, so a puff carries much
    // further than smoke if it lives long enough.
    velocity *= kExhaustDrag;
    quad.GrowX(kExhaustGrowth);
    quad.GrowY(kExhaustGrowth);
    return StepAlpha(alphaStep);
}

void HitFlash::Launch(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    blendMode = blend;
}

int32_t HitFlash::Update() {
    quad.GrowX(kFlashGrowth);
    quad.GrowY(kFlashGrowth);
    // From an alpha of 255, 17 updates bring it to 0 and the 18th removes the flash.
    return Fade(kFlashFade);
}

void ExpandingRing::Launch(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    blendMode = blend;
}

int32_t ExpandingRing::Update() {
    quad.SetSize(quad.Width() + kRingGrowth);
    // From an alpha of 255, 21 updates leave 3, which is less than 12, so the 22nd removes the
    // ring. By then it has widened by 3.3.
    return Fade(kRingFade);
}

void OrientedRing::Launch2(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                           const Vec3& direction) {
    Launch(position, size, blend, texture, colour);
    // The axes are set once, as the inherited update only widens and fades the ring, and Draw uses
    // this matrix without turning it to the camera.
    quad.SetAxes(direction, {0, 1, 0});
}

void ShockRing::Launch(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    blendMode = blend;
}

void ShockRing::Launch2(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                        uint32_t colour) {
    Launch(position, size, blend, texture, colour);
    velocity = v;
    count = 0;
}

int32_t ShockRing::Update() {
    quad.Translate(velocity);
    quad.SetSize(quad.Width() * kShockRingGrowth);
    // The division is whole, so counts 0 to 3 take nothing off, 4 takes 1 and 10 takes 10. From an
    // alpha of 255 the losses add up to 238 at count 19, and the 40 due at count 20 end the ring
    // on its 21st update.
    const int32_t alpha = quad.Alpha() - count * count / 10;
    if (alpha < 0)
        return 1;
    quad.SetAlpha(alpha);
    velocity *= kShockRingDrag;
    ++count;
    return 0;
}

void SmokeLine::Launch(const Vec3& position, float width, float length, const Vec3& d, int32_t blend, Texture* texture,
                       uint32_t colour) {
    quad.SetRect(width / 2, width / 2, length, 0, colour);
    Place(position, texture);
    // Unit length makes the slide in Update 0.3 per update, however long the given vector is.
    direction = plat::math::Normalize(d);
    blendMode = blend;
    radius = std::max(width / 2, length);
}

int32_t SmokeLine::Update() {
    quad.Translate(direction * -kSmokeLineSlide);
    return Fade(kSmokeLineFade);
}
