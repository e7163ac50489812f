// Every effect class from launch to removal: how many updates each lives (fades, steps, counts and sheets at
// their bounds), what the update leaves behind, and the effects that follow other objects.
#include "effects_fixture.h"

#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"

#include <cmath>
#include <functional>
#include <string>

namespace effectstest {
namespace {

// The top byte is the alpha, so effects that fade start from 255 with this colour.
constexpr uint32_t kOpaque = 0xFFFFFFFFu;
const Vec3 kAt{10, 2, 10};
const Vec3 kDrift{0.01f, 0, 0};

// The launch function creates the effect in the list it is given and returns it, so that the test
// can take its id. The number counts the removing update itself: 1 means the effect does not
// survive its first update.
struct LifeCase {
    std::string name;
    std::function<WorldObject*(WorldObjectList&, Texture*)> launch;
    int updates; // the update that removes it
};

// The cast comes before the shift because an alpha of 128 or more would not fit a signed int once
// moved up 24 bits.
uint32_t WithAlpha(int alpha) {
    return uint32_t(alpha) << 24 | 0xFFFFFFu;
}

// The launch lambdas take the list as auto&, where calling Create with a type argument would need
// the template keyword; this helper spares each of them that. All effects made here get key 1.
template <class T> T* Make(WorldObjectList& effects) {
    return effects.Create<T>(1);
}

// A pose to follow that does not move. The flame and the glow are given its address, so it has to
// outlive them and cannot be a temporary inside the lambda.
const Matrix kStill;

// Many of the cases come in pairs or threes around a bound, since the classes differ in whether
// reaching zero already ends them. Smoke and hit flashes live one more update at alpha 0; a muzzle
// flash goes when it gets there.
std::vector<LifeCase> LifeCases() {
    return {
        {"SmokeSteppingDown16From255",
         [](auto& l, Texture* t) {
             Smoke* e = Make<Smoke>(l);
             // 15 steps of 16 take 255 down to 15; the 16th would go below zero and removes the
             // smoke instead.
             e->Launch(kAt, 1, kDrift, 0, t, kOpaque, -16, 0.01f);
             return e;
         },
         16},
        {"SmokeSteppingDownToExactlyZero",
         [](auto& l, Texture* t) {
             Smoke* e = Make<Smoke>(l);
             // 32, 16, 0: the smoke is still there at exactly zero and goes on the third update.
             e->Launch(kAt, 1, kDrift, 0, t, WithAlpha(32), -16, 0);
             return e;
         },
         3},
        {"ExhaustPuff",
         [](auto& l, Texture* t) {
             ExhaustPuff* e = Make<ExhaustPuff>(l);
             // 200 reaches 0 after four steps of 50, and the fifth update removes the puff.
             e->Launch(kAt, 1, kDrift, 1, t, WithAlpha(200), -50);
             return e;
         },
         5},
        {"HitFlashFrom255",
         [](auto& l, Texture* t) {
             HitFlash* e = Make<HitFlash>(l);
             // The flash fades by 15 an update, so 255 reaches 0 after 17 updates and the 18th
             // removes it. The next two cases start on the fade and one below it.
             e->Launch(kAt, 2, 1, t, kOpaque);
             return e;
         },
         18},
        {"HitFlashFromExactlyTheFade",
         [](auto& l, Texture* t) {
             HitFlash* e = Make<HitFlash>(l);
             e->Launch(kAt, 2, 1, t, WithAlpha(15));
             return e;
         },
         2},
        {"HitFlashFromOneBelowTheFade",
         [](auto& l, Texture* t) {
             HitFlash* e = Make<HitFlash>(l);
             e->Launch(kAt, 2, 1, t, WithAlpha(14));
             return e;
         },
         1},
        {"ExpandingRing",
         [](auto& l, Texture* t) {
             ExpandingRing* e = Make<ExpandingRing>(l);
             e->Launch(kAt, 1, 1, t, kOpaque);
             return e;
         },
         22},
        {"OrientedRing",
         [](auto& l, Texture* t) {
             OrientedRing* e = Make<OrientedRing>(l);
             e->Launch2(kAt, 1, 1, t, kOpaque, {1, 0, 0});
             return e;
         },
         22},
        {"ShockRingSecondLaunch",
         [](auto& l, Texture* t) {
             ShockRing* e = Make<ShockRing>(l);
             e->Launch2(kAt, 1, kDrift, 1, t, kOpaque);
             return e;
         },
         21},
        // Launched like a hit flash, its count starts at 0 all the same (a ring must not live by chance).
        {"ShockRingFirstLaunch",
         [](auto& l, Texture* t) {
             ShockRing* e = Make<ShockRing>(l);
             e->Launch(kAt, 1, 1, t, kOpaque);
             return e;
         },
         21},
        {"Spark",
         [](auto& l, Texture* t) {
             Spark* e = Make<Spark>(l);
             e->Launch(kAt, 0.05f, 1, {0, 0.1f, 0}, 1, t, kOpaque, 360);
             return e;
         },
         20},
        {"MuzzleFlashFrom255",
         [](auto& l, Texture* t) {
             MuzzleFlash* e = Make<MuzzleFlash>(l);
             // The flash fades by 8 an update: 31 steps leave 255 - 248 = 7, and the 32nd ends it.
             // Started at 8 it ends on the first update, at 9 on the second.
             e->Launch(kAt, 0.1f, 0.1f, 1, 0, kDrift, 1, t, kOpaque, 255);
             return e;
         },
         32},
        {"MuzzleFlashFromExactlyOneStep",
         [](auto& l, Texture* t) {
             MuzzleFlash* e = Make<MuzzleFlash>(l);
             e->Launch(kAt, 0.1f, 0.1f, 1, 0, kDrift, 1, t, kOpaque, 8);
             return e;
         },
         1},
        {"MuzzleFlashFromOnePastOneStep",
         [](auto& l, Texture* t) {
             MuzzleFlash* e = Make<MuzzleFlash>(l);
             e->Launch(kAt, 0.1f, 0.1f, 1, 0, kDrift, 1, t, kOpaque, 9);
             return e;
         },
         2},
        {"FallingSpark",
         [](auto& l, Texture* t) {
             FallingSpark* e = Make<FallingSpark>(l);
             e->Launch(kAt, 0.01f, 0.01f, 0.1f, 0, kDrift, 1, t, kOpaque, 255);
             return e;
         },
         32},
        {"BurnerFlame",
         [](auto& l, Texture* t) {
             BurnerFlame* e = Make<BurnerFlame>(l);
             e->Launch(kAt, 0.35f, 0.7f, 1, t, kOpaque, &kStill, 0, nullptr);
             return e;
         },
         11},
        {"BurnerGlowLife4",
         [](auto& l, Texture* t) {
             BurnerGlow* e = Make<BurnerGlow>(l);
             // A glow launched with a life of 4 goes on the fifth update, while wings launched
             // with 5 go on the fifth itself.
             e->Launch(kAt, 0.2f, {0, 0, 0}, 1, t, kOpaque, &kStill, 4, nullptr);
             return e;
         },
         5},
        {"AttachedLight",
         [](auto& l, Texture* t) {
             AttachedLight* e = Make<AttachedLight>(l);
             // 25 steps of 10 leave an alpha of 5, which the 26th update cannot take.
             e->Launch(kAt, 1, 1, t, kOpaque, 10, 0.02f, nullptr);
             return e;
         },
         26},
        {"SmokeLine",
         [](auto& l, Texture* t) {
             SmokeLine* e = Make<SmokeLine>(l);
             e->Launch(kAt, 0.5f, 3, {0, 0, 2}, 0, t, kOpaque);
             return e;
         },
         22},
        {"WingEffectLife5",
         [](auto& l, Texture* t) {
             WingEffect* e = Make<WingEffect>(l);
             e->Launch(kStill, 0.75f, 3, 1, t, kOpaque, nullptr, nullptr, 5);
             return e;
         },
         5},
        {"WingEffectLife1",
         [](auto& l, Texture* t) {
             WingEffect* e = Make<WingEffect>(l);
             e->Launch(kStill, 0.75f, 3, 1, t, kOpaque, nullptr, nullptr, 1);
             return e;
         },
         1},
        {"BurstExplosion",
         [](auto& l, Texture* t) {
             BurstExplosion* e = Make<BurstExplosion>(l);
             e->Launch(kAt, 0.5f, kDrift, 1, t, kOpaque);
             return e;
         },
         64},
        {"GrowingExplosion",
         [](auto& l, Texture* t) {
             GrowingExplosion* e = Make<GrowingExplosion>(l);
             // The count goes up by 2 for the first 60 updates, to 120, and then by 1 to the end
             // of the sheet at 64 frames x 4 = 256: 60 + 136 = 196 updates.
             e->Launch(kAt, 4, kDrift, 0, t, kOpaque);
             return e;
         },
         196},
        {"ExplosionDebris",
         [](auto& l, Texture* t) {
             ExplosionDebris* e = Make<ExplosionDebris>(l);
             e->Launch(kAt, 1, kDrift, 1, t, kOpaque);
             return e;
         },
         98},
        {"FlipbookExplosion",
         [](auto& l, Texture* t) {
             FlipbookExplosion* e = Make<FlipbookExplosion>(l);
             e->Launch(kAt, 5, kDrift, 0, t, kOpaque);
             return e;
         },
         196},
        // Additive while 18 x 2 > count + 1 (12 updates of 3), then by 2 up to 2 x 64.
        {"ExplosionSecondLaunch",
         [](auto& l, Texture* t) {
             Explosion* e = Make<Explosion>(l);
             e->Launch2(kAt, 3, kDrift, 0, t, kOpaque, 18, 2, 0.96f, 0);
             return e;
         },
         58},
        // Through the plain sheet launch it has no pace: it ends at once, and never divides by it.
        {"ExplosionSheetLaunch",
         [](auto& l, Texture* t) {
             Explosion* e = Make<Explosion>(l);
             e->Launch(kAt, 3, kDrift, 0, t, kOpaque);
             return e;
         },
         1},
        {"BlastFlash",
         [](auto& l, Texture* t) {
             BlastFlash* e = Make<BlastFlash>(l);
             e->Launch(kAt, 6, 1, t, kOpaque, 0);
             return e;
         },
         98},
        {"BigExplosionCount200",
         [](auto& l, Texture*) {
             BigExplosion* e = Make<BigExplosion>(l);
             // The last argument is the life in updates, down to a count of 1, which lasts a
             // single update. The explosion needs no picture.
             e->Launch(kAt, 1, {0.1f, 0.2f, 0}, 0, nullptr, kOpaque, 200);
             return e;
         },
         200},
        {"BigExplosionCount1",
         [](auto& l, Texture*) {
             BigExplosion* e = Make<BigExplosion>(l);
             e->Launch(kAt, 1, {0.1f, 0.2f, 0}, 0, nullptr, kOpaque, 1);
             return e;
         },
         1},
    };
}

class EffectLifetime : public EffectsTest {};

TEST_F(EffectLifetime, EveryClassIsRemovedOnItsUpdate) {
    for (const LifeCase& c : LifeCases()) {
        SCOPED_TRACE(c.name);
        // The id is read at once, because the effect is deleted when it is removed and its pointer
        // may not be used after that; the list is then searched by id.
        const uint32_t id = c.launch(scene->effects, &picture)->id;
        EXPECT_EQ(UpdatesToRemoval(scene->effects, id), c.updates);
        scene->effects.Reset();
    }
}

TEST_F(EffectLifetime, SmokeAlphaWrapsUpwardAndGoesTheUpdateAfterItWouldFallBelowZero) {
    // Counting up, the alpha passes 255 and starts again from the low byte, 266 - 256 = 10,
    // without ending the smoke. Counting down, 20 becomes 4 and stays in the list, and the next
    // step to -12 removes it.
    Smoke* up = scene->effects.Create<Smoke>(1);
    up->Launch(kAt, 1, kDrift, 0, &picture, WithAlpha(250), 16, 0);
    scene->UpdateWorldObjects();
    EXPECT_EQ(up->quad.Alpha(), 10) << "266 keeps its low byte";

    Smoke* down = scene->effects.Create<Smoke>(1);
    down->Launch(kAt, 1, kDrift, 0, &picture, WithAlpha(20), -16, 0);
    scene->UpdateWorldObjects();
    EXPECT_EQ(down->quad.Alpha(), 4);
    EXPECT_EQ(down->removed, 0);
    EXPECT_EQ(UpdatesToRemoval(scene->effects, down->id), 1);
}

TEST_F(EffectLifetime, SheetsPlayTheirFramesAndSwitchFromAdditiveToBlended) {
    GrowingExplosion* e = scene->effects.Create<GrowingExplosion>(1);
    e->Launch(kAt, 4, {0, 0.5f, 0}, 0, &picture, kOpaque);
    EXPECT_EQ(e->quad.frameCount, 64);
    for (int n = 0; n < 60; ++n)
        scene->UpdateWorldObjects();
    // Two counts an update make 120, and four counts show one frame, hence frame 30. The width
    // comes from the count and the launch size, 120 x 0.3 + 4 = 40. The next update adds one count
    // only and turns the sheet from additive to blended.
    EXPECT_EQ(e->count, 120);
    EXPECT_EQ(e->blendMode, kEffectAdditive);
    EXPECT_EQ(e->quad.frame, 30.0f);
    EXPECT_FLOAT_EQ(e->quad.Width(), 120 * 0.3f + 4);
    EXPECT_FLOAT_EQ(e->Position().y, 2 + 60 * 0.5f);
    scene->UpdateWorldObjects();
    EXPECT_EQ(e->count, 121);
    EXPECT_EQ(e->blendMode, kEffectAlpha);

    // The flipbook keeps its launch size all along.
    FlipbookExplosion* f = scene->effects.Create<FlipbookExplosion>(1);
    f->Launch(kAt, 5, kDrift, 0, &picture, kOpaque);
    for (int n = 0; n < 100; ++n)
        scene->UpdateWorldObjects();
    EXPECT_FLOAT_EQ(f->quad.Width(), 5);
    // An integer division on purpose: the sheet shows whole frames and holds each for four counts.
    EXPECT_EQ(f->quad.frame, float(f->count / 4));
}

// Debris on every even count, before the count goes down: count 4 gives debris on the first and third update,
// count 1 none at all.
TEST_F(EffectLifetime, BigExplosionLeavesDebrisOnEveryEvenCount) {
    struct Case {
        int32_t count;
        std::vector<int> debrisAfter; // debris in the list after each update
    };
    // The length of each list is also the explosion's life: it must be present before each of
    // these updates and gone after the last. A count of 2 gives debris on its first update and
    // nothing on its second, where the count is 1.
    for (const Case& c : {Case{4, {1, 1, 2, 2}}, Case{1, {0}}, Case{2, {1, 1}}}) {
        SCOPED_TRACE(c.count);
        scene->effects.Reset();
        BigExplosion* e = scene->effects.Create<BigExplosion>(1);
        e->Launch(kAt, 1.5f, {0.2f, 0.1f, 0}, 0, nullptr, kOpaque, c.count);
        const uint32_t id = e->id;
        for (size_t n = 0; n < c.debrisAfter.size(); ++n) {
            EXPECT_NE(Find(scene->effects, id), nullptr) << "update " << n + 1;
            scene->UpdateWorldObjects();
            // Debris lives for 98 updates, far longer than these few, so the number in the list
            // cannot fall.
            EXPECT_EQ(Count<ExplosionDebris>(scene->effects), c.debrisAfter[n]) << "update " << n + 1;
        }
        EXPECT_EQ(Find(scene->effects, id), nullptr);
    }
    // The debris: launch size, key 2, additive, picture 2, half-transparent white, drifting level.
    ExplosionDebris* d = nullptr;
    // The list was last emptied before the case of count 2, so the debris found here is the single
    // piece that case left.
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next)
        d = d ? d : dynamic_cast<ExplosionDebris*>(o);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->key, 2u);
    EXPECT_FLOAT_EQ(d->launchSize, 1.5f);
    EXPECT_EQ(d->quad.texture, &scene->effectTextures[2]);
    EXPECT_EQ(d->quad.vertices[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(d->velocity.y, 0);
    EXPECT_LE(std::abs(d->velocity.x), 0.01f);
    EXPECT_LE(std::abs(d->velocity.z), 0.01f);
}

TEST_F(EffectLifetime, BigExplosionFallsNoFasterThanItsLimit) {
    BigExplosion* e = scene->effects.Create<BigExplosion>(1);
    // The count of 1000 keeps the explosion alive well past the 210 updates needed here.
    e->Launch(kAt, 1, {1, 0, 1}, 0, nullptr, kOpaque, 1000);
    for (int n = 0; n < 199; ++n)
        scene->UpdateWorldObjects();
    // The fall gains 0.002 an update, so 199 updates give 0.398, just short of the limit. Eleven
    // more would give 0.42 and are held at 0.4. The sum is compared with a tolerance, the limit
    // exactly.
    EXPECT_NEAR(e->velocity.y, -0.398f, 1e-5f);
    for (int n = 0; n < 11; ++n)
        scene->UpdateWorldObjects();
    EXPECT_EQ(e->velocity.y, -0.4f);
    EXPECT_NEAR(e->velocity.x, std::pow(0.99f, 210), 1e-4f);
}

// A flame or glow on a missile keeps the missile's pose while it flies and keeps its last place once the missile
// is removed: the freed matrix is never read again.
class Holder : public WorldObject {
public:
    // A return other than 0 makes the list remove the object in that same pass, so a test picks
    // the pass by setting leave.
    int32_t Update() override { return leave; }
    int32_t Kind() override { return kKindAttack; }
    // The pose is part of the holder, so this address is no longer valid once the holder is
    // deleted.
    const plat::math::Matrix* TargetMatrix() override { return &pose; }
    plat::math::Matrix pose;
    int32_t leave = 0;
};

// The flame starts at the origin and takes the missile's place on the first update. The glow adds
// its own offset of 1 along z to the missile's 3, which gives 4.
TEST_F(EffectLifetime, BurnerFlameAndGlowLetGoOfARemovedHolder) {
    Holder* missile = scene->attackObjects.Create<Holder>(1);
    missile->pose = plat::math::MatrixTranslation(1, 2, 3);
    BurnerFlame* flame = scene->effects.Create<BurnerFlame>(1);
    flame->Launch({0, 0, 0}, 0.35f, 0.7f, 1, &picture, kOpaque, &missile->pose, 1, missile);
    BurnerGlow* glow = scene->effects.Create<BurnerGlow>(1);
    glow->Launch({0, 0, 0}, 0.2f, {0, 0, 1}, 1, &picture, kOpaque, &missile->pose, 8, missile);

    scene->UpdateWorldObjects();
    EXPECT_EQ(flame->Position().x, 1);
    EXPECT_EQ(glow->Position().z, 4);
    // A turn about x by +90 degrees for the flagged side: the flame's up axis lies along the missile's forward.
    EXPECT_NEAR(flame->quad.world.m[1][2], 1, 1e-6f);

    // The missile moves and leaves in the same pass, so an effect that followed it once more would
    // show x = 5 instead of 1.
    missile->pose = plat::math::MatrixTranslation(5, 2, 3);
    missile->leave = 1;
    scene->UpdateWorldObjects(); // the holder is removed and deleted in this pass
    EXPECT_EQ(flame->holder, nullptr);
    EXPECT_EQ(flame->followed, nullptr);
    EXPECT_EQ(glow->parent, nullptr);
    EXPECT_EQ(flame->Position().x, 1) << "the place of its last follow";
    // One more update after the missile has been deleted: the glow must hold its place without any
    // pose to read. Its life of 8 keeps it in the list through all three updates.
    scene->UpdateWorldObjects();
    EXPECT_EQ(glow->Position().z, 4);
}

TEST_F(EffectLifetime, FollowersLetGoOfAUnitThatIsNoLongerAlive) {
    StandIn* unit = AddUnit({0, 0, 0}, 1);
    BurnerFlame* flame = scene->effects.Create<BurnerFlame>(1);
    // Here the unit is not removed, only dying, so its pose could still be read. Flame and wings
    // have to go by its life state.
    flame->Launch({0, 0, 0}, 0.35f, 0.7f, 1, &picture, kOpaque, &unit->pose, 0, unit);
    WingEffect* wings = scene->effects.Create<WingEffect>(1);
    // A life of 100 makes sure that the wings do not run out by themselves within these two
    // updates.
    wings->Launch(unit->pose, 0.75f, 3, 1, &picture, kOpaque, unit, &unit->pose, 100);
    const uint32_t wingsId = wings->id;

    unit->pose = plat::math::MatrixTranslation(0, 7, 0);
    scene->UpdateWorldObjects();
    EXPECT_EQ(flame->Position().y, 7);
    EXPECT_EQ(wings->Position().y, 7);

    unit->lifeState = kLifeDying;
    // The unit is moved as it starts to die, so the flame staying at 7 shows that it let go before
    // following and not after.
    unit->pose = plat::math::MatrixTranslation(0, 9, 0);
    scene->UpdateWorldObjects();
    EXPECT_EQ(flame->followed, nullptr);
    EXPECT_EQ(flame->Position().y, 7);
    EXPECT_EQ(Find(scene->effects, wingsId), nullptr) << "wings go with their robot's life";
}

TEST_F(EffectLifetime, AttachedLightKeepsItsLastPlaceAndFadesOnWhenItsObjectIsRemoved) {
    Holder* drone = scene->attackObjects.Create<Holder>(1);
    drone->pose = plat::math::MatrixTranslation(3, 4, 5);
    AttachedLight* light = scene->effects.Create<AttachedLight>(1);
    // Starting from alpha 100 with a fade of 10, the two updates give 90 and 80. The second step
    // comes in the pass in which the drone leaves, so losing the object does not hold up the fade.
    light->Launch({0, 0, 0}, 1, 1, &picture, WithAlpha(100), 10, 0.02f, drone);
    scene->UpdateWorldObjects();
    EXPECT_EQ(light->followed, drone);
    EXPECT_EQ(light->Position().z, 5);
    EXPECT_EQ(light->quad.Alpha(), 90);
    drone->pose = plat::math::MatrixTranslation(3, 4, 9);
    drone->leave = 1;
    scene->UpdateWorldObjects();
    EXPECT_EQ(light->followed, nullptr);
    EXPECT_EQ(light->Position().z, 5);
    EXPECT_EQ(light->quad.Alpha(), 80);
    // Count and growth go on too: 0.02 an update over two updates makes a width of 1.04.
    EXPECT_EQ(light->count, 2);
    EXPECT_FLOAT_EQ(light->quad.Width(), 1 + 2 * 2 * 0.01f);
}

} // namespace
} // namespace effectstest
