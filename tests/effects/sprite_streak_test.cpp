// Curling and drifting streaks: their turns, their full-width frames and narrowing, the jittered points of a
// drifting streak and their end.
#include "effects_fixture.h"

#include "client/world/effects/sprite_streaks.h"
#include "platform/math/vector.h"

#include <cmath>

namespace effectstest {
namespace {

class SpriteStreaks : public EffectsTest {};

// The angle without its sign. The dot product of two unit vectors can round to just above 1, where
// acos gives NaN, hence the min.
float DegreesBetween(const Vec3& a, const Vec3& b) {
    return std::acos(std::min(1.0f, plat::math::Dot(plat::math::Normalize(a), plat::math::Normalize(b)))) *
           plat::math::kRadToDeg;
}

// Turns about the own x axis: tight for the first six updates (8 degrees curling, 5 for a hit's sparks), then 2.
TEST_F(SpriteStreaks, CurlsTurnTightlyForSixUpdatesThenEase) {
    struct Case {
        bool spark;
        float first;
    };
    for (const Case c : {Case{false, 8}, Case{true, 5}}) {
        SCOPED_TRACE(c.spark ? "SparkStreak" : "CurlStreak");
        // Both kinds are driven through a CurlStreak pointer, so the same checks run on the spark
        // variant and only the expected numbers differ.
        CurlStreak* s =
            c.spark ? scene->attackObjects.Create<SparkStreak>(1) : scene->attackObjects.Create<CurlStreak>(1);
        s->Launch(Matrix(), 0.2f, 30, 0.5f, 1, &picture, 0xFFFFFFFFu);
        EXPECT_EQ(s->Kind(), kKindSprite);
        for (int n = 1; n <= 8; ++n) {
            // Row 2 of the world matrix is the streak's own z axis. A turn about x swings it in
            // the y-z plane, so the angle between two updates is the turn, and x stays 0.
            const Vec3 before = plat::math::RowVec3(s->trail.world, 2);
            s->Update();
            const Vec3 after = plat::math::RowVec3(s->trail.world, 2);
            EXPECT_NEAR(DegreesBetween(before, after), n <= 6 ? c.first : 2, 1e-3f) << "update " << n;
            EXPECT_NEAR(after.x, 0, 1e-6f) << "a turn about its own x axis";
        }
        // frames counts up here, one for each update. The trail holds one point more, the one it
        // has from the launch.
        EXPECT_EQ(s->frames, 8);
        EXPECT_EQ(s->trail.count, 9);
    }
}

TEST_F(SpriteStreaks, CurlsKeepTheirWidthForEightUpdatesThenNarrowAway) {
    struct Case {
        bool spark;
        float halfWidth, step;
        int lastUpdate;
    };
    // Narrowed from the 9th update on; removed in the update that leaves it narrower than one step.
    for (const Case c : {Case{false, 0.05f, 0.01f, 13}, Case{true, 0.05f, 0.005f, 18}}) {
        SCOPED_TRACE(c.spark ? "SparkStreak" : "CurlStreak");
        CurlStreak* s =
            c.spark ? scene->attackObjects.Create<SparkStreak>(1) : scene->attackObjects.Create<CurlStreak>(1);
        s->Launch(Matrix(), c.halfWidth, 30, 0.5f, 1, &picture, 0xFFFFFFFFu);
        for (int n = 1; n <= 8; ++n)
            ASSERT_EQ(s->Update(), 0);
        EXPECT_EQ(s->halfWidth, c.halfWidth);
        // Follows the width by the same repeated subtraction, so it gathers the same rounding and
        // can be compared exactly.
        float expect = c.halfWidth;
        int n = 8;
        int32_t result = 0;
        // The bound of 100 ends the loop when a streak never reports its removal; the check of n
        // then fails instead of the test hanging.
        while (result == 0 && n < 100) {
            result = s->Update();
            ++n;
            expect -= c.step;
            EXPECT_EQ(s->halfWidth, expect) << "update " << n;
            EXPECT_EQ(result, expect < c.step ? 1 : 0) << "update " << n;
        }
        EXPECT_EQ(n, c.lastUpdate);
    }
}

TEST_F(SpriteStreaks, DriftAddsJitteredPointsWhileItHasFramesThenNarrowsByATenth) {
    DriftStreak* s = scene->attackObjects.Create<DriftStreak>(1);
    const Matrix start = plat::math::MatrixTranslation(1, 2, 3);
    // Starts at (1, 2, 3) and drifts 1 along z for each update, with a spread of 0.3 and 5 frames.
    // The half width of 0.2 also sets the narrowing step.
    s->Launch(start, 0.2f, 30, 99, 1, &picture, 0xFFFFFFFFu, {0, 0, 1}, 0.3f, 5);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(s->Update(), 0);
        // The newest point carries the jitter, while the trail's own position stays on the
        // straight path, so jitter does not add up from point to point.
        const Vec3 p = s->trail.FirstPoint()->position;
        EXPECT_EQ(s->trail.Position().z, 3 + float(n));
        EXPECT_LE(std::abs(p.x - 1), 0.3f);
        EXPECT_LE(std::abs(p.y - 2), 0.3f);
        EXPECT_EQ(p.z, 3 + float(n)) << "jitter across the path only (right and up)";
    }
    // One point from the launch and four from the updates: 5 frames give only four added points,
    // as the fifth update already narrows.
    EXPECT_EQ(s->trail.count, 5);
    int n = 4;
    int32_t result = 0;
    while (result == 0 && n < 100) {
        const float before = s->halfWidth;
        result = s->Update();
        ++n;
        // The step is a tenth of the launch width, 0.02, not of the current one. Ten equal steps
        // use it up, and 4 + 10 = 14.
        EXPECT_EQ(s->halfWidth, before - 0.1f * 0.2f);
        EXPECT_EQ(s->frames, 0);
        EXPECT_EQ(s->trail.count, 5) << "no point while narrowing";
    }
    EXPECT_EQ(n, 14) << "ten tenths of its width";
}

TEST_F(SpriteStreaks, ASpreadOfZeroGivesAStraightRibbon) {
    DriftStreak* s = scene->attackObjects.Create<DriftStreak>(1);
    // Ten frames outlast the nine updates, so none of them narrows. The drift gains 0.5 in x for
    // each 1 in z, which gives the line checked below.
    s->Launch(plat::math::MatrixTranslation(1, 2, 3), 0.2f, 30, 0, 1, &picture, 0xFFFFFFFFu, {0.5f, 0, 1}, 0, 10);
    for (int n = 0; n < 9; ++n)
        s->Update();
    for (const TrailPoint* p = s->trail.points.First(); !s->trail.points.IsEnd(p); p = p->next) {
        const float t = p->position.z - 3;
        EXPECT_FLOAT_EQ(p->position.x, 1 + 0.5f * t);
        EXPECT_EQ(p->position.y, 2);
    }
}

TEST_F(SpriteStreaks, StreaksNeverCollideNorCanBeHit) {
    CurlStreak* s = scene->attackObjects.Create<CurlStreak>(1);
    s->Launch(Matrix(), 0.2f, 30, 0.5f, 1, &picture, 0xFFFFFFFFu);
    s->Update();
    // The unit stands at the point the streak was launched from, so an empty touchedBy is not just
    // a matter of distance.
    StandIn* unit = AddUnit({0, 0, 0}, 1);
    scene->CollideWorldObjects();
    EXPECT_TRUE(unit->touchedBy.empty());
    EXPECT_EQ(s->HitByAttack(s), 0);
}

} // namespace
} // namespace effectstest
