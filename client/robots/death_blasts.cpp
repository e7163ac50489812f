// The explosion a destroyed robot or battleship goes up in.
#include "client/robots/death_blasts.h"

#include "client/engine/app/random.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/world_object.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {

// Spawns the 23 effects of a unit's destruction into the given list: still fire balls at the body,
// fire balls flung outward, then debris. Positions and velocities come from DrawnVector, which
// uses up three random numbers a call. Adding, removing or reordering calls therefore changes the
// values drawn by everything after them.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kFireTexture = 3; // "explode1.png"
constexpr int kCoreBlasts = 3;
constexpr float kCoreSize = 10.0f;
constexpr int kFlyingBlasts = 10;
constexpr float kFlyingSize = 4.0f;
constexpr int kDebrisBlasts = 10;
constexpr float kDebrisSize = 1.0f;
constexpr float kDebrisReach = 5.0f;
constexpr int32_t kDebrisCount = 200;

// A draw of 0.5 on each axis gives (0, 1, 0), so the spread is centred a little above the body.
const Vec3 kBlastSpread{6, 4, 6}, kBlastSpreadOffset{-3, -1, -3};

} // namespace

Vec3 DrawnVector(DrawOrder order, const Vec3& scale, const Vec3& offset) {
    Vec3 v;
    // Separate statements fix which component gets which draw. Draws a, b, c go to x, y, z in one
    // order and to z, y, x in the other.
    if (order == DrawOrder::kXYZ) {
        v.x = scale.x * RandomFraction() + offset.x;
        v.y = scale.y * RandomFraction() + offset.y;
        v.z = scale.z * RandomFraction() + offset.z;
    } else {
        v.z = scale.z * RandomFraction() + offset.z;
        v.y = scale.y * RandomFraction() + offset.y;
        v.x = scale.x * RandomFraction() + offset.x;
    }
    return v;
}

void LaunchDeathBlasts(WorldObjectList& effects, const Vec3& body, DrawOrder order, const Vec3& fling,
                       const Vec3& flingOffset) {
    for (int i = 0; i < kCoreBlasts; ++i) {
        const Vec3 p = body + DrawnVector(order, kBlastSpread, kBlastSpreadOffset);
        effects.Create<GrowingExplosion>(4)->Launch(p, kCoreSize, {}, kEffectAlpha, EffectTexture(kFireTexture),
                                                    kWhite);
    }
    for (int i = 0; i < kFlyingBlasts; ++i) {
        // The velocity is drawn before the position; swapping the two lines would give different
        // blasts from the same random sequence.
        const Vec3 v = DrawnVector(order, fling, flingOffset);
        const Vec3 p = body + DrawnVector(order, kBlastSpread, kBlastSpreadOffset);
        effects.Create<GrowingExplosion>(3)->Launch(p, kFlyingSize, v, kEffectAlpha, EffectTexture(kFireTexture),
                                                    kWhite);
    }
    for (int i = 0; i < kDebrisBlasts; ++i) {
        const Vec3 v = DrawnVector(order, fling, flingOffset);
        // No position is drawn: the piece starts five times its velocity away from the body, so v
        // = (1, 0, 0) starts 5 units along x and moves on outward.
        effects.Create<BigExplosion>(1)->Launch(body + v * kDebrisReach, kDebrisSize, v, kEffectAlpha, nullptr, kWhite,
                                                kDebrisCount);
    }
}
