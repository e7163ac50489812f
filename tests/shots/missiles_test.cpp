// Missiles: a spent missile does not explode, the shrinking end, burners, the splitting missile's swarm and its
// end, the drop classes' drop, ignition, acceleration and late homing, their blasts with the damaging area and the
// camera shake, and their hit-point logic when shot at.
#include "shots_fixture.h"

#include "client/world/shots/field_blasts.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/shots/missiles.h"

#include <cmath>
#include <functional>
#include <string>

namespace shotstest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Launched as the weapon procedures launch missiles: the hittable launch, then the mesh launch.
template <class T>
T* FireMissile(BattleScene& s, const Matrix& start, int32_t lifetime, Combatant* owner = nullptr,
               Combatant* target = nullptr, int32_t maxPoints = 200, float speed = 0.5f, float turnRate = 2,
               int16_t hitPoints = 10, int32_t team = 1, int32_t damage = 100) {
    T* m = s.attackObjects.Create<T>(1);
    m->LaunchHittable(start, 0.2f, maxPoints, speed, turnRate, 0, nullptr, kWhite, owner, target, damage, 30, 0.2f, 0,
                      10, 1, team, lifetime);
    m->LaunchMesh(start, 0.2f, maxPoints, speed, turnRate, 0, nullptr, kWhite, owner, target, damage, 30, 0.2f, 0, 10,
                  1, team, lifetime, hitPoints, nullptr, 0);
    return m;
}

Vec3 Forward(const AttackObject& s) {
    return plat::math::RowVec3(s.trail.world, 2);
}

using Hit = std::function<void(AttackObject&)>;
const std::vector<std::pair<std::string, Hit>>& EveryHit() {
    static const std::vector<std::pair<std::string, Hit>> hits = {
        {"Unit",
         [](AttackObject& m) {
             m.OnHitRobot({0, 0, 1}, m.trail.FirstPoint(), nullptr);
         }},
        {"Shield",
         [](AttackObject& m) {
             m.OnBlocked({0, 0, 1}, m.trail.FirstPoint(), nullptr, nullptr);
         }},
        {"Map",
         [](AttackObject& m) {
             m.OnHitMap({0, 0, 1}, m.trail.FirstPoint());
         }},
        {"HitAnother",
         [](AttackObject& m) {
             m.OnHitAttack({0, 0, 1});
         }},
        {"ShotDown",
         [](AttackObject& m) {
             m.OnShotDown({0, 0, 1});
         }},
    };
    return hits;
}

class Missiles : public ShotTest {};

// Any hit explodes a flying missile (a blast flash, and it shrinks away); one whose lifetime has run out does
// not explode.
TEST_F(Missiles, ASpentHomingMissileDoesNotExplode) {
    for (const auto& [name, hit] : EveryHit()) {
        for (const int32_t lifetime : {1, 0}) {
            SCOPED_TRACE(name + " lifetime " + std::to_string(lifetime));
            ClearWorld();
            HomingMissile* m = FireMissile<HomingMissile>(*scene, At({0, 0, 0}), lifetime);
            hit(*m);
            EXPECT_EQ(CountOf<BlastFlash>(scene->effects), lifetime > 0 ? 1 : 0);
            EXPECT_EQ(m->lifetime, 0);
        }
    }
}

// Shot by an enemy shot, a missile explodes at the contact point (every missile can be hit), 0.1 short of its
// body on the side the shot came from.
TEST_F(Missiles, AMissileShotByAnEnemyShotExplodesWhereItWasTouched) {
    TestRobot* a = AddRobot({100, 0, 100}, 1);
    TestRobot* b = AddRobot({120, 0, 100}, 2);
    HomingMissile* m = FireMissile<HomingMissile>(*scene, At({0, 0, 0}), 100, a);
    EXPECT_EQ(m->collideFlags, 15);
    AttackObject* shot = scene->attackObjects.Create<HomingMissile>(1);
    shot->Launch(At({0, 0, -2}), 0.1f, 20, 1, 0, 0, nullptr, kWhite, b, nullptr, 3, 0, 0, 0, 10, 1, 2, 100);
    shot->trail.AddPoint({0, 0, 2});
    shot->collideFlags = kCollideAttacks;
    shot->Collide();
    const std::vector<BlastFlash*> flashes = AllOf<BlastFlash>(scene->effects);
    ASSERT_EQ(flashes.size(), 2u) << "the missile that was hit and the one whose ribbon hit it";
    for (const BlastFlash* f : flashes)
        EXPECT_NEAR(f->Position().z, -0.5f, 1e-5f);
    EXPECT_EQ(m->hitPoints, 7);
    EXPECT_EQ(m->lifetime, 0);
}

// The shrinking end drops a point a frame and lasts at least 20 frames: the missile goes in the first frame with
// no point left and a lifetime below -19.
TEST_F(Missiles, AHomingMissileShrinksForAtLeastTwentyFrames) {
    struct Case {
        int points;
        int updates;
    };
    for (const Case c : {Case{5, 21}, Case{21, 21}, Case{22, 22}}) {
        SCOPED_TRACE(c.points);
        HomingMissile* m = FireMissile<HomingMissile>(*scene, At({0, 0, 0}), 1000);
        m->trail.points.Reset();
        m->trail.count = 0;
        for (int i = 0; i < c.points; ++i)
            m->trail.AddPoint({0, 0, float(i)});
        m->lifetime = 1;
        const uint32_t id = m->id;
        int n = 0;
        while (Exists(id) && n < 100) {
            scene->UpdateWorldObjects();
            ++n;
            if (Exists(id)) {
                EXPECT_EQ(m->speed, 0);
                EXPECT_EQ(m->collideFlags, 0);
            }
        }
        EXPECT_EQ(n, c.updates);
    }
}

// Burner flames and glows ride on the missile every fourth frame while it flies.
TEST_F(Missiles, BurnersRideOnTheMissileEveryFourthFrameWhileItFlies) {
    struct Case {
        std::string name;
        std::function<AttackObject*(BattleScene&)> fire;
        int updates;
        int burners;
        float flameWidth;
    };
    const Case cases[] = {
        {"Homing",
         [](BattleScene& s) {
             return FireMissile<HomingMissile>(s, At({0, 0, 0}), 100);
         },
         8, 2, 0.35f},
        {"HomingEnds",
         [](BattleScene& s) {
             return FireMissile<HomingMissile>(s, At({0, 0, 0}), 6);
         },
         8, 2, 0.35f},
        {"Splitting",
         [](BattleScene& s) {
             return FireMissile<SplittingMissile>(s, At({0, 0, 0}), 0);
         },
         109, 28, 0.6f},
        {"SplittingCoasts",
         [](BattleScene& s) {
             return FireMissile<SplittingMissile>(s, At({0, 0, 0}), 109);
         },
         30, 0, 0},
        {"DropBeforeIgnition",
         [](BattleScene& s) {
             return FireMissile<DropLaunchMissile>(s, At({0, 0, 0}), 0);
         },
         29, 0, 0},
        {"DropFromAge30",
         [](BattleScene& s) {
             return FireMissile<DropLaunchMissile>(s, At({0, 0, 0}), 0);
         },
         37, 2, 0.6666667f},
        {"SmokeTrailFromAge3",
         [](BattleScene& s) {
             return FireMissile<SmokeTrailMissile>(s, At({0, 0, 0}), 0);
         },
         9, 2, 0.6666667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        AttackObject* m = c.fire(*scene);
        for (int i = 0; i < c.updates; ++i)
            m->Update();
        EXPECT_EQ(CountOf<BurnerGlow>(scene->effects), c.burners);
        const std::vector<BurnerFlame*> flames = AllOf<BurnerFlame>(scene->effects);
        ASSERT_EQ(flames.size(), size_t(c.burners));
        if (!flames.empty()) {
            EXPECT_FLOAT_EQ(flames[0]->width, c.flameWidth);
            EXPECT_EQ(flames[0]->followed, &m->trail.world);
        }
    }
}

class SplittingMissiles : public ShotTest {
protected:
    // Updates a splitting missile until it is gone, with an explosion after the update that reached the age;
    // the missiles it released.
    int ChildrenWhenExplodedAt(int age) {
        ClearWorld();
        SplittingMissile* m = FireMissile<SplittingMissile>(*scene, At({0, 0, 0}), 0);
        m->SetChild(&childMesh, 77);
        const uint32_t id = m->id;
        for (int n = 1; n <= 400 && Exists(id); ++n) {
            scene->UpdateWorldObjects();
            if (n == age)
                m->OnShotDown({0, 0, 1});
        }
        EXPECT_FALSE(Exists(id));
        return CountOf<HomingMissile>(scene->attackObjects);
    }
    Mesh childMesh;
};

// The swarm leaves on even ages 142 to 210: 35 missiles. An explosion before age 141 ends the missile before
// any leaves.
TEST_F(SplittingMissiles, ReleaseThirtyFiveMissilesUnlessShotDownFirst) {
    struct Case {
        int explodedAt; // 0: never
        int children;
    };
    for (const Case c :
         {Case{0, 35}, Case{140, 0}, Case{141, 0}, Case{142, 1}, Case{144, 2}, Case{209, 34}, Case{210, 35}}) {
        SCOPED_TRACE(c.explodedAt);
        EXPECT_EQ(ChildrenWhenExplodedAt(c.explodedAt), c.children);
    }
}

TEST_F(SplittingMissiles, TheReleasedMissilesCarryTheSplittersValues) {
    TestRobot* owner = AddRobot({0, 0, -10}, 1);
    TestRobot* target = AddRobot({0, 0, 500}, 2);
    SplittingMissile* m = FireMissile<SplittingMissile>(*scene, At({0, 0, 0}), 141, owner, target, 200, 0.5f, 0);
    m->SetChild(&childMesh, 77);
    m->team = 3;
    const Matrix before = m->trail.world;
    m->Update();
    std::vector<HomingMissile*> children = AllOf<HomingMissile>(scene->attackObjects);
    ASSERT_EQ(children.size(), 1u);
    const HomingMissile* c = children[0];
    EXPECT_EQ(c->damage, 77);
    EXPECT_EQ(c->mesh, &childMesh);
    EXPECT_EQ(c->hitPoints, 1);
    EXPECT_EQ(c->collideFlags, 15);
    EXPECT_EQ(c->owner, owner);
    EXPECT_EQ(c->target, target);
    EXPECT_EQ(c->team, 3);
    EXPECT_EQ(c->lifetime, 300);
    EXPECT_EQ(c->turnRate, 0.3f);
    EXPECT_EQ(c->reHitFrames, 10);
    EXPECT_EQ(c->downValue, 30);
    EXPECT_GE(c->speed, 0.5f);
    EXPECT_LE(c->speed, 0.7f);
    EXPECT_EQ(c->colour, 0x80FFFFFFu);
    // Turned by whole degrees, at most 15 each way about y and then x, off the splitter's moved pose.
    const Vec3 f = Forward(*c);
    EXPECT_LE(std::acos(f.z) * plat::math::kRadToDeg, 21.3f);
    EXPECT_EQ(c->trail.Position().z, before.m[3][2] + m->speed + 0.002f);
    EXPECT_EQ(m->mesh, nullptr) << "unchanged: the splitter's own body";
}

// An explosion up to age 299 blasts and ends the missile at the next update; later, nothing.
TEST_F(SplittingMissiles, AnExplosionUpToAge299EndsTheMissile) {
    for (const int age : {100, 299, 300}) {
        SCOPED_TRACE(age);
        ClearWorld();
        SplittingMissile* m = FireMissile<SplittingMissile>(*scene, At({0, 0, 0}), age);
        m->OnHitMap({0, 0, 1}, m->trail.FirstPoint());
        const std::vector<BlastArea*> areas = AllOf<BlastArea>(scene->effects);
        EXPECT_EQ(areas.size(), age <= 299 ? 5u : 0u);
        for (const BlastArea* a : areas) {
            EXPECT_EQ(a->damage, 0);
            EXPECT_EQ(a->owner, nullptr);
            EXPECT_GE(a->quad.Width(), 3);
            EXPECT_LE(a->quad.Width(), 10);
        }
        EXPECT_EQ(CountOf<BlastArea>(scene->fieldObjects), 0);
        EXPECT_EQ(m->lifetime, 300);
        m->Update();
        EXPECT_EQ(m->collideFlags, 0);
    }
}

TEST_F(SplittingMissiles, SlowDownToAFloorAndGoOnceTheirTrailIsEmptyFromAge320) {
    SplittingMissile* m = FireMissile<SplittingMissile>(*scene, At({0, 0, 0}), 0, nullptr, nullptr, 20, 0.3f, 0);
    m->SetChild(&childMesh, 5);
    for (int i = 0; i < 100; ++i)
        m->Update();
    EXPECT_NEAR(m->speed, 0.1f, 1e-5f);
    for (int i = 0; i < 50; ++i)
        m->Update();
    EXPECT_EQ(m->speed, 0.04f);
    ClearWorld();
    m = FireMissile<SplittingMissile>(*scene, At({0, 0, 0}), 0, nullptr, nullptr, 20);
    m->SetChild(&childMesh, 5);
    EXPECT_EQ(FramesToRemoval(m->id), 320);
}

class DropMissiles : public ShotTest {};

// The drop: the position moves by the drop velocity, which falls by 0.006 a frame (the smoke-trail missile's
// does not); then flight along the own axis, faster by 0.003 a frame up to 0.7, with an exhaust puff a frame.
TEST_F(DropMissiles, DropThenIgniteAndAccelerate) {
    struct Case {
        std::string name;
        bool smokeTrail;
        int dropFrames;
        float gravity;
    };
    for (const Case& c : {Case{"DropLaunch", false, 30, 0.006f}, Case{"SmokeTrail", true, 3, 0.0f}}) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        DropLaunchMissile* m = c.smokeTrail ? FireMissile<SmokeTrailMissile>(*scene, At({0, 0, 0}), 0)
                                            : FireMissile<DropLaunchMissile>(*scene, At({0, 0, 0}), 0);
        m->speed = 0.69f;
        EXPECT_EQ(m->SetDropVelocity({0.1f, 0.2f, 0}), 0);
        float y = 0, vy = 0.2f;
        for (int i = 0; i < c.dropFrames; ++i) {
            m->Update();
            y += vy;
            vy -= c.gravity;
            EXPECT_FLOAT_EQ(m->trail.Position().y, y) << i;
        }
        EXPECT_EQ(m->trail.Position().z, 0) << "no flight yet";
        EXPECT_EQ(CountOf<ExhaustPuff>(scene->effects), 0);
        EXPECT_EQ(m->speed, 0.69f);
        const Vec3 dropped = m->trail.Position();
        m->Update();
        EXPECT_NEAR(m->trail.Position().z, 0.69f, 1e-6f);
        EXPECT_EQ(m->trail.Position().x, dropped.x);
        EXPECT_EQ(m->speed, 0.693f);
        m->Update();
        m->Update();
        m->Update();
        EXPECT_EQ(m->speed, 0.7f);
        EXPECT_EQ(CountOf<ExhaustPuff>(scene->effects), 4);
    }
}

// Homing starts once the age before the update is above 50.
TEST_F(DropMissiles, HomeOnlyAfterAge50) {
    TestRobot* target = AddRobot({100, 0, 0}, 2);
    DropLaunchMissile* m = FireMissile<DropLaunchMissile>(*scene, At({0, 0, 0}), 50, nullptr, target);
    m->Update();
    EXPECT_EQ(Forward(*m).x, 0) << "age 50";
    m->Update();
    EXPECT_GT(Forward(*m).x, 0) << "age 51";
}

class MissileBlasts : public ShotTest {
protected:
    // The missile at the origin, the camera at the distance along x.
    DropLaunchMissile* Ready(bool smokeTrail, float cameraDistance, int32_t shake = 0) {
        scene->camera.world = MatrixTranslation(cameraDistance, 0, 0);
        scene->cameraShake = shake;
        owner = AddRobot({0, 0, -20}, 4);
        DropLaunchMissile* m =
            smokeTrail
                ? FireMissile<SmokeTrailMissile>(*scene, At({0, 0, 0}), 100, owner, nullptr, 200, 0.5f, 2, 10, 4, 102)
                : FireMissile<DropLaunchMissile>(*scene, At({0, 0, 0}), 100, owner, nullptr, 200, 0.5f, 2, 10, 4, 102);
        return m;
    }
    TestRobot* owner = nullptr;
};

// The large blast: sixteen harmless blast areas, one that damages (a quarter of the missile's damage, not
// stopped by shields, credited to the owner), five big explosions; the smoke blast: sixteen smaller harmless
// areas and three big explosions. Both end the missile.
TEST_F(MissileBlasts, TheLargeBlastDamagesTheSmokeBlastDoesNot) {
    for (const bool smokeTrail : {false, true}) {
        SCOPED_TRACE(smokeTrail);
        ClearWorld();
        DropLaunchMissile* m = Ready(smokeTrail, 200);
        m->OnHitMap({1, 2, 3}, m->trail.FirstPoint());
        EXPECT_EQ(m->lifetime, kDropMissileEndAge);
        const std::vector<BlastArea*> harmless = AllOf<BlastArea>(scene->effects);
        ASSERT_EQ(harmless.size(), 16u);
        for (const BlastArea* a : harmless) {
            EXPECT_EQ(a->damage, 0);
            EXPECT_EQ(a->Position().z, 3);
            EXPECT_GE(a->quad.Width(), smokeTrail ? 3 : 6);
            EXPECT_LE(a->quad.Width(), smokeTrail ? 10 : 20);
        }
        const std::vector<BlastArea*> damaging = AllOf<BlastArea>(scene->fieldObjects);
        ASSERT_EQ(damaging.size(), smokeTrail ? 0u : 1u);
        if (!smokeTrail) {
            const BlastArea* a = damaging[0];
            EXPECT_EQ(a->damage, 25);
            EXPECT_EQ(a->modeBits, 16);
            EXPECT_EQ(a->downValue, 401);
            EXPECT_EQ(a->force, 0.6f);
            EXPECT_EQ(a->radius, 3.0f);
            EXPECT_EQ(a->team, 4);
            EXPECT_EQ(a->owner, owner);
            EXPECT_EQ(a->quad.Width(), 15);
        }
        EXPECT_EQ(CountOf<BigExplosion>(scene->effects), smokeTrail ? 3 : 5);
        // The big explosions start about the missile, not the hit point.
        for (const BigExplosion* b : AllOf<BigExplosion>(scene->effects))
            EXPECT_LE(std::fabs(b->Position().z), 1.4f + 1e-5f);
    }
}

// Within 30 units of the camera a blast shakes it by (30 - distance) x 1.5, and never less than it shakes.
TEST_F(MissileBlasts, ShakeTheCameraWithin30Units) {
    struct Case {
        float distance;
        int32_t before;
        int32_t after;
    };
    for (const Case c : {Case{10, 0, 30}, Case{29, 0, 1}, Case{30, 0, 0}, Case{10, 50, 50}, Case{10, 29, 30}}) {
        for (const bool smokeTrail : {false, true}) {
            SCOPED_TRACE(std::to_string(c.distance) + (smokeTrail ? " smoke" : " large"));
            DropLaunchMissile* m = Ready(smokeTrail, c.distance, c.before);
            m->OnHitRobot({0, 0, 0}, m->trail.FirstPoint(), nullptr);
            EXPECT_EQ(scene->cameraShake, c.after);
        }
    }
}

// Contacts end the missile; being shot at (or hitting another attack object) ends it only once it has no hit
// points left, though it blasts every time. Nothing blasts from age 500.
TEST_F(MissileBlasts, ShotAtAMissileBlastsAndFliesOnWhileItHasHitPoints) {
    struct Case {
        std::string name;
        int32_t age;
        int16_t hitPoints;
        bool blasts;
        bool ends;
    };
    const Case cases[] = {
        {"HitPointsLeft", 100, 1, true, false},  {"NoneLeft", 100, 0, true, true}, {"BelowZero", 100, -4, true, true},
        {"FallingIsAgeZero", 0, 5, true, false}, {"Age499", 499, 5, true, false},  {"Age500", 500, 0, false, false},
    };
    for (const Case& c : cases) {
        for (const auto& [name, hit] : EveryHit()) {
            SCOPED_TRACE(c.name + " " + name);
            const bool shotAt = name == "HitAnother" || name == "ShotDown";
            ClearWorld();
            DropLaunchMissile* m = Ready(false, 200);
            m->lifetime = c.age;
            m->hitPoints = c.hitPoints;
            hit(*m);
            EXPECT_EQ(CountOf<BigExplosion>(scene->effects), c.blasts ? 5 : 0);
            const bool ends = c.blasts && (!shotAt || c.ends);
            EXPECT_EQ(m->lifetime, ends ? kDropMissileEndAge : c.age);
        }
    }
}

// From age 501 the missile stops and drops a point a frame, and goes once no point is left and the age is 520.
TEST_F(DropMissiles, EndOnceTheTrailIsEmptyFromAge520) {
    struct Case {
        int points;
        int updates;
    };
    for (const Case c : {Case{5, 20}, Case{19, 20}, Case{20, 20}, Case{21, 21}}) {
        SCOPED_TRACE(c.points);
        DropLaunchMissile* m = FireMissile<DropLaunchMissile>(*scene, At({0, 0, 0}), 500);
        m->trail.points.Reset();
        m->trail.count = 0;
        for (int i = 0; i < c.points; ++i)
            m->trail.AddPoint({0, 0, float(i)});
        EXPECT_EQ(FramesToRemoval(m->id), c.updates);
    }
}

} // namespace
} // namespace shotstest
