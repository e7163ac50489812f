// Shared pieces of the shot tests: a battle without set-up, a robot stand-in that the tests place, aim and put
// in a body state, and that answers a shot's touch the way a robot would (hit, block or reflect), a wall and a
// floor in one map cell, and frames of the world pass.
#pragma once

#include "world/world_fixture.h"

#include "client/robots/robot.h"
#include "client/world/attack_object.h"
#include "client/world/map_cell.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace shotstest {

using plat::math::Matrix;
// Inside world objects the name Matrix means WorldObject::Matrix.
using Mat4 = plat::math::Matrix;
using plat::math::MatrixTranslation;
using plat::math::Vec3;

// What a TestRobot does with a shot whose tested segments pass within its reach.
enum class Answer { kRecord, kHit, kBlock, kReflect };

// A robot that stands where the test puts it: no model, no update of its own. Touched by a shot it answers as
// the hit response would, through the shot's on-hit operations, and adds itself to the shot's hit list.
class TestRobot : public Robot {
public:
    int32_t Update() override { return 0; }
    void Collide() override {}
    const Mat4* TargetMatrix() override { return &pose; }
    const Mat4* WorldMatrix() override { return &pose; }
    int32_t HitByAttack(WorldObject* other) override;

    Vec3 At() const { return plat::math::RowVec3(pose, 3); }

    Mat4 pose;
    Answer answer = Answer::kRecord;
    float reach = 1.0f;
    // The shield part's matrix handed to OnBlocked.
    Mat4 shield;
    std::vector<uint32_t> touchedBy;
};

inline int32_t TestRobot::HitByAttack(WorldObject* other) {
    if (other->Kind() != kKindAttack)
        return 0;
    AttackObject* shot = static_cast<AttackObject*>(other);
    touchedBy.push_back(shot->id);
    if (answer == Answer::kRecord || shot->HasHit(this) || shot->trail.count < 2 || shot->owner == this)
        return 0;
    TrailPointList& points = shot->trail.points;
    TrailPoint* p = points.First();
    for (int32_t n = 0; n < shot->segmentCount && !points.IsEnd(p) && !points.IsEnd(p->next); ++n, p = p->next) {
        const Vec3 a = p->next->position, d = p->position - a;
        const float lengthSq = plat::math::LengthSq(d);
        const float t = lengthSq > 0 ? std::clamp(plat::math::Dot(At() - a, d) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const Vec3 closest = a + d * t;
        if (plat::math::Length(closest - At()) > reach)
            continue;
        shot->AddHit(this, shot->reHitFrames);
        if (answer == Answer::kHit)
            shot->OnHitRobot(closest, p, this);
        else if (answer == Answer::kBlock)
            shot->OnBlocked(plat::math::RowVec3(shield, 3), p, this, &shield);
        else
            shot->OnReflected(closest, p, this);
        return 0;
    }
    return 0;
}

template <class T> int CountOf(WorldObjectList& list) {
    int n = 0;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        n += dynamic_cast<T*>(o) && !o->removed ? 1 : 0;
    return n;
}

template <class T> std::vector<T*> AllOf(WorldObjectList& list) {
    std::vector<T*> out;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        if (T* t = dynamic_cast<T*>(o); t && !o->removed)
            out.push_back(t);
    return out;
}

inline std::vector<Vec3> TrailPoints(const TrailPart& trail) {
    std::vector<Vec3> out;
    for (const TrailPoint* p = trail.points.First(); !trail.points.IsEnd(p); p = p->next)
        out.push_back(p->position);
    return out;
}

// A start matrix at the point, facing +z.
inline Matrix At(const Vec3& p) {
    return MatrixTranslation(p.x, p.y, p.z);
}

class ShotTest : public worldtest::BattleTest {
protected:
    // One frame of the world: the update pass with its removals, then the collision pass.
    void Frame() {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Every world object gone, the followers before what they follow; the combatants stay.
    void ClearWorld() {
        scene->removals.Reset();
        scene->drawQueue.Reset();
        scene->effects.Reset();
        scene->fieldObjects.Reset();
        scene->attackObjects.Reset();
    }
    bool Exists(uint32_t id) {
        for (WorldObjectList* list : {&scene->attackObjects, &scene->effects, &scene->fieldObjects})
            for (WorldObject* o = list->First(); !list->IsEnd(o); o = o->next)
                if (o->id == id && !o->removed)
                    return true;
        return false;
    }
    // Frames run until the object with this serial is gone, the frame that removed it counted; -1 past the limit.
    int FramesToRemoval(uint32_t id, int limit = 3000) {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (!Exists(id))
                return n;
        }
        return -1;
    }
    TestRobot* AddRobot(const Vec3& at, int32_t team) {
        TestRobot* r = scene->combatants.Create<TestRobot>(uint32_t(team + 1));
        r->pose = MatrixTranslation(at.x, at.y, at.z);
        r->shield = r->pose;
        r->team = team;
        r->lifeState = kLifeAlive;
        return r;
    }
};

// A wall (x from 10 to 11 in the cell, 10 high) standing on a floor at height 0, in map cell (20, 20); At gives
// points of the cell.
class WallTest : public ShotTest {
protected:
    void SetUp() override {
        ShotTest::SetUp();
        StageRecord& s = scene->stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[0], {{10, 0, 0, 11, 10, 30}, {0, -1, 0, 30, 0, 30}}));
        s.rows[1].pieces[0] = 0;
        s.cellRows[20][20] = 1;
        BuildMapGrid(*scene);
        origin = scene->cells[20 * kMapCells + 20].origin;
    }
    Vec3 At(float x, float y, float z) const { return {origin.x + x, origin.y + y, origin.z + z}; }
    Vec3 origin;
};

} // namespace shotstest
