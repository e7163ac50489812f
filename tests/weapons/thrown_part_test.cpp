// The thrown part: what turns it back (its lifetime, the map, a shield; not a robot it hits), its flight home and
// dock, its end when its owner dies on the way back, and the spinning pose its body is drawn at.
#include "weapons_fixture.h"

#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/sprite_streaks.h"
#include "client/world/units/thrown_part.h"

namespace weaponstest {
namespace {

// Passed as the last word of the throw and used again by Part(), so the tests watch the same node
// that the throw hides.
constexpr int kThrownPoint = 12;

class ThrownParts : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        owner = Shooter("KD-08_2", {100, 0, 100});
        Frames(2);
        // Cleared after the two frames have run, so the throw starts with no locked target.
        owner->lockTarget = nullptr;
    }
    // Thrown level from chest height straight ahead, well clear of the ground.
    ThrownPart* Throw() {
        PlacePoint(owner, 0, owner->Position() + Vec3{0, 2, 1});
        Fire(owner, 29, Words({0, 10, 0, kThrownPoint}));
        const std::vector<ThrownPart*> all = AllOf<ThrownPart>(scene->attackObjects);
        return all.empty() ? nullptr : all[0];
    }
    ModelNode* Part() { return owner->weaponPoints[kThrownPoint]; }
    // Compares addresses only and never reads through o, so a test may pass a pointer to a part
    // that has already been deleted. An object still in the list but marked removed counts as
    // gone.
    bool Exists(const WorldObject* o) {
        for (WorldObject* w = scene->attackObjects.First(); !scene->attackObjects.IsEnd(w); w = w->next)
            if (w == o && !w->removed)
                return true;
        return false;
    }
    Robot* owner = nullptr;
};

TEST_F(ThrownParts, ThePartTurnsBackWhenItsLifetimeRunsOut) {
    ThrownPart* p = Throw();
    ASSERT_TRUE(p);
    EXPECT_EQ(Part()->hidden, 1);
    // The turn comes on exactly the 30th frame: 29 frames still leave the part flying out, and one
    // more sends it back.
    Frames(29);
    EXPECT_EQ(p->state, kThrowOut);
    Frame();
    EXPECT_EQ(p->state, kThrowBack);
}

TEST_F(ThrownParts, AHitRobotLetsItFlyOnWhileTheMapOrAShieldTurnsItBack) {
    struct Case {
        const char* what;
        int sparks;
        int curls;
        ThrownPartState after;
    };
    const Case cases[] = {{"robot", 40, 0, kThrowOut}, {"map", 40, 0, kThrowBack}, {"shield", 0, 5, kThrowBack}};
    for (const Case& c : cases) {
        ClearWorld();
        // The throw of the case before left its part hidden, so every point that has a node is
        // shown again and each case starts alike.
        for (ModelNode* n : owner->weaponPoints)
            if (n)
                n->SetHidden(0);
        ThrownPart* p = Throw();
        ASSERT_TRUE(p);
        Frames(3);
        const Vec3 at = At(p->trail.world);
        const Mat4 shield = plat::math::MatrixTranslation(at.x, at.y, at.z + 1);
        // The first letter of the case name picks the callback, so a new case needs its own
        // initial or it falls through to the shield.
        if (c.what[0] == 'r')
            p->OnHitRobot(at, p->trail.FirstPoint(), nullptr);
        else if (c.what[0] == 'm')
            p->OnHitMap(at, p->trail.FirstPoint());
        else
            p->OnBlocked(at, p->trail.FirstPoint(), nullptr, &shield);
        EXPECT_EQ(p->state, c.after) << c.what;
        EXPECT_EQ(CountOf<Spark>(scene->effects), c.sparks) << c.what;
        EXPECT_EQ(CountOf<CurlStreak>(scene->attackObjects), c.curls) << c.what;
        EXPECT_EQ(CountOf<HitFlash>(scene->effects), 1) << c.what;
    }
}

TEST_F(ThrownParts, ThePartFliesHomeDocksAndShowsOnTheRobotAgain) {
    ThrownPart* p = Throw();
    ASSERT_TRUE(p);
    int frames = 0;
    // The 400-frame limit keeps a part that never docks from hanging the test; the assertion on
    // the state then fails instead.
    while (p->state != kThrowDock && frames++ < 400)
        Frame();
    ASSERT_EQ(p->state, kThrowDock);
    EXPECT_LT(plat::math::Length(p->anchor - At(*owner->TargetMatrix())), 1.0f);
    EXPECT_EQ(Part()->hidden, 1);
    // 20 steps of 0.05 take the blend just past 1; the part ends the frame after.
    Frames(19);
    // After 19 steps the blend is about 0.95, so the part still holds its owner.
    EXPECT_EQ(p->owner, owner);
    Frame();
    EXPECT_TRUE(Exists(p));
    // The owner is let go one frame before the object leaves the list, so code that reads a listed
    // part must expect a null owner.
    EXPECT_EQ(p->owner, nullptr);
    Frame();
    EXPECT_FALSE(Exists(p));
    EXPECT_EQ(Part()->hidden, 0);
}

TEST_F(ThrownParts, ThePartEndsAtOnceWhenItsOwnerDiesOnTheWayBack) {
    ThrownPart* p = Throw();
    ASSERT_TRUE(p);
    // One frame past the turn at 30, so the owner dies while the part is already flying home.
    Frames(31);
    ASSERT_EQ(p->state, kThrowBack);
    owner->lifeState = kLifeDying;
    Frame();
    EXPECT_FALSE(Exists(p));
    EXPECT_EQ(Part()->hidden, 0);
}

TEST_F(ThrownParts, ThePartSpinsWhileItsRibbonFliesStraight) {
    ThrownPart* p = Throw();
    ASSERT_TRUE(p);
    const Vec3 upBefore = plat::math::RowVec3(p->spin.world, 1);
    const Vec3 forwardBefore = Forward(p->trail.world);
    Frame();
    const Vec3 upAfter = plat::math::RowVec3(p->spin.world, 1);
    // The angle between the up rows before and after one frame. Rounding can push the dot product
    // slightly past 1, where acos gives NaN, hence the clamp.
    const float turned =
        std::acos(
            std::clamp(plat::math::Dot(plat::math::Normalize(upBefore), plat::math::Normalize(upAfter)), -1.0f, 1.0f)) *
        plat::math::kRadToDeg;
    EXPECT_NEAR(turned, 20.0f, 0.01f);
    // A cosine of 0.9999 allows under one degree of drift, far less than the 20 degrees the body
    // turns.
    EXPECT_GT(plat::math::Dot(Forward(p->trail.world), forwardBefore), 0.9999f);
    EXPECT_EQ(plat::math::Length(At(p->spin.world) - At(p->trail.world)), 0) << "the body flies with the ribbon";
}

} // namespace
} // namespace weaponstest
