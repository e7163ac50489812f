// The battle random draws each shot class takes per frame or per event, counted, and the state digest of each
// class: every client must take the same draws in the same order and fold the same deciding state.
#include "shots_fixture.h"

#include "support/random_draws.h"

#include "client/world/shots/beam_shots.h"
#include "client/world/shots/continuous_beams.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/shots/missiles.h"
#include "client/world/state_hash.h"

#include <functional>
#include <string>

namespace shotstest {
namespace {

// Each draw case launches a fresh object, then counts the battle random draws that its act takes
// and compares them with a fixed number. The set-up closures come from Keep, which leaves the
// object in file-level pointers; the small act functions read those pointers, so set-up has to run
// first. The counter starts between the two, which keeps launch draws out of the count. Two
// further tests check the order of a splitting missile's draws against a replayed seed, and that a
// change to an object's state changes its digest.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
const Vec3 kPoint{0, 0, 1};

// The default lifetime of 100 gives the jitter shot its 2 draws per update, and 1 gives it none.
// The scene's list holds the object, so the pointer is good only until ClearWorld.
template <class T> T* Shot(BattleScene& s, int32_t lifetime = 100) {
    T* shot = s.attackObjects.Create<T>(1);
    shot->Launch(At({0, 0, 0}), 0.2f, 20, 1, 0, 1, nullptr, kWhite, nullptr, nullptr, 10, 5, 0.1f, 2, 10, 5, 1,
                 lifetime);
    return shot;
}

// One update already runs here, so a counted Update, as in BeamGrowing, is the beam's second, and
// the hit cases meet a beam that has been stepped once.
template <class T> T* Beam(BattleScene& s) {
    T* beam = s.attackObjects.Create<T>(1);
    beam->Launch(At({0, 0, 0}), 0.5f, 200, 1, 0, 1, nullptr, kWhite, nullptr, nullptr, 10, 5, 0.1f, 2, 10, 200, 1, 100,
                 0);
    beam->Update();
    return beam;
}

// The lifetime picks the phase that a case tests, because the object is launched directly with it
// instead of being aged by updates: with the splitter, one update from 141 takes 3 draws and from
// 142 none.
template <class T> T* Missile(BattleScene& s, int32_t lifetime) {
    T* m = s.attackObjects.Create<T>(1);
    m->LaunchMesh(At({0, 0, 0}), 0.2f, 200, 0.5f, 1, 0, nullptr, kWhite, nullptr, nullptr, 100, 5, 0.1f, 0, 10, 1, 1,
                  lifetime, 10, nullptr, 0);
    return m;
}

MissilePod* Pod(BattleScene& s) {
    MissilePod* pod = s.attackObjects.Create<MissilePod>(1);
    pod->Launch(At({0, 0, 0}), 0.5f, 200, 1, 0, 1, nullptr, kWhite, nullptr, nullptr, 10, 5, 0, 3, 5, 200, 1, 100, 0,
                nullptr, 0);
    return pod;
}

void Updates(WorldObject* o, int n) {
    for (int i = 0; i < n; ++i)
        o->Update();
}

struct DrawCase {
    std::string name;
    std::function<void(BattleScene&)> setUp; // not counted
    std::function<void(BattleScene&)> act;   // counted
    uint64_t draws;
};

// Set only when the case's type derives from AttackObject; for other types it keeps the value of
// an earlier case, so the acts that go through it may be paired with attack objects only.
AttackObject* g_shot = nullptr;
WorldObject* g_object = nullptr;
Mat4 g_shield;

// T must be written out at the call, since a lambda's type gives no deduction through
// std::function. The maker is captured by value because the returned closure runs after the maker
// argument is gone.
template <class T> std::function<void(BattleScene&)> Keep(std::function<T*(BattleScene&)> make) {
    return [make](BattleScene& s) {
        T* t = make(s);
        g_object = t;
        // The assignment to g_shot does not compile for a type outside AttackObject, so the branch
        // has to be dropped at compile time; a plain if would not do.
        if constexpr (std::is_base_of_v<AttackObject, T>)
            g_shot = t;
    };
}

void Update(BattleScene&) {
    g_object->Update();
}
void HitUnit(BattleScene&) {
    g_shot->OnHitRobot(kPoint, g_shot->trail.FirstPoint(), nullptr);
}
void HitMap(BattleScene&) {
    g_shot->OnHitMap(kPoint, g_shot->trail.FirstPoint());
}
void Block(BattleScene&) {
    g_shot->OnBlocked(kPoint, g_shot->trail.FirstPoint(), nullptr, &g_shield);
}
void ShotDown(BattleScene&) {
    g_shot->OnShotDown(kPoint);
}

std::vector<DrawCase> DrawCases() {
    auto beamShot = Keep<BeamShot>([](BattleScene& s) { return Shot<BeamShot>(s); });
    auto burstShot = Keep<BurstBeamShot>([](BattleScene& s) { return Shot<BurstBeamShot>(s); });
    auto beam = Keep<ContinuousBeam>([](BattleScene& s) { return Beam<ContinuousBeam>(s); });
    auto pod = Keep<MissilePod>([](BattleScene& s) {
        MissilePod* p = Pod(s);
        Updates(p, 4);
        return p;
    });
    return {
        {"BeamShotFlying", beamShot, Update, 0},
        {"BeamShotUnitHit", beamShot, HitUnit, 300},
        {"BeamShotMapHit", beamShot, HitMap, 300},
        {"BeamShotBlocked", beamShot, Block, 40},
        {"JitterShotFlying", Keep<JitterBeamShot>([](BattleScene& s) { return Shot<JitterBeamShot>(s); }), Update, 2},
        {"JitterShotFading", Keep<JitterBeamShot>([](BattleScene& s) { return Shot<JitterBeamShot>(s, 1); }), Update,
         0},
        {"CurvingShotFlying", Keep<CurvingBeamShot>([](BattleScene& s) { return Shot<CurvingBeamShot>(s); }), Update,
         0},
        {"BurstShotUnitHit", burstShot, HitUnit, 42},
        {"BurstShotMapHit", burstShot, HitMap, 42},
        {"BurstShotShotDown", burstShot, ShotDown, 42},
        {"BurstShotBlocked", burstShot, Block, 10},
        {"BeamGrowing", beam, Update, 0},
        {"BeamMapHit", beam, HitMap, 90},
        {"BeamBlocked", beam, Block, 26},
        {"CurlingBeamMapHit", Keep<ContinuousBeam2>([](BattleScene& s) { return Beam<ContinuousBeam2>(s); }), HitMap,
         0},
        {"HomingMissileFlying", Keep<HomingMissile>([](BattleScene& s) { return Missile<HomingMissile>(s, 100); }),
         Update, 0},
        {"HomingMissileExplodes", Keep<HomingMissile>([](BattleScene& s) { return Missile<HomingMissile>(s, 100); }),
         HitMap, 0},
        {"SplitterFlying", Keep<SplittingMissile>([](BattleScene& s) { return Missile<SplittingMissile>(s, 50); }),
         Update, 0},
        {"SplitterReleasesAtEvenAge",
         Keep<SplittingMissile>([](BattleScene& s) { return Missile<SplittingMissile>(s, 141); }), Update, 3},
        {"SplitterQuietAtOddAge",
         Keep<SplittingMissile>([](BattleScene& s) { return Missile<SplittingMissile>(s, 142); }), Update, 0},
        {"SplitterExplodes", Keep<SplittingMissile>([](BattleScene& s) { return Missile<SplittingMissile>(s, 299); }),
         HitMap, 20},
        {"SplitterPast299", Keep<SplittingMissile>([](BattleScene& s) { return Missile<SplittingMissile>(s, 300); }),
         HitMap, 0},
        {"DropMissileFalling",
         Keep<DropLaunchMissile>([](BattleScene& s) { return Missile<DropLaunchMissile>(s, 29); }), Update, 0},
        {"DropMissileFlying", Keep<DropLaunchMissile>([](BattleScene& s) { return Missile<DropLaunchMissile>(s, 30); }),
         Update, 3},
        {"LargeBlast", Keep<DropLaunchMissile>([](BattleScene& s) { return Missile<DropLaunchMissile>(s, 30); }),
         HitMap, 82},
        {"SmokeBlast", Keep<SmokeTrailMissile>([](BattleScene& s) { return Missile<SmokeTrailMissile>(s, 30); }),
         HitMap, 73},
        {"PodStreaming", pod, Update, 0},
        {"PodSparkling", pod,
         [](BattleScene&) {
             g_shot->lifetime = 4;
             g_shot->Update();
         },
         0},
        {"PodMapHit", pod, HitMap, 27},
        {"PodMapHitCoolingDown", pod,
         [](BattleScene& s) {
             // Two hits with one update between them must total the 27 of a single PodMapHit: the
             // first takes all 27, so the update and the second hit have to add nothing.
             HitMap(s);
             g_shot->Update();
             HitMap(s);
         },
         27},
        {"PodBlocked", pod, Block, 26},
        {"PodReflected", pod,
         [](BattleScene& s) {
             TestRobot* r = s.combatants.Create<TestRobot>(3);
             r->lifeState = kLifeAlive;
             g_shot->OnReflected(kPoint, g_shot->trail.FirstPoint(), r);
         },
         0},
        {"RocketSmoke", Keep<Rocket>([](BattleScene& s) {
             Rocket* r = s.attackObjects.Create<Rocket>(1);
             r->Launch(At({0, 5, 0}), {0, -1, 0});
             return r;
         }),
         HitMap, 5},
        {"ChargeQuiet", Keep<LaserCharge>([](BattleScene& s) {
             LaserCharge* c = s.effects.Create<LaserCharge>(1);
             c->Launch({0, 5, 0}, 0.2f, {0, 0, 0}, 1, nullptr, kWhite, nullptr, 0, 1, 1);
             return c;
         }),
         Update, 0},
        {"ChargeFiring", Keep<LaserCharge>([](BattleScene& s) {
             LaserCharge* c = s.effects.Create<LaserCharge>(1);
             c->Launch({0, 5, 0}, 0.2f, {0, 0, 0}, 1, nullptr, kWhite, nullptr, 0, 1, 1);
             c->frameCount = 201;
             return c;
         }),
         Update, 2},
        {"ChargeFiringThenJitterShotFlies", Keep<LaserCharge>([](BattleScene& s) {
             LaserCharge* c = s.effects.Create<LaserCharge>(1);
             c->Launch({0, 5, 0}, 0.2f, {0, 0, 0}, 1, nullptr, kWhite, nullptr, 0, 1, 1);
             c->frameCount = 201;
             return c;
         }),
         [](BattleScene& s) {
             // The scene's pass is used here because g_object->Update would step the charge alone;
             // a shot made in the first pass can then fly in the second. The expected 4 is the sum
             // over both passes.
             s.UpdateWorldObjects();
             s.UpdateWorldObjects();
         },
         4},
    };
}

std::vector<DrawCase> CircleCases() {
    auto circle = [](int32_t count) {
        return Keep<MagicCircle>([count](BattleScene& s) {
            TestRobot* owner = s.combatants.Create<TestRobot>(1);
            TestRobot* target = s.combatants.Create<TestRobot>(2);
            owner->lifeState = target->lifeState = kLifeAlive;
            MagicCircle* c = s.effects.Create<MagicCircle>(1);
            c->Launch({0, 5, 0}, 1, 1, nullptr, kWhite, owner, target, 5, 2, 1, 1);
            c->frameCount = count;
            return c;
        });
    };
    // One update runs from each start count: 299 draws nothing, 301 draws once, 310 draws 3 times
    // and 1700 is quiet again, so a phase border moved past one of these counts shows as a wrong
    // number.
    return {
        {"CircleGrowing", circle(299), Update, 0},
        {"CircleFiring", circle(301), Update, 1},
        {"CircleFiringTenthCount", circle(310), Update, 3},
        {"CircleFading", circle(1700), Update, 0},
    };
}

class ShotDraws : public ShotTest {};

TEST_F(ShotDraws, EachRuleTakesItsNumberOfDraws) {
    std::vector<DrawCase> cases = DrawCases();
    for (DrawCase& c : CircleCases())
        cases.push_back(c);
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Shots and effects go before the combatants because they may have been launched with
        // pointers to robots, as the circle is with its owner and target.
        ClearWorld();
        scene->combatants.Reset();
        g_shield = MatrixTranslation(0, 0, 2);
        c.setUp(*scene);
        // Built after setUp and read before the next ClearWorld, so neither launching nor clearing
        // is counted.
        testsupport::RandomDrawCounter counter;
        c.act(*scene);
        EXPECT_EQ(counter.Draws(), c.draws);
    }
    ClearWorld();
}

// The draws of the splitting missile's release in their written order: the turn about y, about x, the speed.
TEST_F(ShotDraws, ASplittersChildTakesItsTurnsAndSpeedInOrder) {
    // A lifetime of 141 is the one from SplitterReleasesAtEvenAge, where an update takes exactly 3
    // draws. The launch comes before the seeding so that nothing it draws can shift the sequence.
    SplittingMissile* m = Missile<SplittingMissile>(*scene, 141);
    RandomSeed(99);
    // A remainder of 0 gives -15 degrees and one of 30 gives 15. The three draws must stay in
    // separate statements, as the order of calls inside one expression is not fixed.
    const int32_t yaw = int32_t(RandomNext() % 31) - 15;
    const int32_t pitch = int32_t(RandomNext() % 31) - 15;
    const float speed = 0.5f + 0.2f * RandomFraction();
    // The same seed again makes the update take the very numbers read above; without it the
    // missile would go on from where the reading stopped.
    RandomSeed(99);
    m->Update();
    const std::vector<HomingMissile*> children = AllOf<HomingMissile>(scene->attackObjects);
    ASSERT_EQ(children.size(), 1u);
    // With row vectors the left factor applies first, so the child turns about y, then x, in the
    // missile's own space before the parent's placement. The parent's matrix is taken after the
    // update, not before.
    const Mat4 want = plat::math::MatrixRotationY(float(yaw) * plat::math::kDegToRad) *
                      plat::math::MatrixRotationX(float(pitch) * plat::math::kDegToRad) * m->trail.world;
    // Compared exactly, with no tolerance: clients must agree to the bit, so the expected matrix
    // has to be computed with the same factors in the same order.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(children[0]->trail.world.m[r][k], want.m[r][k]) << r << k;
    EXPECT_EQ(children[0]->speed, speed);
}

// The digest follows each class's own deciding state.
TEST_F(ShotDraws, EachClassesDigestFollowsItsOwnState) {
    // make is called twice per case to get twins, and change then alters the second one alone, so
    // make must give the same state for the same seed.
    struct Case {
        std::string name;
        std::function<WorldObject*(BattleScene&)> make;
        std::function<void(WorldObject*)> change;
    };
    const std::vector<Case> cases = {
        {"BeamPause", [](BattleScene& s) { return Beam<ContinuousBeam>(s); },
         [](WorldObject* o) { static_cast<ContinuousBeam*>(o)->pauseFrames = 3; }},
        {"BeamBase", [](BattleScene& s) { return Beam<ContinuousBeam>(s); },
         [](WorldObject* o) { static_cast<ContinuousBeam*>(o)->baseHalfWidth = 3; }},
        {"SplitterChildDamage", [](BattleScene& s) { return Missile<SplittingMissile>(s, 0); },
         [](WorldObject* o) { static_cast<SplittingMissile*>(o)->childDamage = 3; }},
        {"DropVelocity", [](BattleScene& s) { return Missile<DropLaunchMissile>(s, 0); },
         [](WorldObject* o) { static_cast<DropLaunchMissile*>(o)->dropVelocity.y = -0.1f; }},
        {"PodPointDirection", [](BattleScene& s) { return Pod(s); },
         [](WorldObject* o) {
             MissilePod* p = static_cast<MissilePod*>(o);
             p->trail.points.tail->prev->flightDirection.x += 0.001f;
         }},
        {"PodOldPoint",
         [](BattleScene& s) {
             MissilePod* p = Pod(s);
             Updates(p, 3);
             return p;
         },
         [](WorldObject* o) { static_cast<MissilePod*>(o)->trail.points.tail->prev->position.y += 0.001f; }},
        {"PodReflection", [](BattleScene& s) { return Pod(s); },
         [](WorldObject* o) { static_cast<MissilePod*>(o)->reflection = 9; }},
        {"PodCooldown", [](BattleScene& s) { return Pod(s); },
         [](WorldObject* o) { static_cast<MissilePod*>(o)->burstCooldown = 2; }},
        {"RocketVelocity",
         [](BattleScene& s) {
             Rocket* r = s.attackObjects.Create<Rocket>(1);
             r->Launch(At({0, 5, 0}), {0, -1, 0});
             return r;
         },
         [](WorldObject* o) { static_cast<Rocket*>(o)->velocity.x = 0.5f; }},
        {"ChargeCount",
         [](BattleScene& s) {
             LaserCharge* c = s.effects.Create<LaserCharge>(1);
             c->Launch({0, 5, 0}, 0.2f, {0, 0, 0}, 1, nullptr, kWhite, nullptr, 0, 0, 1);
             return c;
         },
         [](WorldObject* o) { static_cast<LaserCharge*>(o)->frameCount = 5; }},
        {"ChargePosition",
         [](BattleScene& s) {
             LaserCharge* c = s.effects.Create<LaserCharge>(1);
             c->Launch({0, 5, 0}, 0.2f, {0, 0, 0}, 1, nullptr, kWhite, nullptr, 0, 0, 1);
             return c;
         },
         [](WorldObject* o) { static_cast<LaserCharge*>(o)->quad.world.m[3][1] += 0.01f; }},
        {"CircleTurn",
         [](BattleScene& s) {
             MagicCircle* c = s.effects.Create<MagicCircle>(1);
             c->Launch({0, 5, 0}, 1, 1, nullptr, kWhite, nullptr, nullptr, 5, 2, 1, 1);
             return c;
         },
         [](WorldObject* o) { static_cast<MagicCircle*>(o)->quad.RotateZLocal(1); }},
        {"CircleSize",
         [](BattleScene& s) {
             MagicCircle* c = s.effects.Create<MagicCircle>(1);
             c->Launch({0, 5, 0}, 1, 1, nullptr, kWhite, nullptr, nullptr, 5, 2, 1, 1);
             return c;
         },
         [](WorldObject* o) { static_cast<MagicCircle*>(o)->quad.SetSize(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        RandomSeed(5);
        WorldObject* a = c.make(*scene);
        RandomSeed(5);
        WorldObject* b = c.make(*scene);
        // The ids are made equal so that an id folded into the digest cannot be what tells the
        // twins apart.
        b->id = a->id;
        // Without this check the inequality below would prove nothing, since twins that already
        // differed would pass it whatever change did.
        EXPECT_EQ(a->Digest(kStateHashSeed), b->Digest(kStateHashSeed)) << "the same state, the same digest";
        c.change(b);
        EXPECT_NE(a->Digest(kStateHashSeed), b->Digest(kStateHashSeed));
    }
    ClearWorld();
}

} // namespace
} // namespace shotstest
