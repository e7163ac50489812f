// The battle random draws each effect, streak and the impact burst takes, counted: every client must take the
// same number in the same order, so a draw added or lost anywhere breaks the lockstep.
#include "effects_fixture.h"

#include "support/random_draws.h"

#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/sprite_streaks.h"

#include <functional>
#include <string>

namespace effectstest {
namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
const Vec3 kAt{5, 5, 5};
const Vec3 kDrift{0, 0.01f, 0};
const Matrix kStill;

// One row of the table. act gets the scene and the fixture's picture, and draws is the exact total
// for the whole act, launch and updates together, so a draw that moves from launch to update
// leaves the number as it was.
struct DrawCase {
    std::string name;
    std::function<void(BattleScene&, Texture*)> act;
    uint64_t draws;
};

// Creates the effect in scene.effects. Streaks and attack objects go into scene.attackObjects
// instead, so the test has two lists to empty between cases.
template <class T> T* Make(BattleScene& s) {
    return s.effects.Create<T>(1);
}

// A plain attack object: the burst is the base class's.
class Shot : public AttackObject {};

// A row that expects 0 guards as much as the others: it fails as soon as a draw is added to a rule
// that has none.
std::vector<DrawCase> DrawCases() {
    // The burst's 300 is 40 sparks at six draws (240) plus 20 falling sparks at three (60). The
    // sixth draw of a spark is the one Spark::Launch takes itself, counted alone in the next row.
    // The flash adds none.
    return {
        {"ExplodeBurst", [](BattleScene& s, Texture*) { s.attackObjects.Create<Shot>(1)->Explode(kAt); }, 300},
        {"SparkLaunch",
         [](BattleScene& s, Texture* t) { Make<Spark>(s)->Launch(kAt, 0.05f, 1, kDrift, 1, t, kOpaque, 360); }, 1},
        {"SparkLaunchAndWholeLife",
         [](BattleScene& s, Texture* t) {
             // The total stays at the launch's single draw through 25 updates, so updating a spark
             // must not draw.
             Make<Spark>(s)->Launch(kAt, 0.05f, 1, kDrift, 1, t, kOpaque, 360);
             for (int n = 0; n < 25; ++n)
                 s.UpdateWorldObjects();
         },
         1},
        {"BigExplosionEvenCount",
         [](BattleScene& s, Texture*) {
             // With a count of 4, launch and first update take two draws together. The same act
             // with a count of 3 takes none, so the parity of the count decides.
             Make<BigExplosion>(s)->Launch(kAt, 1, kDrift, 0, nullptr, kOpaque, 4);
             s.UpdateWorldObjects();
         },
         2},
        {"BigExplosionOddCount",
         [](BattleScene& s, Texture*) {
             Make<BigExplosion>(s)->Launch(kAt, 1, kDrift, 0, nullptr, kOpaque, 3);
             s.UpdateWorldObjects();
         },
         0},
        {"BigExplosionCount4Whole",
         [](BattleScene& s, Texture*) {
             // Four draws over four updates fit a count going 4, 3, 2, 1 with two draws at each
             // even value and none at the odd ones.
             Make<BigExplosion>(s)->Launch(kAt, 1, kDrift, 0, nullptr, kOpaque, 4);
             for (int n = 0; n < 4; ++n)
                 s.UpdateWorldObjects();
         },
         4},
        {"DriftStreakJitteredPoint",
         [](BattleScene& s, Texture* t) {
             // With frames left the update adds a point, and its jitter takes two draws, one for
             // each direction across the path.
             s.attackObjects.Create<DriftStreak>(1)->Launch(kStill, 0.1f, 20, 0, 1, t, kOpaque, kDrift, 0.2f, 5);
             s.UpdateWorldObjects();
         },
         2},
        {"DriftStreakZeroSpreadStillDraws",
         [](BattleScene& s, Texture* t) {
             // A spread of 0 makes the jitter vanish but not its draws. Skipping them as a
             // shortcut would shift each later draw of the battle.
             s.attackObjects.Create<DriftStreak>(1)->Launch(kStill, 0.1f, 20, 0, 1, t, kOpaque, kDrift, 0, 5);
             s.UpdateWorldObjects();
         },
         2},
        {"DriftStreakNarrowing",
         [](BattleScene& s, Texture* t) {
             // A frame count of 1 is used up by the first update, which narrows the streak and
             // adds no point, so nothing is drawn.
             s.attackObjects.Create<DriftStreak>(1)->Launch(kStill, 0.1f, 20, 0, 1, t, kOpaque, kDrift, 0.2f, 1);
             s.UpdateWorldObjects();
         },
         0},
        {"CurlStreakWholeLife",
         [](BattleScene& s, Texture* t) {
             // At a half width of 0.05 a curling streak ends in its 13th update, so 20 updates
             // cover full width, narrowing and removal.
             s.attackObjects.Create<CurlStreak>(1)->Launch(kStill, 0.05f, 20, 0.3f, 1, t, kOpaque);
             for (int n = 0; n < 20; ++n)
                 s.UpdateWorldObjects();
         },
         0},
        {"EveryOtherEffectLaunchAndUpdate",
         [](BattleScene& s, Texture* t) {
             // These share one row because a total of 0 can only come from zero draws in each of
             // them. When it fails, the trace names this row and not the effect that drew.
             Make<Smoke>(s)->Launch(kAt, 1, kDrift, 0, t, kOpaque, -5, 0.01f);
             Make<ExhaustPuff>(s)->Launch(kAt, 1, kDrift, 0, t, kOpaque, -5);
             Make<HitFlash>(s)->Launch(kAt, 1, 1, t, kOpaque);
             Make<ExpandingRing>(s)->Launch(kAt, 1, 1, t, kOpaque);
             Make<OrientedRing>(s)->Launch2(kAt, 1, 1, t, kOpaque, {1, 0, 0});
             Make<ShockRing>(s)->Launch2(kAt, 1, kDrift, 1, t, kOpaque);
             Make<SmokeLine>(s)->Launch(kAt, 1, 2, {0, 1, 0}, 0, t, kOpaque);
             Make<MuzzleFlash>(s)->Launch(kAt, 0.1f, 0.1f, 1, 0, kDrift, 1, t, kOpaque, 200);
             Make<FallingSpark>(s)->Launch(kAt, 0.1f, 0.1f, 1, 0, kDrift, 1, t, kOpaque, 200);
             Make<BurnerFlame>(s)->Launch(kAt, 0.3f, 0.7f, 1, t, kOpaque, &kStill, 1, nullptr);
             Make<BurnerGlow>(s)->Launch(kAt, 0.3f, kDrift, 1, t, kOpaque, &kStill, 4, nullptr);
             Make<AttachedLight>(s)->Launch(kAt, 1, 1, t, kOpaque, 5, 0.02f, nullptr);
             Make<WingEffect>(s)->Launch(kStill, 1, 1, 1, t, kOpaque, nullptr, nullptr, 5);
             Make<BurstExplosion>(s)->Launch(kAt, 1, kDrift, 1, t, kOpaque);
             Make<GrowingExplosion>(s)->Launch(kAt, 1, kDrift, 1, t, kOpaque);
             Make<ExplosionDebris>(s)->Launch(kAt, 1, kDrift, 1, t, kOpaque);
             Make<FlipbookExplosion>(s)->Launch(kAt, 1, kDrift, 1, t, kOpaque);
             Make<Explosion>(s)->Launch2(kAt, 1, kDrift, 0, t, kOpaque, 18, 2.5f, 0.96f, 0);
             Make<BlastFlash>(s)->Launch(kAt, 1, 1, t, kOpaque, 0);
             for (int n = 0; n < 3; ++n)
                 s.UpdateWorldObjects();
         },
         0},
    };
}

class RandomDraws : public EffectsTest {};

TEST_F(RandomDraws, EachRuleTakesItsNumberOfDraws) {
    for (const DrawCase& c : DrawCases()) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before act runs, so the launch is counted and earlier cases
        // are not.
        testsupport::RandomDrawCounter counter;
        c.act(*scene, &picture);
        EXPECT_EQ(counter.Draws(), c.draws);
        // Leftovers would be updated by the next case and add their draws: the jittered streak
        // still has frames, and would turn the 2 of the zero spread case into 4.
        scene->effects.Reset();
        scene->attackObjects.Reset();
    }
}

// The burst makes what it says with the draws in their written order: each spark's velocity x, y, z, its length,
// its spin, then the spark's own turn; then each falling spark's x, y, z.
TEST_F(RandomDraws, ExplodeMakesAFlashFortySparksAndTwentyFallingSparksFromItsDraws) {
    // The same seed is set twice: once for the burst, and once to read the same sequence into r,
    // where r[i] is the draw the burst took at position i.
    RandomSeed(1234);
    scene->attackObjects.Create<Shot>(1)->Explode(kAt);
    EXPECT_EQ(Count<HitFlash>(scene->effects), 1);
    EXPECT_EQ(Count<Spark>(scene->effects), 40);
    EXPECT_EQ(Count<FallingSpark>(scene->effects), 20);

    RandomSeed(1234);
    // 300 is the burst's full number of draws, as in the table above.
    std::vector<float> r(300);
    for (float& f : r)
        f = RandomFraction();
    // Newest first in the list: the last falling spark made is the first one found.
    std::vector<Spark*> sparks;
    std::vector<FallingSpark*> falling;
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next) {
        // Inserting at the front reverses the list, so sparks[0] is the first spark made and
        // matches the draws from r[0] on.
        if (auto* s = dynamic_cast<Spark*>(o))
            sparks.insert(sparks.begin(), s);
        if (auto* f = dynamic_cast<FallingSpark*>(o))
            falling.insert(falling.begin(), f);
    }
    // Guards the indexing below, and shows that no falling spark was taken for a Spark by the
    // cast.
    ASSERT_EQ(sparks.size(), 40u);
    const Spark* s = sparks[0];
    // Compared exactly, not within a tolerance: the expression must round as the game's own does.
    // A draw of 0.5 gives a velocity of about 0, a draw of 0 gives -0.2.
    EXPECT_EQ(s->velocity.x, r[0] * 0.4f - 0.2f);
    EXPECT_EQ(s->velocity.y, r[1] * 0.4f - 0.2f);
    EXPECT_EQ(s->velocity.z, r[2] * 0.4f - 0.2f);
    // The fourth draw sets the length: 0.5 at a draw of 0, and 1.75 at a draw of 0.5.
    EXPECT_EQ(s->quad.vertices[1].y, 0.5f + 2.5f * r[3]);
    EXPECT_EQ(s->quad.texture, &scene->effectTextures[14]);
    // r[4] and r[5] went to the first spark's spin and own turn, so the second one starts at r[6].
    EXPECT_EQ(sparks[1]->velocity.x, r[6] * 0.4f - 0.2f) << "six draws a spark";
    const FallingSpark* f = falling[0];
    // The falling sparks start after 40 * 6 = 240 draws. Their velocity is scaled twice, so a draw
    // of 0 gives -0.3 * 0.6 = -0.18.
    EXPECT_EQ(f->velocity.x, (r[240] * 0.6f - 0.3f) * 0.6f);
    EXPECT_EQ(f->velocity.z, (r[242] * 0.6f - 0.3f) * 0.6f);
    EXPECT_EQ(f->alpha, 255);
}

} // namespace
} // namespace effectstest
