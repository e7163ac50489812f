// Interception: a wave every 600 frames from frame 0, one per frame number however often a held step repeats it,
// none while ten enemies are in the field, its size, entries and named opponents (whose chance rises each minute)
// drawn in order, each named opponent's HP scaled by its level; the end once the team has no units, the
// results on Enter, the game end and the wait until the room takes the player out of the battle.
#include "rule_fixture.h"

#include "client/battle/screen/net_results.h"
#include "client/engine/app/random.h"
#include "client/robots/pilot/ai_opponent.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <utility>

namespace ruletest {
namespace {

constexpr uint32_t kSeed = 0x5EED1234u;
constexpr int32_t kTypeHp = 1000; // the fixture robot's HP

class Interception : public RuleTest {
protected:
    void SetUp() override {
        RuleTest::SetUp();
        LobbyConnected(true);
        RandomSeed(kSeed);
        scene->teamUnitsLeft[0] = 1;
        rule = MakeRule(BattleRule::kInterception);
    }
    std::set<Robot*> Enemies() const {
        std::set<Robot*> out;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
            if (o->Kind() == kKindRobot && static_cast<Robot*>(o)->team == 1)
                out.insert(static_cast<Robot*>(o));
        }
        return out;
    }
    // The robots the rule made on a pass at this frame number.
    std::vector<Robot*> PassAt(uint32_t frame) {
        const std::set<Robot*> before = Enemies();
        scene->frameCounter = frame;
        EXPECT_EQ(Frame(), kTaskKeep);
        std::vector<Robot*> made;
        for (Robot* r : Enemies()) {
            if (!before.count(r))
                made.push_back(r);
        }
        return made;
    }
    BattleRuleTask* rule = nullptr;
};

const std::set<std::pair<float, float>> kEntries = {{1500, 1600}, {1500, 1400}, {1600, 1500}, {1400, 1500}};

TEST_F(Interception, WavesComeEveryTenSecondsFromFrameZeroAsActiveComputerEnemiesAtAnEntry) {
    struct Case {
        uint32_t frame;
        bool wave;
    };
    const Case cases[] = {{0, true}, {1, false}, {599, false}, {600, true}, {601, false}, {1199, false}, {1200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const std::vector<Robot*> made = PassAt(c.frame);
        EXPECT_EQ(!made.empty(), c.wave);
        for (Robot* r : made) {
            EXPECT_EQ(r->controlSource, kControlComputer);
            EXPECT_EQ(r->active, 1);
            EXPECT_EQ(r->lifeState, kLifeAlive);
            EXPECT_EQ(r->creation.colourSet, 0);
            EXPECT_FLOAT_EQ(r->creation.y, 20);
            EXPECT_FLOAT_EQ(r->creation.yaw, 0);
            EXPECT_EQ(kEntries.count({r->creation.x, r->creation.z}), 1u);
        }
    }
    EXPECT_EQ(rule->state, &BattleRuleTask::InterceptionRule);
}

TEST_F(Interception, AHeldStepThatRepeatsItsFrameNumberSendsNoSecondWaveAndDrawsNothing) {
    ASSERT_FALSE(PassAt(0).empty());
    const size_t enemies = Enemies().size();
    const uint64_t draws = RandomNextDraws();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(PassAt(0).empty());
    EXPECT_EQ(Enemies().size(), enemies);
    EXPECT_EQ(RandomNextDraws(), draws);
    EXPECT_FALSE(PassAt(600).empty());
    EXPECT_TRUE(PassAt(600).empty());
}

TEST_F(Interception, NoEnemyComesWhileTenAreInTheFieldAndOnlyRobotsOfTeamOneCount) {
    // Others in the field never count: the player's team and a third team.
    Unit(-1, 0);
    Unit(-1, 2);
    std::vector<Robot*> present;
    for (int i = 0; i < kMaxInterceptors - 1; ++i)
        present.push_back(Unit(-1, 1));
    // Nine: the wave brings the tenth and stops there, whatever its size.
    EXPECT_EQ(PassAt(0).size(), 1u);
    // Ten, one of them a wreck (still in the field): nothing comes, and only the wave's size is drawn.
    present[0]->lifeState = kLifeWreck;
    const uint64_t draws = RandomNextDraws();
    EXPECT_TRUE(PassAt(600).empty());
    EXPECT_EQ(RandomNextDraws(), draws + 2);
    // Nine again.
    scene->combatants.Erase(present[1]);
    EXPECT_EQ(PassAt(1200).size(), 1u);
}

// Whether the display name is an opponent's of the given level.
bool IsOpponent(const std::string& name, int32_t level) {
    for (int32_t i = 0; i < kAIOpponentRows; ++i) {
        AIOpponent row;
        GetAIOpponent(&row, i);
        if (name == row.name && level == row.level)
            return true;
    }
    return false;
}

// The first n battle draws after RandomSeed(seed).
std::vector<uint32_t> Draws(uint32_t seed, int n) {
    RandomSeed(seed);
    std::vector<uint32_t> d;
    for (int i = 0; i < n; ++i)
        d.push_back(RandomNext());
    return d;
}

// The first seed whose first draws satisfy ok.
uint32_t SeedWhere(int n, const std::function<bool(const std::vector<uint32_t>&)>& ok) {
    for (uint32_t seed = 1; seed < 5000000; ++seed) {
        if (ok(Draws(seed, n)))
            return seed;
    }
    ADD_FAILURE() << "no seed gives the draws asked for";
    return 1;
}

// A wave draws its size twice (a second robot on 0 of 100, one more on another 0), then for each robot its entry
// (mod 400 / 100), whether it is a named opponent (mod 10 at most the level), the opponent when it is, and the
// robot folder.
TEST_F(Interception, AWaveDrawsItsSizeThenEachRobotsEntryAndWhetherItIsANamedOpponentAtTheLevel) {
    struct Case {
        uint32_t frame;
        int32_t level;
    };
    // Level = frame / 3600 + 1.
    const Case cases[] = {{0, 1}, {3000, 1}, {3600, 2}, {28200, 8}, {28800, 9}, {32400, 10}};
    const char* typeName = Type().name;
    for (const Case& c : cases) {
        for (uint32_t extra : {0u, 1u}) {
            const uint32_t namedDraw = uint32_t(c.level) + extra;
            if (namedDraw > 9)
                continue;
            SCOPED_TRACE(testing::Message() << "frame " << c.frame << ", draw mod 10 " << namedDraw);
            const uint32_t seed = SeedWhere(4, [&](const std::vector<uint32_t>& d) {
                return d[0] % 100 != 0 && d[1] % 100 != 0 && d[3] % 10 == namedDraw;
            });
            RandomSeed(seed);
            const uint64_t draws = RandomNextDraws();
            rule->lastWaveFrame = -1;
            const std::vector<Robot*> made = PassAt(c.frame);
            ASSERT_EQ(made.size(), 1u);
            const Robot* r = made[0];
            const bool named = extra == 0;
            EXPECT_EQ(RandomNextDraws() - draws, named ? 6u : 5u);
            if (named) {
                EXPECT_TRUE(IsOpponent(r->displayName, r->level)) << r->displayName;
                EXPECT_NEAR(r->hpMax, kTypeHp * (0.3 + 0.07 * r->level), 1.0);
            } else {
                EXPECT_STREQ(r->displayName, typeName);
                EXPECT_EQ(r->level, 1);
                EXPECT_EQ(r->hpMax, 300);
            }
            scene->combatants.Erase(const_cast<Robot*>(r));
        }
    }
}

TEST_F(Interception, EachEntryDrawGivesItsPlaceAndEitherSizeDrawAddsARobot) {
    const std::pair<float, float> places[4] = {{1500, 1600}, {1500, 1400}, {1600, 1500}, {1400, 1500}};
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        RandomSeed(SeedWhere(3, [&](const std::vector<uint32_t>& d) {
            return d[0] % 100 != 0 && d[1] % 100 != 0 && d[2] % 400 / 100 == k;
        }));
        rule->lastWaveFrame = -1;
        const std::vector<Robot*> made = PassAt(0);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(std::make_pair(made[0]->creation.x, made[0]->creation.z), places[k]);
        scene->combatants.Erase(made[0]);
    }
    struct Size {
        bool first, second;
        size_t robots;
    };
    // Two draws of 0 in a row cannot come from this generator (a multiple of 4 is always followed by 1 mod 4), so a
    // wave has one or two robots.
    for (const Size& c : {Size{false, false, 1}, Size{true, false, 2}, Size{false, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        RandomSeed(SeedWhere(2, [&](const std::vector<uint32_t>& d) {
            return (d[0] % 100 == 0) == c.first && (d[1] % 100 == 0) == c.second;
        }));
        rule->lastWaveFrame = -1;
        const std::vector<Robot*> made = PassAt(600);
        EXPECT_EQ(made.size(), c.robots);
        for (Robot* r : made)
            scene->combatants.Erase(r);
    }
}

TEST_F(Interception, TheEndComesWithTheTeamsLastUnitAndTheResultsFollowUntilTheRoomTakesThePlayerOut) {
    App& app = GetApp();
    app.lobby.ownSlot = 1;
    scene->ownUnit = 1;
    app.players[1].inBattle = 1;
    Unit(1, 0, 70);
    Unit(4, 0, 90);
    scene->frameCounter = 1;
    EXPECT_EQ(Frame(), kTaskKeep);
    EXPECT_EQ(PictureShown(), 0u);
    scene->teamUnitsLeft[0] = 0;
    EXPECT_EQ(Frame(), kTaskKeep);
    // Interception always ends on the won picture.
    EXPECT_EQ(PictureShown(), kWonWidth);
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(rule->state, &BattleRuleTask::InterceptionResults);
    EXPECT_EQ(Count<IndividualResultsTask>(), 0);
    Frames(4);
    EXPECT_EQ(ResultPicture()->alpha, 8);

    PressEnter();
    IndividualResultsTask* list = Find<IndividualResultsTask>(kIndividualResultsKey);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->visible, 1);
    EXPECT_EQ(list->rows[0].slot, 4);
    EXPECT_EQ(list->rows[1].slot, 1);
    EXPECT_EQ(rule->state, &BattleRuleTask::InterceptionGameEnd);
    PressEnter();
    EXPECT_EQ(rule->state, &BattleRuleTask::WaitLeftBattle);
    const int32_t alpha = ResultPicture()->alpha;
    EXPECT_EQ(Frames(3), kTaskKeep);
    EXPECT_EQ(ResultPicture()->alpha, alpha + 6);
    app.players[1].inBattle = 0;
    EXPECT_EQ(Frame(), kTaskSceneSwitched);
    EXPECT_TRUE(InRoom());
}

TEST_F(Interception, ATeamCountBelowZeroEndsTooAndTheRuleNeverFiresTwice) {
    scene->frameCounter = 1;
    scene->teamUnitsLeft[0] = -1;
    Frame();
    EXPECT_EQ(rule->state, &BattleRuleTask::InterceptionResults);
    Frames(3);
    EXPECT_EQ(Count<CenteredPictureTask>(), 1);
}

} // namespace
} // namespace ruletest
