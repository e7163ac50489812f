// The repair's blocks and the rebuild from them: each field at its place in the snapshot and nothing anywhere else,
// a snapshot that restores the fields it carries, values from the network brought into their tables, and the
// rebuild of the world around the restored units.
#include "lockstep_fixture.h"

#include "client/battle/online/robot_snapshot.h"
#include "client/engine/app/random.h"
#include "client/world/effects/effect.h"

#include <cmath>
#include <limits>
#include <set>

namespace locksteptest {
namespace {

namespace f = snapshotfield;

// Copies the bytes, since the fields do not lie on four-byte boundaries: the two ids start at
// bytes 2 and 6 of the block.
int32_t I32At(const uint8_t* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

float F32At(const uint8_t* p) {
    float v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

void PutI32(uint8_t* p, int32_t v) {
    std::memcpy(p, &v, 4);
}

// Keeps the exact bit pattern, so that NaN and infinity can be planted in a block as well.
void PutF32(uint8_t* p, float v) {
    std::memcpy(p, &v, 4);
}

class SnapshotTest : public LockstepTest {
protected:
    void SetUp() override {
        LockstepTest::SetUp();
        Seat(0, kPlayerHuman, 0, "alice");
        Seat(1, kPlayerHuman, 1, "bob");
        Seat(2, kPlayerComputer, 2, "cpu");
        Seat(3, kPlayerHuman, kSpectatorTeam, "watcher");
    }
    // Bob's robot in a state of its own: moved, turned, worn down, scoring, aiming at alice.
    Robot* MarkBob() {
        // The values differ from one another, so a field written to another's place shows up.
        // Needs a started battle, as it takes both robots from the scene.
        Robot* bob = RobotIn(1);
        bob->lowerModel.world.m[3][0] = 1234.5f;
        bob->lowerModel.world.m[3][1] = 17.25f;
        bob->lowerModel.world.m[3][2] = 1490.0f;
        bob->lowerModel.world.m[0][0] = 0.5f;
        bob->facing = {0.6f, 0, 0.8f};
        bob->toTarget = {3, 1, 4};
        bob->right = {0.8f, 0, -0.6f};
        bob->hp = 321;
        bob->score = 4500;
        bob->kills = 3;
        bob->lives = 2;
        bob->level = 7;
        bob->specialGauge = 7200;
        bob->boostMax = 1800;
        // Far below boostMax on purpose: boost is not among the snapshot's fields, and the rebuild
        // test expects it full and not 12.
        bob->boost = 12;
        bob->active = 1;
        bob->pilot = 1;
        bob->lifeState = kLifeAlive;
        bob->creation.x = 1510;
        bob->creation.y = 20;
        bob->creation.z = 1470;
        // A pointer means nothing to another client, so the block carries the target's uniqueId
        // and the rebuild looks the unit up again.
        bob->lockTarget = RobotIn(0);
        std::snprintf(bob->displayName, sizeof bob->displayName, "%s", "bob the builder");
        return bob;
    }
};

// Reads the block byte by byte and not through ReadRobotSnapshot, because a mistake made alike in
// writer and reader would cancel out in a round trip.
TEST_F(SnapshotTest, EachFieldLiesAtItsPlaceAndEveryOtherByteIsZero) {
    Start(0, false);
    Robot* bob = MarkBob();
    // Filled with 0xEE, so a byte the writer leaves untouched fails the zero check at the end.
    std::vector<uint8_t> block(kRobotSnapshotBlockSize, 0xEE);
    WriteRobotSnapshot(1, *bob, block.data());
    EXPECT_EQ(block[0] | block[1] << 8, 1);
    EXPECT_EQ(I32At(&block[2]), bob->uniqueId);
    EXPECT_EQ(I32At(&block[6]), RobotIn(0)->uniqueId);
    const uint8_t* state = block.data() + kSnapshotStateOffset;
    struct Field {
        int offset;
        int size;
    };
    // The 36 bytes at kFacing cover three vectors of 12 bytes each: facing, toTarget and right.
    // The 64 bytes at kWorld are the whole 4 by 4 matrix.
    const Field fields[] = {{f::kLifeState, 4},     {f::kActive, 1},   {f::kPilot, 4},    {f::kHp, 4},
                            {f::kDisplayName, 256}, {f::kScore, 4},    {f::kKills, 2},    {f::kLives, 4},
                            {f::kWorld, 64},        {f::kFacing, 36},  {f::kBoostMax, 4}, {f::kSpecialGauge, 4},
                            {f::kLevel, 4},         {f::kCreation, 12}};
    EXPECT_EQ(I32At(state + f::kLifeState), kLifeAlive);
    EXPECT_EQ(state[f::kActive], 1);
    EXPECT_EQ(I32At(state + f::kPilot), 1);
    EXPECT_EQ(I32At(state + f::kHp), 321);
    EXPECT_STREQ(reinterpret_cast<const char*>(state + f::kDisplayName), "bob the builder");
    EXPECT_EQ(I32At(state + f::kScore), 4500);
    EXPECT_EQ(state[f::kKills] | state[f::kKills + 1] << 8, 3);
    EXPECT_EQ(I32At(state + f::kLives), 2);
    EXPECT_FLOAT_EQ(F32At(state + f::kWorld), 0.5f);
    // Three rows of four floats, 48 bytes, come before the translation row, so x, y and z lie at
    // 992, 996 and 1000.
    EXPECT_FLOAT_EQ(F32At(state + 992), 1234.5f) << "the translation row is the position";
    EXPECT_FLOAT_EQ(F32At(state + 996), 17.25f);
    EXPECT_FLOAT_EQ(F32At(state + 1000), 1490.0f);
    EXPECT_FLOAT_EQ(F32At(state + f::kFacing + 8), 0.8f);
    EXPECT_FLOAT_EQ(F32At(state + f::kToTarget + 4), 1.0f);
    EXPECT_FLOAT_EQ(F32At(state + f::kRight + 8), -0.6f);
    EXPECT_EQ(I32At(state + f::kBoostMax), 1800);
    EXPECT_EQ(I32At(state + f::kSpecialGauge), 7200);
    EXPECT_EQ(I32At(state + f::kLevel), 7);
    EXPECT_FLOAT_EQ(F32At(state + f::kCreation + 8), 1470.0f);
    std::vector<bool> used(kRobotSnapshotBlockSize, false);
    // Marks the slot and the two ids. The last byte before the state is left out, so it has to be
    // zero too.
    for (int i = 0; i < kSnapshotStateOffset - 1; ++i)
        used[i] = true;
    for (const Field& field : fields)
        for (int i = 0; i < field.size; ++i)
            used[kSnapshotStateOffset + field.offset + i] = true;
    for (int i = 0; i < kRobotSnapshotBlockSize; ++i) {
        if (!used[i]) {
            ASSERT_EQ(block[i], 0) << "byte " << i;
        }
    }
}

// ResetBattle takes the block from the player's entry, and only when repairState says that one is
// there. The test writes bob's block, spoils the live robot and expects the block's values back.
TEST_F(SnapshotTest, ASnapshotRebuildsItsUnitWithTheFieldsItCarries) {
    Start(0, false);
    App& app = GetApp();
    Robot* bob = MarkBob();
    const int32_t bobId = bob->uniqueId;
    const RespawnRule rule = bob->respawnRule;
    WriteRobotSnapshot(1, *bob, app.players[1].robotSnapshot);
    // Without this mark the rebuild would leave the unit as it is, as it does for the spectator in
    // the last test.
    app.players[1].repairState = kRepairSnapshot;
    // Meanwhile this client's bob went elsewhere and lost its target.
    bob->lowerModel.world = plat::math::Matrix{};
    bob->hp = 1;
    bob->score = 0;
    bob->lockTarget = nullptr;
    bob->specialGauge = 0;
    bob->respawnRule = rule;

    scene->ResetBattle();
    // Pointers to the robot held elsewhere, such as another unit's lockTarget, stay valid because
    // the object is reused.
    ASSERT_EQ(RobotIn(1), bob) << "the unit is rebuilt in place";
    EXPECT_EQ(bob->uniqueId, bobId);
    EXPECT_FLOAT_EQ(bob->Position().x, 1234.5f);
    EXPECT_FLOAT_EQ(bob->Position().y, 17.25f);
    EXPECT_FLOAT_EQ(bob->lowerModel.world.m[0][0], 0.5f);
    EXPECT_EQ(bob->hp, 321);
    EXPECT_EQ(bob->score, 4500);
    EXPECT_EQ(bob->kills, 3);
    EXPECT_EQ(bob->lives, 2);
    EXPECT_EQ(bob->level, 7);
    EXPECT_EQ(bob->specialGauge, 7200);
    EXPECT_EQ(bob->boostMax, 1800);
    EXPECT_EQ(bob->boost, 1800) << "boost is full at its restored capacity";
    EXPECT_EQ(bob->active, 1);
    EXPECT_EQ(bob->pilot, 1);
    EXPECT_EQ(bob->lifeState, kLifeAlive);
    EXPECT_EQ(std::string(bob->displayName), "bob the builder");
    EXPECT_FLOAT_EQ(bob->creation.x, 1510);
    EXPECT_FLOAT_EQ(bob->creation.z, 1470);
    EXPECT_FLOAT_EQ(bob->facing.x, 0.6f);
    EXPECT_FLOAT_EQ(bob->toTarget.z, 4);
    EXPECT_FLOAT_EQ(bob->right.z, -0.6f);
    EXPECT_EQ(bob->lockTarget, RobotIn(0));
    // The respawn rule and the team are not among the block's fields; the unit keeps its own.
    EXPECT_EQ(bob->respawnRule, rule);
    EXPECT_EQ(bob->creation.team, 1);
}

// The restored gauge is the larger of the sent value and 5000, tried one below, at and one above
// the limit. A dying unit is put back into its fall from the start and is inactive, although its
// block says active.
TEST_F(SnapshotTest, AGaugeBelowFiveThousandComesBackAsFiveThousandAndADyingUnitDiesAgain) {
    struct Case {
        int32_t gauge;
        int32_t restored;
    };
    for (const Case c : {Case{4999, 5000}, Case{5000, 5000}, Case{5001, 5001}}) {
        SCOPED_TRACE(c.gauge);
        Start(0, false);
        Robot* bob = MarkBob();
        bob->specialGauge = c.gauge;
        bob->lifeState = kLifeDying;
        WriteRobotSnapshot(1, *bob, GetApp().players[1].robotSnapshot);
        GetApp().players[1].repairState = kRepairSnapshot;
        scene->ResetBattle();
        EXPECT_EQ(bob->specialGauge, c.restored);
        EXPECT_EQ(bob->lifeState, kLifeDying);
        EXPECT_EQ(bob->bodyHandler, &Robot::StateDown) << "it falls as a robot that dies";
        EXPECT_EQ(bob->active, 0);
    }
}

// A value in range is kept and any other becomes a fixed fallback, so a later table lookup stays
// in bounds and all clients read the same. Life states run to 4 and fall back to 1, pilots run to
// 99 and fall back to -1, levels run to 10 and fall back to 1.
TEST_F(SnapshotTest, ValuesOutsideTheirTablesReadAsOneFixedValue) {
    std::vector<uint8_t> block(kRobotSnapshotBlockSize, 0);
    uint8_t* state = block.data() + kSnapshotStateOffset;
    struct Case {
        int offset;
        int32_t sent;
        // A pointer to member lets one table check different fields of the result.
        int32_t RobotSnapshot::*field;
        int32_t read;
    };
    const Case cases[] = {
        {f::kLifeState, 4, &RobotSnapshot::lifeState, 4},  {f::kLifeState, 5, &RobotSnapshot::lifeState, 1},
        {f::kLifeState, -1, &RobotSnapshot::lifeState, 1}, {f::kPilot, 99, &RobotSnapshot::pilot, 99},
        {f::kPilot, 100, &RobotSnapshot::pilot, -1},       {f::kPilot, -2, &RobotSnapshot::pilot, -1},
        {f::kLevel, 10, &RobotSnapshot::level, 10},        {f::kLevel, 11, &RobotSnapshot::level, 1},
        {f::kLevel, -1, &RobotSnapshot::level, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.sent));
        PutI32(state + c.offset, c.sent);
        EXPECT_EQ(ReadRobotSnapshot(block.data()).*c.field, c.read);
        // Back to zero, so each case has a single odd value in the block.
        PutI32(state + c.offset, 0);
    }
    PutF32(state + 992, std::numeric_limits<float>::quiet_NaN());
    PutF32(state + f::kFacing, std::numeric_limits<float>::infinity());
    // Fills the whole field and leaves no terminator; the reader gives up the last character to
    // make room for one.
    std::memset(state + f::kDisplayName, 'x', f::kDisplayNameSize);
    const RobotSnapshot s = ReadRobotSnapshot(block.data());
    EXPECT_EQ(s.world.m[3][0], 0.0f);
    EXPECT_EQ(s.facing.x, 0.0f);
    EXPECT_EQ(std::string(s.displayName), std::string(255, 'x')) << "the name ends inside its field";
}

// Everything that could make later frames differ between clients has to come out the same: the
// lists, the stored inputs, the generator, the id counter and the team counts.
TEST_F(SnapshotTest, TheRebuildEmptiesTheWorldListsReseedsAndTakesTheHostsTeamCounts) {
    Start(0, false);
    App& app = GetApp();
    scene->effects.Create<Effect>(1);
    scene->fieldObjects.Create<Effect>(1);
    for (int s = 0; s < 3; ++s) {
        WriteRobotSnapshot(s, *RobotIn(s), app.players[s].robotSnapshot);
        app.players[s].repairState = kRepairSnapshot;
    }
    app.players[1].AddInputRecord(5, ControlInput{}, 0);
    Robot* watcher = RobotIn(3);
    watcher->lowerModel.world.m[3][0] = 99;
    scene->teamUnitsLeft[4] = 1;
    scene->teamScores[2] = 10;
    uint8_t host[kHostSyncBlockSize] = {};
    scene->teamUnitsLeft[4] = 7;
    scene->teamScores[2] = 1234;
    // The block is written while the scene holds 7 and 1234. Both are then set to 0, so the values
    // found after the reset can only come from the block.
    WriteHostSync(*scene, host);
    std::memcpy(app.hostSync, host, sizeof host);
    scene->teamUnitsLeft[4] = 0;
    scene->teamScores[2] = 0;
    // Moves the generator on, so the reset has to seed it again for the comparison to hold.
    RandomNext();

    scene->ResetBattle();
    // Saved first, because the RandomSeed call below overwrites the state. Equality also means
    // that nothing is drawn after the seeding.
    const uint32_t afterReset = RandomState();
    RandomSeed(1);
    EXPECT_EQ(afterReset, RandomState()) << "the battle generator starts again from seed 1";
    EXPECT_EQ(scene->effects.Count(), 0);
    EXPECT_EQ(scene->fieldObjects.Count(), 0);
    EXPECT_EQ(app.players[1].FindInputRecord(5), nullptr);
    EXPECT_EQ(scene->teamUnitsLeft[4], 7);
    EXPECT_EQ(scene->teamScores[2], 1234);
    EXPECT_FLOAT_EQ(watcher->Position().x, 99) << "the spectator's unit has no snapshot and stays as it is";
    // New objects go on numbering after the units, alike on every client.
    uint32_t largest = 0;
    for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
        largest = std::max(largest, o->id);
    // If the counter went on from its old value, clients that had created different numbers of
    // effects would give the same object different ids.
    EXPECT_EQ(scene->effects.Create<Effect>(1)->id, largest + 1);
}

} // namespace
} // namespace locksteptest
