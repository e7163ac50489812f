// The bombs and the flame shot: the shock bomb's rings, bursts and end, being shot down, the small bomb that flies
// on, the flame trail's place among the effects, the falling bomb's fall, arming and blasts, and the battle draws
// of every field object and bomb per frame and per event.
#include "effects_fixture.h"

#include "support/random_draws.h"

#include "client/world/shots/blade_area.h"
#include "client/world/shots/bombs.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/shots/summon_circle.h"
#include "platform/math/vector.h"

#include <cmath>
#include <functional>
#include <string>

namespace effectstest {
namespace {

using plat::math::MatrixTranslation;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// An enemy shot whose newest segment crosses a point along x.
class Crossing : public AttackObject {};

// Fire and Drop put a bomb into the scene's attack objects, ShootAt stands in for an enemy's hit,
// and the tests then run whole world updates or call one contact handler directly. The helpers are
// public because the draw cases at the end reach them through a Bombs& from inside lambdas.
class Bombs : public EffectsTest {
public:
    // The matrix only translates, so the shot flies along +z, by 0.2 an update. Its trail holds
    // one point at launch and gains one with each of the next updates, which is where the trail
    // counts in the tests come from: four updates give five points. The list owns the shot, so the
    // pointer is dead after a Reset.
    template <class T> T* Fire(const Vec3& at, int32_t lifetime, int16_t hitPoints = 1) {
        T* b = scene->attackObjects.Create<T>(1);
        b->LaunchMesh(MatrixTranslation(at.x, at.y, at.z), 0.3f, 5, 0.2f, 0, 1, &picture, kWhite, nullptr, nullptr, 40,
                      10, 0.2f, 0, 10, 1, 1, lifetime, hitPoints, nullptr, 0);
        return b;
    }
    // A falling bomb takes a full starting velocity instead of flying along its matrix. Owner and
    // target start as null; a test that needs them sets them on the returned bomb.
    FallingBomb* Drop(const Vec3& at, const Vec3& velocity) {
        FallingBomb* b = scene->attackObjects.Create<FallingBomb>(1);
        b->Launch(MatrixTranslation(at.x, at.y, at.z), 0.3f, 10, 1, &picture, kWhite, nullptr, nullptr, 30, 5, 0.3f, 0,
                  10, 1, 1, 1, nullptr, 0, velocity);
        return b;
    }
    // Lets the draw cases hand the fixture's picture to objects they launch themselves.
    Texture* Picture() { return &picture; }
    // Hits whatever sits at the point with damage, from team 2 and an owner of its own.
    void ShootAt(AttackObject* target, const Vec3& at, int32_t damage) {
        // Made on the first shot and placed 500 units off on x and z, far from the bombs, which
        // the tests keep near the origin.
        if (!shooter)
            shooter = AddUnit({500, 0, 500}, 2);
        Crossing* s = scene->attackObjects.Create<Crossing>(1);
        // The shot starts 2 units before the point on x and gets a second trail point 2 units past
        // it, so the newest segment runs straight through the point. The hit test is then called
        // by hand, without a world update, so nothing moves between aiming and hitting.
        s->Launch(MatrixTranslation(at.x - 2, at.y, at.z), 0.1f, 10, 0, 0, 1, &picture, kWhite, shooter, nullptr,
                  damage, 0, 0, 0, 10, 1, 2, 100);
        s->trail.AddPoint(at + Vec3{2, 0, 0});
        target->HitByAttack(s);
    }

    // Kept between calls, so a loop of 120 shots adds one unit and not 120.
    StandIn* shooter = nullptr;
};

// The bomb looks at its lifetime before counting it down. From 7 the updates see 7, 6, 5, 4 and
// ring on the second and fourth; from 8 they see 8, 7, 6, 5 and ring on the first and third.
TEST_F(Bombs, AShockBombRingsOnEveryUpdateWithAnEvenLifetimeFirstOnTheSecondWithAnOddOne) {
    struct Case {
        int32_t lifetime;
        std::vector<int> rings; // after updates 1 to 4
    };
    // Lifetime 3 ends after two updates: the rings go on while it shrinks.
    const Case cases[] = {{7, {0, 1, 1, 2}}, {8, {1, 1, 2, 2}}, {3, {0, 1, 1, 2}}};
    // Both lists are emptied for each case, or the rings and the bomb of the case before would add
    // to the count.
    for (const Case& c : cases) {
        scene->effects.Reset();
        scene->attackObjects.Reset();
        Fire<ShockBomb>({0, 0, 0}, c.lifetime);
        std::vector<int> rings;
        for (int n = 0; n < 4; ++n) {
            scene->UpdateWorldObjects();
            rings.push_back(Count<ShockRing>(scene->effects));
        }
        EXPECT_EQ(rings, c.rings) << c.lifetime;
    }
    // The cast needs no check: the last case has left nothing but shock rings in the effects.
    ShockRing* ring = static_cast<ShockRing*>(scene->effects.First());
    EXPECT_GT(ring->velocity.z, 0.09f) << "it drifts along the flight";
}

TEST_F(Bombs, AShockBombThatHitsBurstsIntoFireBallsAndShrinksAway) {
    ShockBomb* b = Fire<ShockBomb>({0, 0, 0}, 100);
    // Four updates bring the trail to five points, so the shrinking can be followed from a known
    // length.
    for (int n = 0; n < 4; ++n)
        scene->UpdateWorldObjects();
    b->OnHitRobot({0, 0, 1}, nullptr, nullptr);
    EXPECT_EQ(b->lifetime, 0);
    ASSERT_EQ(Count<Explosion>(scene->effects), 9);
    int drifting = 0;
    // The effects also hold the rings the bomb left in flight, so the loop picks out the fire
    // balls by type.
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next) {
        const Explosion* e = dynamic_cast<Explosion*>(o);
        if (!e)
            continue;
        EXPECT_EQ(e->key, 3u);
        EXPECT_GE(e->launchSize, 3.0f);
        EXPECT_LE(e->launchSize, 10.0f);
        EXPECT_GE(e->frameTime, 2.0f);
        EXPECT_LE(e->frameTime, 3.0f);
        drifting += e->velocity.z > 0 ? 1 : 0;
    }
    EXPECT_EQ(drifting, 8) << "all but the first drift on along the flight";
    // The hit itself only sets the lifetime to 0. The next update acts on it: it clears the
    // collide flags, stops the bomb and takes the first point off the trail. The four points left
    // go one an update, so the bomb is removed on the fourth update after that.
    EXPECT_EQ(b->trail.count, 5);
    scene->UpdateWorldObjects();
    EXPECT_EQ(b->collideFlags, 0);
    EXPECT_EQ(b->speed, 0);
    EXPECT_EQ(b->trail.count, 4);
    EXPECT_EQ(UpdatesToRemoval(scene->attackObjects, b->id), 4);
}

// Every hit by an enemy shot bursts; only a bomb left without hit points ends, and the small one never does.
TEST_F(Bombs, ABombShotAtBurstsAndEndsOnlyWithoutHitPoints) {
    struct Case {
        bool small;
        int16_t hitPoints;
        int32_t damage;
        int32_t lifetime;
    };
    // The second and third cases sit on the bound: 5 - 5 leaves 0 and 5 - 6 leaves -1, and both
    // end the bomb. The small bomb goes from 1 to -4 and still keeps its full lifetime.
    const Case cases[] = {{false, 10, 5, 100}, {false, 5, 5, 0}, {false, 5, 6, 0}, {true, 1, 5, 100}};
    for (const Case& c : cases) {
        scene->effects.Reset();
        scene->attackObjects.Reset();
        ShockBomb* b =
            c.small ? Fire<SmallShockBomb>({0, 0, 0}, 100, c.hitPoints) : Fire<ShockBomb>({0, 0, 0}, 100, c.hitPoints);
        ShootAt(b, {0, 0, 0}, c.damage);
        EXPECT_EQ(b->hitPoints, c.hitPoints - c.damage);
        EXPECT_EQ(b->lifetime, c.lifetime) << c.hitPoints << " " << c.damage;
        // These blast areas lie in the effects list, where they are the visible cloud; a blast
        // that does damage is looked for in the field objects, as the falling bomb's tests do.
        EXPECT_EQ(Count<BlastArea>(scene->effects), 5);
    }
}

TEST_F(Bombs, ASmallShockBombBurstsAtEachContactAndFliesOn) {
    SmallShockBomb* b = Fire<SmallShockBomb>({0, 0, 0}, 100);
    scene->UpdateWorldObjects();
    b->OnHitRobot({0, 0, 1}, nullptr, nullptr);
    b->OnBlocked({0, 0, 1}, nullptr, nullptr, nullptr);
    b->OnHitMap({0, 0, 1}, nullptr);
    EXPECT_EQ(b->lifetime, 99);
    EXPECT_EQ(Count<Explosion>(scene->effects), 15);
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next) {
        const Explosion* e = dynamic_cast<Explosion*>(o);
        if (!e)
            continue; // its rings
        EXPECT_GE(e->launchSize, 0.5f);
        EXPECT_LE(e->launchSize, 3.0f);
    }
    scene->UpdateWorldObjects();
    EXPECT_NEAR(b->trail.Position().z, 0.4f, 1e-6f);
    EXPECT_NE(b->collideFlags, 0);
}

// A flame shot's fire ball goes behind the effects of key 2 that exist, so it is drawn over them, and ahead of
// key 3; the flame shot cannot be hit.
TEST_F(Bombs, FlamePuffsComeAfterTheEffectsOfKey2) {
    HitFlash* older = scene->effects.Create<HitFlash>(2);
    older->Launch({0, 0, 0}, 1, 1, &picture, kWhite);
    HitFlash* old = scene->effects.Create<HitFlash>(2);
    old->Launch({0, 0, 0}, 1, 1, &picture, kWhite);
    HitFlash* later = scene->effects.Create<HitFlash>(3);
    later->Launch({0, 0, 0}, 1, 1, &picture, kWhite);
    FlameShot* f = Fire<FlameShot>({0, 0, 0}, 100);
    // The shot is updated directly, not through the world, so the flashes and the puff do not age
    // and the puff can be checked just as it was launched.
    f->Update();
    std::vector<WorldObject*> order;
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next)
        order.push_back(o);
    ASSERT_EQ(order.size(), 4u);
    // Create puts a new effect ahead of those with the same key, so the flash made second comes
    // first. The puff has to be placed differently to land behind both.
    EXPECT_EQ(order[0], old);
    EXPECT_EQ(order[1], older);
    const Explosion* puff = dynamic_cast<Explosion*>(order[2]);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(order[3], later);
    EXPECT_EQ(puff->blendMode, kEffectAdditive);
    EXPECT_EQ(puff->count, 10);
    EXPECT_EQ(puff->velocity.y, 0);
    f->Update();
    order.clear();
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next)
        order.push_back(o);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[2], puff);
    EXPECT_NE(dynamic_cast<Explosion*>(order[3]), nullptr) << "the next puff behind the first";
    EXPECT_EQ(order[4], later);

    // 50 damage against 1 hit point would show at once if the hit were taken.
    ShootAt(f, f->trail.Position(), 50);
    EXPECT_EQ(f->hitPoints, 1);
}

// The lifetime of 3 lasts two updates, which bring the trail to three points. The third update
// starts the end: the head still moves on to 3 x 0.2 = 0.6, where a shock bomb would stop, while
// the trail is down to two points, gone two updates later.
TEST_F(Bombs, AFlameShotAtItsEndKeepsMovingAndDropsAPointAFrame) {
    FlameShot* f = Fire<FlameShot>({0, 0, 0}, 3);
    scene->UpdateWorldObjects();
    scene->UpdateWorldObjects();
    EXPECT_EQ(f->trail.count, 3);
    scene->UpdateWorldObjects();
    EXPECT_EQ(f->collideFlags, 0);
    EXPECT_EQ(f->trail.count, 2);
    EXPECT_NEAR(f->trail.Position().z, 0.6f, 1e-6f);
    EXPECT_EQ(UpdatesToRemoval(scene->attackObjects, f->id), 2);
}

TEST_F(Bombs, AFallingBombFallsNoFasterThanTheLimitAndIsArmedFromIts11thUpdate) {
    FallingBomb* b = Drop({0, 100, 0}, {0.1f, 0.2f, 0});
    EXPECT_EQ(b->collideFlags, kCollideUnits | kCollideMap);
    EXPECT_EQ(b->speed, 0);
    float vy = 0.2f;
    for (int n = 1; n <= 120; ++n) {
        // The bomb moves by the velocity it had before the update and changes that velocity
        // afterwards. The expected values are compared exactly, so the order of the steps and of
        // the float operations matters.
        const float y = b->trail.Position().y;
        scene->UpdateWorldObjects();
        EXPECT_EQ(b->trail.Position().y, y + vy) << n;
        // From 0.2 the first update gives 0.2 x 0.98 - 0.01 = 0.186. Without the limit the speed
        // would settle at -0.5, so -0.3 is really reached, after about 63 of the 120 updates.
        vy = vy * 0.98f - 0.01f;
        if (vy < -0.3f)
            vy = -0.3f;
        EXPECT_EQ(b->velocity.y, vy) << n;
        EXPECT_EQ(b->collideFlags, n <= 10 ? 3 : 15) << n;
        // Shot at, it blasts only once it can be hit.
        ShootAt(b, b->trail.Position(), 1);
        EXPECT_EQ(Count<BlastArea>(scene->fieldObjects), n <= 10 ? 0 : 1) << n;
        // Emptied every round so that the count above covers one shot. The spent shots are only
        // marked as removed, because resetting the attack objects would take the bomb with them.
        scene->fieldObjects.Reset();
        for (WorldObject* o = scene->attackObjects.First(); !scene->attackObjects.IsEnd(o); o = o->next)
            if (o != b)
                o->removed = 1;
    }
    EXPECT_EQ(b->velocity.y, -0.3f);
    EXPECT_NEAR(b->velocity.x, 0.1f * std::pow(0.98f, 120.0f), 1e-6f);
}

// A falling bomb never homes, but it must not keep a unit that is gone: the unit may be freed while it falls.
TEST_F(Bombs, AFallingBombLetsGoOfAnOwnerAndTargetThatAreNoLongerAlive) {
    for (int what : {0, 1}) {
        SCOPED_TRACE(what == 0 ? "removed" : "dying");
        StandIn* owner = AddUnit({50, 0, 0}, 1);
        StandIn* target = AddUnit({60, 0, 0}, 2);
        FallingBomb* b = Drop({0, 100, 0}, {});
        b->owner = owner;
        b->target = target;
        // The first update shows that living units are kept. Then only the target goes, by either
        // way of leaving, and the owner must stay: each pointer is judged by its own unit.
        scene->UpdateWorldObjects();
        EXPECT_EQ(b->owner, owner);
        EXPECT_EQ(b->target, target);
        if (what == 0)
            target->removed = 1;
        else
            target->lifeState = 2;
        scene->UpdateWorldObjects();
        EXPECT_EQ(b->owner, owner);
        EXPECT_EQ(b->target, nullptr);
        scene->attackObjects.Reset();
    }
}

TEST_F(Bombs, AFallingBombBlastsAtEveryContactAndGoes500FramesAfterTheLast) {
    StandIn* owner = AddUnit({50, 0, 0}, 1);
    FallingBomb* b = Drop({0, 0, 0}, {});
    b->owner = owner;
    b->team = 4;
    // 300 updates stay below the 500 the bomb may live without a contact. The contact sets the
    // count back to 0, so the bomb lasts another 500 updates and goes on the 501st, not after 201.
    for (int n = 0; n < 300; ++n)
        scene->UpdateWorldObjects();
    b->OnHitRobot({1, 2, 3}, nullptr, nullptr);
    EXPECT_EQ(b->frames, 0);
    EXPECT_EQ(Count<BlastArea>(scene->effects), 16);
    ASSERT_EQ(Count<BlastArea>(scene->fieldObjects), 1);
    const BlastArea* blast = static_cast<BlastArea*>(scene->fieldObjects.First());
    EXPECT_EQ(blast->key, 3u);
    // The blast sits at the contact point handed in, not where the bomb has fallen to. It takes
    // its owner and team from the bomb at the moment of contact, which is why the test sets both
    // after the launch.
    EXPECT_EQ(blast->Position().x, 1);
    EXPECT_EQ(blast->owner, owner);
    EXPECT_EQ(blast->radius, 1.5f);
    EXPECT_EQ(blast->damage, 120);
    EXPECT_EQ(blast->downValue, 401);
    EXPECT_EQ(blast->force, 0.6f);
    EXPECT_EQ(blast->modeBits, kFieldIgnoresShield);
    EXPECT_EQ(blast->team, 4);
    EXPECT_NEAR(blast->quad.Width(), 7.5f, 1e-5f);
    EXPECT_EQ(UpdatesToRemoval(scene->attackObjects, b->id), 501);
}

// One action and the number of random draws it must take, no more and no fewer. The action gets
// the fixture for its helpers and the scene for objects the helpers do not launch.
struct DrawCase {
    std::string name;
    std::function<void(Bombs&, BattleScene&)> act;
    uint64_t draws;
};

// Every class's draws per frame and per event: the counts every client must take alike.
TEST_F(Bombs, RandomDrawsOfEachClassPerFrameAndEvent) {
    const Vec3 p{0, 0, 1};
    const std::vector<DrawCase> cases = {
        {"ShockBombUpdate", [](Bombs& t, BattleScene&) { t.Fire<ShockBomb>({}, 8)->Update(); }, 0},
        {"FlameShotUpdate", [](Bombs& t, BattleScene&) { t.Fire<FlameShot>({}, 8)->Update(); }, 2},
        {"FallingBombUpdate",
         [](Bombs& t, BattleScene&) {
             t.Drop({}, {0, -0.1f, 0})->Update();
         },
         0},
        {"ShockBombLargeBurst",
         [p](Bombs& t, BattleScene&) { t.Fire<ShockBomb>({}, 8)->OnHitRobot(p, nullptr, nullptr); }, 50},
        {"ShockBombBlocked",
         [p](Bombs& t, BattleScene&) { t.Fire<ShockBomb>({}, 8)->OnBlocked(p, nullptr, nullptr, nullptr); }, 50},
        {"FlameShotLargeBurst",
         [p](Bombs& t, BattleScene&) { t.Fire<FlameShot>({}, 8)->OnHitRobot(p, nullptr, nullptr); }, 50},
        {"SmallShockBombBurst",
         [p](Bombs& t, BattleScene&) { t.Fire<SmallShockBomb>({}, 8)->OnHitRobot(p, nullptr, nullptr); }, 26},
        {"SmallShockBombMapBurst", [p](Bombs& t, BattleScene&) { t.Fire<SmallShockBomb>({}, 8)->OnHitMap(p, nullptr); },
         26},
        {"ShockBombCloud", [p](Bombs& t, BattleScene&) { t.Fire<ShockBomb>({}, 8)->OnHitMap(p, nullptr); }, 20},
        {"ShockBombShotDown", [p](Bombs& t, BattleScene&) { t.Fire<ShockBomb>({}, 8)->OnShotDown(p); }, 20},
        {"FlameShotCloud", [p](Bombs& t, BattleScene&) { t.Fire<FlameShot>({}, 8)->OnHitMap(p, nullptr); }, 20},
        {"FlameShotShotDown",
         [p](Bombs& t, BattleScene&) {
             FlameShot* f = t.Fire<FlameShot>({}, 8);
             // Both handlers run in one case, and together they must leave the random sequence
             // untouched.
             f->OnShotDown(p);
             f->OnHitAttack(p);
         },
         0},
        {"FallingBlast", [p](Bombs& t, BattleScene&) { t.Drop({}, {})->OnHitMap(p, nullptr); }, 67},
        {"FallingBombShotDown", [p](Bombs& t, BattleScene&) { t.Drop({}, {})->OnShotDown(p); }, 67},
        {"BlastAreaWholeLife",
         [](Bombs& t, BattleScene& s) {
             s.fieldObjects.Create<BlastArea>(1)->Launch({}, 2, {}, 0, t.Picture(), kWhite, nullptr, 1, 10, 0, 0, 0, 0);
             for (int n = 0; n < 100; ++n)
                 s.UpdateWorldObjects();
         },
         0},
        {"GrenadeInFlight",
         [](Bombs& t, BattleScene& s) {
             s.fieldObjects.Create<Grenade>(1)->Launch({}, 0.2f, {}, 0, t.Picture(), kWhite, 10, nullptr, 1, 10, 0, 0,
                                                       0, 0, 100, 1);
             for (int n = 0; n < 10; ++n)
                 s.UpdateWorldObjects();
         },
         0},
        {"GrenadeExplodes",
         [](Bombs& t, BattleScene& s) {
             Grenade* g = s.fieldObjects.Create<Grenade>(1);
             // Launched with 0 where the grenade in flight has 10, so the very first update sets
             // it off.
             g->Launch({}, 0.2f, {}, 0, t.Picture(), kWhite, 0, nullptr, 1, 10, 0, 0, 0, 0, 100, 1);
             g->Update();
         },
         33},
        {"SummonCircleLife",
         [](Bombs& t, BattleScene& s) {
             s.fieldObjects.Create<SummonCircle>(1)->Launch({}, 2, {}, 0, t.Picture(), kWhite, 20, 0);
             // 25 updates run past the 20 given at launch, so the circle's end is covered as well.
             for (int n = 0; n < 25; ++n)
                 s.UpdateWorldObjects();
         },
         0},
        {"SummonCircleTouchedWithoutARobot",
         [](Bombs& t, BattleScene& s) {
             SummonCircle* c = s.fieldObjects.Create<SummonCircle>(1);
             c->Launch({}, 2, {}, 0, t.Picture(), kWhite, 20, 0);
             c->OnTouch({}, nullptr);
         },
         0},
    };
    for (const DrawCase& c : cases) {
        // Some actions run whole world updates, so objects left over from the case before would be
        // updated too and could add draws of their own.
        scene->effects.Reset();
        scene->attackObjects.Reset();
        scene->fieldObjects.Reset();
        // Made after the resets and just before the action, so that the count covers the action
        // alone.
        testsupport::RandomDrawCounter draws;
        c.act(*this, *scene);
        EXPECT_EQ(draws.Draws(), c.draws) << c.name;
    }
}

} // namespace
} // namespace effectstest
