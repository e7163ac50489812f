// Beam shots: homing that lets go or never does, the curving shot's easing turn, what ends a shot and what does
// not, blocks, reflections, the trembling ribbon and the burst shot that other shots burst.
#include "shots_fixture.h"

#include "client/world/shots/beam_shots.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/sprite_streaks.h"

#include <cmath>
#include <functional>
#include <string>

namespace shotstest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

template <class T>
T* Fire(BattleScene& s, const Matrix& start, int32_t team, Combatant* owner = nullptr, Combatant* target = nullptr,
        float turnRate = 0, int32_t lifetime = 100) {
    T* shot = s.attackObjects.Create<T>(1);
    shot->Launch(start, 0.2f, 20, 1.0f, turnRate, 1, nullptr, kWhite, owner, target, 30, 10, 0.1f, 2, 10, 1, team,
                 lifetime);
    return shot;
}

Vec3 Forward(const AttackObject& s) {
    return plat::math::RowVec3(s.trail.world, 2);
}

float DegreesBetween(const Vec3& a, const Vec3& b) {
    const float c = std::clamp(plat::math::Dot(plat::math::Normalize(a), plat::math::Normalize(b)), -1.0f, 1.0f);
    return std::acos(c) * plat::math::kRadToDeg;
}

class BeamShots : public ShotTest {};

// A target still more than 90 degrees off the forward axis after the turn (5 degrees here) is let go by the beam
// shot, which then flies straight; the curving shot keeps turning toward it.
TEST_F(BeamShots, ATargetBehindIsLetGoOnlyByTheStraightShot) {
    struct Case {
        std::string name;
        bool curving;
        float degreesOff; // of the target from the forward axis
        bool kept;
    };
    const Case cases[] = {
        {"BeamShotAtTheBound", false, 94.9f, true},
        {"BeamShotPastIt", false, 95.1f, false},
        {"CurvingShotPastIt", true, 95.1f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float a = c.degreesOff * plat::math::kDegToRad;
        ClearWorld();
        TestRobot* target = AddRobot({10 * std::sin(a), 0, 10 * std::cos(a)}, 2);
        AttackObject* shot =
            c.curving ? static_cast<AttackObject*>(Fire<CurvingBeamShot>(*scene, At({0, 0, 0}), 1, nullptr, target, 5))
                      : Fire<BeamShot>(*scene, At({0, 0, 0}), 1, nullptr, target, 5);
        shot->speed = 0;
        shot->Update();
        EXPECT_EQ(shot->target, c.kept ? target : nullptr);
        const Vec3 before = Forward(*shot);
        shot->Update();
        EXPECT_EQ(DegreesBetween(before, Forward(*shot)) > 0.1f, c.kept) << "turns only while it has the target";
    }
}

// Turn rate 10: turns of 10, 9.5, 9.025 ... degrees, never below 0.2. The target is kept square to the shot's
// side, so every turn is a full one.
TEST_F(BeamShots, ACurvingShotEasesItsTurnByFivePercentDownToAFloor) {
    TestRobot* target = AddRobot({0, 0, 0}, 2);
    CurvingBeamShot* shot = Fire<CurvingBeamShot>(*scene, At({0, 0, 0}), 1, nullptr, target, 10, 1000);
    shot->speed = 0;
    float expected = 10;
    for (int frame = 1; frame <= 80; ++frame) {
        const Vec3 before = Forward(*shot);
        const Vec3 side = plat::math::RowVec3(shot->trail.world, 0) * 1000.0f;
        target->pose = MatrixTranslation(side.x, side.y, side.z);
        shot->Update();
        const Vec3 after = Forward(*shot);
        const float turned =
            std::atan2(plat::math::Length(plat::math::Cross(before, after)), plat::math::Dot(before, after));
        if (frame <= 3 || frame >= 76) {
            EXPECT_NEAR(turned * plat::math::kRadToDeg, expected, 1e-3f) << frame;
        }
        expected = std::max(expected * 0.95f, 0.2f);
        EXPECT_FLOAT_EQ(shot->turnRate, expected) << frame;
        EXPECT_EQ(shot->target, target);
    }
    // 10 x 0.95^n falls below 0.2 at n = 77: the 77th update reaches the floor, the 76th does not yet.
    EXPECT_EQ(shot->turnRate, 0.2f);
}

TEST_F(BeamShots, AShotFliesOnThroughAUnitButAMapHitOrABlockEndsIt) {
    struct Case {
        std::string name;
        std::function<void(BeamShot&, TrailPoint*)> hit;
        int32_t lifetimeAfter;
    };
    const Case cases[] = {
        {"Unit",
         [](BeamShot& s, TrailPoint* n) {
             s.OnHitRobot({0, 0, 1}, n, nullptr);
         },
         50},
        {"Map",
         [](BeamShot& s, TrailPoint* n) {
             s.OnHitMap({0, 0, 1}, n);
         },
         0},
        {"Shield",
         [](BeamShot& s, TrailPoint* n) {
             s.OnBlocked({0, 0, 1}, n, nullptr, nullptr);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeamShot* shot = Fire<BeamShot>(*scene, At({0, 0, 0}), 1, nullptr, nullptr, 0, 50);
        c.hit(*shot, shot->trail.FirstPoint());
        EXPECT_EQ(shot->lifetime, c.lifetimeAfter);
        shot->Update();
        EXPECT_EQ(shot->collideFlags, c.lifetimeAfter ? 7 : 0) << "an ended shot fades from its next update";
    }
}

TEST_F(BeamShots, AMapHitBurstsAtThePointAndTheRibbonFades) {
    BeamShot* shot = Fire<BeamShot>(*scene, At({0, 0, 0}), 1);
    shot->OnHitMap({0, 0, 3}, shot->trail.FirstPoint());
    EXPECT_EQ(CountOf<HitFlash>(scene->effects), 1);
    EXPECT_EQ(CountOf<Spark>(scene->effects), 40);
    std::vector<FallingSpark*> falling = AllOf<FallingSpark>(scene->effects);
    ASSERT_EQ(falling.size(), 20u);
    EXPECT_EQ(falling[0]->quad.vertices[kCornerLeftTop].y, 0.3f) << "taller falling sparks than the unit burst";
    EXPECT_EQ(falling[0]->Position().z, 3);
}

// The ribbon ends on the shield, twenty curls fly off it; the burst shot shows a flash and five thin curls and
// leaves its ribbon alone.
TEST_F(BeamShots, ABlockThrowsCurlsOffTheShield) {
    const Matrix shield = MatrixTranslation(4, 5, 6);
    BeamShot* shot = Fire<BeamShot>(*scene, At({0, 0, 0}), 1);
    shot->Update();
    TrailPoint* node = shot->trail.FirstPoint();
    shot->OnBlocked({4, 5, 6}, node, nullptr, &shield);
    EXPECT_EQ(node->position.x, 4);
    EXPECT_EQ(node->position.z, 6);
    std::vector<CurlStreak*> curls = AllOf<CurlStreak>(scene->attackObjects);
    ASSERT_EQ(curls.size(), 20u);
    for (CurlStreak* c : curls) {
        EXPECT_GE(c->halfWidth, 0.05f);
        EXPECT_LE(c->halfWidth, 0.15f);
        EXPECT_EQ(c->trail.Position().x, 4);
        // Each flies off across the shield's face and curls about its own x axis, toward the shield's front.
        EXPECT_NEAR(plat::math::RowVec3(c->trail.world, 2).z, 0, 1e-5f);
        EXPECT_NEAR(plat::math::RowVec3(c->trail.world, 1).z, 1, 1e-5f);
        EXPECT_EQ(c->ribbonStyle, 0);
        EXPECT_EQ(c->ribbonScale, 1.0f);
    }
    ClearWorld();
    BurstBeamShot* burst = Fire<BurstBeamShot>(*scene, At({0, 0, 0}), 1);
    burst->Update();
    TrailPoint* first = burst->trail.FirstPoint();
    const Vec3 kept = first->position;
    burst->OnBlocked({4, 5, 6}, first, nullptr, &shield);
    EXPECT_EQ(first->position.z, kept.z);
    EXPECT_EQ(CountOf<CurlStreak>(scene->attackObjects), 5);
    EXPECT_EQ(CountOf<HitFlash>(scene->effects), 1);
    EXPECT_EQ(burst->lifetime, 0);
}

// Reflected, a shot counts for the reflector: its team and owner; it flies at the reflector's target, or straight
// back in place without one. A shot that has no owner keeps its target.
TEST_F(BeamShots, AReflectedShotCountsForTheReflector) {
    struct Case {
        std::string name;
        bool withOwner;
        bool reflectorAims;
    };
    for (const Case& c : {Case{"StraightBack", true, false}, Case{"AtTheTarget", true, true},
                          Case{"NoOwnerKeepsItsTarget", false, true}}) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        scene->combatants.Reset();
        TestRobot* firer = AddRobot({0, 0, -5}, 1);
        TestRobot* aimedAt = AddRobot({0, 0, 20}, 2);
        TestRobot* reflector = AddRobot({0, 0, 10}, 2);
        TestRobot* other = AddRobot({30, 0, 10}, 1);
        if (c.reflectorAims)
            reflector->lockTarget = other;
        BeamShot* shot = Fire<BeamShot>(*scene, At({0, 0, 9}), 1, c.withOwner ? firer : nullptr, aimedAt);
        shot->OnReflected({0, 0, 9}, shot->trail.FirstPoint(), reflector);
        EXPECT_EQ(shot->team, 2);
        EXPECT_EQ(shot->owner, reflector);
        EXPECT_EQ(shot->target, c.withOwner ? (c.reflectorAims ? other : nullptr) : aimedAt);
        const Vec3 forward = Forward(*shot);
        if (c.reflectorAims) {
            EXPECT_NEAR(forward.x, plat::math::Normalize(Vec3{30, 0, 1}).x, 1e-5f);
        } else {
            EXPECT_NEAR(forward.z, -1, 1e-6f);
            EXPECT_NEAR(forward.x, 0, 1e-6f);
        }
        EXPECT_EQ(shot->trail.Position().z, 9) << "turned in place";
        EXPECT_EQ(shot->trail.count, 2) << "a point where it turned";
        EXPECT_EQ(shot->damage, 30);
        EXPECT_EQ(shot->lifetime, 100);
    }
}

// The jitter shot's path is straight, its ribbon points tremble within 0.3 across it.
TEST_F(BeamShots, AJitterShotsRibbonTremblesAboutAStraightPath) {
    JitterBeamShot* shot = Fire<JitterBeamShot>(*scene, At({0, 0, 0}), 1);
    bool moved = false;
    for (int i = 0; i < 15; ++i) {
        shot->Update();
        const Vec3 p = shot->trail.FirstPoint()->position;
        EXPECT_EQ(p.z, float(i + 1));
        EXPECT_LE(std::fabs(p.x), 0.3f);
        EXPECT_LE(std::fabs(p.y), 0.3f);
        moved = moved || p.x != 0 || p.y != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(shot->trail.Position().x, 0);
}

// An enemy shot whose ribbon touches a burst shot bursts it at the touching point; shots of one team or one owner
// never touch.
TEST_F(BeamShots, ABurstShotBurstsWhereAnEnemyShotTouchesIt) {
    struct Case {
        std::string name;
        int32_t otherTeam;
        bool sameOwner;
        bool bursts;
    };
    for (const Case& c :
         {Case{"Enemy", 2, false, true}, Case{"SameTeam", 1, false, false}, Case{"SameOwner", 2, true, false}}) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        scene->combatants.Reset();
        TestRobot* a = AddRobot({100, 0, 100}, 1);
        TestRobot* b = AddRobot({120, 0, 100}, 2);
        BurstBeamShot* burst = Fire<BurstBeamShot>(*scene, At({0, 0, 0}), 1, a);
        EXPECT_EQ(burst->collideFlags, 15);
        BeamShot* crossing = Fire<BeamShot>(*scene, At({-2, 0, 0}), c.otherTeam, c.sameOwner ? a : b);
        crossing->trail.world = plat::math::MatrixRotationY(90 * plat::math::kDegToRad) * At({-2, 0, 0});
        crossing->Update();
        crossing->Update();
        crossing->Collide();
        std::vector<BurstExplosion*> fire = AllOf<BurstExplosion>(scene->effects);
        ASSERT_EQ(fire.size(), c.bursts ? 1u : 0u);
        EXPECT_EQ(burst->lifetime, c.bursts ? 0 : 100);
        if (c.bursts) {
            // The touching segment runs along x from -1 to 0; the body box (half-width 0.2 + 0.2) is met at x -0.4.
            EXPECT_NEAR(fire[0]->Position().x, -0.5f, 1e-4f);
            EXPECT_EQ(CountOf<Spark>(scene->effects), 5);
            EXPECT_EQ(CountOf<FallingSpark>(scene->effects), 3);
        }
    }
}

TEST_F(BeamShots, OnlyTheBurstShotCanBeHit) {
    TestRobot* a = AddRobot({100, 0, 100}, 1);
    TestRobot* b = AddRobot({120, 0, 100}, 2);
    BeamShot* plain = Fire<BeamShot>(*scene, At({0, 0, 0}), 1, a);
    plain->collideFlags |= kCollideHittable;
    BeamShot* crossing = Fire<BeamShot>(*scene, At({0, 0, -2}), 2, b);
    crossing->Update();
    crossing->Update();
    crossing->Collide();
    EXPECT_EQ(CountOf<HitFlash>(scene->effects), 0);
    EXPECT_EQ(CountOf<Spark>(scene->effects), 0);
    EXPECT_EQ(plain->lifetime, 100);
}

} // namespace
} // namespace shotstest
