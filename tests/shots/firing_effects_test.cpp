// The laser charge and the magic circle: when the charge fires and how long it lives, its shots, an owner that
// dies; the circle's growth, pulse, spin and turn, its streams, and its fade when its owner goes down.
#include "shots_fixture.h"

#include "client/engine/app/random.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missile_pod.h"

#include <cmath>
#include <set>
#include <string>

namespace shotstest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class LaserCharges : public ShotTest {
protected:
    LaserCharge* Charge(int32_t level, int32_t jitter = 0, Combatant* owner = nullptr) {
        LaserCharge* c = scene->effects.Create<LaserCharge>(1);
        c->Launch({0, 10, 0}, 0.2f, {0, 0.01f, 0}, 1, nullptr, kWhite, owner, level, jitter, 4);
        return c;
    }
};

// Quiet for 200 counts, then a shot on every even count until level x 200 + 600; removed the count after.
TEST_F(LaserCharges, FireOnEvenCountsFrom202AndGoAfterTheirLevelsLastCount) {
    struct Case {
        int32_t level;
        int32_t lastShot;
    };
    for (const Case c : {Case{0, 600}, Case{1, 800}}) {
        SCOPED_TRACE(c.level);
        ClearWorld();
        LaserCharge* charge = Charge(c.level);
        std::vector<int32_t> firingCounts;
        int updates = 0;
        int32_t result = 0;
        while (result == 0 && updates < 2000) {
            const int before = scene->attackObjects.Count();
            result = charge->Update();
            ++updates;
            if (scene->attackObjects.Count() > before)
                firingCounts.push_back(charge->frameCount);
        }
        EXPECT_EQ(updates, c.lastShot + 1) << "removed at count " << c.lastShot + 1;
        ASSERT_EQ(firingCounts.size(), size_t((c.lastShot - 200) / 2));
        EXPECT_EQ(firingCounts.front(), 202);
        EXPECT_EQ(firingCounts.back(), c.lastShot);
        for (size_t i = 1; i < firingCounts.size(); ++i)
            ASSERT_EQ(firingCounts[i] - firingCounts[i - 1], 2);
    }
}

TEST_F(LaserCharges, ShotsGrowWithTheLevelAndSprayDownward) {
    struct Case {
        int32_t level;
        int32_t jitter;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{1, 1}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.jitter));
        ClearWorld();
        LaserCharge* charge = Charge(c.level, c.jitter);
        for (int i = 0; i < 240; ++i)
            charge->Update();
        const std::vector<BeamShot*> shots = AllOf<BeamShot>(scene->attackObjects);
        ASSERT_EQ(shots.size(), 20u);
        EXPECT_EQ(CountOf<JitterBeamShot>(scene->attackObjects), c.jitter ? 20 : 0);
        for (const BeamShot* s : shots) {
            EXPECT_FLOAT_EQ(s->speed, 0.7f + 0.1f * float(c.level));
            EXPECT_EQ(s->damage, 120 + 10 * c.level);
            EXPECT_EQ(s->team, 4);
            EXPECT_EQ(s->lifetime, 300);
            EXPECT_EQ(s->modeFlags, 2);
            EXPECT_EQ(s->collideFlags, 7);
            EXPECT_EQ(s->trail.texture, &scene->effectTextures[c.jitter ? 4 : 0]);
            // Tilted 30 to 150 degrees about x, then turned about y: downward, at least 30 degrees.
            EXPECT_LE(plat::math::RowVec3(s->trail.world, 2).y, -0.5f + 1e-6f);
            EXPECT_EQ(s->trail.Position().y, charge->Position().y);
        }
    }
}

// The charge drifts for 181 updates, and its glow pulses from 0.1 to past 0.6 and back.
TEST_F(LaserCharges, DriftAndPulse) {
    LaserCharge* charge = Charge(0);
    float widest = 0;
    int restarts = 0;
    for (int i = 0; i < 200; ++i) {
        const float before = charge->quad.Width();
        charge->Update();
        widest = std::max(widest, charge->quad.Width());
        restarts += charge->quad.Width() < before ? 1 : 0;
    }
    EXPECT_NEAR(charge->Position().y, 10 + 0.01f * 181, 1e-3f);
    EXPECT_LE(widest, 0.6f + 1e-5f);
    EXPECT_GE(restarts, 20);
}

// A charge whose owner dies lets go of it and keeps firing, the shots without an owner.
TEST_F(LaserCharges, KeepFiringWithoutAnOwnerThatDied) {
    TestRobot* owner = AddRobot({0, 0, 0}, 4);
    LaserCharge* charge = Charge(0, 0, owner);
    for (int i = 0; i < 210; ++i)
        charge->Update();
    owner->lifeState = kLifeDying;
    for (int i = 0; i < 10; ++i)
        charge->Update();
    EXPECT_EQ(charge->owner, nullptr);
    const std::vector<BeamShot*> shots = AllOf<BeamShot>(scene->attackObjects);
    ASSERT_EQ(shots.size(), 10u);
    int owned = 0;
    for (const BeamShot* s : shots)
        owned += s->owner == owner ? 1 : 0;
    EXPECT_EQ(owned, 5);
}

class MagicCircles : public ShotTest {
protected:
    MagicCircle* Circle(Combatant* owner, Combatant* target = nullptr, int32_t pulse = 1) {
        MagicCircle* c = scene->effects.Create<MagicCircle>(1);
        c->Launch({0, 5, 0}, 1.0f, 1, nullptr, 0x00FFFFFFu, owner, target, 6.0f, 3.0f, 2, pulse);
        return c;
    }
    static int SmallStreams(WorldObjectList& list) {
        int n = 0;
        for (const MissilePod* p : AllOf<MissilePod>(list))
            n += p->segmentCount == 1 ? 1 : 0;
        return n;
    }
};

// Growing by a tenth a frame up to the largest size with the alpha rising by 2 up to 120; then the alpha pulses
// between 50 and 100; the circle spins about its own axis all the while.
TEST_F(MagicCircles, GrowPulseAndSpin) {
    MagicCircle* circle = Circle(nullptr);
    const Vec3 axis = plat::math::RowVec3(circle->quad.world, 2);
    EXPECT_NEAR(axis.y, -1, 1e-6f) << "lies flat";
    circle->Update();
    EXPECT_NEAR(circle->quad.Width(), 1.1f, 1e-6f);
    EXPECT_EQ(circle->quad.Alpha(), 2);
    for (int i = 1; i < 59; ++i)
        circle->Update();
    EXPECT_EQ(circle->quad.Alpha(), 118);
    circle->Update();
    EXPECT_EQ(circle->quad.Alpha(), 120);
    EXPECT_EQ(circle->quad.Width(), 6.0f);
    for (int i = 60; i < 300; ++i)
        circle->Update();
    EXPECT_EQ(circle->quad.Alpha(), 120);
    int low = 255, high = 0;
    for (int i = 0; i < 400; ++i) {
        circle->Update();
        low = std::min(low, circle->quad.Alpha());
        high = std::max(high, circle->quad.Alpha());
    }
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 121) << "rises once past where the growth left it, then falls";
    const Vec3 before = plat::math::RowVec3(circle->quad.world, 0);
    circle->Update();
    const Vec3 after = plat::math::RowVec3(circle->quad.world, 0);
    const float c = plat::math::Dot(plat::math::Normalize(before), plat::math::Normalize(after));
    EXPECT_NEAR(std::acos(c) * plat::math::kRadToDeg, 3.0f, 2e-2f);
    EXPECT_NEAR(after.y, 0, 1e-5f);
    EXPECT_NEAR(plat::math::RowVec3(circle->quad.world, 2).y, -1, 1e-5f) << "without a target it stays flat";
}

// With an owner that has a target: the circle takes the owner's target, turns toward it by 0.3 degrees a frame,
// and on every tenth count from 300 to 1699 launches a small stream from the quarter of its face that its right
// and up axes span; a large stream when a draw gives 0 modulo 1000.
TEST_F(MagicCircles, FireStreamsAtTheOwnersTarget) {
    TestRobot* owner = AddRobot({0, 0, 0}, 2);
    TestRobot* target = AddRobot({50, 5, 0}, 3);
    owner->lockTarget = target;
    MagicCircle* circle = Circle(owner);
    circle->Update();
    EXPECT_EQ(circle->target, target);
    const Vec3 axis = plat::math::RowVec3(circle->quad.world, 2);
    EXPECT_NEAR(std::acos(-axis.y) * plat::math::kRadToDeg, 0.3f, 1e-2f);
    for (int i = 1; i < 300; ++i)
        circle->Update();
    EXPECT_EQ(SmallStreams(scene->attackObjects), 0) << "nothing while it grows";
    std::set<uint32_t> seen;
    for (int i = 300; i < 400; ++i) {
        circle->Update();
        const Vec3 centre = circle->Position();
        const Vec3 right = plat::math::RowVec3(circle->quad.world, 0);
        const Vec3 up = plat::math::RowVec3(circle->quad.world, 1);
        for (const MissilePod* p : AllOf<MissilePod>(scene->attackObjects)) {
            if (p->segmentCount != 1 || !seen.insert(p->id).second)
                continue;
            const Vec3 off = p->trail.Position() - centre;
            EXPECT_GE(plat::math::Dot(off, right), -1e-4f);
            EXPECT_LE(plat::math::Dot(off, right), 3 * 0.707f + 1e-4f);
            EXPECT_GE(plat::math::Dot(off, up), -1e-4f);
            EXPECT_LE(plat::math::Dot(off, up), 3 * 0.707f + 1e-4f);
            EXPECT_EQ(plat::math::RowVec3(p->trail.world, 2).y, plat::math::RowVec3(circle->quad.world, 2).y)
                << "the circle's orientation";
            EXPECT_EQ(p->owner, owner);
            EXPECT_EQ(p->target, target);
            EXPECT_EQ(p->team, 2);
            EXPECT_EQ(p->lifetime, 30);
            EXPECT_EQ(p->halfWidth, 0.5f);
            EXPECT_EQ(p->ribbonScale, 2.0f);
            EXPECT_EQ(p->turnRate, 0);
        }
    }
    EXPECT_EQ(SmallStreams(scene->attackObjects), 10);
}

// Which frames launch a large stream follows the battle draws: one a frame, two more on every tenth count.
TEST_F(MagicCircles, LargeStreamsFollowTheDrawsInTheirOrder) {
    int expectedLarge = 0;
    uint32_t seed = 1;
    for (; seed < 50 && expectedLarge == 0; ++seed) {
        RandomSeed(seed);
        expectedLarge = 0;
        for (int32_t count = 300; count < 1700; ++count) {
            expectedLarge += RandomNext() % 1000 == 0 ? 1 : 0;
            if (count % 10 == 0) {
                RandomNext();
                RandomNext();
            }
        }
    }
    ASSERT_GT(expectedLarge, 0);
    TestRobot* owner = AddRobot({0, 0, 0}, 2);
    TestRobot* target = AddRobot({50, 5, 0}, 3);
    MagicCircle* circle = Circle(owner, target);
    circle->frameCount = 300;
    RandomSeed(seed - 1);
    for (int i = 0; i < 1400; ++i)
        circle->Update();
    int large = 0;
    for (const MissilePod* p : AllOf<MissilePod>(scene->attackObjects)) {
        if (p->segmentCount != 200)
            continue;
        ++large;
        EXPECT_EQ(p->halfWidth, 1.0f);
        EXPECT_EQ(p->damage, 20);
        EXPECT_EQ(p->lifetime, 80);
    }
    EXPECT_EQ(large, expectedLarge);
    EXPECT_EQ(SmallStreams(scene->attackObjects), 140);
}

// A circle whose owner goes down, gets up or dies fades out over 200 frames and fires nothing more.
TEST_F(MagicCircles, FadeOutWhenTheOwnerIsDown) {
    struct Case {
        std::string name;
        uint8_t state;
        int32_t life;
        bool fades;
    };
    const Case cases[] = {
        {"Down", 3, kLifeAlive, true},
        {"GettingUp", 6, kLifeAlive, true},
        {"Dead", 0, kLifeDying, true},
        {"Standing", 2, kLifeAlive, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        scene->combatants.Reset();
        TestRobot* owner = AddRobot({0, 0, 0}, 2);
        TestRobot* target = AddRobot({50, 5, 0}, 3);
        MagicCircle* circle = Circle(owner, target);
        for (int i = 0; i < 400; ++i)
            circle->Update();
        const int streams = CountOf<MissilePod>(scene->attackObjects);
        owner->stateCode = c.state;
        owner->lifeState = c.life;
        int updates = 0;
        int32_t result = 0;
        while (result == 0 && updates < 2000) {
            result = circle->Update();
            ++updates;
        }
        if (c.fades) {
            EXPECT_EQ(updates, 201);
            EXPECT_EQ(circle->owner, nullptr);
            EXPECT_EQ(circle->target, nullptr);
            EXPECT_EQ(CountOf<MissilePod>(scene->attackObjects), streams);
            EXPECT_EQ(circle->quad.Alpha(), 0);
        } else {
            EXPECT_EQ(updates, 1901 - 400);
        }
    }
}

TEST_F(MagicCircles, WithoutATargetSpinAndPulseButNeverFire) {
    TestRobot* owner = AddRobot({0, 0, 0}, 2);
    MagicCircle* circle = Circle(owner);
    const uint64_t draws = RandomNextDraws();
    for (int i = 0; i < 1000; ++i)
        circle->Update();
    EXPECT_EQ(CountOf<MissilePod>(scene->attackObjects), 0);
    EXPECT_EQ(RandomNextDraws(), draws);
    EXPECT_GT(circle->quad.Alpha(), 49);
    EXPECT_LT(circle->quad.Alpha(), 121);
}

} // namespace
} // namespace shotstest
