// The ship's computer pilot: the retreat's chance in each HP band and for a flagship, the repair order it gives,
// the broadside turn, the climb, and the weapons chosen by distance and gauge.
#include "ship_world.h"

#include "support/random_draws.h"

namespace shiptest {
namespace {

class ShipPilot : public ShipWorld {
protected:
    void SetUp() override {
        ShipWorld::SetUp();
        ship = Ship({1500, 30, 1500}, 0, 0, kControlComputer);
        ship->hpMax = 100;
        ship->hp = 100;
    }
    // A target at this distance straight ahead, locked, with the aim on it.
    void TargetAt(float distance) {
        target = std::make_unique<Marker>(ship->BodyPosition() + Vec3{0, 0, distance});
        ship->lockTarget = target.get();
        ship->aimDirection = {0, 0, 1};
        ship->targetVector = {0, 0, distance};
    }

    Battleship* ship = nullptr;
    std::unique_ptr<Marker> target;
};

// Seeds whose second draw (the first is the lock-on's 1 in 300) is divisible by exactly 500, 1000 or 2000.
uint32_t RetreatSeed(uint32_t divisor) {
    return SeedForDraw(2, [divisor](uint32_t d) { return d % divisor == 0 && d % (divisor * 2) != 0; });
}

TEST_F(ShipPilot, AnAttackerStartsRetreatingByTheChanceOfItsHpBand) {
    struct Case {
        int32_t hp;
        bool on500, on1000, on2000; // starts retreating with a draw on exactly 500, 1000, 2000
    };
    const Case cases[] = {{30, true, true, true},   {40, true, true, true},   {41, false, true, true},
                          {50, false, true, true},  {60, false, true, true},  {61, false, false, true},
                          {70, false, false, true}, {80, false, false, true}, {81, false, false, false},
                          {90, false, false, false}};
    TargetAt(150); // beyond the weapons' reach: only the lock-on draw comes first
    for (const Case& c : cases) {
        const uint32_t divisors[3] = {500, 1000, 2000};
        const bool expected[3] = {c.on500, c.on1000, c.on2000};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << "HP " << c.hp << ", draw on " << divisors[k]);
            ship->hp = c.hp;
            ship->retreating = 0;
            RandomSeed(RetreatSeed(divisors[k]));
            testsupport::RandomDrawCounter draws;
            ship->ThinkAI();
            EXPECT_EQ(ship->retreating, expected[k] ? 1 : 0);
            // The lock-on's, the band's (none above 80 percent), and once retreating the one that may end it.
            EXPECT_EQ(draws.Draws(), expected[k] ? 3u : c.hp > 80 ? 1u : 2u);
        }
    }
}

TEST_F(ShipPilot, AFlagshipRetreatsOnlyAtHalfItsHpOneTimeInAThousand) {
    ship->aiMode = kShipHoldsPlace;
    TargetAt(150);
    const struct {
        int32_t hp;
        uint32_t divisor;
        bool retreats;
    } cases[] = {{50, 1000, true}, {50, 500, false}, {51, 1000, false}, {20, 2000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "HP " << c.hp << ", draw on " << c.divisor);
        ship->hp = c.hp;
        ship->retreating = 0;
        RandomSeed(RetreatSeed(c.divisor));
        ship->ThinkAI();
        EXPECT_EQ(ship->retreating, c.retreats ? 1 : 0);
        EXPECT_EQ(ship->input.direction, c.retreats ? 2 : 5) << "a flagship holds its place";
    }
}

TEST_F(ShipPilot, ARetreatingShipStopsWithTheRepairOrderAndIsMendedEveryThirdFrame) {
    ship->retreating = 1;
    ship->hp = 40;
    ship->speed = 0.08f;
    ship->weaponGauge = 0;
    TargetAt(150);
    // The lock-on's draw, then the one that could end the retreat.
    RandomSeed(SeedForDraw(2, [](uint32_t d) { return d % 2000 != 0; }));
    ship->ThinkAI();
    EXPECT_EQ(ship->input.direction, 2);
    EXPECT_EQ(ship->input.buttons[kShipBrake], 1);
    EXPECT_EQ(ship->input.buttons[kShipAccelerate], 0);
    ship->lockTarget = nullptr;

    // Stopped with the order given, a ship mends 1 HP and 5 weapon gauge every third frame of its own.
    struct Case {
        float speed;
        bool mends;
    };
    for (const Case& c :
         {Case{0, true}, Case{0.0009f, true}, Case{-0.0009f, true}, Case{0.001f, false}, Case{-0.001f, false}}) {
        SCOPED_TRACE(c.speed);
        ship->speed = c.speed;
        ship->input.direction = 2;
        ship->frameCounter = 3;
        ship->hp = 40;
        ship->weaponGauge = 0;
        ship->Collide();
        EXPECT_EQ(ship->hp, c.mends ? 41 : 40);
        EXPECT_EQ(ship->weaponGauge, c.mends ? 5 : 0);
    }
    ship->speed = 0;
    ship->frameCounter = 4;
    ship->Collide();
    EXPECT_EQ(ship->hp, 40) << "only on every third frame";
    ship->frameCounter = 3;
    ship->input.direction = 5;
    ship->Collide();
    EXPECT_EQ(ship->hp, 40) << "only with the repair order";
    ship->hp = ship->hpMax;
    ship->input.direction = 2;
    ship->Collide();
    EXPECT_EQ(ship->hp, ship->hpMax) << "never above the maximum";
}

TEST_F(ShipPilot, AnAttackerTurnsBroadsideToANearTargetAndBowOnToAFarOneAndClimbsBelowHeight20) {
    struct Case {
        Vec3 at;
        float height;
        uint8_t direction;
    };
    // The side direction of an aim straight ahead lies to the right: near, the ship turns right to show the
    // target its side; far, a target to the left turns it left.
    const Case cases[] = {{{0, 0, 60}, 30, 6}, {{-150, 0, 10}, 30, 4}, {{0, 0, 150}, 30, 5}, {{0, 0, 60}, 19, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << " at height " << c.height);
        ship->model.world.m[3][1] = c.height;
        const float d = plat::math::Length(c.at);
        TargetAt(d);
        ship->aimDirection = c.at / d;
        ship->targetVector = c.at;
        ship->sideDirection = plat::math::Normalize(Vec3{ship->aimDirection.z, 0, -ship->aimDirection.x});
        ship->weaponGauge = 0;
        ship->retreating = 0;
        ship->speed = 0.05f;
        RandomSeed(SeedForDraw(1, [](uint32_t) { return true; }));
        ship->ThinkAI();
        EXPECT_EQ(ship->input.direction, c.direction);
        EXPECT_EQ(ship->input.buttons[kShipAccelerate], 1) << "below cruising speed";
        EXPECT_EQ(ship->input.buttons[kShipBrake], 0);
    }
}

TEST_F(ShipPilot, AFullWeaponGaugeOpensEveryGunOnATargetWithin100AndAnEmptyOneNothing) {
    for (const float distance : {100.0f, 100.5f}) {
        SCOPED_TRACE(distance);
        TargetAt(distance);
        ship->weaponGauge = 6000;
        ship->ThinkAI();
        const bool inRange = distance <= 100;
        EXPECT_EQ(ship->input.buttons[kShipGuns], inRange);
        EXPECT_EQ(ship->input.buttons[kShipPairedA], inRange);
        EXPECT_EQ(ship->input.buttons[kShipPairedB], inRange);
    }
    TargetAt(60);
    ship->weaponGauge = 0;
    ship->aiWeaponRecovery = 10;
    ship->ThinkAI();
    EXPECT_EQ(ship->weaponGauge, 5) << "the pilot's weapon recovery, halved";
    for (int f = kShipHeavyShells; f <= kShipSalvo; ++f) {
        if (f != kShipLockOn) {
            EXPECT_EQ(ship->input.buttons[f], 0) << "flag " << f;
        }
    }
    // Without a target an attacker leaves its orders as they were.
    ship->lockTarget = nullptr;
    ship->input.buttons[kShipGuns] = 1;
    ship->input.direction = 7;
    testsupport::RandomDrawCounter draws;
    ship->ThinkAI();
    EXPECT_EQ(ship->input.buttons[kShipGuns], 1);
    EXPECT_EQ(ship->input.direction, 7);
    EXPECT_EQ(draws.Draws(), 0u);
}

} // namespace
} // namespace shiptest
