// The ship's shots, each paid from the weapon gauge: the heavy shell (a strong beam), the gun's burst shot with a
// little scatter, and the salvo's homing missile leaving its cell within 15 degrees of straight up.
#include "client/robots/ships/battleship.h"

#include "client/engine/app/random.h"
#include "client/engine/render/transform.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/impact_feedback.h"
#include "client/world/shots/missiles.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using Mat4 = plat::math::Matrix;

namespace {

// The three methods follow one pattern: return if there is no scene or the gauge is below the
// cost, take the cost, build a start matrix and launch an object into the scene's attackObjects.
// The caller supplies the target, the muzzle or launcher matrix and the team, and the ship passes
// itself as the shooter. Cooldowns are not tested here, so the caller has to time the shots.
constexpr uint32_t kKey = 1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kAdditive = 1;
constexpr int32_t kAlpha = 0;

constexpr int32_t kShellCost = 100;
constexpr int32_t kGunCost = 10;
constexpr int32_t kMissileCost = 40;

constexpr int32_t kBeamTexture = 0;      // "Beam.bmp"
constexpr int32_t kSmokeTexture = 6;     // "smokeline.png"
constexpr int32_t kHitFlashTexture = 10; // "beamHit.png"
constexpr int32_t kGunTexture = 15;      // "Beam3.bmp"
constexpr int32_t kShotSound = 0;        // "shot.wav"

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

void Battleship::FireShell(Combatant* target, const Mat4& muzzle, int32_t shotTeam) {
    BattleScene* scene = CurrentBattleScene();
    // A gauge of exactly 100 still fires, while 99 fires nothing and costs nothing. The test comes
    // before the payment so that a refused shot is free.
    if (!scene || weaponGauge < kShellCost)
        return;
    AddWeaponGauge(-kShellCost);
    // Row 3 of the muzzle matrix is its position, used for both the flash and the sound.
    const plat::math::Vec3 at = plat::math::RowVec3(muzzle, 3);
    scene->effects.Create<HitFlash>(kKey)->Launch(at, 0.75f, kAdditive, EffectTexture(kHitFlashTexture), kWhite);
    scene->attackObjects.Create<BeamShot>(kKey)->Launch(muzzle, 0.4f, 20, 1.0f, 0.05f, kAdditive,
                                                        EffectTexture(kBeamTexture), kWhite, this, target, 120, 120,
                                                        0.05f, 3, 10, 1, shotTeam, 300);
    PlayImpactSound(kShotSound, at);
}

void Battleship::FireGun(Combatant* target, const Mat4& muzzle, int32_t shotTeam) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || weaponGauge < kGunCost)
        return;
    AddWeaponGauge(-kGunCost);
    // Maps a fraction between 0 and 1 to between -1 and 1 degree: 0.75 gives 0.5. Pitch is drawn
    // before yaw, and the order shapes the random sequence.
    const float pitch = 2 * RandomFraction() - 1;
    const float yaw = 2 * RandomFraction() - 1;
    // With row vectors the left factors apply first, so the scatter turns the shot about the
    // muzzle's own axes and its starting point stays at the muzzle.
    const Mat4 start = plat::math::MatrixRotationX(pitch * kDegreesToRadians) *
                       plat::math::MatrixRotationY(yaw * kDegreesToRadians) * muzzle;
    scene->attackObjects.Create<BurstBeamShot>(kKey)->Launch(start, 0.05f, 2, 1.2f, 0, kAdditive,
                                                             EffectTexture(kGunTexture), kWhite, this, target, 5, 10, 0,
                                                             0, 10, 1, shotTeam, 180);
}

void Battleship::FireMissile(Combatant* target, const Mat4& launcher, int32_t shotTeam, Mesh* mesh) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || weaponGauge < kMissileCost)
        return;
    AddWeaponGauge(-kMissileCost);
    // The remainder runs from 0 to 30, so the angle is a whole degree from -15 to 15: a remainder
    // of 20 gives 5.
    const int32_t yaw = int32_t(RandomNext() % 31) - 15;
    const int32_t pitch = int32_t(RandomNext() % 31) - 15;
    Transform turn;
    turn.SetRotationY(float(yaw));
    turn.RotateX(float(pitch));
    // The turn stands on the left, so it tilts the missile within the launcher's frame and leaves
    // the launch position alone.
    const Mat4 start = turn.world * launcher;
    // Gives a speed from 0.4 to 0.5, so missiles of one salvo spread out along their way.
    const float missileSpeed = 0.4f + 0.1f * RandomFraction();
    scene->attackObjects.Create<HomingMissile>(kKey)->LaunchMesh(start, 0.1f, 30, missileSpeed, 0.7f, kAlpha,
                                                                 EffectTexture(kSmokeTexture), kWhite, this, target, 40,
                                                                 60, 0.05f, 0, 10, 1, shotTeam, 600, 1, mesh, 0);
}
