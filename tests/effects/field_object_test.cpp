// Field objects: the passes in which a blast touches, its life, the grenade's glow, fuse, sticking and blast, the
// push out of the map with building damage and the bounce, the summon circle's fall and end, and the blade areas'
// growth, segments, hold and end.
#include "effects_fixture.h"

#include "support/random_draws.h"

#include "client/robots/robot.h"
#include "client/world/shots/blade_area.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/map_cell.h"
#include "client/world/state_hash.h"
#include "client/world/shots/summon_circle.h"
#include "platform/math/vector.h"

#include <functional>
#include <string>

namespace effectstest {
namespace {

using plat::math::MatrixTranslation;

// Drives blasts, grenades, summon circles and blade areas through the scene's update and collision
// passes and checks exact counts, positions, damage and lifetimes. A helper creates an object in
// one of the scene's lists and launches it; the test then runs whole frames, updates alone, or a
// single Update or Collide call when other passes would blur the result. The scene and the blank
// picture are shared through the fixture, and the blade tests add one robot and one part matrix.
// Expected values depend on how many passes have run since the launch, so adding or reordering a
// pass changes them.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Makes a damaging blast at a point during the collision pass of attack objects, as a bomb's impact does.
class BlastMaker : public AttackObject {
public:
    void Collide() override {
        if (armed) {
            // Disarmed before the blast is made, so the collision passes of later frames add no
            // second one and the touches counted belong to a single blast.
            armed = false;
            made = CurrentBattleScene()->fieldObjects.Create<BlastArea>(3);
            made->Launch(at, 7.5f, {}, 0, nullptr, kWhite, nullptr, 1.5f, 120, 401, 0.6f, 16, 1);
        }
    }
    bool armed = true;
    Vec3 at;
    BlastArea* made = nullptr;
};

class FieldObjects : public EffectsTest {
protected:
    // The list is the caller's choice. The blast comes back as launched, with no update behind it,
    // so a test decides when its first update happens.
    BlastArea* Blast(const Vec3& at, WorldObjectList& list) {
        BlastArea* b = list.Create<BlastArea>(1);
        b->Launch(at, 2, {}, 0, &picture, kWhite, nullptr, 0.7f, 50, 10, 0.3f, 0, 1);
        return b;
    }
    // Touches of the unit in each of the first frames.
    static std::vector<size_t> TouchesPerFrame(EffectsTest& t, StandIn* unit, int frames,
                                               const std::function<void()>& frame) {
        std::vector<size_t> out;
        for (int n = 0; n < frames; ++n) {
            // The unit's record only grows, so the difference in size across a frame is the number
            // of touches in that frame.
            const size_t before = unit->touchedBy.size();
            frame();
            out.push_back(unit->touchedBy.size() - before);
        }
        (void)t;
        return out;
    }
};

// Whether it was made before the update pass or in the middle of a collision pass, a blast touches in exactly
// one collision pass: the one after its first update.
TEST_F(FieldObjects, ABlastTouchesInExactlyThePassAfterItsFirstUpdate) {
    StandIn* unit = AddUnit({0, 0, 0}, 2);
    Blast({0, 0, 0}, scene->fieldObjects);
    // The blast exists before frame 1, so that frame's update readies it and the collision pass
    // right after touches. The three zeros show that it stays in the list without touching again.
    EXPECT_EQ(TouchesPerFrame(*this, unit, 4, [this] { Frame(); }), (std::vector<size_t>{1, 0, 0, 0}));

    // Clears the first blast so that the second count covers just the one the maker creates.
    scene->fieldObjects.Reset();
    BlastMaker* maker = scene->attackObjects.Create<BlastMaker>(1);
    const std::vector<size_t> touches = TouchesPerFrame(*this, unit, 4, [this] { Frame(); });
    ASSERT_NE(maker->made, nullptr);
    EXPECT_EQ(touches, (std::vector<size_t>{0, 1, 0, 0})) << "made in the collision pass, it waits for its update";
}

TEST_F(FieldObjects, ABlastPlaysItsSheetFastThenSlowAndGoesAfter98Updates) {
    BlastArea* b = Blast({0, 0, 0}, scene->fieldObjects);
    // Taken before the first update, because that update already widens the quad.
    const float width = b->quad.Width();
    scene->UpdateWorldObjects();
    // The count moves by 2 an update in the fast part, and the width grows by 0.0075 for each
    // count, so one update adds 0.015.
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(b->blendMode, kEffectAdditive);
    EXPECT_NEAR(b->quad.Width(), width + 2 * 0.0075f, 1e-6f);
    // Starts at 1 because one update has already run: 30 updates in all, at 2 counts each, give
    // 60.
    for (int n = 1; n < 30; ++n)
        scene->UpdateWorldObjects();
    EXPECT_EQ(b->count, 60);
    scene->UpdateWorldObjects();
    // From 60 on the count moves by 1. The change to alpha blending comes with the same update,
    // and sheet frame 30 is half of 61, rounded down.
    EXPECT_EQ(b->count, 61);
    EXPECT_EQ(b->blendMode, kEffectAlpha);
    EXPECT_EQ(b->quad.frame, 30);
    // 31 updates are behind it, so 67 remain of the 98. The id is read before the helper starts
    // updating, so the blast is not read after its removal.
    EXPECT_EQ(UpdatesToRemoval(scene->fieldObjects, b->id), 98 - 31);
}

TEST_F(FieldObjects, ABlastDropsAnOwnerThatIsNoLongerAlive) {
    StandIn* owner = AddUnit({50, 0, 0}, 1);
    BlastArea* b = Blast({0, 0, 0}, scene->fieldObjects);
    b->owner = owner;
    scene->UpdateWorldObjects();
    EXPECT_EQ(b->owner, owner);
    // The unit stays in its list and only its life state changes, so this shows that the state
    // alone makes the blast let go of its owner.
    owner->lifeState = kLifeDying;
    scene->UpdateWorldObjects();
    EXPECT_EQ(b->owner, nullptr);
}

class Grenades : public FieldObjects {
protected:
    Grenade* Throw(const Vec3& at, const Vec3& velocity, int32_t fuse) {
        Grenade* g = scene->fieldObjects.Create<Grenade>(1);
        // The 40, 0.4, 1, 2 and 150 are handed on to the blast as down value, force, mode bits,
        // team and damage; the explosion test checks them there.
        g->Launch(at, 0.2f, velocity, 1, &picture, kWhite, fuse, nullptr, 0.5f, 30, 40, 0.4f, 1, 2, 150, 1.0f);
        return g;
    }
};

TEST_F(Grenades, TheGlowPulsesAndTheGrenadeFallsUntilItsFuseRunsOut) {
    Grenade* g = Throw({0, 10, 0}, {0.1f, 0, 0}, 5);
    // The width rises by 0.3 an update, and after 0.8 it starts again at 0.1 instead of reaching
    // 1.1.
    const float widths[] = {0.5f, 0.8f, 0.1f, 0.4f, 0.7f};
    for (float w : widths) {
        scene->UpdateWorldObjects();
        EXPECT_NEAR(g->quad.Width(), w, 1e-5f);
    }
    // Five updates at 0.1 along x make 0.5, and the fall adds -0.01 to the vertical speed each
    // time, which makes -0.05.
    EXPECT_NEAR(g->Position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(g->velocity.y, -0.05f, 1e-6f);
    EXPECT_EQ(g->count, 5);
    EXPECT_EQ(Count<BlastArea>(scene->fieldObjects), 0) << "the fuse's last frame";
    // Copied first, because the next update takes the grenade out of the list. Count 5 does not
    // exceed a fuse of 5; the sixth update does.
    const int32_t id = g->id;
    scene->UpdateWorldObjects();
    EXPECT_EQ(Find(scene->fieldObjects, id), nullptr);
}

TEST_F(Grenades, ATouchSticksItAndItBlowsUpThereOnItsNextUpdate) {
    StandIn* owner = AddUnit({50, 0, 0}, 2);
    // A fuse of 300 is far from running out, so the explosion after the touch can only come from
    // the touch.
    Grenade* g = Throw({0, 10, 0}, {0.1f, 0.2f, 0}, 300);
    g->owner = owner;
    scene->UpdateWorldObjects();
    // The touch moves the grenade to the given point and clears its velocity, but the explosion
    // waits for the next update.
    g->OnTouch({3, 4, 5}, owner);
    EXPECT_EQ(g->Position().y, 4);
    EXPECT_EQ(g->velocity.x, 0);
    // Counting starts after launch and touch, so only the draws of the exploding update are
    // included: 3 + 5 * 6 = 33.
    testsupport::RandomDrawCounter draws;
    const int32_t id = g->id;
    scene->UpdateWorldObjects();
    EXPECT_EQ(draws.Draws(), 33u) << "the damaging blast 3, each of five smoke blasts 6";
    EXPECT_EQ(Find(scene->fieldObjects, id), nullptr);

    BlastArea* blast = nullptr;
    for (WorldObject* o = scene->fieldObjects.First(); !scene->fieldObjects.IsEnd(o); o = o->next)
        blast = static_cast<BlastArea*>(o);
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(Count<BlastArea>(scene->fieldObjects), 1);
    EXPECT_EQ(blast->key, 3u);
    // Made ahead of the walker, it has had its first update in the same pass.
    EXPECT_EQ(blast->count, 2);
    // The touch height was 4, and the blast's first update has already moved it once by its own
    // velocity.
    EXPECT_EQ(blast->Position().y, 4 + blast->velocity.y);
    EXPECT_EQ(blast->owner, owner);
    EXPECT_EQ(blast->radius, 5.0f);
    EXPECT_EQ(blast->damage, 150);
    EXPECT_EQ(blast->downValue, 40);
    EXPECT_EQ(blast->force, 0.4f);
    EXPECT_EQ(blast->modeBits, 1);
    EXPECT_EQ(blast->team, 2);
    EXPECT_EQ(blast->collideFlags, kFieldCollideAll);
    // The smoke goes into the effects list, apart from the damaging blast, and carries neither
    // damage nor owner.
    EXPECT_EQ(Count<BlastArea>(scene->effects), 5);
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next) {
        const BlastArea* smoke = static_cast<BlastArea*>(o);
        EXPECT_EQ(smoke->damage, 0);
        EXPECT_EQ(smoke->owner, nullptr);
        EXPECT_EQ(smoke->Position().y, 4);
    }
}

TEST_F(Grenades, TheExplosionShakesTheCameraWithinThirtyUnits) {
    struct Case {
        float distance;
        int32_t shakeBefore;
        int32_t shake;
    };
    // The expected values fit 1.5 per unit inside the range: (30 - 10) * 1.5 = 30, and 1.5 at
    // distance 29 becomes 1. Distance 30 itself is outside. A stronger shake already running
    // stays, so 40 is not lowered to 30.
    const Case cases[] = {{10, 0, 30}, {10, 40, 40}, {29, 0, 1}, {30, 0, 0}, {31, 0, 0}};
    for (const Case& c : cases) {
        scene->cameraShake = c.shakeBefore;
        scene->camera.world = MatrixTranslation(c.distance, 0, 0);
        Grenade* g = Throw({0, 0, 0}, {}, 0);
        g->OnTouch({0, 0, 0}, nullptr);
        // Updates this grenade alone, so what earlier cases left in the lists takes no part.
        g->Update();
        EXPECT_EQ(scene->cameraShake, c.shake) << c.distance;
    }
}

class FieldMap : public FieldObjects {
protected:
    // The grid is built from the stage record, so mesh, placement and cell row must be filled in
    // before BuildMapGrid, and the cell's origin can be read only after it.
    void SetUp() override {
        FieldObjects::SetUp();
        StageRecord& s = scene->stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&s.buildingMeshes[kBuildingStandingHit][1], {{0, 0, 0, 4, 8, 4}}));
        s.rows[1].placements[0] = {1, 100, 1, 20, 0, 10};
        // The cell refers to row 1, the one that holds the placement above; the building tests
        // look in this same cell.
        s.cellRows[20][20] = 1;
        BuildMapGrid(*scene);
        origin = scene->cells[20 * kMapCells + 20].origin;
    }
    BuildingNode* Building() { return scene->cells[20 * kMapCells + 20].buildings.First(); }
    Vec3 origin;
};

// The building's face at x = 20: a grenade half a unit into it is pushed out, damages it with its touch damage
// and bounces back at 0.7 of its speed.
TEST_F(FieldMap, AGrenadeInABuildingIsPushedOutDamagesItAndBounces) {
    Grenade* g = scene->fieldObjects.Create<Grenade>(1);
    g->Launch(origin + Vec3{19.5f, 5, 12}, 0.2f, {0.3f, 0, 0}, 1, &picture, kWhite, 300, nullptr, 1.0f, 30, 0, 0, 0, 0,
              100, 1);
    ASSERT_EQ(Building()->hitPoints, 100);
    // Called without an update, so the velocity has not moved the grenade and it is tested exactly
    // where it was launched.
    g->Collide();
    // At 19.5 with radius 1 it reaches 20.5, half a unit past the face at 20, so it is pushed back
    // to 19.
    EXPECT_NEAR(g->Position().x, origin.x + 19, 1e-4f);
    EXPECT_EQ(Building()->hitPoints, 70);
    EXPECT_NEAR(g->velocity.x, -0.21f, 1e-5f);
    // Out of it, nothing more happens.
    g->quad.world.m[3][0] = origin.x + 18;
    // At 18 the grenade reaches only 19, one unit short of the face.
    g->Collide();
    EXPECT_EQ(Building()->hitPoints, 70);

    // A bounce that leaves less than 0.02 stops it; a blast never bounces.
    g->quad.world.m[3][0] = origin.x + 19.5f;
    // 0.02 * 0.7 = 0.014 is under the limit of 0.02, so the speed becomes 0. The contact still
    // costs the building 30, leaving 40.
    g->velocity = {0.02f, 0, 0};
    g->Collide();
    EXPECT_EQ(g->velocity.x, 0);
    BlastArea* b = Blast(origin + Vec3{19.5f, 5, 12}, scene->fieldObjects);
    b->velocity = {0.3f, 0, 0};
    b->radius = 1;
    // A blast touches after its first update, which leaves its count at 2. No update runs here, so
    // the count is set by hand.
    b->count = 2;
    b->damage = 20;
    b->Collide();
    EXPECT_EQ(b->velocity.x, 0.3f);
    EXPECT_EQ(Building()->hitPoints, 20) << "the crawl 30, the blast 20";
}

TEST_F(FieldObjects, ASummonCircleTurnsFallsNoFasterThanTheLimitAndEndsWithItsLife) {
    SummonCircle* c = scene->fieldObjects.Create<SummonCircle>(1);
    c->Launch({1, 100, 2}, 3, {0, 0, 0}, 1, &picture, kWhite, 40, 3);
    // The radius is 1 although 3 was passed to Launch, so that 3 is not the touch radius.
    EXPECT_EQ(c->radius, 1.0f);
    EXPECT_EQ(c->damage, 0);
    EXPECT_EQ(c->owner, nullptr);
    scene->UpdateWorldObjects();
    EXPECT_NEAR(c->quad.world.m[0][2], -std::sin(plat::math::kDegToRad), 1e-6f) << "a turn of one degree";
    EXPECT_EQ(c->Position().x, 1);
    float lastY = c->Position().y;
    for (int n = 2; n <= 40; ++n) {
        scene->UpdateWorldObjects();
        EXPECT_GE(c->velocity.y, -0.3f);
        // The small margin allows for float rounding when two heights near 100 are subtracted.
        EXPECT_GE(c->Position().y - lastY, -0.3f - 1e-4f);
        lastY = c->Position().y;
    }
    EXPECT_EQ(c->velocity.y, -0.3f);
    const int32_t id = c->id;
    EXPECT_NE(Find(scene->fieldObjects, id), nullptr) << "count 40 does not exceed the life";
    scene->UpdateWorldObjects();
    EXPECT_EQ(Find(scene->fieldObjects, id), nullptr);

    SummonCircle* touched = scene->fieldObjects.Create<SummonCircle>(1);
    // With a life of 400, removal at the very next update can only be due to the touch.
    touched->Launch({1, 100, 2}, 3, {}, 1, &picture, kWhite, 400, 3);
    scene->UpdateWorldObjects();
    touched->OnTouch({1, 100, 2}, nullptr);
    EXPECT_EQ(UpdatesToRemoval(scene->fieldObjects, touched->id), 1);
}

// The squad colour sets stay among the ten a type has.
TEST(SummonSquads, ColourSetsWrapIntoTheTenSets) {
    const SummonSquad& annihilators = kSummonSquads[4];
    const SummonSquad& knights = kSummonSquads[3];
    const SummonSquad& common = kSummonSquads[5];
    struct Case {
        const SummonSquad* squad;
        int32_t team;
        int32_t set;
    };
    // The annihilators' set is (team + 9) % 10, so team 0 gives 9 and team 11 gives 0. The common
    // squad's is team % 10, and the knights stay at 3 for both teams tried.
    const Case cases[] = {{&annihilators, 0, 9},  {&annihilators, 1, 0}, {&annihilators, 10, 9},
                          {&annihilators, 11, 0}, {&common, 9, 9},       {&common, 10, 0},
                          {&common, 19, 9},       {&knights, 0, 3},      {&knights, 15, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(SquadColourSet(*c.squad, c.team), c.set) << c.team;
}

// Each step of the decision takes one draw; the common squad comes unless its draw is the last of 200.
TEST(SummonSquads, EachStepOfTheDecisionTakesOneDrawInOrder) {
    int seen[7] = {};
    // The last squad needs five misses and then one draw in 200, so many seeds are needed before
    // each outcome turns up.
    for (uint32_t seed = 1; seed <= 40000; ++seed) {
        RandomSeed(seed);
        uint32_t d[6];
        // Draws the most a decision can use. The same numbers then predict both the squad and how
        // many draws it takes.
        for (uint32_t& v : d)
            v = RandomNext();
        int expected = 6;
        int used = 6;
        const uint32_t odds[5] = {100, 200, 200, 200, 200};
        for (int step = 0; step < 5; ++step) {
            // The first hit ends the decision: a hit at step 2 means squad 2 after three draws.
            if (d[step] % odds[step] == 0) {
                expected = step;
                used = step + 1;
                break;
            }
        }
        // Reached after five misses: remainders 0 to 198 give squad 5, and 199 gives squad 6.
        if (expected == 6)
            expected = d[5] % 200 < 199 ? 5 : 6;
        // The same seed again makes PickSummonSquad see the very numbers predicted from. The
        // counter is created after this, so the draws made for the prediction are not in it.
        RandomSeed(seed);
        testsupport::RandomDrawCounter draws;
        const SummonSquad& squad = PickSummonSquad();
        ASSERT_EQ(&squad, &kSummonSquads[expected]) << seed;
        ASSERT_EQ(draws.Draws(), uint64_t(used)) << seed;
        ++seen[expected];
    }
    // Fails if an outcome did not occur in the run, since its branch would then have gone
    // unchecked.
    for (int s = 0; s < 7; ++s)
        EXPECT_GT(seen[s], 0) << s;
}

// ---- blade areas

class BladeAreas : public FieldObjects {
protected:
    void SetUp() override {
        FieldObjects::SetUp();
        robot = AddUnit({0, 0, 0}, 1);
        part = MatrixTranslation(1, 2, 3);
    }
    // Launched into the effects list with the address of the part, so a later change of the part
    // is picked up by the next update without a new launch.
    PartAttachedArea* Drawn(float length, int32_t life) {
        PartAttachedArea* a = scene->effects.Create<PartAttachedArea>(100);
        a->Launch({1, 2, 3}, length, 1, &picture, &picture, kWhite, 0, life, robot, &part, 0, 0);
        return a;
    }
    // The counterpart in the field object list, which takes part in the collision pass; its second
    // picture is null.
    PartAttachedArea2* Touching(float length, int32_t life) {
        PartAttachedArea2* a = scene->fieldObjects.Create<PartAttachedArea2>(100);
        a->Launch({1, 2, 3}, length, 1, &picture, nullptr, kWhite, 0, life, robot, &part, 7, 10);
        return a;
    }
    // The part moves 0.5 along x a frame, turning its z axis.
    void MovePart(int n) {
        // The turn comes before the translation, so it does not swing the position: n = 2 gives x
        // = 2 and a turn of 0.2 radians.
        part = plat::math::MatrixRotationY(0.1f * float(n)) * MatrixTranslation(1 + 0.5f * float(n), 2, 3);
    }
    StandIn* robot = nullptr;
    Matrix part;
};

TEST_F(BladeAreas, TheDrawnBladeGrowsToItsLengthAndFlickers) {
    PartAttachedArea* a = Drawn(0.5f, 100);
    EXPECT_EQ(a->Kind(), kKindPartArea);
    EXPECT_NEAR(a->quad.Width(), 0.3f, 1e-6f);
    EXPECT_EQ(a->length, 0);
    // The length grows by 0.2 an update and is cut at the launched 0.5. The width holds at 0.1
    // until full length is reached, then cycles through 0.12, 0.14 and 0.1.
    const float lengths[] = {0.2f, 0.4f, 0.5f, 0.5f, 0.5f, 0.5f};
    const float widths[] = {0.1f, 0.1f, 0.1f, 0.12f, 0.14f, 0.1f};
    for (int n = 0; n < 6; ++n) {
        scene->UpdateWorldObjects();
        EXPECT_NEAR(a->length, lengths[n], 1e-6f) << n;
        EXPECT_NEAR(a->quad.Width(), widths[n], 1e-5f) << n;
        EXPECT_NEAR(a->quad.vertices[kCornerLeftTop].y, lengths[n], 1e-6f) << n;
    }
}

// The last five positions of the blade are kept, newest first, as base and direction; none while held.
TEST_F(BladeAreas, SegmentsKeepTheLastFivePositionsAndStopWhileHeld) {
    PartAttachedArea* a = Drawn(1, 100);
    for (int n = 1; n <= 7; ++n) {
        MovePart(n);
        scene->UpdateWorldObjects();
        EXPECT_EQ(a->trail.count, n < 5 ? n : 5);
    }
    const TrailPoint* p = a->trail.points.First();
    // Newest first: x runs from 4.5 for step 7 down to 2.5 for step 3, and steps 1 and 2 have
    // dropped out.
    for (int n = 7; n >= 3; --n, p = p->next) {
        EXPECT_NEAR(p->position.x, 1 + 0.5f * float(n), 1e-5f);
        EXPECT_NEAR(p->direction.x, std::sin(0.1f * float(n)), 1e-5f);
    }
    EXPECT_TRUE(a->trail.points.IsEnd(p));
    EXPECT_EQ(a->Position().x, 4.5f) << "a translation to the part, without its turn";
    EXPECT_EQ(a->quad.world.m[2][2], 1.0f);

    const float newest = a->trail.points.First()->position.x;
    // While held, the area still moves with its part but records no new trail point. After
    // release, the next update records the place where it then is, x = 5.
    HoldAttachedObject(a, 3);
    MovePart(8);
    scene->UpdateWorldObjects();
    EXPECT_EQ(a->trail.points.First()->position.x, newest);
    EXPECT_EQ(a->Position().x, 5.0f) << "it still follows the part";
    HoldAttachedObject(a, 0);
    scene->UpdateWorldObjects();
    EXPECT_EQ(a->trail.points.First()->position.x, 5.0f);
}

// A held area neither ages its life nor its hit list; a life of 999999999 never runs out.
TEST_F(BladeAreas, HoldFreezesTheLifeAndTheHitList) {
    PartAttachedArea2* a = Touching(2, 3);
    a->AddHit(robot, 2);
    HoldAttachedObject(a, 5);
    // Ten frames pass under a hold of 5 and nothing ages, so the value is not a number of frames;
    // the hold lasts until it is set to 0.
    for (int n = 0; n < 10; ++n)
        Frame();
    EXPECT_EQ(a->life, 3);
    EXPECT_TRUE(a->HasHit(robot));
    EXPECT_EQ(a->quad.world.m[3][0], 1.0f) << "a whole copy of the part's pose";

    HoldAttachedObject(a, 0);
    Frame();
    EXPECT_EQ(a->life, 2);
    EXPECT_TRUE(a->HasHit(robot));
    // The hit was added for 2 frames and expires in this second frame after the release. The life
    // has gone from 3 to 1, so one more update uses it up and the next removes the area.
    Frame();
    EXPECT_FALSE(a->HasHit(robot));
    EXPECT_EQ(UpdatesToRemoval(scene->fieldObjects, a->id), 2) << "removed a frame after its life ran out";

    PartAttachedArea2* endless = Touching(2, kBladeEndlessLife);
    for (int n = 0; n < 5; ++n)
        Frame();
    EXPECT_EQ(endless->life, kBladeEndlessLife);
    EndAttachedObject(endless);
    EXPECT_EQ(UpdatesToRemoval(scene->fieldObjects, endless->id), 2);
}

TEST_F(BladeAreas, TheWholePoseIsFollowedAndThePreviousOneKept) {
    PartAttachedArea2* a = Touching(2, 100);
    MovePart(1);
    scene->UpdateWorldObjects();
    MovePart(2);
    scene->UpdateWorldObjects();
    EXPECT_EQ(a->quad.world.m[3][0], 2.0f);
    EXPECT_NEAR(a->Forward().x, std::sin(0.2f), 1e-6f);
    // Each update keeps the pose before it: step 2 puts the area at x = 2, and step 1 remains as
    // 1.5.
    EXPECT_EQ(a->PreviousPosition().x, 1.5f);
    EXPECT_NEAR(a->PreviousForward().x, std::sin(0.1f), 1e-6f);
    EXPECT_EQ(a->trail.count, 0) << "its ribbon is never set up";
    // Two updates would bring a drawn blade to only 0.4; this area already has its full length.
    EXPECT_EQ(a->length, 2.0f);
    EXPECT_NEAR(a->quad.vertices[kCornerRightTop].y, 2.0f, 1e-6f);
}

// Gone when its robot is removed or no longer alive: removed a frame later, never reading the part again.
TEST_F(BladeAreas, AnAreaWhoseRobotIsGoneDisappearsAFrameLater) {
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed);
        // Both rounds share the scene and the robot, so the list is emptied here and the robot's
        // state is put back at the end.
        scene->fieldObjects.Reset();
        PartAttachedArea2* a = Touching(2, 100);
        scene->UpdateWorldObjects();
        if (removed)
            robot->removed = 1;
        else
            robot->lifeState = kLifeDying;
        // This update notices the loss, marks the area as removed and drops the part pointer. The
        // area is still in the list, so its fields can be read until the next update takes it out.
        scene->UpdateWorldObjects();
        EXPECT_EQ(a->removed, 1);
        EXPECT_EQ(a->followed, nullptr);
        const int32_t id = a->id;
        EXPECT_NE(Find(scene->fieldObjects, id), nullptr);
        scene->UpdateWorldObjects();
        EXPECT_EQ(Find(scene->fieldObjects, id), nullptr);
        robot->removed = 0;
        robot->lifeState = kLifeAlive;
    }
}

TEST_F(BladeAreas, TheSecondAreaTouchesOnlyUnitsAndTheDrawnOneNothing) {
    PartAttachedArea2* a = Touching(2, 100);
    // Far below the map, where a push out of the ground would show as a changed height. The unit
    // is still reached, so no distance test comes before its HitByAttack.
    a->quad.world.m[3][1] = -5000;
    a->collideFlags = kFieldCollideAll;
    a->Collide();
    EXPECT_EQ(robot->touchedBy, std::vector<uint32_t>{a->id});
    EXPECT_EQ(a->Position().y, -5000) << "no map push";
    Drawn(1, 100);
    // The update copies the part's pose over the height set above, and the collision pass adds a
    // second touch by the same area. The drawn blade's id does not appear.
    Frame();
    EXPECT_EQ(robot->touchedBy, (std::vector<uint32_t>{a->id, a->id})) << "the drawn blade is never collided";
}

// The digest follows the deciding state of the field objects and not their looks.
TEST_F(FieldObjects, DigestChangesWithEachDecidingValue) {
    StandIn* unit = AddUnit({0, 0, 0}, 2);
    const auto make = [this] {
        Grenade* g = scene->fieldObjects.Create<Grenade>(1);
        g->Launch({1, 2, 3}, 0.2f, {0, 0.1f, 0}, 1, &picture, kWhite, 60, nullptr, 0.5f, 30, 40, 0.4f, 1, 2, 150, 1);
        // One id for all copies, so a serial number of their own cannot make the digests differ.
        g->id = 7;
        return g;
    };
    const uint64_t base = make()->Digest(kStateHashSeed);
    const std::vector<std::pair<std::string, std::function<void(Grenade&)>>> changes = {
        {"position", [](Grenade& g) { g.quad.world.m[3][0] += 0.001f; }},
        {"velocity", [](Grenade& g) { g.velocity.y = 0; }},
        {"count", [](Grenade& g) { g.count = 1; }},
        {"collideFlags", [](Grenade& g) { g.collideFlags = 0; }},
        {"owner", [unit](Grenade& g) { g.owner = unit; }},
        {"hitList", [unit](Grenade& g) { g.AddHit(unit, 10); }},
        {"fuse", [](Grenade& g) { g.fuse = 1; }},
        {"radius", [](Grenade& g) { g.radius = 1; }},
    };
    for (const auto& [name, change] : changes) {
        Grenade* copy = make();
        // A fresh copy must match first; then the difference after the change is due to that
        // change alone.
        EXPECT_EQ(copy->Digest(kStateHashSeed), base);
        change(*copy);
        EXPECT_NE(copy->Digest(kStateHashSeed), base) << name;
    }
    Grenade* looks = make();
    looks->quad.SetAlpha(3);
    looks->blendMode = 0;
    EXPECT_EQ(looks->Digest(kStateHashSeed), base) << "the looks decide nothing";
}

} // namespace
} // namespace effectstest
