// The attack-object base, through a small class built from the per-frame rule steps: the collision step over
// units, other attack objects and the map, trail cuts, being shot down, hit lists, homing, threat reports and
// the two ends of life.
#include "effects_fixture.h"

#include "client/engine/app/app.h"
#include "client/world/map_cell.h"
#include "client/world/state_hash.h"
#include "platform/math/vector.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace effectstest {
namespace {

using plat::math::MatrixTranslation;

// One reported map hit. The node is the trail point at the newer end of the segment that hit.
struct Impact {
    Vec3 point;
    TrailPoint* node;
};

// A shot made of the base's rule steps in their order, recording what its on-hit operations were told.
class TestShot : public AttackObject {
public:
    // Dead links go first because homing and the threat report both use the target. The lifetime
    // check stands before the trail point and the draw queue, so a spent shot gets neither. A
    // result of 1 has the object removed, 0 keeps it.
    int32_t Update() override {
        DropDeadLinks();
        MoveForward();
        HomeOnTarget(dropBehind);
        ReportThreat();
        if (LifetimeOver())
            return shrink ? (ShrinkTrail() ? 1 : 0) : FadeOut();
        AddTrailPoint();
        QueueMesh();
        return 0;
    }
    void OnHitMap(const Vec3& point, TrailPoint* node) override { mapHits.push_back({point, node}); }
    void OnHitAttack(const Vec3& point) override { hitOthers.push_back(point); }
    void OnShotDown(const Vec3& point) override { shotDown.push_back(point); }

    // The trail replaced by one through the points, oldest first (the last one is the newest and the position).
    void Through(const std::vector<Vec3>& points) {
        // The count is kept apart from the list, so both have to be cleared. The points must not
        // be empty, since the last one sets the position, and the new matrix is a plain
        // translation that drops any earlier rotation.
        trail.points.Reset();
        trail.count = 0;
        for (const Vec3& p : points)
            trail.AddPoint(p);
        trail.world = MatrixTranslation(points.back().x, points.back().y, points.back().z);
    }

    // Handed to the homing step, it decides whether a target behind the shot is given up.
    bool dropBehind = false;
    // Selects the end of life: the trail shrinks point by point when set, otherwise the ribbon
    // fades.
    bool shrink = false;
    std::vector<Impact> mapHits;
    std::vector<Vec3> hitOthers;
    std::vector<Vec3> shotDown;
};

class AttackObjects : public EffectsTest {
protected:
    // A shot flying along +z from the point, 20 trail points, collide flags 7 or 15.
    TestShot* Fire(const Vec3& at, int32_t team, Combatant* owner = nullptr, bool hittable = false,
                   int32_t segments = 1, int32_t reHit = 10) {
        TestShot* s = scene->attackObjects.Create<TestShot>(1);
        // A translation without rotation leaves the forward axis at +z. The damage passed below is
        // 5, which is why a target with 100 hit points is left with 95 in the tests.
        const Matrix start = MatrixTranslation(at.x, at.y, at.z);
        if (hittable)
            s->LaunchHittable(start, 0.3f, 20, 1, 0, 1, &picture, 0xFFFFFFFFu, owner, nullptr, 5, 10, 0.5f, 0, reHit,
                              segments, team, 100);
        else
            s->Launch(start, 0.3f, 20, 1, 0, 1, &picture, 0xFFFFFFFFu, owner, nullptr, 5, 10, 0.5f, 0, reHit, segments,
                      team, 100);
        return s;
    }
    // Two owners far off: attack objects of the same owner (none counts as one) never hit each other.
    StandIn* OwnerA() { return ownerA ? ownerA : (ownerA = AddUnit({200, 0, 200}, 1)); }
    // The unit is added on the first call and reused after that, so the loops that reset the
    // attack objects do not fill the scene with owners.
    StandIn* OwnerB() { return ownerB ? ownerB : (ownerB = AddUnit({220, 0, 200}, 2)); }
    // A hittable object at the origin with 100 hit points and a shot whose newest segment crosses it along z.
    std::pair<TestShot*, TestShot*> TargetAndCrossingShot(int32_t reHit = 10) {
        TestShot* target = Fire({0, 0, 0}, 1, OwnerA(), true);
        target->hitPoints = 100;
        TestShot* shot = Fire({0, 0, -2}, 2, OwnerB(), false, 1, reHit);
        // Two points make one segment from z = -2 to z = 2. The shot is not updated afterwards, so
        // the same segment is tested again at each collision step.
        shot->Through({{0, 0, -2}, {0, 0, 2}});
        return {target, shot};
    }
    // The positions from the newest to the oldest, the order in which the list is linked.
    static std::vector<Vec3> Points(const TestShot& s) {
        std::vector<Vec3> out;
        for (const TrailPoint* p = s.trail.points.First(); !s.trail.points.IsEnd(p); p = p->next)
            out.push_back(p->position);
        return out;
    }

    StandIn* ownerA = nullptr;
    StandIn* ownerB = nullptr;
};

TEST_F(AttackObjects, OneTrailPointNeitherCollidesNorCuts) {
    StandIn* unit = AddUnit({0, 0, 1}, 2);
    TestShot* other = Fire({0, 0, 0.5f}, 2, OwnerB(), true);
    TestShot* shot = Fire({0, 0, 0}, 1, OwnerA());
    shot->trail.points.First()->cutMark = kCutNode;
    // With a single point there is no segment, and the step also leaves the cut mark alone: the
    // marked point is still there afterwards.
    shot->Collide();
    EXPECT_TRUE(unit->touchedBy.empty());
    EXPECT_TRUE(other->shotDown.empty());
    EXPECT_EQ(shot->trail.count, 1);

    // Once it has moved there is a segment.
    shot->trail.points.First()->cutMark = kCutNone;
    // The update moves the shot and adds a second point, which makes the first segment.
    shot->Update();
    shot->Collide();
    EXPECT_EQ(unit->touchedBy, std::vector<uint32_t>{shot->id});
    EXPECT_EQ(other->shotDown.size(), 1u);
}

TEST_F(AttackObjects, CollisionReachesEveryUnitNotRemovedAndOnlyWithItsFlag) {
    StandIn* a = AddUnit({0, 0, 0}, 1);
    StandIn* b = AddUnit({50, 0, 0}, 2);
    StandIn* gone = AddUnit({0, 0, 0}, 3);
    // It stands at the same place as the first unit, so the removed flag is the only thing that
    // can keep the shot from it.
    gone->removed = 1;
    TestShot* shot = Fire({0, 0, 0}, 1);
    shot->Update();
    shot->Collide();
    EXPECT_EQ(a->touchedBy.size(), 1u);
    EXPECT_EQ(b->touchedBy.size(), 1u) << "the units' own tests decide distance";
    EXPECT_TRUE(gone->touchedBy.empty());
    // The unit flag is now missing, so a second step must leave the first unit's count at 1.
    shot->collideFlags = kCollideMap | kCollideAttacks;
    shot->Collide();
    EXPECT_EQ(a->touchedBy.size(), 1u);
}

// Marks and survivors both use the node index from the newest point; segments is the shot's limit
// on the nodes walked.
struct CutCase {
    std::string name;
    std::map<int, uint8_t> marks; // node index from the newest -> mark
    int32_t segments;
    std::vector<int> left;
};

// Six points, index 0 the newest. A cut walks at most segmentCount nodes from the newest.
TEST_F(AttackObjects, CutMarksEraseTheirNodesAsMarked) {
    // kCutNode erases its own node. The two "newer" marks erase their node with all newer ones and
    // then stop or go on. In the case that goes on from 2, nodes 0 to 2 are erased, the walk
    // continues and takes 4, and 3 and 5 are left. With a limit of 4 the erased nodes still count,
    // so the walk ends at node 3 and the mark on 4 has no effect.
    const CutCase cases[] = {
        {"OneNode", {{2, kCutNode}}, 6, {0, 1, 3, 4, 5}},
        {"OldestNode", {{5, kCutNode}}, 6, {0, 1, 2, 3, 4}},
        {"TwoOnTheFirstErasesItAloneAndStops", {{0, kCutNewerAndStop}, {3, kCutNode}}, 6, {1, 2, 3, 4, 5}},
        {"TwoDeeperErasesTheNewerOnesAndStops", {{2, kCutNewerAndStop}, {4, kCutNode}}, 6, {3, 4, 5}},
        {"ThreeDeeperErasesTheNewerOnesAndGoesOn", {{2, kCutNewerAndGoOn}, {4, kCutNode}}, 6, {3, 5}},
        {"ThreeTwiceInARow", {{0, kCutNewerAndGoOn}, {1, kCutNewerAndGoOn}}, 6, {2, 3, 4, 5}},
        {"MarkAtTheLastNodeWalked", {{3, kCutNode}}, 4, {0, 1, 2, 4, 5}},
        {"MarkOnePastTheNodesWalked", {{3, kCutNode}}, 3, {0, 1, 2, 3, 4, 5}},
        {"GoingOnCountsTheErasedNodes", {{2, kCutNewerAndGoOn}, {4, kCutNode}}, 4, {3, 4, 5}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestShot* shot = Fire({0, 0, 0}, 1, nullptr, false, c.segments);
        // With no flags set, units, other objects and the map are left out and only the cut marks
        // act.
        shot->collideFlags = 0;
        shot->Through({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}});
        int i = 0;
        // Marks are placed by walking from the newest point, the same order as the collision step
        // uses.
        for (TrailPoint* p = shot->trail.points.First(); !shot->trail.points.IsEnd(p); p = p->next, ++i)
            if (c.marks.count(i))
                p->cutMark = c.marks.at(i);
        shot->Collide();
        std::vector<Vec3> want;
        // Node k was laid at z = 5 - k, so z tells which nodes are left: {3, 5} is expected as z =
        // 2 and z = 0.
        for (int k : c.left)
            want.push_back({0, 0, float(5 - k)});
        const std::vector<Vec3> got = Points(*shot);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(got[k].z, want[k].z) << k;
        // The separate count has to follow the erased nodes, or it would no longer match the list.
        EXPECT_EQ(shot->trail.count, int32_t(want.size()));
    }
}

// One pairing of a target and a shot, with the outcome expected from their teams, owners and the
// hittable launch.
struct PairCase {
    std::string name;
    int32_t targetTeam, shotTeam;
    int targetOwner, shotOwner; // 0 none, 1 unit A, 2 unit B
    bool hittable;
    bool hit;
};

TEST_F(AttackObjects, SameTeamOrSameOwnerNeverHitsAnotherAttackObject) {
    // Index 0 is null, so a case can name "no owner" by number. Two null owners compare as the
    // same owner and do not hit, while null against a unit counts as different owners.
    StandIn* units[3] = {nullptr, AddUnit({90, 0, 90}, 1), AddUnit({95, 0, 90}, 2)};
    const PairCase cases[] = {
        {"OtherTeamOtherOwner", 1, 2, 1, 2, true, true}, {"SameTeam", 1, 1, 1, 2, true, false},
        {"SameOwner", 1, 2, 1, 1, true, false},          {"NeitherHasAnOwner", 1, 2, 0, 0, true, false},
        {"OnlyOneHasAnOwner", 1, 2, 1, 0, true, true},   {"NotHittable", 1, 2, 1, 2, false, false},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects of the previous case would still lie on the same line and could be hit too.
        scene->attackObjects.Reset();
        TestShot* target = Fire({0, 0, 0}, c.targetTeam, units[c.targetOwner], c.hittable);
        target->hitPoints = 100;
        TestShot* shot = Fire({0, 0, -2}, c.shotTeam, units[c.shotOwner]);
        shot->Through({{0, 0, -2}, {0, 0, 2}});
        shot->Collide();
        ASSERT_EQ(target->shotDown.size(), c.hit ? 1u : 0u);
        EXPECT_EQ(shot->hitOthers.size(), c.hit ? 1u : 0u);
        // The shot also remembers the target in its hit list, which holds back the next hit.
        EXPECT_EQ(shot->HasHit(target), c.hit ? 1 : 0);
        EXPECT_EQ(target->hitPoints, c.hit ? 95 : 100);
        if (c.hit) {
            // The box of half-width 0.3 + 0.2 is met at z = -0.5: the impact is 0.1 short of it.
            EXPECT_NEAR(target->shotDown[0].z, -0.6f, 1e-5f);
            // Both sides are told the same impact point.
            EXPECT_EQ(shot->hitOthers[0].z, target->shotDown[0].z);
        }
    }
}

// An entry stays for reHitFrames collision steps; the step after that hits again.
TEST_F(AttackObjects, HitListsAgeAndAllowAReHitAfterTheirFrames) {
    struct Case {
        int32_t reHit;
        std::vector<int> hitFrames;
    };
    // With 3 the hit at step 1 blocks steps 2 and 3, and the target is hit again at 4 and 7. With
    // 1 the entry is gone by the next step, so every step hits.
    for (const Case& c : {Case{1, {1, 2, 3, 4, 5, 6, 7}}, Case{2, {1, 3, 5, 7}}, Case{3, {1, 4, 7}}}) {
        SCOPED_TRACE(c.reHit);
        scene->attackObjects.Reset();
        auto [target, shot] = TargetAndCrossingShot(c.reHit);
        std::vector<int> frames;
        for (int f = 1; f <= 7; ++f) {
            const size_t before = target->shotDown.size();
            // Only the collision step runs, so nothing moves and the hit list alone decides which
            // steps hit.
            shot->Collide();
            if (target->shotDown.size() > before)
                frames.push_back(f);
        }
        EXPECT_EQ(frames, c.hitFrames);
    }
}

TEST_F(AttackObjects, ShotDownTakesTheLow16BitsOfTheDamageIn16BitArithmetic) {
    struct Case {
        int16_t hitPoints;
        int32_t damage;
        int16_t left;
    };
    // 0x10005 keeps only its low 16 bits, 5, and leaves 95. 3 - 5 gives -2, not held at zero;
    // -32768 - 1 wraps to 32767; a damage of -1 adds one, from 10 to 11.
    for (const Case c :
         {Case{100, 5, 95}, Case{100, 0x10005, 95}, Case{3, 5, -2}, Case{-32768, 1, 32767}, Case{10, -1, 11}}) {
        SCOPED_TRACE(c.damage);
        scene->attackObjects.Reset();
        auto [target, shot] = TargetAndCrossingShot();
        target->hitPoints = c.hitPoints;
        shot->damage = c.damage;
        shot->Collide();
        EXPECT_EQ(target->hitPoints, c.left);
    }
}

// Without a mesh the body is a box of the half-width + 0.2 about the position; with one, the mesh's box grown by
// 0.2 in the object's own frame. Each is tested just inside and just outside.
TEST_F(AttackObjects, BeingHitUsesTheBoxGrownByTheMargin) {
    Mesh box;
    // The box is 4 long in x and 1 in y and z, so with the margin it reaches 2.2 along x and 0.7
    // along z from the centre.
    ASSERT_TRUE(worldtest::LoadBoxes(&box, {{-2, -0.5f, -0.5f, 2, 0.5f, 0.5f}}));
    struct Case {
        std::string name;
        bool withMesh;
        float turn;   // degrees about y
        float offset; // of the crossing segment, along x
        bool hit;
    };
    // Without a mesh the limit is 0.3 + 0.2 = 0.5, tried at 0.49 and 0.51. The mesh's limit along
    // x is 2 + 0.2 = 2.2, tried at 2.19 and 2.21.
    const Case cases[] = {
        {"PlainInside", false, 0, 0.49f, true},      {"PlainOutside", false, 0, 0.51f, false},
        {"MeshInside", true, 0, 2.19f, true},        {"MeshOutside", true, 0, 2.21f, false},
        {"TurnedMeshInside", true, 90, 0.69f, true}, {"TurnedMeshOutside", true, 90, 0.71f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->attackObjects.Reset();
        TestShot* target = Fire({0, 0, 0}, 1, OwnerA(), true);
        target->halfWidth = 0.3f;
        if (c.withMesh)
            target->mesh = &box;
        // The matrix is a rotation alone, so the target stays at the origin while its box turns
        // with it.
        target->trail.world = plat::math::MatrixRotationY(c.turn * plat::math::kDegToRad);
        TestShot* shot = Fire({0, 0, 0}, 2, OwnerB());
        // Crossing along z, except for the turned box, whose long side then lies along z: crossed along x.
        if (c.turn == 0)
            shot->Through({{c.offset, 0, -4}, {c.offset, 0, 4}});
        else
            shot->Through({{-4, 0, c.offset + 1.5f}, {4, 0, c.offset + 1.5f}});
        shot->Collide();
        EXPECT_EQ(target->shotDown.size(), c.hit ? 1u : 0u);
    }
}

// A repeated point makes a segment of no length: it is passed over (a NaN would spread through the lockstep),
// and the segment after it is still tested.
TEST_F(AttackObjects, ZeroLengthSegmentsArePassedOver) {
    TestShot* target = Fire({0, 0, 0}, 1, OwnerA(), true);
    TestShot* shot = Fire({0, 0, 0}, 2, OwnerB(), false, 3);
    // The two newest points are equal, so the first segment has no length, and the one behind it
    // crosses the target. That needs a segment count above 1, hence the 3 given to the launch.
    shot->Through({{0, 0, -2}, {0, 0, 2}, {0, 0, 2}});
    shot->Collide();
    ASSERT_EQ(target->shotDown.size(), 1u);
    EXPECT_TRUE(std::isfinite(target->shotDown[0].x) && std::isfinite(target->shotDown[0].z));
    // The older end lies at z = -2, so the box is met at -0.5 and reported 0.1 before it, as with
    // a single segment.
    EXPECT_NEAR(target->shotDown[0].z, -0.6f, 1e-5f);
    EXPECT_TRUE(shot->mapHits.empty());
}

// Adds a small map to the fixture: one map cell with a wall and a building that can take damage.
class AttackMap : public AttackObjects {
protected:
    void SetUp() override {
        AttackObjects::SetUp();
        StageRecord& s = scene->stage;
        // The wall runs from x = 10 to 11 and z = 0 to 30, 10 high, measured from the cell's
        // origin.
        ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[0], {{10, 0, 0, 11, 10, 30}}));
        ASSERT_TRUE(worldtest::LoadBoxes(&s.buildingMeshes[kBuildingStandingHit][1], {{0, 0, 0, 4, 8, 4}}));
        s.rows[1].pieces[0] = 0;
        // The building has 100 hit points and stands at x = 20, z = 10 in the cell. With its 4 by
        // 4 base it covers x = 20 to 24 and z = 10 to 14.
        s.rows[1].placements[0] = {1, 100, 1, 20, 0, 10};
        s.cellRows[20][20] = 1;
        // The stage tables must be filled before this call, since the grid's cell origins and
        // building nodes, which the tests read, come from it.
        BuildMapGrid(*scene);
        origin = scene->cells[20 * kMapCells + 20].origin;
    }
    // A point relative to the cell's origin at height 5, which is below the top of both the wall
    // (10) and the building (8).
    Vec3 At(float x, float z) const { return {origin.x + x, 5, origin.z + z}; }
    BuildingNode* Building() { return scene->cells[20 * kMapCells + 20].buildings.First(); }
    Vec3 origin;
};

TEST_F(AttackMap, MapHitIsReported0Point1ShortOfTheSurfaceOnTheSideItCameFrom) {
    TestShot* shot = Fire(At(5, 5), 1);
    // The path from x = 5 to x = 12 enters the wall at its near face, x = 10, so the impact is
    // expected at 9.9.
    shot->Through({At(5, 5), At(12, 5)});
    shot->Collide();
    ASSERT_EQ(shot->mapHits.size(), 1u);
    EXPECT_NEAR(shot->mapHits[0].point.x, origin.x + 9.9f, 1e-4f);
    EXPECT_NEAR(shot->mapHits[0].point.z, origin.z + 5, 1e-4f);
    EXPECT_EQ(shot->mapHits[0].node, shot->trail.points.First());
    // The wall took the hit, and the building behind it keeps its full 100.
    EXPECT_EQ(Building()->hitPoints, 100);
}

// The newest segment (3 <- 2) stops short of the wall; the one behind it (2 <- 12) went back through it.
TEST_F(AttackMap, SegmentCountLimitsTheSegmentsTestedFromTheNewest) {
    for (const int32_t segments : {1, 2}) {
        SCOPED_TRACE(segments);
        scene->attackObjects.Reset();
        TestShot* shot = Fire(At(12, 5), 1, nullptr, false, segments);
        // Oldest first: 12, then 2, then 3. With one segment only 2 to 3 is tested, which lies in
        // front of the wall; with two the older one, from 12 to 2, is tested as well and passes
        // through it.
        shot->Through({At(12, 5), At(2, 5), At(3, 5)});
        shot->Collide();
        ASSERT_EQ(shot->mapHits.size(), segments == 1 ? 0u : 1u);
        if (segments == 2) {
            // That segment starts at x = 12, so it meets the wall's far face at 11 and the point
            // is 0.1 back on that side, at 11.1.
            EXPECT_NEAR(shot->mapHits[0].point.x, origin.x + 11.1f, 1e-4f);
            // The newer end of the second segment is the second point of the list.
            EXPECT_EQ(shot->mapHits[0].node, shot->trail.points.First()->next);
        }
    }
}

TEST_F(AttackMap, AStandingBuildingHitTakesTheDamage) {
    TestShot* shot = Fire(At(15, 12), 1);
    shot->damage = 30;
    // The path at z = 12 starts beyond the wall and meets the building's face at x = 20, so the
    // impact is at 19.9 and the damage of 30 leaves 70.
    shot->Through({At(15, 12), At(22, 12)});
    shot->Collide();
    ASSERT_EQ(shot->mapHits.size(), 1u);
    EXPECT_NEAR(shot->mapHits[0].point.x, origin.x + 19.9f, 1e-4f);
    EXPECT_EQ(Building()->hitPoints, 70);
    // Without the map flag the map is not looked at.
    shot->collideFlags = kCollideUnits;
    shot->Collide();
    EXPECT_EQ(shot->mapHits.size(), 1u);
    EXPECT_EQ(Building()->hitPoints, 70);
}

TEST_F(AttackObjects, HomingTurnsByAtMostTheTurnRate) {
    StandIn* unit = AddUnit({10, 0, 0}, 2);
    TestShot* shot = Fire({0, 0, 0}, 1);
    shot->target = unit;
    // Without speed the shot stays at the origin, so the target remains exactly 90 degrees to the
    // side and the turn is cut to the rate of 5 degrees.
    shot->speed = 0;
    shot->turnRate = 5;
    shot->Update();
    // Row 2 of the world matrix is the forward axis. After 5 degrees its z is cos 5, about 0.996,
    // and a positive x shows that it turned towards the unit.
    const Vec3 forward = plat::math::RowVec3(shot->trail.world, 2);
    EXPECT_NEAR(forward.z, std::cos(5 * plat::math::kDegToRad), 1e-5f);
    EXPECT_GT(forward.x, 0);
}

TEST_F(AttackObjects, ATargetLeftBehindIsDroppedOnlyByClassesThatDropIt) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop);
        // The shot faces +z, so a unit at z = -10 is behind it.
        StandIn* unit = AddUnit({1, 0, -10}, 2);
        TestShot* shot = Fire({0, 0, 0}, 1);
        shot->target = unit;
        shot->turnRate = 5;
        shot->dropBehind = drop;
        shot->Update();
        EXPECT_EQ(shot->target, drop ? nullptr : unit);
    }
}

TEST_F(AttackObjects, OwnerAndTargetThatDieAreDroppedAndTheShotFliesStraight) {
    StandIn* owner = AddUnit({0, 0, -5}, 1);
    StandIn* unit = AddUnit({10, 0, 10}, 2);
    TestShot* shot = Fire({0, 0, 0}, 1, owner);
    shot->target = unit;
    shot->turnRate = 3;
    shot->Update();
    // The heading after one homing turn. With the target gone it must not change again, not even
    // by rounding, so the checks at the end compare exactly.
    const Vec3 turned = plat::math::RowVec3(shot->trail.world, 2);
    unit->lifeState = kLifeDying;
    owner->lifeState = kLifeWreck;
    // Links are dropped at the start of the update, before homing, so this update already flies
    // straight. Dying and wreck both count as dead.
    shot->Update();
    EXPECT_EQ(shot->target, nullptr);
    EXPECT_EQ(shot->owner, nullptr);
    shot->Update();
    const Vec3 after = plat::math::RowVec3(shot->trail.world, 2);
    EXPECT_EQ(after.x, turned.x);
    EXPECT_EQ(after.z, turned.z);
}

TEST_F(AttackObjects, TheNearestShotHomingOnAUnitIsReportedToIt) {
    StandIn* unit = AddUnit({0, 0, 20}, 2);
    // Starts farther away than either shot, so the first report is taken.
    unit->nearestThreat[0] = unit->nearestThreat[1] = unit->nearestThreat[2] = 9999;
    TestShot* far = Fire({0, 0, 0}, 1);
    TestShot* near = Fire({0, 3, 10}, 1);
    for (TestShot* s : {far, near}) {
        s->target = unit;
        // Standing still keeps the distances at the whole numbers checked below.
        s->speed = 0;
    }
    far->Update();
    // The report is the shot's position minus the unit's: 0 - 20 gives -20 here, and the nearer
    // shot gives 3 in y and 10 - 20 = -10 in z.
    EXPECT_EQ(unit->nearestThreat[2], -20);
    near->Update();
    EXPECT_EQ(unit->nearestThreat[1], 3);
    EXPECT_EQ(unit->nearestThreat[2], -10);
    far->Update();
    EXPECT_EQ(unit->nearestThreat[2], -10) << "a farther shot leaves the nearer one";
}

// Fade: no more collisions, the ribbon narrows by 0.01 a frame and goes once narrower than that. Shrink: stopped,
// the oldest point goes each frame, removed with the last.
TEST_F(AttackObjects, LifeEndsByFadingOrShrinking) {
    struct Case {
        std::string name;
        bool shrink;
        int32_t lifetime;
        float halfWidth;
        int updates;
    };
    // From 0.035 the fade goes to 0.025, 0.015 and 0.005, and the last is below 0.01, so it takes
    // three updates, or four with one normal frame before. A shot shrinking after two normal
    // frames has 1 + 2 = 3 points and loses one per update, which makes five updates in all.
    const Case cases[] = {
        {"FadeAfterOneFrame", false, 2, 0.035f, 4},   {"FadeAtOnce", false, 1, 0.035f, 3},
        {"FadeWhenSpentBefore", false, 0, 0.015f, 1}, {"ShrinkAtOnce", true, 1, 0.3f, 1},
        {"ShrinkAfterTwoFrames", true, 3, 0.3f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestShot* shot = Fire({0, 0, 0}, 1);
        shot->shrink = c.shrink;
        shot->lifetime = c.lifetime;
        shot->halfWidth = c.halfWidth;
        // Copied now because the shot no longer exists once the helper has counted up to its
        // removal.
        const uint32_t id = shot->id;
        EXPECT_EQ(UpdatesToRemoval(scene->attackObjects, id), c.updates);
    }
    TestShot* shot = Fire({0, 0, 0}, 1);
    shot->lifetime = 1;
    shot->Update();
    // The first fading update clears the flags at once, so the shot can hit nothing while its
    // ribbon narrows.
    EXPECT_EQ(shot->collideFlags, 0);
    EXPECT_EQ(shot->trail.count, 1) << "no point once fading";
}

TEST_F(AttackObjects, AMeshBodyIsQueuedForItsPassesWhileAlive) {
    Mesh body;
    ASSERT_TRUE(worldtest::LoadBoxes(&body, {{-1, -1, -1, 1, 1, 1}}));
    TestShot* shot = Fire({0, 0, 0}, 1);
    // The first update leaves one frame of life and queues the body; the second ends the life
    // before the queue step is reached.
    shot->lifetime = 2;
    shot->mesh = &body;
    Fire({5, 0, 0}, 1); // no mesh, never queued
    scene->UpdateWorldObjects();
    EXPECT_EQ(scene->drawQueue.Count(), 1);
    EXPECT_EQ(scene->drawQueue.First()->object, shot);
    scene->UpdateWorldObjects();
    // The queue holds only the current update's entries, so the one from the update before is gone
    // as well.
    EXPECT_EQ(scene->drawQueue.Count(), 0);
}

TEST_F(AttackObjects, LaunchesSetTheirCollideFlagsAndTheMeshLaunchItsRenderModeOnlyWithShaders) {
    TestShot* plain = Fire({0, 0, 0}, 1);
    // The hittable launch has 15 = 7 + 8: the same flags and one more, which lets other attack
    // objects hit it.
    EXPECT_EQ(plain->collideFlags, 7);
    TestShot* hittable = Fire({0, 0, 0}, 1, nullptr, true);
    EXPECT_EQ(hittable->collideFlags, 15);
    Mesh body;
    // The mesh launch asks for render mode 1 in its last argument and gets it with shaders on;
    // with shaders disabled the mode becomes 0.
    for (const uint8_t disabled : {uint8_t(0), uint8_t(1)}) {
        GetApp().disableShader = disabled;
        TestShot* s = scene->attackObjects.Create<TestShot>(1);
        s->LaunchMesh(MatrixTranslation(1, 2, 3), 0.1f, 20, 0.5f, 0.3f, 0, &picture, 0x80FFFFFFu, nullptr, nullptr, 50,
                      10, 0.4f, 0, 10, 1, 2, 300, 40, &body, 1);
        EXPECT_EQ(s->collideFlags, 15);
        EXPECT_EQ(s->hitPoints, 40);
        EXPECT_EQ(s->mesh, &body);
        EXPECT_EQ(s->renderMode, disabled ? 0 : 1);
        EXPECT_EQ(s->trail.count, 1);
        // The launch also sets the previous matrix to the start position; row 3 column 2 is its z,
        // here 3.
        EXPECT_EQ(s->trail.previous.m[3][2], 3);
    }
    // The app object is shared by the whole test program, so the setting is put back. The loop
    // uses only EXPECT checks, which do not leave the test early.
    GetApp().disableShader = 0;
}

// The digest follows every deciding value and nothing else.
TEST_F(AttackObjects, DigestChangesWithEachDecidingValue) {
    StandIn* unit = AddUnit({0, 0, 0}, 2);
    TestShot* shot = Fire({0, 0, 0}, 1);
    const uint64_t base = shot->Digest(kStateHashSeed);
    // Each entry changes one value, so a failure names the value that the digest misses.
    const std::vector<std::pair<std::string, std::function<void(TestShot&)>>> changes = {
        {"position", [](TestShot& s) { s.trail.world.m[3][0] += 0.001f; }},
        {"speed", [](TestShot& s) { s.speed += 1; }},
        {"lifetime", [](TestShot& s) { --s.lifetime; }},
        {"hitPoints", [](TestShot& s) { s.hitPoints = 3; }},
        {"owner", [unit](TestShot& s) { s.owner = unit; }},
        {"target", [unit](TestShot& s) { s.target = unit; }},
        {"team", [](TestShot& s) { s.team = 4; }},
        {"collideFlags", [](TestShot& s) { s.collideFlags = 0; }},
        {"halfWidth", [](TestShot& s) { s.halfWidth -= 0.01f; }},
        {"trail",
         [](TestShot& s) {
             // The point is added without moving the shot, so the trail alone makes the
             // difference.
             s.trail.AddPoint({1, 1, 1});
         }},
    };
    for (const auto& [name, change] : changes) {
        TestShot* copy = Fire({0, 0, 0}, 1);
        // A new object gets an id of its own, so it is set equal to leave the change below as the
        // only difference.
        copy->id = shot->id;
        EXPECT_EQ(copy->Digest(kStateHashSeed), base) << "identical state, identical digest";
        change(*copy);
        EXPECT_NE(copy->Digest(kStateHashSeed), base) << name;
    }
    shot->colour = 0x12345678u;
    // A value that is only drawn must stay out of the digest, or machines with the same game state
    // could disagree.
    EXPECT_EQ(shot->Digest(kStateHashSeed), base) << "the colour decides nothing";
}

} // namespace
} // namespace effectstest
