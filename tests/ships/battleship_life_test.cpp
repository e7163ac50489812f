// A ship's life: ninety frames of dying, the wreck for 180, its respawn with lives left and its end without; the
// escorts it launches every 1,300 frames and what sets a strong one apart.
#include "ship_world.h"

#include "client/robots/robot_type.h"
#include "client/world/shots/field_object.h"
#include "platform/os/text.h"

#include <cstring>
#include <string>

namespace shiptest {
namespace {

// Takes ships through dying, wreck and removal, and checks what follows in their unit slot and
// which escorts they launch. Update returns 0 while the ship stays and 2 on the frame that ends
// it; in that same call a respawn function, if set, refills or empties the slot. Some tests call
// Update directly and so advance only the ship, while others run whole frames, in which escorts
// move and removed units leave the list. The fixture keeps the ship in slot 3, where the respawn
// test looks for its successor.
class ShipLife : public ShipWorld {
protected:
    void SetUp() override {
        ShipWorld::SetUp();
        ship = Ship({1500, 18, 1500});
        scene->units[3] = ship;
    }
    Battleship* ship = nullptr;
};

TEST_F(ShipLife, ADyingShipBurnsFor90FramesAndItsWreckLiesFor180) {
    ship->score = 77;
    ship->Die();
    EXPECT_EQ(ship->lifeState, kLifeDying);
    EXPECT_EQ(ship->active, 0);
    EXPECT_EQ(ship->frameCounter, 0);
    // Die has set the counter to 0, so these are updates 1 to 89; the 90th, after the loop, turns
    // the ship into a wreck.
    for (int f = 1; f < 90; ++f) {
        ASSERT_EQ(ship->Update(), 0);
        ASSERT_EQ(ship->lifeState, kLifeDying) << "frame " << f;
        if (f == 31) {
            EXPECT_GT(CountList(scene->effects), 10) << "the great explosion";
        }
    }
    EXPECT_EQ(ship->Update(), 0);
    EXPECT_EQ(ship->lifeState, kLifeWreck) << "frame 90";
    EXPECT_EQ(ship->deathCounter, 0);
    // The ship itself serves as a lock that is not null, to show that a wreck gives up its target.
    ship->lockTarget = ship;
    for (int f = 1; f < 180; ++f)
        ASSERT_EQ(ship->Update(), 0) << "wreck frame " << f;
    EXPECT_EQ(ship->lifeState, kLifeWreck);
    EXPECT_EQ(ship->lockTarget, nullptr);
    EXPECT_EQ(ship->Update(), 2) << "the 180th wreck frame removes a ship without a respawn";
    EXPECT_EQ(ship->lifeState, kLifeGone);
}

TEST_F(ShipLife, ARespawnTakesTheShipsPlaceWithOneLifeLessAndTheLastLifeEndsIt) {
    // Without this function the ship simply goes, as in the test before. With it, one life is
    // spent on the successor, which starts with 0.
    ship->respawn = &Battleship::Respawn;
    ship->lives = 1;
    ship->score = 1234;
    ship->kills = 7;
    ship->engineCapacity = 5000;
    std::snprintf(ship->displayName, sizeof ship->displayName, "FLAG");
    ship->model.world.m[3][0] += 300; // it sank far from where it was made
    ship->Die();
    // Copied now, so that the later comparison need not read the old ship.
    const int32_t id = ship->uniqueId;
    // 90 frames of dying and 179 as a wreck make 269 updates; the 270th, below, returns 2 and puts
    // the new ship into the slot.
    for (int f = 0; f < 90 + 179; ++f)
        ship->Update();
    ASSERT_EQ(ship->Update(), 2);
    Battleship* next = static_cast<Battleship*>(scene->units[3]);
    ASSERT_NE(next, ship);
    ASSERT_TRUE(next);
    EXPECT_NE(next->uniqueId, id);
    EXPECT_EQ(next->lives, 0);
    EXPECT_EQ(next->score, 1234);
    EXPECT_EQ(next->kills, 7);
    EXPECT_EQ(next->engineCapacity, 5000);
    EXPECT_EQ(next->engineGauge, 5000);
    EXPECT_STREQ(next->displayName, "FLAG");
    EXPECT_EQ(next->active, 1);
    EXPECT_EQ(next->respawn, &Battleship::Respawn);
    EXPECT_EQ(next->lifeState, kLifeAlive);
    EXPECT_FLOAT_EQ(next->Position().x, 1500) << "back where it was made";

    // The successor kept the respawn function but has no life left, so the same 270 updates end
    // with an empty slot.
    next->Die();
    for (int f = 0; f < 90 + 179; ++f)
        next->Update();
    EXPECT_EQ(next->Update(), 2);
    EXPECT_EQ(scene->units[3], nullptr) << "no life left: its slot is emptied";
}

// Adds what a launch needs: robot type 0 loaded beforehand and the launch set as one of the ship's
// behaviours, which its update then runs.
class Escorts : public ShipLife {
protected:
    void SetUp() override {
        ShipLife::SetUp();
        scene->preloadType = 0;
        scene->LoadRobotType(0);
        ship->behaviours[1] = &Battleship::LaunchEscort;
    }
    // The newest robot in the battle.
    Robot* Newest() const {
        Robot* newest = nullptr;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            // The kind is tested before the cast, as the list also holds the ship. The highest id
            // is the latest robot; with no robot the result is null.
            if (o->Kind() == kKindRobot && !o->removed &&
                (!newest || static_cast<Robot*>(o)->uniqueId > newest->uniqueId))
                newest = static_cast<Robot*>(o);
        }
        return newest;
    }
};

TEST_F(Escorts, AShipLaunchesItsEscortsOnItsFrames1300And2600And3900) {
    // Each pair stops one frame before a multiple of 1300 and then on it, so a launch a frame
    // early or late shows.
    const int marks[] = {1299, 1300, 2599, 2600, 3899, 3900};
    const int expected[] = {0, 1, 1, 2, 2, 3};
    int frame = 0;
    for (int k = 0; k < 6; ++k) {
        Frames(marks[k] - frame);
        frame = marks[k];
        EXPECT_EQ(ship->frameCounter, frame);
        EXPECT_EQ(Count(kKindRobot), expected[k]) << "after frame " << frame;
    }
}

TEST_F(Escorts, AShipSunkBeforeItsFrame1300LaunchesNone) {
    Frames(1000);
    ship->Die();
    // Frame 1600 in all, well past 1300, and more than the 270 frames that dying and wreck take.
    Frames(600);
    EXPECT_EQ(Count(kKindRobot), 0);
    EXPECT_EQ(Count(kKindBattleship), 0) << "the wreck has gone";
}

TEST_F(Escorts, OneInAHundredIsAStrongEscortAndEveryOneLeavesASummonCircle) {
    const RobotType& type = scene->robotTypes[0];
    struct Case {
        bool strong;
        int32_t team;
        int32_t colourSet;
    };
    // Teams 3 and 9 have a colour set of their own number; team 12 falls back to set 0.
    for (const Case& c : {Case{true, 3, 3}, Case{false, 9, 9}, Case{false, 12, 0}}) {
        SCOPED_TRACE(testing::Message() << (c.strong ? "strong" : "ordinary") << ", team " << c.team);
        ship->team = c.team;
        ship->frameCounter = 1300;
        scene->preloadType = 0;
        // The launch's first draw decides: a multiple of 100 makes a strong escort. Seed 1 draws
        // 48828126, remainder 26, and so gives an ordinary one.
        RandomSeed(SeedForDraw(1, [&c](uint32_t d) { return (d % 100 == 0) == c.strong; }));
        const int before = Count(kKindRobot);
        ship->LaunchEscort();
        ASSERT_EQ(Count(kKindRobot), before + 1);
        Robot* r = Newest();
        // The product is cut to a whole number, not rounded: 1001 hit points at 0.2 give 200.
        EXPECT_EQ(r->hp, int32_t(float(type.hp) * (c.strong ? 1.5f : 0.2f)));
        EXPECT_EQ(r->level, c.strong ? 10 : 5);
        EXPECT_EQ(r->team, c.team);
        EXPECT_EQ(r->controlSource, kControlComputer);
        EXPECT_EQ(r->creation.colourSet, c.colourSet);
        EXPECT_FLOAT_EQ(r->creation.yaw, 180);
        EXPECT_FLOAT_EQ(r->Position().y, ship->Position().y + 10);
        EXPECT_EQ(r->respawnRule, &Robot::DropSummonCircle);
        EXPECT_EQ(r->active, 1);
        // The name is stored in code page 932 and the mark is written in UTF-8, so the name is
        // converted before the endings are compared.
        const std::string name = plat::os::Cp932ToUtf8(r->displayName);
        const std::string mark = "[護衛兵]";
        const bool marked =
            name.size() >= mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0;
        EXPECT_EQ(marked, c.strong) << name;
        // Sunk, it leaves a summon circle and the count of its team's units stays.
        const int32_t left = scene->teamUnitsLeft[c.team];
        r->hp = 0;
        r->Die();
        // The ship runs along from frame 1300. At most 400 frames bring it to 1700, short of 2600,
        // so no second escort appears.
        for (int f = 0; f < 400 && !r->removed; ++f)
            Frame();
        EXPECT_GE(CountList(scene->fieldObjects), 1) << "a summon circle";
        EXPECT_EQ(scene->teamUnitsLeft[c.team], left);
        // Empties the list, so that the next case counts only its own circle.
        for (WorldObject* o = scene->fieldObjects.First(); !scene->fieldObjects.IsEnd(o); o = o->next)
            o->removed = 1;
        scene->fieldObjects.Clear();
        scene->fieldObjects.Reset();
        // Only whole multiples of 1300 launch.
        const int now = Count(kKindRobot);
        ship->frameCounter = 1301;
        ship->LaunchEscort();
        EXPECT_EQ(Count(kKindRobot), now);
    }
}

} // namespace
} // namespace shiptest
