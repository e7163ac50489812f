// A sinking ship: thirty frames of fire along the hull, the great explosion on the 31st with its shake, and the
// wreck from the 90th.
#include "client/robots/ships/battleship.h"

#include "client/robots/death_blasts.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/impact_feedback.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {

// The incremented deathCounter alone selects what a call does, so the sequence depends on one call
// per frame: the steps are tested by equality, and a skipped count would drop its step for good.
// Up to frame 30 it launches flames, on 31 the blast, then nothing until the ship becomes a wreck
// and the counter rewinds. The visible steps need a battle scene; the change to a wreck does not.
constexpr int32_t kFireFrames = 30;
constexpr int32_t kFireEvery = 3;
constexpr int32_t kFireSoundFrame = 20;
constexpr int32_t kExplosionFrame = 31;
constexpr int32_t kWreckFrame = 90;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kFireTexture = 3;     // "explode1.png"
constexpr int32_t kSmallBlastSound = 3; // "explode_m.wav"
constexpr int32_t kLargeBlastSound = 4; // "explode_l.wav"
constexpr float kFireSize = 5.0f;
constexpr float kShakeScale = 1.5f;

// A ship takes its draws for x, then y, then z.
Vec3 Drawn(const Vec3& scale, const Vec3& offset) {
    return DrawnVector(DrawOrder::kXYZ, scale, offset);
}

// Each offset is minus half its scale, so a draw between 0 and 1 that is scaled and then shifted
// is centred on zero: 0.5 * 0.8 - 0.4 = 0.
const Vec3 kFireSpread{0.8f, 0.8f, 0.8f}, kFireSpreadOffset{-0.4f, -0.4f, -0.4f};
const Vec3 kFireDrift{0.02f, 0.02f, 0.02f}, kFireDriftOffset{-0.01f, -0.01f, -0.01f};
const Vec3 kFling{0.56f, 0.56f, 0.56f}, kFlingOffset{-0.28f, -0.28f, -0.28f};

} // namespace

int32_t Battleship::UpdateDying() {
    const int32_t c = ++deathCounter;
    active = 0;
    BattleScene* scene = CurrentBattleScene();
    // Tested before the scene check, so a ship without a scene still becomes a wreck.
    if (c == kWreckFrame) {
        ClearControls();
        ClearReleasedHolds(scene ? scene->keys : nullptr);
        lifeState = kLifeWreck;
        deathCounter = 0;
        return 0;
    }
    if (!scene)
        return 0;
    const Vec3 at = Position();
    const Vec3 body = BodyPosition();
    WorldObjectList& effects = scene->effects;
    if (c <= kFireFrames) {
        // Frames 3, 6 and so on to 30 pass, which makes ten flames. The position is drawn before
        // the drift, and swapping them would change the random sequence.
        if (c % kFireEvery == 0) {
            const Vec3 p = body + Drawn(kFireSpread, kFireSpreadOffset);
            const Vec3 drift = Drawn(kFireDrift, kFireDriftOffset);
            effects.Create<FlipbookExplosion>(3)->Launch(p, kFireSize, drift, kEffectAlpha, EffectTexture(kFireTexture),
                                                         kWhite);
        }
        if (c == kFireSoundFrame)
            PlayImpactSound(kSmallBlastSound, at);
        return 0;
    }
    if (c == kExplosionFrame) {
        LaunchDeathBlasts(effects, body, DrawOrder::kXYZ, kFling, kFlingOffset);
        PlayImpactSound(kLargeBlastSound, at);
        ShakeCamera(*scene, at, kShakeScale);
    }
    return 0;
}
