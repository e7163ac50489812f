// Sparks, muzzle flashes and falling sparks.
#include "client/world/effects/effects_sparks.h"

#include "client/engine/app/random.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

#include <algorithm>

using plat::math::Vec3;

namespace {
// Moves streaks by their velocity and keeps the direction they are drawn along next to it. A spark
// flies straight and fades through the quad's alpha, so its direction is set once at launch. The
// flashes change speed, so they store the direction anew on each update and fade through
// FadeWhite.
constexpr int32_t kSparkFade = 13;
constexpr float kFlashDrag = 0.9f;
constexpr int32_t kFlashFade = 8;
constexpr float kSparkGravity = 0.005f;
constexpr float kFallingDrag = 0.95f;
constexpr uint32_t kWhite = 0x00FFFFFFu;
} // namespace

void Spark::Launch(const Vec3& position, float width, float length, const Vec3& v, int32_t blend, Texture* texture,
                   uint32_t colour, float spin) {
    quad.SetRect(width / 2, width / 2, length, 0, colour);
    // Drawn even when spin is 0, so every launch advances the random sequence by one.
    const float turn = RandomFraction();
    quad.RotateZLocal(spin * turn);
    Place(position, texture);
    velocity = v;
    direction = plat::math::Normalize(v);
    blendMode = blend;
    radius = std::max(width / 2, length);
}

int32_t Spark::Update() {
    quad.Translate(velocity);
    return Fade(kSparkFade);
}

uint64_t Spark::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashMatrix(h, quad.world);
    // The colour of one vertex brings the alpha, and so the progress of the fade, into the hash.
    return HashValue(h, quad.vertices[0].colour);
}

void MuzzleFlash::Launch(const Vec3& position, float left, float right, float top, float bottom, const Vec3& v,
                         int32_t blend, Texture* texture, uint32_t colour, int16_t a) {
    quad.SetRect(left, right, top, bottom, colour);
    Place(position, texture);
    velocity = v;
    // Serves a draw that comes before the first update, which replaces it with the velocity.
    direction = {0, 1, 0};
    blendMode = blend;
    alpha = a;
    radius = std::max({left, right, top, bottom});
}

int32_t MuzzleFlash::FadeWhite() {
    // The launch colour gives way to white here. Only the low byte of alpha is used, so 300 would
    // show as 44.
    const uint32_t argb = kWhite | (uint32_t(uint16_t(alpha)) & 0xFFu) << 24;
    for (BillboardVertex& v : quad.vertices)
        v.colour = argb;
    // Lowered after it is written to the quad: from 20, the updates write 20, 12 and 4, and the
    // third returns 1.
    alpha = int16_t(std::max(alpha - kFlashFade, 0));
    return alpha == 0 ? 1 : 0;
}

int32_t MuzzleFlash::Update() {
    quad.Translate(velocity);
    // Taken before the drag, so the streak lies along the move just made.
    direction = velocity;
    velocity *= kFlashDrag;
    return FadeWhite();
}

int32_t FallingSpark::Update() {
    quad.Translate(velocity);
    direction = velocity;
    velocity.y -= kSparkGravity;
    // Drag also acts on the fall just added, so the downward speed levels off at 0.095.
    velocity *= kFallingDrag;
    return FadeWhite();
}
