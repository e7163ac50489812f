// Continuous beams: growth up to 200 points, the cut back to a wall and the regrowth after the pause, the owner's
// hit ending the beam, the flicker and the fade, the curling beam's bend and stretched last segment, blocks and
// reflections.
#include "shots_fixture.h"

#include "client/world/shots/continuous_beams.h"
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
T* FireBeam(BattleScene& s, const Matrix& start, int32_t maxPoints = 200, int32_t reHit = 10, int32_t lifetime = 1000,
            Combatant* owner = nullptr, int32_t endWithOwnerHit = 0, float halfWidth = 0.5f) {
    T* beam = s.attackObjects.Create<T>(1);
    beam->Launch(start, halfWidth, maxPoints, 1.0f, 0, 1, nullptr, kWhite, owner, nullptr, 10, 5, 0.1f, 2, reHit, 200,
                 1, lifetime, endWithOwnerHit);
    return beam;
}

Matrix FacingX(const Vec3& at) {
    return plat::math::MatrixRotationY(90 * plat::math::kDegToRad) * At(at);
}

class ContinuousBeams : public ShotTest {};

// The head advances while the ribbon has fewer than 200 points: a beam whose ribbon holds 200 stops there, one
// whose ribbon holds 199 never stops, dropping its oldest points.
TEST_F(ContinuousBeams, TheHeadAdvancesWhileTheRibbonHasFewerThan200Points) {
    struct Case {
        int32_t maxPoints;
        float headZ;
        int32_t count;
    };
    for (const Case c : {Case{200, 199, 200}, Case{199, 250, 199}}) {
        SCOPED_TRACE(c.maxPoints);
        ClearWorld();
        ContinuousBeam* beam = FireBeam<ContinuousBeam>(*scene, At({0, 0, 0}), c.maxPoints);
        for (int i = 0; i < 250; ++i)
            beam->Update();
        EXPECT_EQ(beam->trail.Position().z, c.headZ);
        EXPECT_EQ(beam->trail.count, c.count);
        EXPECT_EQ(beam->trail.FirstPoint()->position.z, c.headZ);
    }
}

class BeamAgainstWall : public WallTest {};

// Fired at the wall from 5 units before it: the newest segment crosses it on the 6th frame; the beam is cut back
// to the contact node, waits its re-hit frames, adds a point at the head and hits again.
TEST_F(BeamAgainstWall, IsCutBackWaitsItsReHitFramesAndHitsAgain) {
    struct Case {
        int32_t reHit;
        std::vector<int> hitFrames;
    };
    for (const Case& c : {Case{10, {6, 16, 26}}, Case{3, {6, 9, 12, 15, 18, 21, 24, 27, 30}}}) {
        SCOPED_TRACE(c.reHit);
        ClearWorld();
        ContinuousBeam* beam = FireBeam<ContinuousBeam>(*scene, FacingX(At(5, 5, 15)), 200, c.reHit);
        std::vector<int> hits;
        for (int frame = 1; frame <= 30; ++frame) {
            Frame();
            if (beam->pauseFrames == c.reHit)
                hits.push_back(frame);
        }
        EXPECT_EQ(hits, c.hitFrames);
        // The ribbon ends before the wall; the head waits on the erased node's place.
        EXPECT_EQ(beam->trail.FirstPoint()->position.x, origin.x + 10);
        EXPECT_EQ(beam->trail.Position().x, origin.x + 11);
        EXPECT_EQ(beam->trail.count, 6);
        EXPECT_EQ(CountOf<Spark>(scene->effects) % 10, 0);
        EXPECT_GE(CountOf<HitFlash>(scene->effects), 1);
    }
}

TEST_F(ContinuousBeams, TheOwnersHitEndsTheBeamOnlyWithTheFlag) {
    struct Case {
        std::string name;
        int32_t flag;
        uint8_t ownerState;
        bool ends;
    };
    const Case cases[] = {
        {"HitReaction", 1, 3, true},
        {"WithoutTheFlag", 0, 3, false},
        {"AnotherState", 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRobot* owner = AddRobot({0, 0, -1}, 1);
        owner->stateCode = c.ownerState;
        ContinuousBeam* beam = FireBeam<ContinuousBeam>(*scene, At({0, 0, 0}), 200, 10, 1000, owner, c.flag);
        beam->Update();
        EXPECT_EQ(beam->collideFlags, c.ends ? 0 : 7);
        EXPECT_EQ(beam->lifetime, c.ends ? -1 : 999);
        EXPECT_EQ(beam->trail.count, c.ends ? 1 : 2) << "no point once ended";
    }
}

// The width flickers between 0.7 and 1.0 of the base: the beam by 15% of it a frame, the curling beam by 0.04.
// Fading, the beam stops hurting and narrows by 5% of the base a frame; the curling beam narrows by 0.01 and
// still hurts.
TEST_F(ContinuousBeams, TheWidthFlickersAndFadesRelativeToTheBase) {
    struct Case {
        std::string name;
        bool curling;
        float flickerStep;
        float fadeStep;
        int32_t fadingFlags;
    };
    for (const Case& c : {Case{"Beam", false, 0.075f, 0.025f, 0}, Case{"CurlingBeam", true, 0.04f, 0.01f, 7}}) {
        SCOPED_TRACE(c.name);
        ContinuousBeam* beam = c.curling ? FireBeam<ContinuousBeam2>(*scene, At({0, 0, 0}), 200, 10, 20)
                                         : FireBeam<ContinuousBeam>(*scene, At({0, 0, 0}), 200, 10, 20);
        EXPECT_EQ(beam->baseHalfWidth, 0.5f);
        int drops = 0;
        for (int i = 0; i < 19; ++i) {
            const float before = beam->halfWidth;
            beam->Update();
            if (beam->halfWidth < before) {
                ++drops;
                EXPECT_NEAR(beam->halfWidth, 0.35f, 1e-6f);
            } else {
                EXPECT_NEAR(beam->halfWidth - before, c.flickerStep, 1e-6f);
            }
            EXPECT_LE(beam->halfWidth, 0.5f + 1e-6f);
        }
        EXPECT_GE(drops, 3);
        const float alive = beam->halfWidth;
        const int32_t points = beam->trail.count;
        beam->Update();
        EXPECT_NEAR(beam->halfWidth, alive - c.fadeStep, 1e-6f);
        EXPECT_EQ(beam->collideFlags, c.fadingFlags);
        EXPECT_EQ(beam->trail.count, points);
        int updates = 1;
        while (beam->Update() == 0 && updates < 100)
            ++updates;
        EXPECT_LT(beam->halfWidth, 0.01f);
        EXPECT_EQ(updates + 1, int((alive - 0.01f) / c.fadeStep) + 1) << "fading updates until below 0.01";
    }
}

// The first 7 points bend by 5 degrees each; from then on the ribbon keeps 7 points and its newest one rides on
// the head, which still homes and advances.
TEST_F(ContinuousBeams, ACurlingBeamBendsItsFirstSevenPointsThenStretchesTheLast) {
    ContinuousBeam2* beam = FireBeam<ContinuousBeam2>(*scene, At({0, 0, 0}));
    for (int i = 0; i < 30; ++i) {
        beam->Update();
        EXPECT_EQ(beam->trail.count, std::min(i + 2, 7)) << i;
        EXPECT_EQ(beam->trail.FirstPoint()->position.z, beam->trail.Position().z);
    }
    const Vec3 forward = plat::math::RowVec3(beam->trail.world, 2);
    EXPECT_NEAR(std::acos(forward.z) * plat::math::kRadToDeg, 30.0f, 1e-3f) << "turned in each of six updates";
    const std::vector<Vec3> points = TrailPoints(beam->trail);
    // The segments from the launch point: 0, 5, 10 ... 20 degrees down from the launch direction (the newest one
    // is stretched to the head).
    for (size_t k = 6; k >= 2; --k) {
        const Vec3 d = plat::math::Normalize(points[k - 1] - points[k]);
        EXPECT_NEAR(std::acos(d.z) * plat::math::kRadToDeg, 5.0f * float(6 - k), 1e-3f) << k;
    }
}

TEST_F(ContinuousBeams, WithoutANodeAnImpactDoesNothing) {
    ContinuousBeam* beam = FireBeam<ContinuousBeam>(*scene, At({0, 0, 0}));
    beam->Update();
    TestRobot* robot = AddRobot({0, 0, 5}, 2);
    beam->OnHitMap({0, 0, 1}, nullptr);
    beam->OnBlocked({0, 0, 1}, nullptr, robot, &robot->shield);
    beam->OnReflected({0, 0, 1}, nullptr, robot);
    EXPECT_EQ(beam->pauseFrames, 0);
    EXPECT_EQ(beam->team, 1);
    EXPECT_EQ(beam->trail.Position().z, 1);
    EXPECT_EQ(scene->effects.Count(), 0);
    EXPECT_EQ(CountOf<CurlStreak>(scene->attackObjects), 0);
}

// A block cuts the beam back to the contact node and holds it there like a wall, with curls off the shield.
TEST_F(ContinuousBeams, ABlockCutsBackAndHoldsWithCurlsOffTheShield) {
    for (const bool curling : {false, true}) {
        SCOPED_TRACE(curling);
        ClearWorld();
        ContinuousBeam* beam = curling ? FireBeam<ContinuousBeam2>(*scene, At({0, 0, 0}), 200, 12)
                                       : FireBeam<ContinuousBeam>(*scene, At({0, 0, 0}), 200, 12);
        for (int i = 0; i < 5; ++i)
            beam->Update();
        TrailPoint* node = beam->trail.FirstPoint()->next->next;
        const Vec3 contact = node->position;
        TestRobot* robot = AddRobot({0, 0, 6}, 2);
        beam->OnBlocked(plat::math::RowVec3(robot->shield, 3), node, robot, &robot->shield);
        EXPECT_EQ(node->cutMark, kCutNewerAndStop);
        EXPECT_EQ(beam->trail.Position().z, contact.z);
        EXPECT_EQ(beam->pauseFrames, 12);
        EXPECT_EQ(CountOf<CurlStreak>(scene->attackObjects), 10);
        EXPECT_EQ(CountOf<FallingSpark>(scene->effects), 2);
        EXPECT_EQ(CountOf<HitFlash>(scene->effects), 1);
        beam->Collide();
        EXPECT_EQ(beam->trail.count, 6 - 3);
    }
}

// A reflecting unit bends the beam: the contact node and every newer point go, two points are put in at the
// reflection point, and the head grows from there toward the unit's target (or straight back); the team becomes
// the unit's, owner and target stay.
TEST_F(ContinuousBeams, AReflectionBendsTheBeamAtTheReflectionPoint) {
    for (const bool aims : {false, true}) {
        SCOPED_TRACE(aims);
        ClearWorld();
        scene->combatants.Reset();
        TestRobot* owner = AddRobot({0, 0, -3}, 1);
        TestRobot* reflector = AddRobot({0, 0, 8}, 2);
        TestRobot* aimedAt = AddRobot({20, 0, 7.5f}, 1);
        if (aims)
            reflector->lockTarget = aimedAt;
        ContinuousBeam* beam = FireBeam<ContinuousBeam>(*scene, At({0, 0, 0}), 200, 10, 1000, owner);
        for (int i = 0; i < 8; ++i)
            beam->Update();
        beam->pauseFrames = 4;
        TrailPoint* node = beam->trail.FirstPoint()->next; // the point at z = 7
        const Vec3 bend{0, 0, 7.5f};
        beam->OnReflected(bend, node, reflector);
        EXPECT_EQ(beam->team, 2);
        EXPECT_EQ(beam->owner, owner);
        EXPECT_EQ(beam->pauseFrames, 0);
        EXPECT_EQ(beam->trail.Position().z, 7.5f);
        beam->Collide();
        std::vector<Vec3> points = TrailPoints(beam->trail);
        ASSERT_EQ(points.size(), 9u);
        EXPECT_EQ(points[0].z, 7.5f);
        EXPECT_EQ(points[1].z, 7.5f);
        EXPECT_EQ(points[2].z, 6);
        beam->Update();
        const Vec3 head = beam->trail.FirstPoint()->position;
        EXPECT_NEAR(head.x, aims ? 1 : 0, 1e-5f);
        EXPECT_NEAR(head.z, aims ? 7.5f : 6.5f, 1e-5f);
    }
}

} // namespace
} // namespace shotstest
