// Shared pieces of the effect and attack-object tests: a battle without set-up, a picture that counts as
// loaded, frames of the world pass, and a unit stand-in that records what touched it.
#pragma once

#include "world/world_fixture.h"

#include "client/robots/combatant.h"
#include "client/world/attack_object.h"
#include "client/world/effects/effect.h"
#include "platform/math/matrix.h"

#include <vector>

namespace effectstest {

using plat::math::Matrix;
using plat::math::Vec3;

// A unit that records the attack objects that reached it.
class StandIn : public Combatant {
public:
    int32_t Kind() override { return kKindRobot; }
    const plat::math::Matrix* TargetMatrix() override { return &pose; }
    int32_t HitByAttack(WorldObject* other) override {
        touchedBy.push_back(other->id);
        return 0;
    }

    plat::math::Matrix pose;
    std::vector<uint32_t> touchedBy;
};

// Objects of a class in a list.
template <class T> int CountOf(WorldObjectList& list) {
    int n = 0;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        n += dynamic_cast<T*>(o) ? 1 : 0;
    return n;
}

class EffectsTest : public worldtest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // A blank picture counts as loaded: effects without one are never drawn.
        picture.CreateBlank(1, 1, 1, 0, plat::gfx::TextureFormat::kA8R8G8B8, 0);
    }

    // One frame of the world: update pass with removals, then the collision pass.
    void Frame() {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }

    // Updates until the object with this serial is gone from the list; the update that removed it is counted.
    // -1 when it is still there after the limit.
    int UpdatesToRemoval(WorldObjectList& list, uint32_t id, int limit = 1000) {
        for (int n = 1; n <= limit; ++n) {
            scene->UpdateWorldObjects();
            if (!Find(list, id))
                return n;
        }
        return -1;
    }

    static WorldObject* Find(WorldObjectList& list, uint32_t id) {
        for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
            if (o->id == id)
                return o;
        return nullptr;
    }

    template <class T> static int Count(WorldObjectList& list) { return CountOf<T>(list); }

    StandIn* AddUnit(const Vec3& at, int32_t team) {
        StandIn* unit = scene->combatants.Create<StandIn>(uint32_t(team + 1));
        unit->pose = plat::math::MatrixTranslation(at.x, at.y, at.z);
        unit->team = team;
        unit->lifeState = kLifeAlive;
        return unit;
    }

    Texture picture;
};

} // namespace effectstest
