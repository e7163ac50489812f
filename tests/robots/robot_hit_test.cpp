// The robot's hit response: the damage rule (same-team truncation, gauge caps, kill credit), shots (segments,
// rays, shield, reflection, the walk over a trail that changes under it), field objects, blades (shield and repel,
// hit-stop on both robots, lift, sparks), pushing apart, and the battle draws of every kind of contact.
#include "robot_hit_world.h"

#include "support/random_draws.h"

#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/effects/sprite_streaks.h"

#include <string>

namespace robottest {
namespace {

// A seed whose first draw gives the roll (draw % 100).
uint32_t SeedForRoll(uint32_t roll) {
    for (uint32_t seed = 1;; ++seed) {
        RandomSeed(seed);
        if (RandomNext() % 100 == roll) {
            return seed;
        }
    }
}

template <class T> int CountIn(WorldObjectList& list) {
    int n = 0;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        n += dynamic_cast<T*>(o) ? 1 : 0;
    return n;
}

// ---- the damage rule

enum class Via { kShot, kField, kBlade };

TEST_F(RobotHit, SameTeamHitsCostTheTruncatedShareAndRaiseNothing) {
    struct Case {
        Via via;
        int32_t damage;
        bool sameTeam;
        int32_t loss;
    };
    const Case cases[] = {
        {Via::kShot, 3, true, 1},  {Via::kShot, 3, false, 3},  {Via::kShot, 2, true, 0},
        {Via::kField, 5, true, 4}, {Via::kField, 5, false, 5}, {Via::kField, 1, true, 0},
        {Via::kBlade, 4, true, 0}, {Via::kBlade, 5, true, 1},  {Via::kBlade, 4, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.via)) + " " + std::to_string(c.damage) + " " + std::to_string(c.sameTeam));
        scene->fieldObjects.Reset();
        scene->attackObjects.Reset();
        victim->hp = 100;
        victim->specialGauge = 0;
        victim->invulnerableFrames = 0;
        const int32_t team = c.sameTeam ? 1 : 2;
        Robot* attacker = Attacker(team);
        attacker->score = 0;
        switch (c.via) {
        case Via::kShot:
            victim->HitByAttack(ShootThrough(team, c.damage, 0, attacker));
            break;
        case Via::kField:
            victim->HitByAttack(BlastAt(kAt, team, c.damage, 0, attacker));
            break;
        case Via::kBlade:
            attacker->channelState[1].attackPow = c.damage;
            victim->HitByAttack(Blade(attacker));
            break;
        }
        EXPECT_EQ(victim->hp, 100 - c.loss);
        EXPECT_EQ(victim->specialGauge, c.sameTeam ? 0 : 8 * c.damage);
        EXPECT_EQ(attacker->score, c.sameTeam ? 0 : 2 * c.damage);
        EXPECT_EQ(attacker->specialGauge, c.sameTeam ? 0 : 3 * c.damage);
        attacker->removed = 1;
        attacker->lifeState = kLifeGone;
    }
}

TEST_F(RobotHit, GaugesStopAt10000) {
    Robot* attacker = Attacker(2);
    struct Case {
        int32_t damage;
        int32_t victimBefore, victimAfter;
        int32_t attackerBefore, attackerAfter;
    };
    const Case cases[] = {
        {2000, 9000, 10000, 5000, 10000},
        {1, 9992, 10000, 9997, 10000},
        {1, 9991, 9999, 9996, 9999},
        {1, 10000, 10000, 10000, 10000},
    };
    for (const Case& c : cases) {
        victim->hp = 100000;
        victim->specialGauge = c.victimBefore;
        attacker->specialGauge = c.attackerBefore;
        victim->ApplyDamage(c.damage, 0.4f, 2, attacker);
        EXPECT_EQ(victim->specialGauge, c.victimAfter) << c.victimBefore;
        EXPECT_EQ(attacker->specialGauge, c.attackerAfter) << c.attackerBefore;
    }
}

// HP at exactly 0 kills and credits the attacker with twice the damage and the type's score (300); HP 1 lives.
TEST_F(RobotHit, AKillIsCreditedOnlyWithAnAttackerAndOnlyOnce) {
    struct Case {
        int32_t hp, damage;
        int32_t attackTeam;
        bool withAttacker;
        int32_t hpAfter;
        int32_t lifeState;
        int32_t score, kills;
    };
    const Case cases[] = {
        {10, 10, 2, true, 0, kLifeDying, 320, 1}, {11, 10, 2, true, 1, kLifeAlive, 20, 0},
        {5, 10, 2, true, 0, kLifeDying, 320, 1},  {10, 10, 2, false, 0, kLifeDying, 0, 0},
        {1, 5, 1, true, 0, kLifeDying, 0, 0},     {2, 2, 1, true, 1, kLifeAlive, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + " " + std::to_string(c.damage));
        victim = Spawn(kAt.x, 0, kAt.z, kControlNetwork, 1);
        Robot* attacker = Attacker(2);
        victim->hp = c.hp;
        victim->ApplyDamage(c.damage, 0.8f, c.attackTeam, c.withAttacker ? attacker : nullptr);
        EXPECT_EQ(victim->hp, c.hpAfter);
        EXPECT_EQ(victim->lifeState, c.lifeState);
        EXPECT_EQ(attacker->score, c.score);
        EXPECT_EQ(attacker->kills, c.kills);
        EXPECT_EQ(attacker->madeKill, c.kills);
    }
}

// ---- shots

TEST_F(RobotHit, AShotHitsThroughTheHitMeshAndIsToldWhereShortOfIt) {
    victim->hp = 100;
    victim->groundState = 0;
    RecordingShot* s = ShootThrough(2, 30, kModeHeavyReaction);
    victim->HitByAttack(s);
    ASSERT_EQ(s->hits.size(), 1u);
    // The tube's face between its corners at 180 and 150 degrees (radius 0.5) meets z = 0.1 at x = -0.4732; the
    // hit is reported 0.1 short of it.
    EXPECT_NEAR(s->hits[0].x, kAt.x - 0.4732051f - 0.1f, 1e-3f);
    EXPECT_NEAR(s->hits[0].z, kAt.z + 0.1f, 1e-4f);
    EXPECT_EQ(victim->hp, 70);
    EXPECT_EQ(victim->reactionKind, 3);
    EXPECT_EQ(victim->downValue, 30);
    EXPECT_NEAR(victim->velocity.x, 0.5f, 1e-6f);
    EXPECT_TRUE(s->HasHit(victim));
    // Once hit, not again until the shot's hit list lets go.
    victim->HitByAttack(s);
    EXPECT_EQ(s->hits.size(), 1u);
    EXPECT_EQ(victim->hp, 70);

    // Above hitUp.x, and beside the coarse reach, nothing.
    RecordingShot* high = Shoot({kAt + Vec3{-3, 3.5f, 0}, kAt + Vec3{3, 3.5f, 0}}, 2, 30);
    victim->HitByAttack(high);
    RecordingShot* short_ = Shoot({kAt + Vec3{-6, 1, 0}, kAt + Vec3{-3, 1, 0}}, 2, 30);
    victim->HitByAttack(short_);
    EXPECT_TRUE(high->hits.empty());
    EXPECT_TRUE(short_->hits.empty());
    EXPECT_EQ(victim->hp, 70);
}

// The upper tube is tested in the body node's frame: moved with it, a shot through its old place misses.
TEST_F(RobotHit, TheUpperHitMeshFollowsTheBodyNode) {
    victim->bodyNode->world = plat::math::MatrixTranslation(kAt.x, 0, kAt.z + 5);
    plat::math::MatrixInverse(&victim->bodyInverse, victim->bodyNode->world);
    RecordingShot* old = Shoot({kAt + Vec3{-3, 2.5f, 0}, kAt + Vec3{3, 2.5f, 0}}, 2, 10);
    victim->HitByAttack(old);
    EXPECT_TRUE(old->hits.empty());
    victim->hitRadius = 10;
    RecordingShot* moved = Shoot({kAt + Vec3{-3, 2.5f, 5}, kAt + Vec3{3, 2.5f, 5}}, 2, 10);
    victim->HitByAttack(moved);
    EXPECT_EQ(moved->hits.size(), 1u);
}

TEST_F(RobotHit, OwnShotsPassUnlessTheyMayHitTheirOwner) {
    for (const int32_t flags : {0, int32_t(kModeHitsOwner)}) {
        victim->hp = 100;
        RecordingShot* s = ShootThrough(2, 10, flags, victim);
        victim->HitByAttack(s);
        EXPECT_EQ(s->hits.size(), flags ? 1u : 0u);
        EXPECT_EQ(victim->hp, flags ? 90 : 100);
    }
}

// A contact without damage counts only with mode flag 1 (then with reaction 2); the shot is told either way.
TEST_F(RobotHit, AHarmlessShotCountsOnlyWithFlag1) {
    for (const int32_t flags : {0, int32_t(kModeHitWithoutDamage)}) {
        victim->reactionKind = 0;
        RecordingShot* s = ShootThrough(2, 0, flags);
        victim->HitByAttack(s);
        EXPECT_EQ(s->hits.size(), 1u);
        EXPECT_EQ(s->HasHit(victim), flags != 0);
        EXPECT_EQ(victim->reactionKind, flags ? 2 : 0);
    }
}

TEST_F(RobotHit, NothingCountsWhileDeadOrInvulnerable) {
    victim->hp = 100;
    victim->invulnerableFrames = 1;
    RecordingShot* s = ShootThrough(2, 10);
    testsupport::RandomDrawCounter draws;
    victim->HitByAttack(s);
    victim->HitByAttack(BlastAt(kAt, 2, 10));
    victim->invulnerableFrames = 0;
    victim->lifeState = kLifeDying;
    victim->HitByAttack(s);
    victim->HitByAttack(BlastAt(kAt, 2, 10));
    EXPECT_EQ(victim->hp, 100);
    EXPECT_TRUE(s->hits.empty());
    EXPECT_EQ(draws.Draws(), 0u);
}

// A long trail strikes at every segment it crosses, but a robot it kills takes no more of it.
TEST_F(RobotHit, ATrailStrikesAtEachSegmentUntilTheRobotFalls) {
    const std::vector<Vec3> zigzag = {kAt + Vec3{-3, 1, 0.1f}, kAt + Vec3{3, 1, 0.1f}, kAt + Vec3{-3, 1, -0.1f}};
    victim->hp = 100;
    RecordingShot* s = Shoot(zigzag, 2, 10, 0, Attacker(2), 2);
    victim->HitByAttack(s);
    EXPECT_EQ(s->hits.size(), 2u);
    EXPECT_EQ(victim->hp, 80);

    victim->hp = 10;
    Robot* attacker = Attacker(2);
    RecordingShot* fatal = Shoot(zigzag, 2, 10, 0, attacker, 2);
    victim->HitByAttack(fatal);
    EXPECT_EQ(fatal->hits.size(), 1u);
    EXPECT_EQ(victim->lifeState, kLifeDying);
    EXPECT_EQ(attacker->kills, 1);
}

// A segment of no length (a repeated point) is passed over; the next one still strikes.
TEST_F(RobotHit, RepeatedTrailPointsAreSkipped) {
    RecordingShot* s = Shoot({kAt + Vec3{-3, 1, 0}, kAt + Vec3{3, 1, 0}, kAt + Vec3{3, 1, 0}}, 2, 10, 0, nullptr, 2);
    victim->HitByAttack(s);
    EXPECT_EQ(s->hits.size(), 1u);
    EXPECT_TRUE(std::isfinite(victim->velocity.x));
    EXPECT_TRUE(std::isfinite(victim->velocity.z));
}

// A reflection that inserts a point into the trail being walked (dropping the very node it was given) leaves the
// walk on its course: it goes on with the segment after by count.
TEST_F(RobotHit, TheWalkSurvivesPointsInsertedByAReflection) {
    victim->channelState[1].laserReflect = 100;
    RecordingShot* s = Shoot({kAt + Vec3{-3, 1, 0.1f}, kAt + Vec3{3, 1, 0.1f}, kAt + Vec3{-3, 1, -0.1f}}, 2, 10,
                             kModeReflectable, nullptr, 2);
    s->onReflected = [s](TrailPoint* node) { s->trail.InsertPoint(node->position + Vec3{0, 0.01f, 0}, node, 1); };
    victim->HitByAttack(s);
    EXPECT_EQ(s->reflected.size(), 2u);
    EXPECT_EQ(s->trail.count, 3);
}

struct ShieldCase {
    Via via;
    float degrees;
    bool blocked;
};

// Shots are stopped within 40 degrees of the shield's facing, field objects within 80, blades within 60.
TEST_F(RobotHit, ShieldsStopWhatComesWithinTheirAngle) {
    const ShieldCase cases[] = {
        {Via::kShot, 0, true},    {Via::kShot, 39, true},   {Via::kShot, -39, true},   {Via::kShot, 41, false},
        {Via::kField, 79, true},  {Via::kField, 81, false}, {Via::kField, -79, true},  {Via::kBlade, 59, true},
        {Via::kBlade, 61, false}, {Via::kBlade, -59, true}, {Via::kBlade, 120, false},
    };
    for (const ShieldCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.via)) + " at " + std::to_string(c.degrees));
        scene->fieldObjects.Reset();
        scene->attackObjects.Reset();
        victim->hp = 100;
        victim->flashFrames = 0;
        switch (c.via) {
        case Via::kShot: {
            // The shot flies along +x; the shield faces against it, turned by the angle.
            RaiseShield(victim, Turned({-1, 0, 0}, c.degrees));
            RecordingShot* s = ShootThrough(2, 10);
            victim->HitByAttack(s);
            EXPECT_EQ(s->blocked.size(), c.blocked ? 1u : 0u);
            EXPECT_EQ(s->hits.size(), c.blocked ? 0u : 1u);
            if (c.blocked) {
                EXPECT_EQ(s->blockedBy, &victim->shieldNode->world);
                EXPECT_EQ(s->blocked[0].y, 1.5f);
                EXPECT_EQ(victim->flashFrames, 20);
                EXPECT_TRUE(s->HasHit(victim));
            }
            break;
        }
        case Via::kField: {
            // The blast sits half a unit on the -x side.
            RaiseShield(victim, Turned({-1, 0, 0}, c.degrees));
            Grenade* g = scene->fieldObjects.Create<Grenade>(1);
            g->Launch(kAt + Vec3{-0.5f, 0, 0}, 0.2f, {0.3f, 0, 0}, 0, nullptr, kWhite, 100, nullptr, 0.7f, 10, 0, 0, 0,
                      2, 50, 1);
            victim->HitByAttack(g);
            // Blocked, it bounces off the shield and does not stick.
            EXPECT_EQ(g->count, c.blocked ? 0 : 100);
            if (c.blocked) {
                EXPECT_NE(g->velocity.x, 0.3f);
            }
            break;
        }
        case Via::kBlade: {
            // The attacker stands on +x; the shield faces it, turned by the angle.
            Robot* attacker = Attacker(2);
            attacker->channelState[1].attackPow = 10;
            RaiseShield(victim, Turned({1, 0, 0}, c.degrees), 2);
            victim->HitByAttack(Blade(attacker));
            EXPECT_EQ(victim->hitStop, c.blocked ? 0 : 7);
            attacker->removed = 1;
            attacker->lifeState = kLifeGone;
            victim->hitStop = 0;
            break;
        }
        }
        EXPECT_EQ(victim->hp, c.blocked ? 100 : 90);
    }
}

// ShildGuard without a shield part, or with the part carried away, shields nothing.
TEST_F(RobotHit, AMissingOrDetachedShieldPartShieldsNothing) {
    for (const bool missing : {true, false}) {
        victim->hp = 100;
        RaiseShield(victim, {-1, 0, 0});
        if (missing)
            victim->shieldNode = nullptr;
        else
            victim->shieldNode->SetHidden(1);
        RecordingShot* s = ShootThrough(2, 10);
        victim->HitByAttack(s);
        EXPECT_TRUE(s->blocked.empty());
        EXPECT_EQ(victim->hp, 90);
    }
}

// The roll (draw % 100) reflects when it is below LaserReflect, and only a reflectable shot.
TEST_F(RobotHit, ReflectionRollsAgainstLaserReflect) {
    struct Case {
        uint32_t roll;
        uint8_t laserReflect;
        int32_t flags;
        bool reflected;
    };
    const Case cases[] = {
        {0, 0, kModeReflectable, false},
        {0, 1, kModeReflectable, true},
        {99, 99, kModeReflectable, false},
        {99, 100, kModeReflectable, true},
        {0, 100, 0, false},
        {50, 50, kModeReflectable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.roll) + " vs " + std::to_string(c.laserReflect));
        scene->effects.Reset();
        victim->hp = 100;
        victim->flashFrames = 0;
        victim->boost = 0;
        victim->energy = 0;
        victim->channelState[1].laserReflect = c.laserReflect;
        RecordingShot* s = ShootThrough(2, 10, c.flags);
        RandomSeed(SeedForRoll(c.roll));
        testsupport::RandomDrawCounter draws;
        victim->HitByAttack(s);
        EXPECT_EQ(draws.Draws(), 1u) << "the roll is drawn whether or not the shot can be reflected";
        EXPECT_EQ(s->reflected.size(), c.reflected ? 1u : 0u);
        EXPECT_EQ(s->hits.size(), c.reflected ? 0u : 1u);
        EXPECT_EQ(victim->hp, c.reflected ? 100 : 90);
        EXPECT_EQ(victim->flashFrames, c.reflected ? 20 : 0);
        EXPECT_EQ(victim->boost, c.reflected ? std::min(20, victim->boostMax) : 0);
        EXPECT_EQ(victim->energy, c.reflected ? 20 : 0);
        EXPECT_EQ(CountIn<ShockRing>(scene->effects), c.reflected ? 1 : 0);
    }
}

// ---- field objects

TEST_F(RobotHit, AFieldObjectPushesAlongTheLineFromItsCentreAndIsTouchedHalfway) {
    victim->hp = 100;
    victim->velocity = {};
    Grenade* g = scene->fieldObjects.Create<Grenade>(1);
    g->Launch(kAt + Vec3{0, 0, -1}, 0.2f, {}, 0, nullptr, kWhite, 100, nullptr, 0.7f, 10, 250, 0.4f,
              kModeHitWithoutDamage, 2, 50, 1);
    victim->HitByAttack(g);
    EXPECT_EQ(victim->hp, 90);
    EXPECT_NEAR(victim->velocity.z, 0.4f, 1e-6f);
    EXPECT_EQ(victim->velocity.y, 0) << "no upward push";
    EXPECT_EQ(victim->downValue, 250);
    EXPECT_EQ(victim->reactionKind, 2);
    EXPECT_TRUE(g->HasHit(victim));
    // Stuck at the touch point, halfway from its centre to the body's.
    EXPECT_NEAR(g->Position().z, kAt.z - 0.5f, 1e-5f);
    EXPECT_EQ(g->count, 100);

    // Out of reach (body 0.7 + field 0.7) nothing happens; at the reach it touches.
    for (const float d : {1.41f, 1.39f}) {
        Grenade* far = scene->fieldObjects.Create<Grenade>(1);
        far->Launch(kAt + Vec3{d, 0, 0}, 0.2f, {}, 0, nullptr, kWhite, 100, nullptr, 0.7f, 0, 0, 0, 0, 2, 50, 1);
        victim->HitByAttack(far);
        EXPECT_EQ(far->count, d < 1.4f ? 100 : 0) << d;
    }
}

TEST_F(RobotHit, AFieldObjectAtTheBodyCentreHurtsWithoutAPush) {
    victim->hp = 100;
    victim->velocity = {};
    victim->HitByAttack(BlastAt(kAt, 2, 10));
    EXPECT_EQ(victim->hp, 90);
    EXPECT_EQ(victim->velocity.x, 0);
    EXPECT_EQ(victim->velocity.z, 0);
}

TEST_F(RobotHit, ABlastThatIgnoresShieldsGoesThroughOne) {
    RaiseShield(victim, {1, 0, 0});
    victim->hp = 100;
    victim->HitByAttack(BlastAt(kAt + Vec3{-0.5f, 0, 0}, 2, 10, kFieldIgnoresShield));
    EXPECT_EQ(victim->hp, 90);
}

// A grenade thrown at a robot sticks, goes off on its next update and its blast hurts the robot once.
TEST_F(RobotHit, AGrenadeSticksToARobotAndExplodesOnIt) {
    Frame(); // the robot's own pose, the lower-body node high above its feet
    victim->hp = 1000;
    const Vec3 body = Vec3{victim->lowerBodyNode->world.m[3][0], victim->lowerBodyNode->world.m[3][1],
                           victim->lowerBodyNode->world.m[3][2]};
    Grenade* g = scene->fieldObjects.Create<Grenade>(1);
    g->Launch(body + Vec3{0, 0, -3}, 0.2f, {0, 0, 0.5f}, 0, nullptr, kWhite, 300, nullptr, 0.7f, 10, 0, 0, 0, 2, 100,
              1);
    int frames = 0;
    while (g->count < 300 && frames < 20) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(g->count, 300) << "stuck";
    EXPECT_EQ(victim->hp, 990);
    Frame();
    EXPECT_EQ(CountIn<Grenade>(scene->fieldObjects), 0);
    int blasts = 0;
    for (WorldObject* o = scene->fieldObjects.First(); !scene->fieldObjects.IsEnd(o); o = o->next)
        blasts += dynamic_cast<BlastArea*>(o) ? 1 : 0;
    EXPECT_EQ(blasts, 1);
    EXPECT_EQ(victim->hp, 890) << "the blast's 100 in the pass after its first update";
    Frames(5);
    EXPECT_EQ(victim->hp, 890);
}

// ---- blades

TEST_F(RobotHit, ABladeHitStopsBothRobotsAndThrowsTheVictim) {
    Robot* attacker = Attacker(2);
    ScriptEvent& swing = attacker->channelState[1];
    swing.attackPow = 40;
    swing.attackForce = 0.3f;
    swing.attackDownF = 120;
    swing.attackFlag = kModeHitWithoutDamage;
    victim->hp = 100;
    PartAttachedArea2* blade = Blade(attacker, 7);
    victim->HitByAttack(blade);
    EXPECT_EQ(attacker->hitStop, 7);
    EXPECT_EQ(victim->hitStop, 7);
    EXPECT_EQ(victim->hp, 60);
    EXPECT_EQ(victim->reactionKind, 2);
    EXPECT_EQ(victim->downValue, 120);
    EXPECT_NEAR(victim->velocity.x, -0.3f, 1e-6f);
    EXPECT_EQ(victim->velocity.y, 0);
    EXPECT_EQ(attacker->meleeValues[1], 1);
    EXPECT_EQ(attacker->bladeCooldown, 20);
    EXPECT_TRUE(blade->HasHit(victim));
    EXPECT_EQ(CountIn<SparkStreak>(scene->attackObjects), 20);
    EXPECT_EQ(CountIn<HitFlash>(scene->effects), 1);
    EXPECT_EQ(CountIn<FallingSpark>(scene->effects), 40);

    // The attacker's own blade never touches him, and the victim is in the hit list now.
    attacker->HitByAttack(blade);
    victim->HitByAttack(blade);
    EXPECT_EQ(attacker->hitStop, 7);
    EXPECT_EQ(victim->hp, 60);
}

// A lift value lifts the victim along facing x right (up for a level facing) and moves it at once.
TEST_F(RobotHit, ALiftingBladeRaisesTheVictimAtOnce) {
    Robot* attacker = Attacker(2);
    attacker->channelState[1].attackForce = 0.2f;
    attacker->channelState[1].attackForce2 = 0.5f;
    victim->HitByAttack(Blade(attacker));
    EXPECT_NEAR(victim->velocity.x, -0.2f, 1e-6f);
    EXPECT_NEAR(victim->velocity.y, 0.5f, 1e-6f);
    EXPECT_NEAR(victim->Position().y, 0.5f, 1e-6f);
    EXPECT_NEAR(victim->Position().x, kAt.x - 0.2f, 1e-4f);
}

// A shield of ShildGuard 1 repels the attacker; 2 only blocks.
TEST_F(RobotHit, ARepelShieldThrowsTheAttackerBack) {
    for (const uint8_t guard : {uint8_t(1), uint8_t(2)}) {
        scene->attackObjects.Reset();
        scene->effects.Reset();
        Robot* attacker = Attacker(2);
        RaiseShield(victim, {1, 0, 0}, guard);
        victim->flashFrames = 0;
        victim->HitByAttack(Blade(attacker));
        EXPECT_EQ(attacker->reactionKind, guard == 1 ? 2 : 0);
        EXPECT_NEAR(attacker->velocity.x, guard == 1 ? 0.05f : 0.0f, 1e-6f);
        EXPECT_EQ(victim->flashFrames, guard == 1 ? 20 : 0);
        EXPECT_EQ(attacker->hitStop, 0);
        EXPECT_EQ(CountIn<SparkStreak>(scene->attackObjects), 10);
        EXPECT_EQ(CountIn<FallingSpark>(scene->effects), 60);
        attacker->removed = 1;
        attacker->lifeState = kLifeGone;
    }
}

// In the battle's own frames: while the attacker is in hit-stop its blade area is held (its life and hit list
// stand still) and both robots' motions wait.
TEST_F(RobotHit, TheHitStopHoldsTheBladeAreaThroughTheFrames) {
    Robot* attacker = Attacker(2);
    PartAttachedArea2* blade = Blade(attacker, 6);
    attacker->attached[0] = blade;
    victim->HitByAttack(blade);
    ASSERT_EQ(attacker->hitStop, 6);
    const int32_t life = blade->life;
    std::vector<int32_t> holds, lives;
    for (int n = 0; n < 8; ++n) {
        Frame();
        holds.push_back(blade->holdFrames);
        lives.push_back(blade->life);
    }
    EXPECT_EQ(holds, (std::vector<int32_t>{5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(lives, (std::vector<int32_t>{life, life, life, life, life, life - 1, life - 2, life - 3}));
    EXPECT_EQ(victim->hitStop, 0);
    EXPECT_TRUE(blade->HasHit(victim)) << "its hit list aged only after the hold: 3 of its 10 frames";

    // A dying attacker ends its areas.
    attacker->lifeState = kLifeDying;
    scene->UpdateWorldObjects();
    EXPECT_EQ(blade->removed, 1);
}

// ---- pushing apart

// Two robots overlapping by 2 are each pushed 1 away by each of the frame's two calls.
TEST_F(RobotHit, OverlappingRobotsArePushedApartTwiceAFrame) {
    Robot* other = Spawn(kAt.x + 2, 0, kAt.z);
    Place(other, kAt + Vec3{2, 0, 0});
    victim->bodyRadius = 2;
    other->bodyRadius = 2;
    victim->HitByAttack(other);
    other->HitByAttack(victim);
    EXPECT_NEAR(victim->Position().x, kAt.x - 2, 1e-4f);
    EXPECT_NEAR(other->Position().x, kAt.x + 4, 1e-4f);
    EXPECT_EQ(victim->Position().y, 0);

    // At one point there is no direction: nothing moves and nothing turns into NaN.
    Place(other, kAt);
    Place(victim, kAt);
    victim->HitByAttack(other);
    EXPECT_EQ(victim->Position().x, kAt.x);
    EXPECT_EQ(other->Position().x, kAt.x);

    // Apart, or one of them down, nothing.
    Place(other, kAt + Vec3{4, 0, 0});
    victim->HitByAttack(other);
    EXPECT_EQ(other->Position().x, kAt.x + 4);
    Place(other, kAt + Vec3{1, 0, 0});
    other->lifeState = kLifeDying;
    victim->HitByAttack(other);
    EXPECT_EQ(other->Position().x, kAt.x + 1);
}

// ---- the draws of each kind of contact

TEST_F(RobotHit, RandomDrawsOfEachKindOfContact) {
    struct Case {
        std::string name;
        std::function<void()> act;
        uint64_t draws;
    };
    const std::vector<Case> cases = {
        {"ShotHits", [this] { victim->HitByAttack(ShootThrough(2, 1)); }, 1},
        {"ShotReflected",
         [this] {
             victim->channelState[1].laserReflect = 100;
             victim->HitByAttack(ShootThrough(2, 1, kModeReflectable));
         },
         1},
        {"ShotBlocked",
         [this] {
             RaiseShield(victim, {-1, 0, 0});
             victim->HitByAttack(ShootThrough(2, 1));
         },
         0},
        {"ShotMisses",
         [this] {
             victim->HitByAttack(Shoot({kAt + Vec3{-3, 5, 0}, kAt + Vec3{3, 5, 0}}, 2, 1));
         },
         0},
        {"ShotOfOneSegmentTwice",
         [this] {
             victim->HitByAttack(Shoot({kAt + Vec3{-3, 1, 0.1f}, kAt + Vec3{3, 1, 0.1f}, kAt + Vec3{-3, 1, -0.1f}}, 2,
                                       1, 0, nullptr, 2));
         },
         2},
        {"FieldObject", [this] { victim->HitByAttack(BlastAt(kAt, 2, 10)); }, 0},
        {"BladeHits", [this] { victim->HitByAttack(Blade(Attacker(2))); }, 160},
        {"BladeBlocked",
         [this] {
             RaiseShield(victim, {1, 0, 0});
             victim->HitByAttack(Blade(Attacker(2)));
         },
         200},
        {"Push",
         [this] {
             Robot* other = Spawn(kAt.x + 1, 0, kAt.z);
             Place(other, kAt + Vec3{1, 0, 0});
             victim->HitByAttack(other);
         },
         0},
    };
    for (const Case& c : cases) {
        victim = Spawn(kAt.x, 0, kAt.z, kControlNetwork, 1);
        Place(victim, kAt);
        victim->hp = 1000;
        testsupport::RandomDrawCounter draws;
        c.act();
        EXPECT_EQ(draws.Draws(), c.draws) << c.name;
    }
}

} // namespace
} // namespace robottest
