// The digest line: the frame, the random state and the list counts as written, and a hash that any change of a
// combatant's recorded state or of the other lists changes, while the same state always gives the same line and
// the camera's looks are no part of it.
#include "battle_fixture.h"

#include "client/battle/battle_digest.h"
#include "client/engine/app/random.h"
#include "client/robots/robot_spawn.h"
#include "client/world/attack_object.h"

#include <cstdio>
#include <functional>
#include <string>

namespace battletest {
namespace {

using DigestTest = SetupTest;

// These tests build a battle through the real set-up, take its digest line, alter one piece of
// state and take the line again. BattleDigestLine needs only the scene, but its result also
// depends on the global random state, which the first test seeds. Some changes must alter the line
// and others must leave it alone. The last test checks StateHash by itself against known FNV-1a
// values.
TEST_F(DigestTest, LineHoldsFrameRandomStateAndListCounts) {
    Build();
    scene->frameCounter = 41;
    RandomSeed(0xA1B2C3D4u);
    const std::string line = BattleDigestLine(*scene);
    unsigned frame = 0, state = 0;
    unsigned long long hash = 0;
    int combatants = -1, attacks = -1, effects = -1, fields = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%u %x %llx %d %d %d %d", &frame, &state, &hash, &combatants, &attacks,
                          &effects, &fields),
              7)
        << line;
    EXPECT_EQ(frame, 41u);
    EXPECT_EQ(state, 0xA1B2C3D4u);
    // The fixture's defaults put a robot in slot 0 only.
    EXPECT_EQ(combatants, 1);
    EXPECT_EQ(attacks, 0);
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(fields, 0);
    EXPECT_EQ(BattleDigestLine(*scene), line) << "reading the state changes nothing";
}

TEST_F(DigestTest, EveryRecordedFieldOfACombatantAndEveryListChangesTheHash) {
    // Must come before Build, which makes the robots. The second robot gives the lock target
    // something other than null to point at.
    GetApp().battleRobots[2] = 1;
    Build();
    Robot* r = RobotIn(0);
    Robot* other = RobotIn(2);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(other, nullptr);
    // Created before the first line is taken, so that the last change alters an object already in
    // the list and not the list's length.
    AttackObject* shot = scene->attackObjects.Create<AttackObject>(1);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes are applied in order and never undone. Two of them test exact bits: nextafter
    // moves a matrix element by the smallest possible step, and -0.0f compares equal to 0.0f yet
    // differs in its sign bit, so a hash of rounded or compared values would miss them.
    const Change changes[] = {
        {"unique id", [&] { r->uniqueId += 1; }},
        {"type", [&] { r->typeIndex += 1; }},
        {"life state", [&] { r->lifeState = kLifeDying; }},
        {"state code", [&] { r->stateCode += 1; }},
        {"hp", [&] { r->hp -= 1; }},
        {"boost", [&] { r->boost -= 1; }},
        {"energy", [&] { r->energy -= 1; }},
        {"special gauge", [&] { r->specialGauge += 1; }},
        {"lock target", [&] { r->lockTarget = other; }},
        {"matrix low bit", [&] { r->lowerModel.world.m[3][0] = std::nextafter(r->lowerModel.world.m[3][0], 1e9f); }},
        {"velocity sign of zero", [&] { r->velocity.y = -0.0f; }},
        {"removed", [&] { r->removed = 1; }},
        {"active", [&] { r->active = r->active ? 0 : 1; }},
        {"lives", [&] { r->lives -= 1; }},
        {"score", [&] { r->score += 1; }},
        {"kills", [&] { r->kills += 1; }},
        {"timer", [&] { scene->timer += 1; }},
        {"paused", [&] { scene->paused = 1; }},
        {"units left of the last team", [&] { scene->teamUnitsLeft[kBattleTeams - 1] -= 1; }},
        {"score of the last team", [&] { scene->teamScores[kBattleTeams - 1] += 1; }},
        {"attack object", [&] { scene->attackObjects.Create<WorldObject>(1); }},
        {"effect", [&] { scene->effects.Create<WorldObject>(1); }},
        {"field object", [&] { scene->fieldObjects.Create<WorldObject>(1); }},
        {"an attack object's own state", [&] { shot->hitPoints -= 1; }},
    };
    for (const Change& c : changes) {
        // Taken anew for each change, so a difference can come only from the change just applied.
        const std::string before = BattleDigestLine(*scene);
        c.apply();
        EXPECT_NE(BattleDigestLine(*scene).substr(0, 40), before.substr(0, 40)) << c.what;
    }
}

TEST_F(DigestTest, LooksOfTheCameraChangeNeitherTheHashNorTheCounts) {
    Build();
    const std::string before = BattleDigestLine(*scene);
    // A look goes into the same effects list as an ordinary effect but must stay out of both the
    // count and the hash. The ordinary object made below has the same type and key, which shows
    // that the way of creation decides.
    WorldObject* look = scene->effects.CreateLook<WorldObject>(1);
    EXPECT_EQ(BattleDigestLine(*scene), before);
    scene->effects.Erase(look);
    scene->effects.Create<WorldObject>(1);
    EXPECT_NE(BattleDigestLine(*scene), before);
}

// A player out of lives watches from a spectator's state on its own client while the others hold its robot as gone.
TEST_F(DigestTest, ARobotWatchingAsASpectatorHashesAsGoneAndAsNothingElse) {
    Build();
    Robot* r = RobotIn(0);
    ASSERT_NE(r, nullptr);
    r->lifeState = kLifeGone;
    const std::string gone = BattleDigestLine(*scene);
    r->lifeState = kLifeSpectator;
    EXPECT_EQ(BattleDigestLine(*scene), gone);
    // Only the spectator state is folded into gone; a wreck must still give a different line.
    r->lifeState = kLifeWreck;
    EXPECT_NE(BattleDigestLine(*scene), gone);
}

// With no input the value is the 64-bit offset basis. Each byte is xored in first and the result
// then multiplied by the prime, so "a" gives (basis xor 0x61) times 0x100000001B3, modulo 2^64.
// Multiplying first would give another value. The swapped pair shows that order counts.
TEST(StateHash, IsFnv1aOverTheBytesInOrder) {
    StateHash empty;
    EXPECT_EQ(empty.value, 0xCBF29CE484222325ull);
    StateHash a;
    a.Bytes("a", 1);
    EXPECT_EQ(a.value, 0xAF63DC4C8601EC8Cull);
    StateHash ab, ba;
    ab.U32(1);
    ab.U32(2);
    ba.U32(2);
    ba.U32(1);
    EXPECT_NE(ab.value, ba.value);
}

} // namespace
} // namespace battletest
