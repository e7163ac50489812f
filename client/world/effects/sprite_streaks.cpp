// Curling and drifting streaks.
#include "client/world/effects/sprite_streaks.h"

#include "client/engine/app/random.h"
#include "client/world/state_hash.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
// The streaks move a trail matrix each update, add ribbon points behind it and return 1 once they
// have narrowed away. CurlStreak and SparkStreak share one Update and differ only in the two
// virtual values it asks for, while DriftStreak flies straight and scatters its points. Launch
// must come first, as it sets the width and counter that Update runs down or up.
constexpr int32_t kTightTurnUpdates = 5; // frames counted before the turn eases
constexpr float kCurlTurn = 8.0f;
constexpr float kSparkTurn = 5.0f;
constexpr float kEasedTurn = 2.0f;
constexpr int32_t kFullWidthUpdates = 8;
constexpr float kCurlNarrowing = 0.01f;
constexpr float kSparkNarrowing = 0.005f;
constexpr float kDriftNarrowing = 0.1f; // of the launch half-width
constexpr float kDriftGone = 0.001f;
} // namespace

void CurlStreak::Launch(const plat::math::Matrix& start, float width, int32_t points, float unitsPerFrame,
                        int32_t blend, Texture* ribbonTexture, uint32_t argb) {
    SpriteObject::Launch(start, width, points, blend, ribbonTexture, argb);
    speed = unitsPerFrame;
    frames = 0;
}

float CurlStreak::FirstTurn() const {
    return kCurlTurn;
}

float CurlStreak::Narrowing() const {
    return kCurlNarrowing;
}

float SparkStreak::FirstTurn() const {
    return kSparkTurn;
}

float SparkStreak::Narrowing() const {
    return kSparkNarrowing;
}

int32_t CurlStreak::Update() {
    trail.MoveLocal(0, 0, speed);
    // The counter is read before it rises, so six updates turn by FirstTurn, 48 degrees in all for
    // a curl, and later ones by 2.
    const float degrees = frames <= kTightTurnUpdates ? FirstTurn() : kEasedTurn;
    trail.world = plat::math::MatrixRotationX(degrees * plat::math::kDegToRad) * trail.world;
    ++frames;
    trail.AddPoint(trail.Position());
    if (frames > kFullWidthUpdates) {
        const float step = Narrowing();
        // A curl of half-width 0.055 shrinks from the ninth update and ends on the thirteenth, at
        // 0.005.
        halfWidth -= step;
        if (halfWidth < step)
            return 1;
    }
    return 0;
}

void DriftStreak::Launch(const plat::math::Matrix& start, float width, int32_t points, float /*unused*/, int32_t blend,
                         Texture* ribbonTexture, uint32_t argb, const Vec3& v, float jitter, int32_t life) {
    SpriteObject::Launch(start, width, points, blend, ribbonTexture, argb);
    baseHalfWidth = width;
    velocity = v;
    spread = jitter;
    frames = life;
}

int32_t DriftStreak::Update() {
    trail.Translate(velocity);
    const int32_t before = frames--;
    // Launched with 30 frames, the streak adds points for 29 updates and then narrows by a tenth
    // of its launch width each time. It keeps moving meanwhile, but adds no points and draws no
    // random numbers.
    if (before <= 1) {
        frames = 0;
        halfWidth -= kDriftNarrowing * baseHalfWidth;
        return halfWidth < kDriftGone ? 1 : 0;
    }
    const float a = -spread + RandomFraction() * 2 * spread;
    const float b = -spread + RandomFraction() * 2 * spread;
    const Vec3 right = plat::math::RowVec3(trail.world, 0), up = plat::math::RowVec3(trail.world, 1);
    // Only the ribbon point is displaced, not the trail itself, so the trembling does not build up
    // into a drift.
    trail.AddPoint(trail.Position() + right * a + up * b);
    return 0;
}

uint64_t DriftStreak::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashMatrix(h, trail.world);
    h = HashValue(h, frames);
    h = HashValue(h, halfWidth);
    if (const TrailPoint* p = trail.FirstPoint())
        h = HashVec3(h, p->position);
    return h;
}
