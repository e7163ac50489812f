// Sheet explosions, the blast flash and the big explosion with its debris.
#include "client/world/effects/effects_explosions.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
// Plays picture sheets by a running count that picks the blend mode, the frame and, for some
// effects, the size. Most of the sheet effects go through SheetStep with their own limits, while
// the others keep a similar count in their own update. The big explosion plays no sheet: it counts
// down, flies under drag and gravity, and creates debris in the current battle's effects. Count
// limits and frame divisors belong together, since they keep the frame index within the 64
// pictures.
constexpr int32_t kBurstAdditiveFrames = 30;
constexpr int32_t kBurstEnd = 64;
constexpr int32_t kGrowingThreshold = 120;
// This is the 64 pictures times the frame step of 4: the last count drawn is 255, and 255 / 4
// gives frame 63. Changing one without the other would cut the sheet short or run past it.
constexpr int32_t kGrowingEnd = 256;
constexpr float kGrowingGrowth = 0.3f;
constexpr int32_t kGrowingFrameStep = 4;
constexpr int32_t kDebrisThreshold = 60;
constexpr int32_t kDebrisEnd = 128;
constexpr float kDebrisGrowth = 0.015f;
constexpr int32_t kDebrisFrameStep = 2;
constexpr float kExplosionGrowth = 0.03f;
constexpr int32_t kBlastThreshold = 60;
constexpr int32_t kBlastEnd = 128;
constexpr int32_t kBlastFrameStep = 2;
constexpr float kBigDrag = 0.99f;
constexpr float kBigGravity = 0.002f;
constexpr float kBigFallLimit = -0.4f;
constexpr uint32_t kDebrisKey = 2;
constexpr int32_t kDebrisTexture = 2;
constexpr uint32_t kDebrisColour = 0x80FFFFFFu;
constexpr float kDebrisSpread = 0.02f; // debris drift from -0.01 to 0.01

void SetSheet(BillboardQuad& quad) {
    quad.columns = kSheetColumns;
    quad.rows = kSheetRows;
    quad.frameCount = kSheetFrames;
    quad.SetFrame(0);
}
} // namespace

void SheetEffect::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                         uint32_t colour) {
    quad.SetSquare(size, colour);
    SetSheet(quad);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    count = 0;
    // Kept because later sizes are worked out from the launch size and the count, not added up
    // from update to update.
    launchSize = size;
}

int32_t SheetEffect::SheetStep(int32_t threshold, int32_t end, float growth, int32_t frameStep) {
    quad.Translate(velocity);
    // The blend mode given at launch is replaced here on the first update. With threshold 120 and
    // end 256, a count from 0 takes 60 updates to reach 120 and 136 more to reach 256, so the
    // effect ends on update 196.
    if (count < threshold) {
        blendMode = kEffectAdditive;
        count += 2;
    } else {
        blendMode = kEffectAlpha;
        count += 1;
    }
    // The end is tested before the frame is set, so the end count never reaches SetFrame.
    if (count >= end)
        return 1;
    if (growth != 0)
        quad.SetSize(float(count) * growth + launchSize);
    quad.SetFrame(count / frameStep);
    return 0;
}

int32_t BurstExplosion::Update() {
    quad.Translate(velocity);
    // The count is tested before it rises, so counts 0 to 29 are additive. The frame moves on by
    // one picture per update, and the 64th update ends the effect.
    blendMode = count < kBurstAdditiveFrames ? kEffectAdditive : kEffectAlpha;
    ++count;
    if (count >= kBurstEnd)
        return 1;
    quad.SetFrame(count);
    return 0;
}

int32_t GrowingExplosion::Update() {
    return SheetStep(kGrowingThreshold, kGrowingEnd, kGrowingGrowth, kGrowingFrameStep);
}

int32_t ExplosionDebris::Update() {
    return SheetStep(kDebrisThreshold, kDebrisEnd, kDebrisGrowth, kDebrisFrameStep);
}

int32_t FlipbookExplosion::Update() {
    return SheetStep(kGrowingThreshold, kGrowingEnd, 0, kGrowingFrameStep);
}

void Explosion::Launch2(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                        uint32_t colour, float additive, float pace, float damp, int32_t startCount) {
    Launch(position, size, v, blend, texture, colour);
    additiveFraction = additive;
    frameTime = pace;
    damping = damp;
    // Must follow Launch, which sets the count to 0.
    count = startCount;
}

int32_t Explosion::Update() {
    quad.Translate(velocity);
    velocity *= damping;
    // In effect additiveFraction is measured in pictures: with 16 and a frameTime of 2, the limit
    // is 32, so counts 0, 3 and so on up to 30 are additive. The count then stands at 33, which is
    // picture 16, and rises by 2 from there.
    if (additiveFraction * frameTime > float(count + 1)) {
        blendMode = kEffectAdditive;
        count += 3;
    } else {
        blendMode = kEffectAlpha;
        count += 2;
    }
    // The count runs to frameTime times 64, so a larger frameTime makes the effect last longer and
    // also grow larger.
    if (float(count) >= frameTime * float(kSheetFrames))
        return 1;
    quad.SetSize(float(count) * kExplosionGrowth + launchSize);
    // A pace of 0 (launched through the plain sheet launch) has ended above unless the count started negative.
    quad.SetFrame(frameTime > 0 ? int32_t(float(count) / frameTime) : 0);
    return 0;
}

void BlastFlash::Launch(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                        int32_t startCount) {
    quad.SetSquare(size, colour);
    SetSheet(quad);
    Place(position, texture);
    blendMode = blend;
    count = startCount;
}

int32_t BlastFlash::Update() {
    // Follows the same count pattern as SheetStep but neither drifts nor grows. From 0 it takes 98
    // updates; a start count of 60 skips the additive part and leaves 68.
    if (count < kBlastThreshold) {
        blendMode = kEffectAdditive;
        count += 2;
    } else {
        blendMode = kEffectAlpha;
        count += 1;
    }
    if (count >= kBlastEnd)
        return 1;
    quad.SetFrame(count / kBlastFrameStep);
    return 0;
}

void BigExplosion::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                          uint32_t colour, int32_t frames) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    count = frames;
    launchSize = size;
}

int32_t BigExplosion::Update() {
    quad.Translate(velocity);
    velocity.x *= kBigDrag;
    velocity.z *= kBigDrag;
    // Gravity is a fixed step and y has no drag, so a fall from rest reaches the limit of -0.4
    // after about 200 updates.
    velocity.y -= kBigGravity;
    if (velocity.y < kBigFallLimit)
        velocity.y = kBigFallLimit;
    if (count % 2 == 0) {
        // Both numbers are drawn before the scene is looked up, so the random sequence advances
        // equally with or without a battle. Separate statements fix the order as x, then z.
        const float x = RandomFraction() * kDebrisSpread - kDebrisSpread / 2;
        const float z = RandomFraction() * kDebrisSpread - kDebrisSpread / 2;
        if (BattleScene* scene = CurrentBattleScene()) {
            ExplosionDebris* debris = scene->effects.Create<ExplosionDebris>(kDebrisKey);
            debris->Launch(Position(), launchSize, {x, 0, z}, kEffectAdditive, EffectTexture(kDebrisTexture),
                           kDebrisColour);
        }
    }
    // A count of 5 gives five updates, with debris at counts 4 and 2.
    const int32_t before = count--;
    return before <= 1 ? 1 : 0;
}

uint64_t BigExplosion::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashMatrix(h, quad.world);
    // The count belongs in the hash because it decides on which updates random numbers are drawn.
    h = HashVec3(h, velocity);
    return HashValue(h, count);
}
