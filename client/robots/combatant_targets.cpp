// The lock-on walks every unit shares: which units may be targeted, the next one after the present target, the
// next one that targets this unit, and the first one of the list.
#include "client/robots/combatant.h"

#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

namespace {

bool IsCombatant(WorldObject* o) {
    const int32_t kind = o->Kind();
    return kind == kKindRobot || kind == kKindBattleship;
}

} // namespace

bool Combatant::Eligible(Combatant* unit, float range) {
    if (!unit || unit == this || unit->team == team || unit->lifeState != kLifeAlive)
        return false;
    const plat::math::Matrix* mine = TargetMatrix();
    const plat::math::Matrix* theirs = unit->TargetMatrix();
    if (!mine || !theirs)
        return false;
    return plat::math::Length(plat::math::RowVec3(*theirs, 3) - plat::math::RowVec3(*mine, 3)) <= range;
}

Combatant* Combatant::NextEligible(Combatant* from, float range) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !from)
        return nullptr;
    WorldObjectList& list = scene->combatants;
    int wraps = 0;
    for (WorldObject* o = from->next;; o = o->next) {
        if (!o)
            return nullptr;
        // A second wrap means `from` is not in the list: stop rather than walk for ever.
        if ((list.IsEnd(o) || o == list.head) && ++wraps <= 1)
            o = list.First();
        if (o == from || list.IsEnd(o) || wraps > 1)
            return nullptr;
        if (IsCombatant(o) && Eligible(static_cast<Combatant*>(o), range))
            return static_cast<Combatant*>(o);
    }
}

Combatant* Combatant::NextTargetingMe(Combatant* from) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !from)
        return nullptr;
    WorldObjectList& list = scene->combatants;
    int wraps = 0;
    for (WorldObject* o = from->next;; o = o->next) {
        if (!o)
            return nullptr;
        if ((list.IsEnd(o) || o == list.head) && ++wraps <= 1)
            o = list.First();
        if (list.IsEnd(o) || wraps > 1)
            return nullptr;
        if (IsCombatant(o)) {
            Combatant* c = static_cast<Combatant*>(o);
            if (c->lifeState == kLifeAlive && c->lockTarget == this)
                return c;
        }
        if (o == from)
            return nullptr;
    }
}

Combatant* Combatant::FirstEligible(float range) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return nullptr;
    WorldObjectList& list = scene->combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (IsCombatant(o) && Eligible(static_cast<Combatant*>(o), range))
            return static_cast<Combatant*>(o);
    }
    return nullptr;
}
