// The frame the weapon procedures share: the words that refuse a procedure, the energy, the muzzle pose and its
// aims, the attack values of the upper channel, and what a shot shows around the robot (muzzle flashes, the hit
// flash, the sound, the recoil). Only the procedure files include it.
#pragma once

#include "client/robots/robot.h"
#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class Mesh;
class SpriteObject;
class Texture;

namespace weapons {

// The words of a ProcedureArgs block.
enum Word : int { kPointWord = 0, kCostWord = 1 };

// The attack values in force on the upper channel, in launch order.
struct AttackValues {
    int32_t damage = 0;
    int32_t down = 0;
    float force = 0;
    int32_t flags = 0;
};
AttackValues UpperAttack(const Robot& r);

// The node of a weapon point word; null for an index outside 0-29 or a point the script left without a node.
ModelNode* WeaponPoint(const Robot& r, int32_t index);
// Carried away by a remote arm or thrown part (or otherwise hidden).
bool Detached(const ModelNode* node);
bool MeshWordValid(int32_t word);
bool TextureWordValid(int32_t word);
// Extra mesh n of the robot's type (null when its file did not load) and its render mode; n is a valid mesh word.
Mesh* ExtraMesh(const Robot& r, int32_t n);
uint8_t ExtraMeshMode(const Robot& r, int32_t n);
Texture* Picture(int32_t n);

// Energy below the cost: false and nothing paid. Otherwise it is paid (never below 0).
bool PayEnergy(Robot& r, int32_t cost);
BattleScene* Battle();
// The weapon point, the scene and the energy: nullptr (nothing paid) when any is missing.
ModelNode* Ready(Robot& r, const ProcedureArgs& args);

// Where a shot leaves from and at whom: M, its translation P, the target and the turn rate.
struct Muzzle {
    plat::math::Matrix m;
    plat::math::Vec3 p;
    Combatant* target = nullptr;
    float turnRate = 0;
};
// The weapon point's pose, without a target.
Muzzle PointMuzzle(const ModelNode* point);
// Within 20 degrees of the lock target the muzzle turns onto it; the turn rate is (1 - 0.01 d) x factor within 100
// units. Only with a lock target and the aim not blocked (unless evenWhenBlocked); a blocked aim gives no target
// unless keepTarget.
enum class AimTarget { kAimed, kAlwaysLockTarget };
void AimWithinCone(const Robot& r, Muzzle* muzzle, float factor, bool evenWhenBlocked, AimTarget keep);
// The weapon point's direction and the lock target, whatever the aim says.
void NoAim(const Robot& r, Muzzle* muzzle);
// A turn in the matrix's own frame about its x, y or z axis.
plat::math::Matrix TurnedX(const plat::math::Matrix& m, float degrees);
plat::math::Matrix TurnedY(const plat::math::Matrix& m, float degrees);
plat::math::Matrix TurnedZ(const plat::math::Matrix& m, float degrees);
// A draw of RandomNext % (2 spread + 1) - spread, in degrees.
float SpreadDraw(int32_t spread);

// n muzzle flashes at the body (three draws each: the velocity's z, y, x).
void MuzzleFlashes(const Robot& r, int n);
// The additive hit flash at the muzzle.
void HitFlashAt(const plat::math::Vec3& p, float size, int32_t texture);
constexpr float kHitFlashSize = 0.75f;
constexpr int32_t kHitFlashTexture = 10;
// The battle sound when P lies within 100 units of the camera.
void WeaponSound(int32_t slot, const plat::math::Vec3& p);
// An expanding wind ring at the muzzle.
void WindRing(const plat::math::Vec3& p);
// The velocity loses k times the facing vector.
void Recoil(Robot& r, float k);
void SetRibbon(SpriteObject* object, float scale);
// The robot's forward axis (its world matrix's z row).
plat::math::Vec3 RobotForward(const Robot& r);
// Where the body effects stand: the lower-body node, else the robot's position.
plat::math::Vec3 LowerBodyPoint(const Robot& r);

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTranslucentWhite = 0x80FFFFFFu;
constexpr uint32_t kObjectKey = 1;
constexpr int32_t kReHit = 10;
constexpr int32_t kLifetime = 300;

// The truncation of a scaled value toward zero, as the launches take their damage.
inline int32_t Trunc(float v) {
    return int32_t(v);
}

} // namespace weapons
