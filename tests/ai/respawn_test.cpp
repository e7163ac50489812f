// Respawn rules on a battle of fixture robots: what passes to the successor and where it stands, lives running
// out into removal, a remote wreck or the spectator, the team counts, the rebirth voice, the level-up's colour,
// pilot and name with its draws in order, and the preload of the next random type on a loader thread.
#include "client/world/shots/summon_circle.h"
#include "ai_fixture.h"
#include "robots/robot_world.h"

#include "client/engine/app/app.h"
#include "client/robots/pilot/robot_respawn.h"
#include "platform/math/matrix.h"
#include "support/random_draws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Folder of robot type 1, written by SetUp next to the fixture's own type 0.
constexpr char kSecondFolder[] = "robo/second";
constexpr char kSecondName[] = "Second Frame";
// The unit table entry the dead robot holds in most tests, and which its successor must take over.
// It is not 0, which SetUp makes the viewed unit.
constexpr int kSlot = 4;

// Battle with two registered robot types, of which this class loads only the first by itself. The
// helpers make a dead robot with recognisable values, find its successor and predict the draws of
// the second generator, so that the tests can call a respawn rule directly and compare.
class RespawnTest : public robottest::RobotWorld {
protected:
    // The second folder has to exist and be registered before Load. Type 1 stays unloaded here:
    // tests that need it call LoadSecond, and the preload test depends on finding it not loaded.
    void SetUp() override {
        RobotWorld::SetUp();
        ASSERT_TRUE(testsupport::WriteRobotFolder(dir_ / kSecondFolder));
        GetApp().robotFolders.Set(1, kSecondFolder);
        GetApp().robotFolders.count = 2;
        Load();
        scene->camera.world = plat::math::Matrix{};
        scene->viewedUnit = 0;
    }
    // The pilot table belongs to the application and outlives the test, so the names and voice
    // marks set here are wiped before the base class tears down. Three entries are enough, as no
    // test here uses more.
    void TearDown() override {
        PilotTable& pilots = GetApp().pilots;
        pilots.count = 0;
        for (int i = 0; i < 3; ++i) {
            pilots.sets[i].name[0] = '\0';
            pilots.sets[i].lastVoice = nullptr;
            pilots.sets[i].lastVoiceSlot = -1;
        }
        RobotWorld::TearDown();
    }

    // Loads type 1 in the calling thread and gives it a name of its own. Read from its folder
    // alone it would be called Test Frame RX-7, as the preload test shows.
    void LoadSecond() {
        scene->LoadRobotType(1);
        std::strcpy(scene->robotTypes[1].name, kSecondName);
    }

    // A computer robot of team 3 made at (15, 0, 15) facing 90 degrees, then moved away and given a career.
    Robot* Fallen(RespawnRule rule, int slot = kSlot) {
        Robot* r = scene->CreateRobot(0, 15, 0, 15, 0.5f, 3, kControlComputer, 2, 90);
        r->active = 1;
        r->respawnRule = rule;
        // Only the model is moved; the creation record keeps (15, 0, 15). A successor standing at
        // 15 therefore proves that its place comes from that record and not from where the robot
        // fell.
        r->lowerModel.world.m[3][0] = 100;
        r->lowerModel.world.m[3][2] = 100;
        r->score = 1234;
        r->kills = 7;
        r->level = 6;
        r->specialGauge = 500;
        // A maximum of 777 with only 3 left shows that the successor inherits the maximum and
        // starts with a full gauge.
        r->boostMax = 777;
        r->boost = 3;
        r->hp = 0;
        // Two lives tell the rules apart: those that count lives hand on 1, while the others leave
        // the successor with 3.
        r->lives = 2;
        std::strcpy(r->displayName, "Fallen");
        r->lifeState = kLifeGone;
        // A negative slot keeps the robot out of the unit table, for the case of a dead robot that
        // no entry points to.
        if (slot >= 0)
            scene->units[slot] = r;
        return r;
    }

    // The robot made last (the highest unique id) other than the ones given.
    Robot* NewestOtherThan(std::initializer_list<const WorldObject*> known) {
        // Robots of earlier loop rounds may still be in the list, so being unknown is not enough:
        // the highest unique id decides. The result is null when every robot in the list was
        // given.
        Robot* found = nullptr;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            bool old = false;
            for (const WorldObject* k : known)
                old = old || k == o;
            Robot* r = o->Kind() == kKindRobot ? static_cast<Robot*>(o) : nullptr;
            if (!old && r && (!found || r->uniqueId > found->uniqueId))
                found = r;
        }
        return found;
    }
    // Robots marked as removed are skipped even while they are still linked in the list.
    int Robots() {
        int n = 0;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
            n += o->Kind() == kKindRobot && !o->removed ? 1 : 0;
        return n;
    }
    // Fills the table from entry 0 and sets the count. An empty string makes a pilot that exists
    // but has no name.
    void Pilots(std::initializer_list<const char*> names) {
        PilotTable& pilots = GetApp().pilots;
        pilots.count = int32_t(names.size());
        int i = 0;
        for (const char* n : names)
            std::strcpy(pilots.sets[i++].name, n);
    }
    // Reads n draws ahead from the second generator and leaves it advanced by them, so a caller
    // must seed it again before the call under test.
    static std::vector<uint32_t> Aux(uint32_t seed, int n) {
        RandomSeedAux(seed);
        std::vector<uint32_t> e;
        for (int i = 0; i < n; ++i)
            e.push_back(RandomNextAux());
        return e;
    }
    // Tries seeds from 1 upwards until the first n draws satisfy the condition. It has no upper
    // limit, so a condition that no seed can meet would never return, and the condition may read
    // only indices below n.
    static uint32_t AuxSeedWhere(int n, const std::function<bool(const std::vector<uint32_t>&)>& ok) {
        for (uint32_t s = 1;; ++s) {
            if (ok(Aux(s, n)))
                return s;
        }
    }
};

TEST_F(RespawnTest, SuccessorStandsAtTheSpawnPointWithTheCopiedState) {
    struct Case {
        const char* rule;
        RespawnRule fn;
        int32_t type;
        const char* name;
        int32_t lives;
        uint64_t draws;
    };
    // The dead robot has 2 lives, so both counting rules must give 1. Only the random rule changes
    // the type and takes the new type's name, at the cost of one battle draw.
    const Case cases[] = {
        {"same", &Robot::RespawnSame, 0, "Fallen", 3, 0},
        {"same online", &Robot::RespawnSameOnline, 0, "Fallen", 3, 0},
        {"lives", &Robot::RespawnWithLives, 0, "Fallen", 1, 0},
        {"team lives", &Robot::RespawnWithTeamLives, 0, "Fallen", 1, 0},
        {"random", &Robot::RespawnRandom, 1, kSecondName, 3, 1},
    };
    LoadSecond();
    for (const Case& c : cases) {
        // The random rule builds the type held here rather than one drawn during the respawn.
        scene->preloadType = 1;
        // The count must still be 5 afterwards, even under the team rule: a robot that is replaced
        // from its own lives costs the team nothing.
        scene->teamUnitsLeft[3] = 5;
        Robot* dead = Fallen(c.fn);
        testsupport::RandomDrawCounter draws;
        // The rules tested here return 2 when the dead robot gives up its place, with or without a
        // successor; the spectator case returns 0.
        EXPECT_EQ((dead->*c.fn)(), 2) << c.rule;
        EXPECT_EQ(draws.Draws(), c.draws) << c.rule;
        Robot* r = NewestOtherThan({dead});
        ASSERT_TRUE(r) << c.rule;
        EXPECT_EQ(scene->units[kSlot], r) << c.rule;
        EXPECT_EQ(scene->teamUnitsLeft[3], 5) << c.rule;
        EXPECT_EQ(r->typeIndex, c.type) << c.rule;
        const plat::math::Vec3 p = r->Position();
        EXPECT_EQ(p.x, 15.0f) << c.rule;
        EXPECT_EQ(p.z, 15.0f) << c.rule;
        EXPECT_EQ(r->creation.yaw, 90.0f) << c.rule;
        EXPECT_EQ(r->creation.colourSet, 2) << c.rule;
        EXPECT_EQ(r->team, 3) << c.rule;
        EXPECT_EQ(r->controlSource, kControlComputer) << c.rule;
        EXPECT_EQ(r->hp, 500) << c.rule;
        EXPECT_EQ(r->hpMax, 500) << c.rule;
        EXPECT_EQ(r->lifeState, kLifeAlive) << c.rule;
        EXPECT_EQ(r->active, 1) << c.rule;
        EXPECT_TRUE(r->respawnRule == c.fn) << c.rule;
        EXPECT_EQ(r->score, 1234) << c.rule;
        EXPECT_EQ(r->kills, 7) << c.rule;
        EXPECT_EQ(r->level, 6) << c.rule;
        EXPECT_EQ(r->specialGauge, 500) << c.rule;
        EXPECT_EQ(r->boostMax, 777) << c.rule;
        EXPECT_EQ(r->boost, 777) << c.rule;
        EXPECT_EQ(r->pilot, -1) << c.rule;
        EXPECT_STREQ(r->displayName, c.name) << c.rule;
        EXPECT_EQ(r->lives, c.lives) << c.rule;
        // The successor is a new object with its own id, not the dead one revived.
        EXPECT_NE(r->uniqueId, dead->uniqueId) << c.rule;
    }
}

TEST_F(RespawnTest, DeadRobotMissingFromTheTableStillGetsItsSuccessor) {
    Robot* other = Spawn();
    scene->units[kSlot] = other;
    Robot* dead = Fallen(&Robot::RespawnSame, -1);
    EXPECT_EQ(dead->RespawnSame(), 2);
    EXPECT_TRUE(NewestOtherThan({dead, other}));
    // The new robot enters no entry at all: the one held by the other robot is not overwritten and
    // the empty ones stay empty.
    for (int i = 0; i < kBattleUnits; ++i)
        EXPECT_EQ(scene->units[i], i == kSlot ? other : nullptr) << i;
}

TEST_F(RespawnTest, LivesRunOutIntoRemoval) {
    Robot* dead = Fallen(&Robot::RespawnWithLives);
    // The last life still buys a successor, which then flies with 0 lives. Only its own death ends
    // the line.
    dead->lives = 1;
    ASSERT_EQ(dead->RespawnWithLives(), 2);
    Robot* last = NewestOtherThan({dead});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->lives, 0);
    EXPECT_EQ(scene->units[kSlot], last);

    // Its own wreck, through the frame update: no successor, the entry cleared, the object removed.
    Frame();
    // Counted after a frame has run, so that whatever that frame clears is not mistaken for the
    // loss of the last robot.
    const int before = Robots();
    last->lifeState = kLifeWreck;
    // At 179 the next frame brings the wreck to its end and calls the rule, which saves running
    // the whole wreck.
    last->wreckFrames = 179;
    Frame();
    EXPECT_EQ(last->removed, 1);
    EXPECT_EQ(last->lifeState, kLifeGone);
    EXPECT_EQ(scene->units[kSlot], nullptr);
    EXPECT_EQ(Robots(), before - 1);
}

TEST_F(RespawnTest, TeamLivesOutLeavesARemoteWreckInPlace) {
    Robot* own = Spawn();
    scene->units[0] = own;
    // With entry 0 as the local player's unit, the dead robot in entry 4 counts as remote.
    scene->ownUnit = 0;
    Robot* dead = Fallen(&Robot::RespawnWithTeamLives);
    dead->lives = 0;
    dead->lifeState = kLifeWreck;
    dead->wreckFrames = 179;
    scene->teamUnitsLeft[3] = 2;
    const int before = Robots();
    // The first frame ends the wreck and takes the team from 2 to 1. The other two show that the
    // rule does not run again and charge the team twice.
    Frames(3);
    EXPECT_EQ(dead->removed, 0);
    EXPECT_EQ(dead->lifeState, kLifeGone);
    EXPECT_EQ(scene->units[kSlot], dead);
    EXPECT_EQ(scene->teamUnitsLeft[3], 1);
    EXPECT_EQ(Robots(), before);
}

TEST_F(RespawnTest, TeamLivesOutMakesTheLocalPlayerASpectatorOfTheFirstLivingRobot) {
    struct Case {
        bool anyoneAlive;
        int32_t viewed;
    };
    // With a living robot the view moves to entry 3; with none it stays on 7, the value set before
    // the call.
    for (const Case& c : {Case{true, 3}, Case{false, 7}}) {
        // Entry 0 is also ownUnit below, which makes this robot the local player's.
        Robot* dead = Fallen(&Robot::RespawnWithTeamLives, 0);
        dead->lives = 0;
        scene->ownUnit = 0;
        scene->viewedUnit = 7;
        // The ship is alive and comes first in the table, but it is not a robot and must be passed
        // over, as must the dying robot after it.
        aitest::ShipTarget ship;
        ship.lifeState = kLifeAlive;
        Robot* dying = Spawn();
        dying->lifeState = kLifeDying;
        Robot* alive = Spawn();
        alive->lifeState = c.anyoneAlive ? kLifeAlive : kLifeWreck;
        scene->units[1] = &ship;
        scene->units[2] = dying;
        scene->units[3] = alive;
        scene->teamUnitsLeft[3] = 1;
        // The current and the previous camera get different turns and places, so the result shows
        // which parts are kept: the position of the previous one, 7, 8, 9, and neither of the two
        // rotations.
        scene->camera.world = plat::math::MatrixRotationY(1.0f);
        scene->camera.world.m[3][0] = 50;
        scene->camera.previous = plat::math::MatrixRotationY(0.5f);
        scene->camera.previous.m[3][0] = 7;
        scene->camera.previous.m[3][1] = 8;
        scene->camera.previous.m[3][2] = 9;
        EXPECT_EQ(dead->RespawnWithTeamLives(), 0);
        EXPECT_EQ(dead->lifeState, kLifeSpectator);
        EXPECT_EQ(scene->viewedUnit, c.viewed);
        EXPECT_EQ(scene->units[0], dead);
        EXPECT_EQ(scene->teamUnitsLeft[3], 0);
        plat::math::Matrix expected;
        expected.m[3][0] = 7;
        expected.m[3][1] = 8;
        expected.m[3][2] = 9;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(scene->camera.world.m[i][j], expected.m[i][j]) << i << j;
        // The ship lives on the stack of this round, so its entry must be cleared before the
        // pointer dangles.
        scene->units[1] = nullptr;
    }
}

TEST_F(RespawnTest, NeverCountsTheLossAndTheSummonCircleDoesNot) {
    struct Case {
        const char* rule;
        RespawnRule fn;
        int32_t teamLeft;
        uint64_t draws;
        int circles;
    };
    // Starting from 3 team units, the plain rule leaves 2. The summon circle keeps the count at 3,
    // takes one battle draw and puts one object on the field.
    const Case cases[] = {
        {"never", &Robot::RespawnNever, 2, 0, 0},
        {"summon circle", &Robot::DropSummonCircle, 3, 1, 1},
    };
    for (const Case& c : cases) {
        Robot* dead = Fallen(c.fn);
        scene->teamUnitsLeft[3] = 3;
        const int before = Robots();
        testsupport::RandomDrawCounter draws;
        EXPECT_EQ((dead->*c.fn)(), 2) << c.rule;
        EXPECT_EQ(draws.Draws(), c.draws) << c.rule;
        EXPECT_EQ(scene->units[kSlot], nullptr) << c.rule;
        EXPECT_EQ(scene->teamUnitsLeft[3], c.teamLeft) << c.rule;
        // The rule itself neither makes a robot nor marks the dead one as removed, so the count
        // stays the same.
        EXPECT_EQ(Robots(), before) << c.rule;
        int circles = 0;
        for (WorldObject* o = scene->fieldObjects.First(); !scene->fieldObjects.IsEnd(o); o = o->next)
            circles += dynamic_cast<SummonCircle*>(o) != nullptr;
        EXPECT_EQ(circles, c.circles) << c.rule;
        // Empties the field so that each case counts only its own circles.
        scene->fieldObjects.Reset();
    }
}

TEST_F(RespawnTest, RebirthVoiceNeedsAPilotAndTheViewOrTheCameraNearby) {
    struct Case {
        int32_t pilot;
        bool viewed;
        float cameraDistance;
        bool plays;
    };
    // The distance limit is strict: 39.9 is heard and 40 is not. A viewed robot is heard even at
    // 100, but without a pilot nothing plays, however close the camera is.
    const Case cases[] = {
        {-1, true, 0, false},
        {1, false, 39.9f, true},
        {1, false, 40, false},
        {1, true, 100, true},
    };
    for (const Case& c : cases) {
        PilotTable& pilots = GetApp().pilots;
        // -1 marks that no voice has played, so a line left by the round before cannot pass for a
        // new one.
        pilots.sets[1].lastVoiceSlot = -1;
        Robot* dead = Fallen(&Robot::RespawnSame);
        dead->pilot = c.pilot;
        const plat::math::Vec3 at = dead->Position();
        // The camera is shifted along x alone, so its distance from the robot is the case's value.
        scene->camera.world.m[3][0] = at.x + c.cameraDistance;
        scene->camera.world.m[3][1] = at.y;
        scene->camera.world.m[3][2] = at.z;
        scene->viewedUnit = c.viewed ? kSlot : 0;
        RandomSeedAux(99);
        // The draw gives a variant from 0 to 4, and the voice slot is 35 plus that. A draw of 1234
        // leaves 234, so variant 2 and slot 37.
        const uint32_t variant = (Aux(99, 1)[0] % 500) / 100;
        RandomSeedAux(99);
        dead->RespawnSame();
        EXPECT_EQ(pilots.sets[1].lastVoiceSlot, c.plays ? int32_t(35 + variant) : -1)
            << c.pilot << " " << c.viewed << " " << c.cameraDistance;
        EXPECT_EQ(pilots.sets[0].lastVoiceSlot, -1);
    }
}

// The level-up draws the colour set and the next preload from the battle generator, the pilot from the second
// one, and names the successor after its pilot or its type with the new level appended.
TEST_F(RespawnTest, LevelUpDrawsColourPilotAndNameInOrder) {
    struct Case {
        const char* what;
        int32_t pilots; // of the three named below
        int32_t level;
        bool chance;
        int32_t pick;
        int32_t pilot;
        std::string name;
        int32_t levelAfter;
    };
    const std::string typeName = kSecondName;
    // Level 10 is the cap and stays 10, in the name as well. A drawn pilot whose name is empty
    // counts as none, so the successor gets pilot -1 and is named after its type.
    const Case cases[] = {
        {"no pilot drawn", 3, 1, false, 0, -1, typeName + ":Lv2", 2},
        {"a named pilot", 3, 10, true, 0, 0, "Aki:Lv10", 10},
        {"a pilot without a name", 3, 4, true, 1, -1, typeName + ":Lv5", 5},
        {"the third pilot", 3, 4, true, 2, 2, "Ren:Lv5", 5},
        {"no pilot folder", 0, 4, true, 0, -1, typeName + ":Lv5", 5},
    };
    LoadSecond();
    for (const Case& c : cases) {
        Pilots({"Aki", "", "Ren"});
        // The count alone decides whether pilots exist: with 0 the three names are still in the
        // table but must not be used.
        GetApp().pilots.count = c.pilots;
        scene->preloadType = 1;
        Robot* dead = Fallen(&Robot::RespawnRandomLevelUp);
        dead->level = c.level;
        // The dead robot's pilot greets the successor, whoever flies it.
        dead->pilot = 2;
        // Viewing the dead robot's entry makes the voice play wherever the camera is.
        scene->viewedUnit = kSlot;
        GetApp().pilots.sets[2].lastVoiceSlot = -1;

        const std::vector<uint32_t> d = aitest::Draws(31, 2);
        // The first draw modulo 1000 must be below 500 for a pilot to be drawn at all. The second,
        // modulo 300, picks one of three in steps of 100: 150 gives pilot 1.
        const uint32_t auxSeed = AuxSeedWhere(2, [&](const std::vector<uint32_t>& e) {
            return (e[0] % 1000 < 500) == c.chance && (!c.chance || (e[1] % 300) / 100 == uint32_t(c.pick));
        });
        const std::vector<uint32_t> e = Aux(auxSeed, 3);
        // Looking ahead has used up draws, so both generators are set back to the seeds from which
        // the expected values were read.
        RandomSeed(31);
        RandomSeedAux(auxSeed);
        testsupport::RandomDrawCounter draws;
        ASSERT_EQ(dead->RespawnRandomLevelUp(), 2) << c.what;
        EXPECT_EQ(draws.Draws(), 2u) << c.what;
        Robot* r = NewestOtherThan({dead});
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->typeIndex, 1) << c.what;
        // The colour set is the low two bits of the first battle draw, so it runs from 0 to 3.
        EXPECT_EQ(r->creation.colourSet, int32_t(d[0] & 3)) << c.what;
        EXPECT_EQ(r->pilot, c.pilot) << c.what;
        EXPECT_EQ(std::string(r->displayName), c.name) << c.what;
        EXPECT_EQ(r->level, c.levelAfter) << c.what;
        EXPECT_EQ(r->score, 1234) << c.what;
        EXPECT_EQ(r->boost, 777) << c.what;
        EXPECT_EQ(r->lives, 3) << c.what;
        // The second battle draw chooses between the two registered types: 150 modulo 200 gives
        // type 1, 50 gives type 0.
        EXPECT_EQ(scene->preloadType, int32_t((d[1] % 200) / 100)) << c.what;
        // The voice comes after the pilot choice in the second generator. It is the third draw
        // when a pilot was picked, but the second when the chance failed or there are no pilots,
        // since then no pick is drawn.
        const uint32_t voiceDraw = c.chance && c.pilots > 0 ? e[2] : e[1];
        EXPECT_EQ(GetApp().pilots.sets[2].lastVoiceSlot, int32_t(35 + (voiceDraw % 500) / 100)) << c.what;
    }
}

// The next random type loads on a loader thread; the respawn that needs it waits for the load to end.
TEST_F(RespawnTest, NextTypeIsPreloadedOnALoaderThread) {
    // The test is only meaningful if type 1 is not loaded yet, which is why LoadSecond is not
    // called here.
    ASSERT_EQ(scene->robotTypes[1].loaded.load(), 0);
    // A first draw of 100 or more modulo 200 selects type 1, the one still to be loaded.
    const uint32_t seed = aitest::SeedWhere(1, [](const std::vector<uint32_t>& d) { return d[0] % 200 >= 100; });
    RandomSeed(seed);
    StartRobotPreload(*scene);
    EXPECT_EQ(scene->preloadType, 1);
    Robot* dead = Fallen(&Robot::RespawnRandom);
    // The loader thread may still be busy at this point. The respawn must not build the robot from
    // a half-loaded type, so on return the loaded flag has to be 1.
    ASSERT_EQ(dead->RespawnRandom(), 2);
    EXPECT_EQ(scene->robotTypes[1].loaded.load(), 1);
    Robot* r = NewestOtherThan({dead});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeIndex, 1);
    // The root shows that the successor really got a model from the finished load, not just the
    // type number.
    EXPECT_TRUE(r->lowerModel.root);
    EXPECT_STREQ(r->displayName, "Test Frame RX-7");
}

} // namespace
