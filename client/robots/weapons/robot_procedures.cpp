// The procedure table and the frame the weapon procedures share.
#include "client/robots/weapons/robot_procedures.h"

#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/sprite_object.h"
#include "client/world/world_math.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using plat::math::Matrix;
using plat::math::Vec3;

namespace {

// One observer at a time: setting another replaces it, and null removes it.
ProcedureObserver g_observer = nullptr;

struct TableEntry {
    int32_t number;
    Procedure procedure;
};

// The numbers 30 to 50 have no row here, so FillProcedureTable leaves them on ProcNone.
const TableEntry kTable[] = {
    {1, &Robot::ProcBeamShot},
    {2, &Robot::ProcBeamShotRecoil},
    {3, &Robot::ProcHomingMissile},
    {4, &Robot::ProcSplittingMissile},
    {5, &Robot::ProcRemoteArm},
    {6, &Robot::ProcBurstBeamShot},
    {7, &Robot::ProcGrenade},
    {8, &Robot::ProcLaserCharge},
    {9, &Robot::ProcShockBomb},
    {10, &Robot::ProcDropLaunchMissile},
    {11, &Robot::ProcBurstBeamShot2},
    {12, &Robot::ProcBeamShot2},
    {13, &Robot::ProcCurvingBeamShot},
    {14, &Robot::ProcJitterBeamShot},
    {15, &Robot::ProcContinuousBeam2},
    {16, &Robot::ProcFallingBomb},
    {17, &Robot::ProcContinuousBeam},
    {18, &Robot::ProcShockBomb2},
    {19, &Robot::ProcSmokeTrailMissile},
    {20, &Robot::ProcFlameShot},
    {21, &Robot::ProcCurvingBeamShot2},
    {22, &Robot::ProcDrone},
    {23, &Robot::ProcMagicCircle},
    {24, &Robot::ProcMissilePod},
    {25, &Robot::ProcMissilePod2},
    {26, &Robot::ProcSmallShockBomb},
    {27, &Robot::ProcBlastArea},
    {28, &Robot::ProcMissilePod3},
    {29, &Robot::ProcThrownPart},
    {51, &Robot::EquipGun},
    {52, &Robot::EquipSword},
    {53, &Robot::ProcSmokeLine},
    {54, &Robot::ProcOrientedRing},
    {55, &Robot::ProcPartAttachedArea},
    {56, &Robot::ProcShockRing},
    {57, &Robot::ProcPartAttachedArea2},
    {58, &Robot::ProcWingEffect},
};
// 29 rows for 1 to 29 and 8 for 51 to 58. A row added or dropped stops the build until this count
// is changed with it.
static_assert(std::size(kTable) == 37);

// Muzzle flashes.
constexpr uint32_t kFlashKey = 1;
constexpr float kFlashLeft = 0.1f, kFlashRight = 0.1f, kFlashTop = 2.5f, kFlashBottom = 0;
constexpr float kFlashSpread = 0.6f; // (0.6 r - 0.3) x 0.5 each
constexpr float kFlashScale = 0.5f;
constexpr int32_t kFlashTexture = 7;
constexpr int16_t kFlashAlpha = 255;

// The aim.
constexpr float kConeDegrees = 20.0f;
constexpr float kTurnReach = 100.0f;
constexpr float kTurnFalloff = 0.01f;
const Vec3 kUp{0, 1, 0};

// The wind ring of the bombs.
constexpr float kRingSize = 1.0f;
constexpr int32_t kRingTexture = 20;

constexpr int32_t kMostSpread = 180;

} // namespace

void SetProcedureObserver(ProcedureObserver observer) {
    g_observer = observer;
}

ProcedureObserver CurrentProcedureObserver() {
    return g_observer;
}

// Every entry gets ProcNone before the listed ones are overwritten, so an unlisted number inside
// the table calls a procedure that does nothing instead of a null member pointer. The table must
// reach at least to index 58.
void FillProcedureTable(ProcedureTable* table) {
    for (Procedure& p : table->entries)
        p = &Robot::ProcNone;
    for (const TableEntry& e : kTable)
        table->entries[e.number] = e.procedure;
}

void Robot::ProcNone(ProcedureArgs* args) {
    (void)args;
}

namespace weapons {

// The values are matched to AttackValues by position, so the order of its fields must stay damage,
// down, force, flags.
AttackValues UpperAttack(const Robot& r) {
    const ScriptEvent& s = r.channelState[1];
    return {s.attackPow, s.attackDownF, s.attackForce, s.attackFlag};
}

ModelNode* WeaponPoint(const Robot& r, int32_t index) {
    if (index < 0 || index >= kRobotWeaponPoints)
        return nullptr;
    return r.weaponPoints[index];
}

// Reads the node directly, so the caller must have ruled out null first.
bool Detached(const ModelNode* node) {
    return node->hidden != 0;
}

bool MeshWordValid(int32_t word) {
    return word >= 0 && word < kExtraMeshes;
}

bool TextureWordValid(int32_t word) {
    return word >= 0 && word < kBattleTextures;
}

// n indexes the array unchecked; test the word with MeshWordValid before calling.
Mesh* ExtraMesh(const Robot& r, int32_t n) {
    if (!r.type)
        return nullptr;
    Mesh& mesh = r.type->extraMeshes[n];
    return mesh.mesh ? &mesh : nullptr;
}

uint8_t ExtraMeshMode(const Robot& r, int32_t n) {
    return r.type ? r.type->extraMeshValue[n] : 0;
}

Texture* Picture(int32_t n) {
    return EffectTexture(n);
}

// Energy equal to the cost is enough: 50 against 50 pays and leaves 0, while 49 against 50 returns
// false and stays 49.
bool PayEnergy(Robot& r, int32_t cost) {
    if (r.energy < cost)
        return false;
    r.energy = std::max(r.energy - cost, 0);
    return true;
}

BattleScene* Battle() {
    return CurrentBattleScene();
}

ModelNode* Ready(Robot& r, const ProcedureArgs& args) {
    ModelNode* point = WeaponPoint(r, args.words[kPointWord]);
    // Payment has to come last: the tests stop at the first failure, so a missing point or scene
    // costs no energy.
    if (!point || !Battle() || !PayEnergy(r, args.words[kCostWord]))
        return nullptr;
    return point;
}

// Target and turn rate keep their defaults of null and 0 until AimWithinCone or NoAim sets them.
// The position is row 3 because these matrices hold their translation in the last row.
Muzzle PointMuzzle(const ModelNode* point) {
    Muzzle muzzle;
    muzzle.m = point->world;
    muzzle.p = plat::math::RowVec3(muzzle.m, 3);
    return muzzle;
}

// Sets three things separately: the target, the direction and the turn rate. Call it before
// copying muzzle->turnRate or muzzle->m into a launch, as both can change here.
void AimWithinCone(const Robot& r, Muzzle* muzzle, float factor, bool evenWhenBlocked, AimTarget keep) {
    Combatant* lock = r.lockTarget;
    muzzle->turnRate = 0;
    // With kAlwaysLockTarget a blocked aim still hands over the target, but the direction stays
    // that of the weapon point and the turn rate stays 0.
    if (!lock || (r.aimLimited && !evenWhenBlocked)) {
        muzzle->target = keep == AimTarget::kAlwaysLockTarget ? lock : nullptr;
        return;
    }
    muzzle->target = lock;
    // A target without a matrix stays the target, but there is no position to turn towards, so the
    // shot leaves straight with turn rate 0.
    const Matrix* aim = lock->TargetMatrix();
    if (!aim)
        return;
    const Vec3 toTarget = plat::math::RowVec3(*aim, 3) - muzzle->p;
    const float d = plat::math::Length(toTarget);
    const Vec3 forward = plat::math::Normalize(plat::math::RowVec3(muzzle->m, 2));
    // acos gives NaN for an input even slightly outside -1 to 1, which rounding can produce from
    // two unit vectors; hence the clamped dot product.
    const float degrees = std::acos(ClampedDot(plat::math::Normalize(toTarget), forward)) * plat::math::kRadToDeg;
    // Outside the cone only the turn is skipped. A target 45 degrees off is still set and still
    // gets a turn rate if it is near enough.
    if (degrees <= kConeDegrees) {
        Transform t;
        t.world = muzzle->m;
        t.SetAxes(toTarget, kUp);
        muzzle->m = t.world;
    }
    // At 50 units and a factor of 0.35 the rate is 0.5 x 0.35 = 0.175. It falls to 0 at 100 units,
    // and without this test it would turn negative beyond.
    if (d < kTurnReach)
        muzzle->turnRate = (1 - kTurnFalloff * d) * factor;
}

// The target is set even while the aim is limited. The rate of 0 is a placeholder for callers that
// put a turn rate of their own into the launch.
void NoAim(const Robot& r, Muzzle* muzzle) {
    muzzle->target = r.lockTarget;
    muzzle->turnRate = 0;
}

// The rotation stands on the left, so with row vectors it acts in the matrix's own frame and the
// position does not move. On the right it would swing the position around the world's origin.
Matrix TurnedX(const Matrix& m, float degrees) {
    return plat::math::MatrixRotationX(degrees * plat::math::kDegToRad) * m;
}

Matrix TurnedY(const Matrix& m, float degrees) {
    return plat::math::MatrixRotationY(degrees * plat::math::kDegToRad) * m;
}

Matrix TurnedZ(const Matrix& m, float degrees) {
    return plat::math::MatrixRotationZ(degrees * plat::math::kDegToRad) * m;
}

float SpreadDraw(int32_t spread) {
    // Beyond a half turn a spread adds nothing, and 2 s + 1 must neither be 0 nor overflow.
    const int32_t s = std::clamp(spread, 0, kMostSpread);
    // A spread of 5 gives a remainder of 0 to 10 and so -5 to 5. A spread of 0 always gives 0 but
    // still uses up one random number.
    return float(int32_t(RandomNext() % uint32_t(2 * s + 1)) - s);
}

void MuzzleFlashes(const Robot& r, int n) {
    BattleScene* scene = CurrentBattleScene();
    // Without a body node the flashes fall back to the robot's position.
    const Vec3 at = r.bodyNode ? plat::math::RowVec3(r.bodyNode->world, 3) : r.Position();
    for (int i = 0; i < n; ++i) {
        // Each component lies between -0.15 and 0.15: (0.6 r - 0.3) x 0.5. The draws are made even
        // without a scene, so the random sequence advances by the same three steps for each flash.
        const float z = (RandomFraction() * kFlashSpread - kFlashSpread / 2) * kFlashScale;
        const float y = (RandomFraction() * kFlashSpread - kFlashSpread / 2) * kFlashScale;
        const float x = (RandomFraction() * kFlashSpread - kFlashSpread / 2) * kFlashScale;
        if (scene)
            scene->effects.Create<MuzzleFlash>(kFlashKey)->Launch(at, kFlashLeft, kFlashRight, kFlashTop, kFlashBottom,
                                                                  {x, y, z}, kEffectAdditive, Picture(kFlashTexture),
                                                                  kWhite, kFlashAlpha);
    }
}

void HitFlashAt(const Vec3& p, float size, int32_t texture) {
    LaunchHitFlash(p, size, texture);
}

void WeaponSound(int32_t slot, const Vec3& p) {
    PlayShotSound(slot, p);
}

void WindRing(const Vec3& p) {
    if (BattleScene* scene = CurrentBattleScene())
        scene->effects.Create<ExpandingRing>(kObjectKey)
            ->Launch(p, kRingSize, kEffectAdditive, Picture(kRingTexture), kWhite);
}

// Changes the velocity at once, so several calls add up.
void Recoil(Robot& r, float k) {
    r.velocity -= r.facing * k;
}

void SetRibbon(SpriteObject* object, float scale) {
    object->ribbonStyle = 0;
    object->ribbonScale = scale;
}

// The row is not normalized, so any scale in the world matrix is still in it.
Vec3 RobotForward(const Robot& r) {
    return plat::math::RowVec3(r.lowerModel.world, 2);
}

Vec3 LowerBodyPoint(const Robot& r) {
    return r.lowerBodyNode ? plat::math::RowVec3(r.lowerBodyNode->world, 3) : r.Position();
}

} // namespace weapons
