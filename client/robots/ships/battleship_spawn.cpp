// Making a battleship: its type loaded on the main thread at first use, the shared node tree, the named parts
// (body, weapon points, engines, turrets and their guns) and the gauges of a fresh ship.
#include "client/robots/ships/battleship.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot_spawn.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cstring>
#include <string>

namespace {

// A type row and a pose become a ready ship: the type's model is loaded if it has no root yet, a
// ship is taken from the combatant list, and a clone of the model is attached to it. The order
// matters, because parts are looked up in the clone, the first event record needs the type, and
// the hull animation takes its speed and loop from that record. Identity, gauges and directions
// follow, and the pose is updated last.
constexpr char kBodyPart[] = "body.x";
constexpr uint8_t kPointLower = 1;
constexpr float kDegreesToRadians = 0.017453292f;

// A null or empty name gives null without a search, so a part the type does not name stays
// unbound.
ModelNode* Find(const Model& model, const char* name) {
    return name && name[0] ? model.FindNode(name) : nullptr;
}

void BindParts(Battleship& s, const RobotType& t) {
    s.bodyNode = Find(s.model, kBodyPart);
    // Both limits are tested because the ship's array and the type's have their own sizes. A point
    // in another mode is set to null.
    for (int i = 0; i < kShipWeaponPoints && i < kWeaponPoints; ++i)
        s.weaponPoints[i] = t.weaponPointMode[i] == kPointLower ? Find(s.model, t.weaponPointPart[i]) : nullptr;
    for (int i = 0; i < kShipBurners && i < kBurnerPoints; ++i) {
        if (t.burnerMode[i] != kPointLower)
            continue;
        s.burnerNodes[i] = Find(s.model, t.burnerPart[i]);
        s.burnerSizes[i] = t.burnerSize[i];
    }
    for (int i = 0; i < kShipTurrets && i < kTurrets; ++i) {
        if (!t.turretUsed[i])
            continue;
        s.turretNodes[i] = Find(s.model, t.turretPart[i]);
        // The aim owns the turret's matrices (and so its gun's): the animation leaves them alone.
        if (s.turretNodes[i])
            s.turretNodes[i]->SetAnimationMode(kNodeStatic);
        s.turretGunNodes[i] = Find(s.model, t.turretGunPart[i]);
    }
}

// Animation 0 on track 0 from its first frame, at the pace and loop of the lower channel's record.
void StartHullAnimation(Battleship& s) {
    Model& m = s.model;
    m.events.Reset();
    m.ReplaceTrack(0, 0, s.channelState[0].speed, 1.0f, 0, s.channelState[0].animeLoop, 1);
}

} // namespace

Battleship* BattleScene::SpawnBattleship(int32_t typeRow, float x, float y, float z, float hpMultiplier, int32_t team,
                                         uint8_t controlSource, int32_t reserved, float yawDegrees) {
    if (typeRow < 0 || typeRow >= kBattleshipTypeCount)
        return nullptr;
    RobotType& t = battleshipTypes[typeRow];
    if (!t.model.root) {
        const App& app = GetApp();
        const std::string folder = std::string(app.startDirectory) + "/" + app.battleshipFolders.name[typeRow];
        t.LoadBattleshipFolder(folder.c_str());
    }

    Battleship* s = NewBattleship(combatants, uint32_t(team + 1));
    // The id wraps to 0 instead of reaching the "no id" value, and the test is made before use as
    // well as after the increment, so no ship is given that value.
    if (nextCombatantId == kNoCombatantId)
        nextCombatantId = 0;
    s->uniqueId = int32_t(nextCombatantId);
    if (++nextCombatantId == kNoCombatantId)
        nextCombatantId = 0;

    // Saved across both resets and written back, so the ship keeps its id whatever they clear.
    const int32_t id = s->uniqueId;
    s->Reset();
    s->ResetParts();
    s->uniqueId = id;
    s->typeEvents = t.events;
    s->type = &t;
    t.model.CloneInto(&s->model);
    s->model.BuildNodeArray();
    // Needs s->type, which ApplyScriptEvent searches for the length of this list, and must precede
    // StartHullAnimation, which reads the channel state filled here.
    s->ApplyScriptEvent(t.events[0], 0, 0);
    s->behaviours[0] = &Battleship::Control;
    StartHullAnimation(*s);

    plat::math::Matrix& world = s->model.world;
    const plat::math::Matrix yaw = plat::math::MatrixRotationY(yawDegrees * kDegreesToRadians);
    world = yaw;
    // A pure rotation has no translation, so adding to row 3 puts the ship exactly at x, y, z.
    world.m[3][0] += x;
    world.m[3][1] += y;
    world.m[3][2] += z;
    BindParts(*s, t);

    SetSpawnIdentity(*s, t, typeRow, team, controlSource, hpMultiplier);
    SetSpawnLockDistance(&s->lockDistance, t, controlSource);
    s->hitMesh = &t.hitMesh;
    s->collisionRadius = kShipCollisionRadius;
    s->drawRadius = kShipDrawRadius;
    s->engineGauge = s->engineCapacity = t.generator;
    s->weaponGauge = s->weaponMax = t.energy;
    s->engineRecovery = kShipEngineRecovery;
    s->active = 0;
    // The three directions are turned by the same yaw as the hull, so aim and hull agree from the
    // start.
    s->aimDirection = plat::math::TransformNormal(s->aimDirection, yaw);
    s->targetVector = plat::math::TransformNormal(s->targetVector, yaw);
    s->sideDirection = plat::math::TransformNormal(s->sideDirection, yaw);
    std::memcpy(s->keyMap, GetApp().keyCodes, sizeof s->keyMap);
    s->creation = BattleshipCreation{typeRow, controlSource, team, x, y, z, yawDegrees, reserved, hpMultiplier};
    // The previous matrices start equal to the current one, so the first comparison between them
    // shows no movement.
    s->previousWorld = world;
    s->model.previous = world;
    s->model.UpdatePose();
    return s;
}
