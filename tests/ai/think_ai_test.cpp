// The computer pilot's decisions, each at the draw and the distance where it turns: the chances of the weapon rows,
// the 80-unit shot range, the guard, jump and boost-dash timers, the redraws, the movement rules, the battleship
// target, wandering, speech and what the call resets.
#include "ai_fixture.h"

#include "support/random_draws.h"

#include <gtest/gtest.h>

namespace {

using aitest::Draws;
using aitest::SeedWhere;
using aitest::ShipTarget;

class ThinkAI : public aitest::ThinkTest {};

TEST_F(ThinkAI, LevelZeroLeavesEverythingAsItWas) {
    struct Case {
        int32_t level;
        bool idle;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        self.level = c.level;
        self.aiMoveTimer = 5;
        self.stateCode = 7;
        Threat(3);
        testsupport::RandomDrawCounter draws;
        Think(77);
        EXPECT_EQ(self.input.direction, c.idle ? 5 : 0) << c.level;
        EXPECT_EQ(aitest::Buttons(self.input), "000000000") << c.level;
        EXPECT_EQ(draws.Draws() == 0, c.idle) << c.level;
        EXPECT_EQ(self.aiMoveTimer, c.idle ? 5 : 4) << c.level;
        EXPECT_EQ(self.stateCode, c.idle ? 7 : 0) << c.level;
        EXPECT_EQ(self.nearestThreat[0], c.idle ? 3.0f : 9999.0f) << c.level;
        EXPECT_EQ(self.nearestThreat[2], c.idle ? 0.0f : 9999.0f) << c.level;
    }
}

// The shot row passes when the draw modulo 100 x (11 - level) is below percent / 10 and presses when the energy
// reaches the row's threshold. From 20 units on it is released again one time in 2G; at the top level that draw
// follows the row's draw (the generator's low bit alternates), so an odd passing draw is always let go.
TEST_F(ThinkAI, ShotRowChanceFollowsLevelPercentAndEnergy) {
    struct Case {
        int32_t level;
        uint8_t percent;
        uint32_t residue; // of the row's draw
        int16_t threshold;
        float distance;
        bool held;
    };
    const Case cases[] = {
        {10, 100, 9, 0, 15, true},                               // 10 in 100 at the top level
        {10, 100, 10, 0, 15, false},                             //
        {1, 100, 9, 0, 15, true},                                // 10 in 1000 at level 1
        {1, 100, 10, 0, 15, false},                              //
        {11, 100, 9, 0, 15, true},                               // above the top plays as the top
        {10, 5, 0, 0, 15, false},                                // percent 5 is 0 tenths: never
        {10, 255, 24, 0, 15, true},                              //
        {10, 255, 25, 0, 15, false},                             //
        {10, 100, 0, 100, 15, true},                             // energy 100 reaches a threshold of 100
        {10, 100, 0, 101, 15, false}, {10, 100, 0, 0, 30, true}, // kept: the release draw is odd
        {10, 100, 1, 0, 30, false},                              // pressed, then released
    };
    for (const Case& c : cases) {
        Row(0, 0, 200, c.percent, c.threshold);
        self.level = c.level;
        // Dashing, so that only the distance decides whether the release is drawn.
        self.stateCode = 1;
        self.toTarget = {0, 0, c.distance};
        const uint32_t g = uint32_t(11 - (c.level > 10 ? 10 : c.level));
        Think(SeedWhere(1, [&](const std::vector<uint32_t>& d) { return d[0] % (100 * g) == c.residue; }));
        EXPECT_EQ(Held(kButtonShot), c.held)
            << c.level << " " << int(c.percent) << " " << c.residue << " " << c.distance;
    }
}

// The saber row passes when percent / 10 >= the draw modulo 100G: with percent 5 only a draw of remainder 0 does.
TEST_F(ThinkAI, SaberRowWithPercentFivePassesOnRemainderZero) {
    struct Case {
        uint8_t approach;
        int32_t guardTimer;
        int32_t bladeHits;
        uint32_t modulus;
        uint32_t residue;
        bool held;
    };
    const Case cases[] = {
        {1, 0, 0, 100, 0, true},  {1, 0, 0, 100, 1, false}, {0, 0, 0, 100, 0, true},
        {0, 0, 0, 100, 1, false}, {1, 5, 0, 100, 0, false}, // a held guard keeps the saber down
        {1, 0, 1, 3, 0, true},    {1, 0, 1, 3, 1, false},   // a swing that hit: one in 3G
    };
    Row(1, 0, 200, 5);
    for (const Case& c : cases) {
        self.aiApproach = c.approach;
        self.aiGuardTimer = c.guardTimer;
        self.meleeValues[1] = c.bladeHits;
        Think(SeedWhere(1, [&](const std::vector<uint32_t>& d) { return d[0] % c.modulus == c.residue; }));
        EXPECT_EQ(Held(kButtonSaber), c.held)
            << int(c.approach) << " " << c.guardTimer << " " << c.bladeHits << " " << c.residue;
    }
}

TEST_F(ThinkAI, SaberRowClosesInOnTheSecondChance) {
    Row(1, 0, 200, 5);
    for (uint32_t residue : {0u, 1u}) {
        self.aiApproach = 0;
        Think(SeedWhere(2, [&](const std::vector<uint32_t>& d) { return d[0] % 100 != 0 && d[1] % 1000 == residue; }));
        EXPECT_EQ(self.aiApproach, residue == 0 ? 1 : 0);
        EXPECT_FALSE(Held(kButtonSaber));
    }
}

// A downed target gets its own saber chance, but only with no shot nearer than 30: under fire (c <= 50) the ranged
// step's skip draw comes first.
TEST_F(ThinkAI, DownedTargetDrawsAnExtraSaberChanceBeyondThirty) {
    Row(1, 0, 200, 5);
    self.aiApproach = 1;
    enemy.stateCode = 3;
    const uint32_t seed =
        SeedWhere(3, [](const std::vector<uint32_t>& d) { return d[1] % 100 != 0 && d[2] % 100 == 0; });
    for (float c : {30.0f, 31.0f}) {
        Threat(c);
        Think(seed);
        EXPECT_EQ(Held(kButtonSaber), c > 30) << c;
    }
}

TEST_F(ThinkAI, NothingIsFiredPastEightyUnitsAndAnInvulnerableTargetIsSpared) {
    for (int row : {0, 2, 3, 4})
        Row(row, 0, 1000, 255);
    Row(1, 0, 1000, 255);
    self.aiApproach = 1;
    // Every ranged row passes (below 25 in 100) and is kept (odd release draw); the saber passes too.
    const uint32_t seed = SeedWhere(9, [](const std::vector<uint32_t>& d) {
        for (int i = 0; i < 8; i += 2) {
            if (d[i] % 100 >= 25 || d[i + 1] % 2 == 0)
                return false;
        }
        return d[8] % 100 <= 25;
    });
    struct Case {
        float distance;
        int32_t invulnerable;
        const char* buttons;
    };
    const Case cases[] = {
        {80, 0, "011001110"},
        {81, 0, "001000000"},
        {80, 1, "000000110"},
    };
    for (const Case& c : cases) {
        self.toTarget = {0, 0, c.distance};
        enemy.invulnerableFrames = c.invulnerable;
        Think(seed);
        EXPECT_EQ(aitest::Buttons(self.input), c.buttons) << c.distance << " " << c.invulnerable;
    }
}

TEST_F(ThinkAI, HeldGuardCountsDownAndMayEndInAShotWhenClose) {
    struct Case {
        int32_t timer;
        float distance;
        uint32_t residue;
        bool shot;
        int32_t timerAfter;
    };
    const Case cases[] = {
        {10, 9.9f, 0, true, 0},   // one in 100 once the timer is down to 10
        {11, 9.9f, 0, false, 10}, // not before
        {10, 10, 0, false, 9},    // only nearer than 10
        {5, 5, 1, false, 4},      //
    };
    for (const Case& c : cases) {
        self.aiGuardTimer = c.timer;
        self.toTarget = {0, 0, c.distance};
        Think(SeedWhere(1, [&](const std::vector<uint32_t>& d) { return d[0] % 100 == c.residue; }));
        EXPECT_TRUE(Held(kButtonGuard)) << c.timer << " " << c.distance;
        EXPECT_EQ(Held(kButtonShot), c.shot) << c.timer << " " << c.distance;
        EXPECT_EQ(self.aiGuardTimer, c.timerAfter) << c.timer << " " << c.distance;
    }
    // A target knocked down ends the guard in a saber rush.
    self.aiGuardTimer = 30;
    enemy.stateCode = 3;
    Think(1);
    EXPECT_TRUE(Held(kButtonSaber));
    EXPECT_EQ(self.aiApproach, 1);
    EXPECT_EQ(self.aiGuardTimer, 0);
}

TEST_F(ThinkAI, GuardRisesAgainstAnAttackerWithTimersDrawnInTheirRanges) {
    enemy.attackMode = 1;
    enemy.lockTarget = &self;
    Row(1, 0, 200, 255);
    self.aiApproach = 1;

    // Close in (T <= 15): one in 20G, timer 20 + d % 21; the saber pressed before is let go.
    self.toTarget = {0, 0, 15};
    uint32_t seed = SeedWhere(4, [](const std::vector<uint32_t>& d) { return d[0] % 100 <= 25 && d[2] % 20 == 0; });
    std::vector<uint32_t> d = Draws(seed, 4);
    Think(seed);
    EXPECT_FALSE(Held(kButtonSaber));
    EXPECT_TRUE(Held(kButtonGuard));
    EXPECT_EQ(self.aiGuardTimer, int32_t(20 + d[3] % 21));

    // A swing on the way adds its own chance with 30 + d % 21.
    self.aiGuardTimer = 0;
    enemy.stateCode = 5;
    // (Both chances cannot pass: draws two apart are 2 apart modulo 4.)
    seed = SeedWhere(
        5, [](const std::vector<uint32_t>& d) { return d[0] % 100 <= 25 && d[2] % 20 != 0 && d[3] % 20 == 0; });
    d = Draws(seed, 5);
    Think(seed);
    EXPECT_TRUE(Held(kButtonGuard));
    EXPECT_EQ(self.aiGuardTimer, int32_t(30 + d[4] % 21));

    // Farther out: one in 60G with 40 + d % 41.
    self.aiGuardTimer = 0;
    enemy.stateCode = 0;
    Row(1, 1000, 0, 0);
    self.toTarget = {0, 0, 15.5f};
    seed = SeedWhere(2, [](const std::vector<uint32_t>& d) { return d[0] % 60 == 0; });
    d = Draws(seed, 2);
    Think(seed);
    EXPECT_EQ(self.aiGuardTimer, int32_t(40 + d[1] % 41));

    // Not aimed at this robot and farther than 10: no guard at all.
    self.aiGuardTimer = 0;
    enemy.lockTarget = nullptr;
    self.toTarget = {0, 0, 10.5f};
    Think(SeedWhere(1, [](const std::vector<uint32_t>& d) { return d[0] % 20 == 0 && d[0] % 60 == 0; }));
    EXPECT_FALSE(Held(kButtonGuard));
    EXPECT_EQ(self.aiGuardTimer, 0);
}

TEST_F(ThinkAI, BoostDashRequestsTheDashCommandWhileBoostLasts) {
    struct Case {
        int32_t counter;
        int32_t boost;
        int32_t counterAfter;
        int32_t recognised;
    };
    const Case cases[] = {
        {1, 201, 2, 10},
        {1, 200, 0, 10},
        {2, 300, 3, 0},
        {0, 300, 0, 0},
    };
    // Neither the target-change draw nor the dash's one-in-500 end hits.
    const uint32_t seed =
        SeedWhere(2, [](const std::vector<uint32_t>& d) { return d[0] % 500 != 0 && d[1] % 500 != 0; });
    for (const Case& c : cases) {
        self.aiDashCounter = c.counter;
        self.boost = c.boost;
        self.commandState[4].recognised = 0;
        Think(seed);
        EXPECT_EQ(Held(kButtonJump), c.counter > 0) << c.counter << " " << c.boost;
        EXPECT_EQ(self.aiDashCounter, c.counterAfter) << c.counter << " " << c.boost;
        EXPECT_EQ(self.commandState[4].recognised, c.recognised) << c.counter << " " << c.boost;
    }
}

TEST_F(ThinkAI, WallContactWithBoostJumpsAtOnceAtTheTopLevel) {
    for (int32_t boost : {500, 501}) {
        self.wallContact = 1;
        self.boost = boost;
        self.aiJumpTimer = 0;
        const uint32_t seed = SeedWhere(3, [](const std::vector<uint32_t>& d) { return d[0] % 500 != 0; });
        const std::vector<uint32_t> d = Draws(seed, 3);
        Think(seed);
        EXPECT_EQ(self.wallContact, boost == 501 ? 0 : 1) << boost;
        EXPECT_EQ(Held(kButtonJump), boost == 501) << boost;
        EXPECT_EQ(self.aiJumpTimer, boost == 501 ? int32_t(29 + d[2] % 61) : 0) << boost;
    }
}

// The last jump frame starts a boost dash: always when closing in from beyond 20, else when a draw is not a
// multiple of 3.
TEST_F(ThinkAI, JumpEndsInABoostDash) {
    struct Case {
        uint8_t approach;
        float distance;
        bool multipleOfThree;
        int32_t counterAfter;
    };
    const Case cases[] = {
        {1, 30, true, 2},
        {1, 20, true, 0},
        {0, 30, true, 0},
        {0, 30, false, 2},
    };
    for (const Case& c : cases) {
        self.aiApproach = c.approach;
        self.toTarget = {0, 0, c.distance};
        self.aiJumpTimer = 1;
        self.aiDashCounter = 0;
        self.boost = 300;
        Think(SeedWhere(3, [&](const std::vector<uint32_t>& d) {
            return d[0] % 500 != 0 && (d[1] % 3 == 0) == c.multipleOfThree && d[2] % 500 != 0;
        }));
        EXPECT_TRUE(Held(kButtonJump));
        EXPECT_EQ(self.aiJumpTimer, 0);
        EXPECT_EQ(self.aiDashCounter, c.counterAfter) << int(c.approach) << " " << c.distance;
    }
}

// One in 1000 the approach mode is redrawn: close in when a fresh draw modulo 100 reaches the type's kind. (After
// a passing chance that draw is always 1 modulo 4: the generator's two low bits count up.)
TEST_F(ThinkAI, ApproachRedrawComparesWithTheTypeKind) {
    struct Case {
        int16_t kind;
        uint32_t residue;
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {{100, 97, 1, 0}, {0, 1, 0, 1}, {41, 41, 0, 1}, {42, 41, 1, 0}};
    for (const Case& c : cases) {
        type.aiKind = c.kind;
        self.aiApproach = c.before;
        Think(SeedWhere(4, [&](const std::vector<uint32_t>& d) {
            return d[0] % 500 != 0 && d[1] % 200 != 0 && d[2] % 1000 == 0 && d[3] % 100 == c.residue;
        }));
        EXPECT_EQ(self.aiApproach, c.after) << c.kind << " " << c.residue;
    }
}

// Far from the kept distance D (40) the robot walks on; at D - 10 or nearer it backs off; in between it strafes.
TEST_F(ThinkAI, MovementChoosesByTheKeptDistance) {
    struct Case {
        float distance;
        uint8_t direction;
        int32_t timer;
    };
    const Case cases[] = {{50, 8, 9}, {49.9f, 6, 19}, {30, 2, 9}, {30.1f, 6, 19}};
    // Draw 3 is the first of the movement: one in 10; draw 4 keeps a chosen way or is a strafe's second draw.
    const uint32_t seed = SeedWhere(5, [](const std::vector<uint32_t>& d) {
        return d[0] % 500 != 0 && d[1] % 200 != 0 && d[2] % 1000 != 0 && d[3] % 10 == 0 && d[4] % 10 != 0 &&
               d[4] % 10 <= 8;
    });
    for (const Case& c : cases) {
        self.toTarget = {0, 0, c.distance};
        self.aiMoveTimer = 0;
        self.aiDirection = 0;
        self.aiSide = 0;
        Think(seed);
        EXPECT_EQ(self.input.direction, c.direction) << c.distance;
        EXPECT_EQ(self.aiDirection, c.direction) << c.distance;
        EXPECT_EQ(self.aiMoveTimer, c.timer) << c.distance;
    }
}

TEST_F(ThinkAI, BattleshipTargetIsNeverSkippedUnderFireAndGuardsByItsOwnChances) {
    ShipTarget ship;
    ship.lifeState = kLifeAlive;
    Row(0, 0, 200, 100);
    Threat(10);
    // Against a robot the first draw is the skip test under fire; against a ship it is the row's chance.
    const uint32_t seed = SeedWhere(
        2, [](const std::vector<uint32_t>& d) { return d[0] % 100 < 10 && d[0] % 100 != 0 && d[1] % 2 == 1; });
    self.lockTarget = &ship;
    Think(seed);
    EXPECT_TRUE(Held(kButtonShot));
    self.lockTarget = &enemy;
    Threat(10);
    Think(seed);
    EXPECT_FALSE(Held(kButtonShot));

    // Guard: one in 500G first, then, under fire nearer than 10, one in 30G with 10 + d % 11.
    Row(0, 1000, 0, 0);
    self.lockTarget = &ship;
    Threat(5);
    const uint32_t guardSeed =
        SeedWhere(3, [](const std::vector<uint32_t>& d) { return d[0] % 500 != 0 && d[1] % 30 == 0; });
    const std::vector<uint32_t> d = Draws(guardSeed, 3);
    Think(guardSeed);
    EXPECT_TRUE(Held(kButtonGuard));
    EXPECT_EQ(self.aiGuardTimer, int32_t(10 + d[2] % 11));
}

TEST_F(ThinkAI, WithoutATargetTheRobotWanders) {
    self.lockTarget = nullptr;
    const uint8_t ways[5] = {8, 4, 2, 6, 9};
    for (uint32_t way = 0; way < 5; ++way) {
        self.aiMoveTimer = 0;
        self.aiDirection = 9;
        const uint32_t seed = SeedWhere(2, [&](const std::vector<uint32_t>& d) { return d[0] % 5 == way; });
        const std::vector<uint32_t> d = Draws(seed, 2);
        testsupport::RandomDrawCounter draws;
        Think(seed);
        EXPECT_EQ(self.input.direction, ways[way]) << way;
        EXPECT_EQ(self.aiDirection, ways[way]) << way;
        EXPECT_EQ(self.aiMoveTimer, way == 4 ? 0 : int32_t(d[1] % 60)) << way;
        EXPECT_EQ(draws.Draws(), way == 4 ? 1u : 2u) << way;
    }
    // A running timer keeps the way without a draw.
    self.aiMoveTimer = 3;
    testsupport::RandomDrawCounter draws;
    Think(1);
    EXPECT_EQ(draws.Draws(), 0u);
    EXPECT_EQ(self.aiMoveTimer, 2);
}

// Speech draws only from the second generator; a later rule overrides an earlier one.
TEST_F(ThinkAI, SpeechPicksLinesFromTheSecondGenerator) {
    struct Case {
        const char* what;
        int32_t pilot;
        int32_t cooldown;
        uint8_t stateCode;
        int32_t lifeState;
        uint8_t madeKill;
        std::function<bool(const std::vector<uint32_t>&)> draws;
        int expectedLine; // -1: none; else computed below
        int32_t cooldownAfter;
    };
    auto aux = [](uint32_t seed, int n) {
        RandomSeedAux(seed);
        std::vector<uint32_t> e;
        for (int i = 0; i < n; ++i)
            e.push_back(RandomNextAux());
        return e;
    };
    auto auxSeed = [&](int n, const std::function<bool(const std::vector<uint32_t>&)>& ok) {
        for (uint32_t s = 1;; ++s) {
            if (ok(aux(s, n)))
                return s;
        }
    };
    const Case cases[] = {
        {"any line", 0, 0, 0, 1, 0, [](const auto& e) { return e[0] % 1000 == 0; }, 0, 60},
        {"kill", 0, 0, 0, 1, 1, [](const auto& e) { return e[0] % 1000 != 0; }, 30, 60},
        {"downed", 0, 0, 3, 1, 0, [](const auto& e) { return e[0] % 1000 != 0 && e[1] % 200 == 0; }, 20, 60},
        {"downed, no luck", 0, 0, 3, 1, 0, [](const auto& e) { return e[0] % 1000 != 0 && e[1] % 200 != 0; }, -1, 0},
        {"gone, then a kill", 0, 0, 0, 2, 1, [](const auto& e) { return e[0] % 1000 != 0; }, 30, 60},
        {"gone", 0, 0, 0, 2, 0, [](const auto& e) { return e[0] % 1000 != 0; }, 25, 10000},
        {"cooling down", 0, 2, 0, 1, 1, [](const auto&) { return true; }, -1, 1},
        {"no pilot", -1, 0, 0, 1, 1, [](const auto&) { return true; }, -1, 0},
    };
    for (const Case& c : cases) {
        self.pilot = c.pilot;
        self.aiSpeechCooldown = c.cooldown;
        self.stateCode = c.stateCode;
        self.lifeState = c.lifeState;
        self.madeKill = c.madeKill;
        self.pendingSpeech = kNoSpeech;
        const uint32_t seed = auxSeed(4, c.draws);
        const std::vector<uint32_t> e = aux(seed, 4);
        RandomSeedAux(seed);
        testsupport::RandomDrawCounter draws;
        Think(1);
        // The line is drawn last by the rule that wins: the second draw for the first two rules, the third after
        // a passed chance.
        int line = -1;
        if (c.expectedLine == 0)
            line = int((e[1] % 1000) / 100);
        else if (c.expectedLine == 20)
            line = 20 + int((e[2] % 500) / 100);
        else if (c.expectedLine == 25)
            line = 25 + int((e[1] % 500) / 100);
        else if (c.expectedLine == 30)
            line = 30 + int((e[c.lifeState == 1 ? 1 : 2] % 500) / 100);
        EXPECT_EQ(self.pendingSpeech, line < 0 ? kNoSpeech : uint8_t(line)) << c.what;
        EXPECT_EQ(self.aiSpeechCooldown, c.cooldownAfter) << c.what;
    }
    self.lifeState = kLifeAlive;
}

} // namespace
