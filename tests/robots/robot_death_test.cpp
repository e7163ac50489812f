// The death sequence frame by frame: smoke on every third of the first thirty frames, the explosion on the 31st,
// the wreck from the 32nd; what it draws, the camera shake by distance, and the kill that starts it.
#include "robot_world.h"

#include "support/random_draws.h"

#include "client/world/effects/effects_explosions.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

#include <string>

namespace robottest {
namespace {

using plat::math::Vec3;

// Running totals of the effects by kind; the defaulted equality lets the timeline test compare all
// four counts in one check on each frame.
struct Tally {
    int flipbook = 0, growingCore = 0, growingFlying = 0, big = 0;
    bool operator==(const Tally&) const = default;
};

// Walks the list up to its end marker and sorts each object by its dynamic type. GrowingExplosion
// covers two groups, so its key splits them: 4 counts as the core, anything else as flying.
// Objects of other types are left out of the tally.
Tally Count(WorldObjectList& effects) {
    Tally t;
    for (WorldObject* o = effects.First(); !effects.IsEnd(o); o = o->next) {
        if (dynamic_cast<FlipbookExplosion*>(o))
            ++t.flipbook;
        else if (dynamic_cast<GrowingExplosion*>(o))
            ++(o->key == 4 ? t.growingCore : t.growingFlying);
        else if (dynamic_cast<BigExplosion*>(o))
            ++t.big;
    }
    return t;
}

class RobotDeath : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ScriptStillMotions();
        r = Spawn(1500, 0, 1500);
        Frames(2);
    }
    Robot* r = nullptr;
};

TEST_F(RobotDeath, TheTimelineRunsFromSmokeToExplosionToWreck) {
    r->hp = 10;
    // Set to 1 beforehand, so that the zero expected on each frame below shows a real change.
    r->active = 1;
    // Damage equal to the remaining hp brings it to exactly 0, which is already enough to start
    // dying.
    r->ApplyDamage(10, 0.4f, 5, nullptr);
    ASSERT_EQ(r->lifeState, kLifeDying);
    EXPECT_EQ(r->wreckFrames, 0);
    // Cumulative: only the robot is updated in this loop, not the effects, so earlier puffs stay
    // in the list and are counted again on each frame.
    Tally total;
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE(n);
        // Made anew on each pass, so it counts the draws of this one update: 6 for a puff, 99 for
        // the explosion, otherwise 0.
        testsupport::RandomDrawCounter draws;
        EXPECT_EQ(r->Update(), 0);
        // True for n = 3, 6, ... 30, which gives the ten puffs checked at the end; 31 is not a
        // multiple of 3, so the explosion adds no puff.
        const bool smoke = n <= 30 && n % 3 == 0;
        total.flipbook += smoke ? 1 : 0;
        if (n == 31) {
            total.growingCore = 3;
            total.growingFlying = 10;
            total.big = 10;
        }
        EXPECT_EQ(Count(scene->effects), total);
        EXPECT_EQ(draws.Draws(), smoke ? 6u : n == 31 ? 99u : 0u);
        EXPECT_EQ(r->active, 0);
        EXPECT_EQ(r->lifeState, n < 32 ? kLifeDying : kLifeWreck);
        EXPECT_EQ(r->wreckFrames, n < 32 ? n : 0);
    }
    EXPECT_EQ(total.flipbook, 10);
}

// The puffs rise from the lower body within 0.4 on each axis; the explosion's fire balls lie within their box
// about it and the big ones start five times their velocity out.
TEST_F(RobotDeath, EffectsGatherAroundTheLowerBody) {
    const plat::math::Matrix body = r->lowerBodyNode->world;
    const Vec3 b{body.m[3][0], body.m[3][1], body.m[3][2]};
    r->Die();
    // Calling the sequence directly leaves the effects themselves without an update, so they are
    // measured where they were launched.
    for (int n = 0; n < 31; ++n)
        r->UpdateDestruction();
    int seen = 0;
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next) {
        const Effect* e = static_cast<Effect*>(o);
        const Vec3 d = e->Position() - b;
        if (const FlipbookExplosion* f = dynamic_cast<const FlipbookExplosion*>(e)) {
            EXPECT_LE(std::abs(d.x), 0.4f);
            EXPECT_LE(std::abs(d.y), 0.4f);
            EXPECT_LE(std::abs(d.z), 0.4f);
            EXPECT_LE(std::abs(f->velocity.y), 0.01f);
            EXPECT_EQ(f->launchSize, 5.0f);
        } else if (const GrowingExplosion* g = dynamic_cast<const GrowingExplosion*>(e)) {
            EXPECT_LE(std::abs(d.x), 3.0f);
            EXPECT_GE(d.y, -1.0f);
            EXPECT_LE(d.y, 3.0f);
            EXPECT_EQ(g->launchSize, o->key == 4 ? 10.0f : 4.0f);
        } else if (const BigExplosion* x = dynamic_cast<const BigExplosion*>(e)) {
            EXPECT_NEAR(d.x, x->velocity.x * 5, 1e-3f);
            EXPECT_NEAR(d.y, x->velocity.y * 5, 1e-3f);
            EXPECT_GE(x->velocity.y, 0.0f);
            EXPECT_EQ(x->count, 200);
        }
        ++seen;
    }
    // Ten puffs plus the explosion's 3 core, 10 flying and 10 big. Every object in the list is
    // counted, so one of an unexpected type would break the sum.
    EXPECT_EQ(seen, 10 + 23);
}

TEST_F(RobotDeath, TheExplosionShakesTheCameraWithinThirtyUnits) {
    struct Case {
        float distance;
        int32_t before, after;
    };
    // The results fit 1.5 for each unit short of 30, truncated: at 20 units 10 * 1.5 = 15, at 29
    // units 1.5 becomes 1. The second case shows that a stronger shake already running, 40 against
    // 30, is neither lowered nor added to.
    const Case cases[] = {{10, 0, 30}, {10, 40, 40}, {20, 0, 15}, {29, 0, 1}, {30, 0, 0}, {31, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // A new robot for each case, since the sequence has to start from its first frame.
        Robot* dying = Spawn(1500, 0, 1500);
        dying->Die();
        const Vec3 at = dying->Position();
        scene->camera.world = plat::math::MatrixTranslation(at.x + c.distance, at.y, at.z);
        scene->cameraShake = c.before;
        for (int n = 0; n < 30; ++n)
            dying->UpdateDestruction();
        EXPECT_EQ(scene->cameraShake, c.before) << "the smoke does not shake";
        dying->UpdateDestruction();
        EXPECT_EQ(scene->cameraShake, c.after);
    }
}

// The wreck's controls are let go: neutral direction, no buttons, no hold counted.
TEST_F(RobotDeath, TheWreckLetsGoOfItsControls) {
    r->Die();
    // Set after the death has begun, so the values checked below can only have been cleared by the
    // sequence.
    r->input.direction = 8;
    r->input.buttons[kButtonShot - 1] = 1;
    r->holdFrames[kButtonShot - 1] = 40;
    // Up to and including the explosion the hold count stays at 40; the 32nd call, which makes the
    // wreck, clears it.
    for (int n = 0; n < 31; ++n)
        r->UpdateDestruction();
    EXPECT_EQ(r->holdFrames[kButtonShot - 1], 40);
    r->UpdateDestruction();
    EXPECT_EQ(r->input.direction, 5);
    EXPECT_EQ(r->input.buttons[kButtonShot - 1], 0);
    EXPECT_EQ(r->holdFrames[kButtonShot - 1], 0);
    EXPECT_EQ(r->lifeState, kLifeWreck);
}

} // namespace
} // namespace robottest
