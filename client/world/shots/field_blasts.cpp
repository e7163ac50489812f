// Blast areas and grenades.
#include "client/world/shots/field_blasts.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/impact_feedback.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
constexpr int32_t kAdditiveUntil = 60;
constexpr int32_t kBlastEnd = 128;
constexpr float kBlastGrowth = 0.0075f;
constexpr int32_t kFrameStep = 2;
constexpr int32_t kLastTouchCount = 2;

constexpr float kGrenadeGravity = 0.01f;
constexpr float kGlowGrowth = 0.15f;
constexpr float kGlowRestart = 0.1f;
constexpr uint32_t kBlastKey = 3;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kMainBlastSize = 10.0f;
constexpr float kBlastReachPerGlow = 5.0f;
constexpr int kDecorBlasts = 5;
constexpr int32_t kGrenadeSound = 14;
constexpr float kShakeScale = 1.5f;
} // namespace

// SetTouch puts count back to 0, which Update and Collide rely on to tell a blast that has not
// been updated yet. The blend given here lasts until the first update, which picks its own.
void BlastArea::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                       uint32_t colour, Combatant* firer, float reach, int32_t hurt, int32_t down, float push,
                       int32_t mode, int32_t side) {
    quad.SetSquare(size, colour);
    quad.columns = kSheetColumns;
    quad.rows = kSheetRows;
    quad.frameCount = kSheetFrames;
    quad.SetFrame(0);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    SetTouch(firer, reach, hurt, down, push, mode, side);
}

int32_t BlastArea::Update() {
    DropDeadOwner();
    quad.Translate(velocity);
    // The first update takes count from 0 to 2, and the second finds 2 here and clears the flags.
    // The collision step between those two updates is the one that can touch.
    if (count == kLastTouchCount)
        collideFlags = 0;
    // Count climbs by 2 for 30 updates up to 60, then by 1, so the sheet plays at half speed in
    // the alpha phase. The 98th update reaches 128 and returns 1; the last frame shown is 127 / 2
    // = 63.
    if (count < kAdditiveUntil) {
        blendMode = kEffectAdditive;
        count += 2;
    } else {
        blendMode = kEffectAlpha;
        count += 1;
    }
    if (count >= kBlastEnd)
        return 1;
    quad.GrowX(kBlastGrowth);
    quad.GrowY(kBlastGrowth);
    quad.SetFrame(count / kFrameStep);
    return 0;
}

void BlastArea::Collide() {
    if (count == 0)
        return;
    FieldObject::Collide();
}

void Grenade::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture, uint32_t colour,
                     int32_t frames, Combatant* firer, float reach, int32_t hurt, int32_t down, float push,
                     int32_t mode, int32_t side, int32_t blast, float glow) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    SetTouch(firer, reach, hurt, down, push, mode, side);
    fuse = frames;
    blastDamage = blast;
    glowSize = glow;
}

int32_t Grenade::Update() {
    DropDeadOwner();
    // The move uses the velocity from before this update's gravity. OnTouch depends on that order:
    // with its zeroed velocity the grenade stays at the touched point until it explodes.
    quad.Translate(velocity);
    velocity.y -= kGrenadeGravity;
    quad.GrowX(kGlowGrowth);
    quad.GrowY(kGlowGrowth);
    // The glow pulses: it grows by 0.15 an update and drops back to 0.1 once it is wider than
    // glowSize.
    if (quad.Width() > glowSize)
        quad.SetSize(kGlowRestart);
    // With a fuse of 60 the first 60 updates return 0 and the 61st explodes.
    if (++count <= fuse)
        return 0;
    Explode();
    return 1;
}

void Grenade::Explode() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const Vec3 p = Position();
    {
        // Each draw has its own statement, so the order of random numbers is fixed; inside the
        // call's arguments the compiler could choose it.
        const float vx = RandomFraction() * 0.1f - 0.05f;
        const float vy = RandomFraction() * 0.17f;
        const float vz = RandomFraction() * 0.1f - 0.05f;
        // The hurting blast goes into fieldObjects with blastDamage instead of the grenade's own
        // damage. Its reach is five times glowSize, so a glow of 2 reaches 10.
        scene->fieldObjects.Create<BlastArea>(kBlastKey)->Launch(
            p, kMainBlastSize, {vx, vy, vz}, kEffectAlpha, EffectTexture(kBlastTexture), kWhite, owner,
            glowSize * kBlastReachPerGlow, blastDamage, downValue, force, modeBits, team);
    }
    // These blasts are for show: they go into effects with no owner, no reach and no damage, at 3
    // to 10 times glowSize.
    for (int i = 0; i < kDecorBlasts; ++i) {
        const float ox = RandomFraction() * 2 - 1;
        const float oz = RandomFraction() * 2 - 1;
        const float size = (RandomFraction() * 7 + 3) * glowSize;
        const float vx = RandomFraction() * 0.04f - 0.02f;
        const float vy = RandomFraction() * 0.17f;
        const float vz = RandomFraction() * 0.04f - 0.02f;
        scene->effects.Create<BlastArea>(kBlastKey)->Launch(p + Vec3{ox, 0, oz}, size, {vx, vy, vz}, kEffectAlpha,
                                                            EffectTexture(kBlastTexture), kWhite, nullptr, 0, 0, 0, 0,
                                                            0, 0);
    }
    PlayImpactSound(kGrenadeSound, p);
    ShakeCamera(*scene, p, kShakeScale);
}

void Grenade::OnTouch(const Vec3& point, Combatant*) {
    quad.SetTranslation(point.x, point.y, point.z);
    velocity = {};
    // The next update raises count to fuse + 1, which ends the wait whatever time was left.
    count = fuse;
}

int32_t Grenade::Bounce(const Vec3& push) {
    ReflectVelocity(push);
    return 0;
}

uint64_t Grenade::Digest(uint64_t h) const {
    h = FieldObject::Digest(h);
    h = HashValue(h, fuse);
    h = HashValue(h, blastDamage);
    return HashValue(h, glowSize);
}
