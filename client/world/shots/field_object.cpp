// The field-object base: its collision step, the bounce off the map and the digest of what it decides.
#include "client/world/shots/field_object.h"

#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/map_cell.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {
// The touched-building array a push fills (the map query fills far fewer).
constexpr int kTouchedSlots = 50;
constexpr float kBounceKeep = 0.7f;
constexpr float kBounceStop = 0.02f;
} // namespace

void FieldObject::OnTouch(const Vec3&, Combatant*) {}

int32_t FieldObject::Bounce(const Vec3&) {
    return 0;
}

void FieldObject::SetTouch(Combatant* firer, float reach, int32_t hurt, int32_t down, float push, int32_t mode,
                           int32_t side) {
    owner = firer;
    radius = reach;
    damage = hurt;
    downValue = down;
    force = push;
    modeBits = mode;
    team = side;
    // Both collision kinds start switched on; a class that wants fewer must change the flags after
    // this call.
    collideFlags = kFieldCollideAll;
    rehitFrames = kFieldRehitFrames;
    count = 0;
}

// Runs at the start of the blast and grenade updates, so a grenade whose firer has died passes a
// null owner on to its blast.
void FieldObject::DropDeadOwner() {
    if (owner && (owner->removed || owner->lifeState != kLifeAlive))
        owner = nullptr;
}

// The hit list ages even when both flags are off. It ages before the touching, so an entry added
// in this pass keeps its full count until the next one.
void FieldObject::Collide() {
    AgeHits();
    if (collideFlags & kFieldTouchUnits)
        TouchUnits();
    if (collideFlags & kFieldHitMap)
        HitMap();
}

void FieldObject::TouchUnits() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    WorldObjectList& units = scene->combatants;
    // The next unit is read after each call: a touch may bring new units into the list.
    for (WorldObject* o = units.First(); !units.IsEnd(o); o = o->next) {
        if (!o->removed)
            o->HitByAttack(this);
    }
}

void FieldObject::HitMap() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // The array starts as all nulls, so the first null marks the end of the buildings the query
    // filled in.
    BuildingNode* touched[kTouchedSlots] = {};
    Vec3 push;
    const Vec3 p = Position();
    if (!scene->CollideSphere(p.x, p.y, p.z, radius, touched, &push))
        return;
    // The object leaves the surface before Bounce runs, so an override sees the corrected
    // position.
    quad.Translate(push);
    for (BuildingNode* b : touched) {
        if (!b)
            break;
        BuildingNode::TakeDamage(*scene, b, damage);
    }
    Bounce(push);
}

void FieldObject::ReflectVelocity(const Vec3& push) {
    // The sign of n cancels out, as n is used twice. With push (0, 2, 0) and velocity (1, -1, 0),
    // n is (0, -1, 0), the mirrored velocity is (1, 1, 0) and the result is (0.7, 0.7, 0).
    const Vec3 n = -plat::math::Normalize(push);
    velocity = (velocity - n * (2 * plat::math::Dot(n, velocity))) * kBounceKeep;
    if (plat::math::Length(velocity) < kBounceStop)
        velocity = {};
}

uint64_t FieldObject::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashMatrix(h, quad.world);
    h = HashVec3(h, velocity);
    h = HashValue(h, count);
    h = HashValue(h, collideFlags);
    h = HashValue(h, radius);
    h = HashValue(h, damage);
    h = HashValue(h, team);
    // The owner goes in by id, with 0 for none, since a pointer value would differ between runs
    // that are otherwise equal.
    h = HashValue(h, owner ? owner->id : 0u);
    for (const HitEntry* e = hitList.First(); !hitList.IsEnd(e); e = e->next) {
        h = HashValue(h, e->target);
        h = HashValue(h, e->frames);
    }
    return h;
}
