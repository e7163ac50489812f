// The summon circle's reinforcements: under a fixed seed each squad of the decision joins the team of the robot
// that touched the circle, with its folders, HP, colour sets, levels and names; squads whose folder is not listed
// are skipped without changing the draws.
#include "robot_world.h"

#include "support/random_draws.h"

#include "client/world/shots/summon_circle.h"

#include <cstring>
#include <set>
#include <string>

namespace robottest {
namespace {

constexpr int32_t kListedFolders = 12;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// "[援軍]", "[騎士団]", "[殲滅部隊]", "ファントム"
constexpr char kReinforcements[] = "[\x89\x87\x8C\x52]";
constexpr char kArtillery[] = "[\x96\x43\x8C\x82\x95\x94\x91\xE0]";
constexpr char kAssassins[] = "[\x88\xC3\x8E\x45\x95\x94\x91\xE0]";
constexpr char kKnights[] = "[\x8B\x52\x8E\x6D\x92\x63]";
constexpr char kAnnihilators[] = "[\x9F\x72\x96\xC5\x95\x94\x91\xE0]";
constexpr char kPhantom[] = "\x83\x74\x83\x40\x83\x93\x83\x67\x83\x80";

class Summons : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        // Every folder index the squads use names the fixture robot.
        for (int i = 0; i < kListedFolders; ++i)
            GetApp().robotFolders.Set(i, kFolder);
        GetApp().robotFolders.count = kListedFolders;
        Load();
        ScriptStillMotions();
    }

    // The robots the touch brought, in list order.
    std::vector<Robot*> Touch(Robot* toucher, uint32_t seed, uint64_t* draws = nullptr) {
        std::set<WorldObject*> before;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
            before.insert(o);
        SummonCircle* c = scene->fieldObjects.Create<SummonCircle>(1);
        const plat::math::Matrix* body = toucher->TargetMatrix();
        c->Launch({body->m[3][0], body->m[3][1], body->m[3][2]}, 2, {}, 1, nullptr, kWhite, 600, 9);
        RandomSeed(seed);
        testsupport::RandomDrawCounter counter;
        toucher->HitByAttack(c);
        if (draws)
            *draws = counter.Draws();
        EXPECT_EQ(c->count, c->life) << "the circle goes on its next update";
        std::vector<Robot*> added;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
            if (!before.count(o))
                added.push_back(static_cast<Robot*>(o));
        return added;
    }
};

struct SquadCase {
    uint32_t seed;
    int squad;
    int32_t toucherTeam;
    size_t robots;
    std::set<int32_t> folders;
    float hp;
    int32_t colourSet;
    int32_t level;
    const char* suffix;
    const char* name;
};

// Seeds whose draws fall on each squad in turn: 1 in 100, then four of 1 in 200, then the common squad and the
// last one left.
TEST_F(Summons, EachSquadOfTheDecisionJoinsTheToucher) {
    const SquadCase cases[] = {
        {531, 0, 3, 20, {2, 3}, 0.2f, 3, 5, kReinforcements, nullptr},
        {322, 1, 3, 5, {11}, 0.7f, 3, 10, kArtillery, nullptr},
        {69, 2, 3, 5, {4}, 0.7f, 3, 10, kAssassins, nullptr},
        {164, 3, 6, 5, {1}, 0.7f, 3, 10, kKnights, nullptr},
        {23, 4, 3, 5, {5}, 0.7f, 2, 10, kAnnihilators, nullptr},
        {23, 4, 0, 5, {5}, 0.7f, 9, 10, kAnnihilators, nullptr},
        {1, 5, 3, 0, {2, 3}, 0.2f, 3, 5, nullptr, nullptr},
        {301, 6, 12, 5, {7}, 0.7f, 2, 10, nullptr, kPhantom},
    };
    for (const SquadCase& c : cases) {
        SCOPED_TRACE(c.seed);
        RandomSeed(c.seed);
        ASSERT_EQ(&PickSummonSquad(), &kSummonSquads[c.squad]);
        Robot* toucher = Spawn(1500, 0, 1500, kControlNetwork, c.toucherTeam);
        Frame();
        const plat::math::Matrix centre = *toucher->TargetMatrix();
        const std::vector<Robot*> added = Touch(toucher, c.seed);
        if (c.robots) {
            EXPECT_EQ(added.size(), c.robots);
        } else {
            EXPECT_TRUE(added.size() == 1 || added.size() == 2) << added.size();
        }
        std::set<int32_t> folders;
        for (Robot* r : added) {
            folders.insert(r->typeIndex);
            EXPECT_EQ(r->team, c.toucherTeam);
            EXPECT_EQ(r->controlSource, kControlComputer);
            EXPECT_EQ(r->active, 1);
            EXPECT_EQ(r->level, c.level);
            EXPECT_EQ(r->creation.hpMultiplier, c.hp);
            EXPECT_EQ(r->creation.colourSet, c.colourSet);
            EXPECT_NEAR(r->creation.y, centre.m[3][1] + 2, 1e-4f);
            EXPECT_LE(std::abs(r->creation.x - centre.m[3][0]), 2.0f);
            EXPECT_LE(std::abs(r->creation.z - centre.m[3][2]), 2.0f);
            const std::string name = r->displayName;
            const std::string expected =
                c.name ? std::string(c.name) : std::string("Test Frame RX-7") + (c.suffix ? c.suffix : "");
            EXPECT_EQ(name, expected);
        }
        if (c.robots > 5) {
            EXPECT_EQ(folders, c.folders) << "both folders among twenty";
        }
        for (int32_t f : folders)
            EXPECT_TRUE(c.folders.count(f)) << f;
    }
}

// A squad whose folder is not listed is skipped, and the draws are the same as with it listed.
TEST_F(Summons, SquadsOfUnlistedFoldersAreSkippedDrawingAlike) {
    Robot* toucher = Spawn(1500, 0, 1500, kControlNetwork, 3);
    Frame();
    uint64_t listed = 0, unlisted = 0;
    EXPECT_EQ(Touch(toucher, 322, &listed).size(), 5u);
    GetApp().robotFolders.count = 11;
    EXPECT_TRUE(Touch(toucher, 322, &unlisted).empty()) << "folder 11 is past the list";
    EXPECT_EQ(unlisted, listed);
    EXPECT_EQ(listed, 2u + 10u) << "two steps, then x and z for each of five";
    GetApp().robotFolders.Set(4, "");
    EXPECT_TRUE(Touch(toucher, 69).empty()) << "an empty name lists nothing";
}

TEST_F(Summons, ACircleTouchedWithoutARobotCallsNoOne) {
    SummonCircle* c = scene->fieldObjects.Create<SummonCircle>(1);
    c->Launch({0, 0, 0}, 2, {}, 1, nullptr, kWhite, 600, 9);
    const int before = scene->combatants.Count();
    testsupport::RandomDrawCounter draws;
    c->OnTouch({0, 0, 0}, nullptr);
    EXPECT_EQ(scene->combatants.Count(), before);
    EXPECT_EQ(draws.Draws(), 0u);
    EXPECT_EQ(c->count, 600);
}

} // namespace
} // namespace robottest
