// Procedures without energy that show or attach something: smoke lines (53), rings (54, 56), the drawn blade and
// the blade's hit area (55, 57) and wings of light (58).
#include "client/robots/weapons/robot_procedures.h"

#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/blade_area.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_puffs.h"
#include "platform/math/vector.h"

using plat::math::Vec3;
using namespace weapons;

namespace {
constexpr int kSmokeLines = 7;
constexpr float kSmokeSpread = 3.0f; // each axis from -1.5 to 1.5
constexpr float kSmokeWidth = 0.07f, kSmokeLength = 3.0f;
constexpr int32_t kSmokeTexture = 6;
constexpr float kRingSize = 1.0f;
constexpr int32_t kRingTexture = 20;
constexpr uint32_t kAreaKey = 100;
// A word with this value asks for an area without a blade texture. It has to be tested apart from
// TextureWordValid and becomes a null texture at launch.
constexpr int32_t kNoTexture = -1;
constexpr float kWingWidth = 0.75f, kWingHeight = 3.0f;
constexpr int32_t kWingTexture = 35;

// Kept in the first free entry; with all 30 in use the area still works, only nothing holds it.
void KeepAttached(Robot& r, WorldObject* area) {
    // The entry is a reference into the robot's array, so the assignment fills the slot itself. A
    // null entry counts as free.
    for (WorldObject*& entry : r.attached) {
        if (!entry) {
            entry = area;
            return;
        }
    }
}
} // namespace

// Scatters seven parallel lines around the lower body point. They share the robot's forward
// direction and differ just in their random offset, and no argument word is read.
void Robot::ProcSmokeLine(ProcedureArgs* args) {
    (void)args;
    BattleScene* scene = Battle();
    if (!scene)
        return;
    const Vec3 b = LowerBodyPoint(*this);
    const Vec3 forward = RobotForward(*this);
    for (int i = 0; i < kSmokeLines; ++i) {
        // Centres the draw on zero: 0.25 gives 3 x 0.25 - 1.5 = -0.75.
        const float x = kSmokeSpread * RandomFraction() - kSmokeSpread / 2;
        const float y = kSmokeSpread * RandomFraction() - kSmokeSpread / 2;
        const float z = kSmokeSpread * RandomFraction() - kSmokeSpread / 2;
        scene->effects.Create<SmokeLine>(kObjectKey)
            ->Launch(b + Vec3{x, y, z}, kSmokeWidth, kSmokeLength, forward, kEffectAlpha, Picture(kSmokeTexture),
                     kWhite);
    }
}

// The forward vector is used twice: it moves the ring ahead of the lower body point, and it is
// handed over as the ring's direction.
void Robot::ProcOrientedRing(ProcedureArgs* args) {
    (void)args;
    if (BattleScene* scene = Battle()) {
        const Vec3 forward = RobotForward(*this);
        scene->effects.Create<OrientedRing>(kObjectKey)
            ->Launch2(LowerBodyPoint(*this) + forward, kRingSize, kEffectAdditive, Picture(kRingTexture), kWhite,
                      forward);
    }
}

void Robot::ProcShockRing(ProcedureArgs* args) {
    (void)args;
    if (BattleScene* scene = Battle())
        scene->effects.Create<ShockRing>(kObjectKey)
            ->Launch2(LowerBodyPoint(*this), kRingSize, {0, 0, 0}, kEffectAlpha, Picture(kRingTexture), kWhite);
}

// Attaches an area to the weapon point's matrix and records it in the robot's attached list. Word
// 1 is the size in hundredths, so 150 gives 1.5. The texture in word 2 may be left out with -1,
// while the one in word 3 must be valid or nothing is created.
void Robot::ProcPartAttachedArea(ProcedureArgs* args) {
    const int32_t* w = args->words;
    ModelNode* point = WeaponPoint(*this, w[kPointWord]);
    const bool blade = w[2] == kNoTexture || TextureWordValid(w[2]);
    if (!point || !Battle() || !blade || !TextureWordValid(w[3]))
        return;
    // A life word of 0 stands for no limit and is replaced here, before the launch.
    const int32_t life = w[9] != 0 ? w[9] : kBladeEndlessLife;
    PartAttachedArea* area = Battle()->effects.Create<PartAttachedArea>(kAreaKey);
    area->Launch(plat::math::RowVec3(point->world, 3), float(w[1]) / 100, kEffectAdditive,
                 w[2] == kNoTexture ? nullptr : Picture(w[2]), Picture(w[3]), kWhite, 0, life, this, &point->world, 0,
                 0);
    KeepAttached(*this, area);
}

// Unlike ProcPartAttachedArea, it puts its area among the field objects and gives it no textures.
// Words 3 and 4 are passed on as plain numbers, so they need no texture check, and a 0 in word 9
// goes through as it is.
void Robot::ProcPartAttachedArea2(ProcedureArgs* args) {
    const int32_t* w = args->words;
    ModelNode* point = WeaponPoint(*this, w[kPointWord]);
    if (!point || !Battle())
        return;
    PartAttachedArea2* area = Battle()->fieldObjects.Create<PartAttachedArea2>(kAreaKey);
    area->Launch(plat::math::RowVec3(point->world, 3), float(w[1]) / 100, kEffectAdditive, nullptr, nullptr, kWhite, 0,
                 w[9], this, &point->world, w[3], w[4]);
    KeepAttached(*this, area);
}

// The cost word is not paid as energy here but handed to the effect as its last argument. The
// effect gets the address of the weapon point's matrix, yet it is not entered in the robot's
// attached list.
void Robot::ProcWingEffect(ProcedureArgs* args) {
    const int32_t* w = args->words;
    ModelNode* point = WeaponPoint(*this, w[kPointWord]);
    if (!point || !Battle())
        return;
    Battle()
        ->effects.Create<WingEffect>(kObjectKey)
        ->Launch(point->world, kWingWidth, kWingHeight, kEffectAdditive, Picture(kWingTexture), kWhite, this,
                 &point->world, w[kCostWord]);
}
