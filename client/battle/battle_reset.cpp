// The repair's rebuild of an online battle: every unit respawned in place from its snapshot, the world lists and
// the buildings as at the start, the teams' counts from the host, the generator reseeded.
#include "client/battle/online/robot_snapshot.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/map_cell.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kRestoredGaugeFloor = 5000;
constexpr int kSnapshotSlots = 10;

int32_t UnitSlot(const BattleScene& scene, const Combatant* c) {
    for (int32_t s = 0; s < kBattleUnits; ++s) {
        if (scene.units[s] == c)
            return s;
    }
    return -1;
}

// Objects whose removal is pending go now: a combatant among them would otherwise stay in its list for good,
// marked removed, once the removal list is emptied.
void FinishRemovals(BattleScene& scene) {
    RemovalList& removals = scene.removals;
    for (DeferredRemoval* r = removals.First(); !removals.IsEnd(r); r = removals.Erase(r))
        r->list->Erase(r->object);
}

// The effect, attack-object and field-object lists are emptied: nothing may keep pointing into them.
void ReleaseAttachedObjects(BattleScene& scene) {
    WorldObjectList& list = scene.combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (o->Kind() != kKindRobot)
            continue;
        for (WorldObject*& a : static_cast<Robot*>(o)->attached)
            a = nullptr;
    }
}

void PlaceAt(Robot& r, const plat::math::Matrix& world) {
    r.lowerModel.world = world;
    r.lowerModel.previous = world;
    r.upperModel.previous = r.upperModel.world;
    r.lowerModel.UpdatePose();
    if (r.bodyNode)
        r.upperModel.UpdatePoseSubtree(r.bodyNode, r.lowerBodyNode ? r.lowerBodyNode->world : world);
}

void Restore(BattleScene& scene, Robot& r, const RobotSnapshot& snap) {
    const RobotCreation c = r.creation;
    const RespawnRule rule = r.respawnRule;
    const plat::math::Vec3 at = {snap.world.m[3][0], snap.world.m[3][1], snap.world.m[3][2]};
    // A respawn restarts only the first animation track: the others, and the blend from the last one, would carry
    // this client's own history into the poses that aim and steer.
    r.lowerModel.Reset();
    r.upperModel.Reset();
    scene.SpawnRobot(&r, c.typeIndex, at.x, at.y, at.z, c.hpMultiplier, c.team, c.controlSource, c.colourSet, c.yaw, 0);
    r.respawnRule = rule;
    // Every client takes the host's id, so targets and later spawns name the same units everywhere.
    r.uniqueId = snap.uniqueId;
    PlaceAt(r, snap.world);
    r.score = snap.score;
    r.kills = snap.kills;
    r.level = snap.level;
    r.specialGauge = std::max(snap.specialGauge, kRestoredGaugeFloor);
    r.lives = snap.lives;
    r.hp = snap.hp;
    std::memcpy(r.displayName, snap.displayName, sizeof r.displayName);
    r.boostMax = snap.boostMax;
    r.boost = snap.boostMax;
    r.creation.x = snap.creation.x;
    r.creation.y = snap.creation.y;
    r.creation.z = snap.creation.z;
    r.active = snap.active;
    r.lifeState = snap.lifeState;
    r.pilot = snap.pilot;
    r.facing = snap.facing;
    r.toTarget = snap.toTarget;
    r.right = snap.right;
}

// Serials and ids go on from the largest the remaining combatants hold, the same on every client.
void RenumberFromCombatants(BattleScene& scene) {
    uint32_t serial = 0;
    int32_t id = -1;
    WorldObjectList& list = scene.combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        serial = std::max(serial, o->id);
        const int32_t kind = o->Kind();
        if (kind == kKindRobot || kind == kKindBattleship)
            id = std::max(id, static_cast<Combatant*>(o)->uniqueId);
    }
    scene.nextObjectId = serial;
    scene.nextCombatantId = uint32_t(id + 1);
}

} // namespace

void BattleScene::ResetBattle() {
    App& app = GetApp();
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        PlayerEntry& e = app.players[s];
        if (s < kBattleUnits && units[s])
            e.inputList.Reset();
        e.sendCountdown = 0;
        e.pendingPilotLine = kNoPilotLine;
    }
    RandomSeed(1);

    FinishRemovals(*this);
    ReleaseAttachedObjects(*this);
    effects.Reset();
    attackObjects.Reset();
    fieldObjects.Reset();
    removals.Reset();
    drawQueue.Reset();
    wrecks.Reset();

    // Snapshots first, targets after: a target is found by the id its own snapshot gave it.
    Robot* restored[kSnapshotSlots] = {};
    RobotSnapshot snaps[kSnapshotSlots];
    for (WorldObject* o = combatants.First(); !combatants.IsEnd(o); o = o->next) {
        if (o->Kind() != kKindRobot || o->removed)
            continue;
        Robot* r = static_cast<Robot*>(o);
        const int32_t s = UnitSlot(*this, r);
        // Only a snapshot of this repair counts (the host sends none for spectators).
        if (s < 0 || s >= kSnapshotSlots || app.players[s].repairState == kRepairNone)
            continue;
        snaps[s] = ReadRobotSnapshot(app.players[s].robotSnapshot);
        Restore(*this, *r, snaps[s]);
        restored[s] = r;
    }
    for (int s = 0; s < kSnapshotSlots; ++s) {
        Robot* r = restored[s];
        if (!r)
            continue;
        r->lockTarget = snaps[s].targetId == kSnapshotNoTarget ? nullptr : FindCombatant(snaps[s].targetId);
        if (r->lifeState == kLifeDying)
            r->Die();
    }
    RenumberFromCombatants(*this);

    BuildMapGrid(*this);
    ReadHostSync(app.hostSync, this);
}
