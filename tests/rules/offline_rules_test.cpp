// The offline ends: Survival's end once the own unit is a wreck with no lives (the name entry, or the fade to the
// title in a demo), TeamBattle once a team has no units left, BlitzTactics once a flagship is a wreck, and the
// picture that then rises until Enter returns to the title.
#include "rule_fixture.h"

#include "client/battle/screen/name_entry.h"
#include "client/engine/app/app.h"

namespace ruletest {
namespace {

using OfflineRules = RuleTest;

TEST_F(OfflineRules, SurvivalEndsOnlyOnTheOwnUnitsWreckWithNoLivesLeft) {
    struct Case {
        int32_t lifeState;
        int32_t lives;
        bool ends;
    };
    const Case cases[] = {
        {kLifeAlive, 0, false}, {kLifeDying, 0, false},     {kLifeWreck, 1, false},
        {kLifeWreck, 0, true},  {kLifeSpectator, 0, false}, {kLifeGone, 0, false},
    };
    // The third argument is the unit's score, which has to turn up as 1234 in the first row of the
    // score table.
    Robot* own = Unit(0, 0, 1234);
    own->kills = 7;
    Robot* other = Unit(1, 1);
    // One task serves the rows in turn: a row that does not end the battle must leave it in place
    // for the next one.
    CreateSurvivalEndTask(*scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "life state " << c.lifeState << ", lives " << c.lives);
        own->lifeState = c.lifeState;
        own->lives = c.lives;
        ActivateAll();
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(Count<SurvivalEndTask>(), c.ends ? 0 : 1);
        EXPECT_EQ(Count<NameEntryInputTask>(), c.ends ? 1 : 0);
        // The unit of the other team is watched because the end has to freeze everybody, not just
        // the player's own unit.
        EXPECT_EQ(other->active, c.ends ? 0 : 1);
        if (c.ends)
            break;
    }
    // The score entered the table with the unit's type and kills; nothing fades to the title.
    const ScoreEntry& entry = GetApp().scoreTable.entries[0];
    EXPECT_EQ(entry.score, 1234);
    EXPECT_EQ(entry.kills, 7);
    EXPECT_EQ(entry.robot, own->typeIndex);
    EXPECT_EQ(Count<ReturnToTitleTask>(), 0);
    // The table belongs to the application object and not to this scene, so it is emptied again to
    // keep the score out of other tests.
    GetApp().scoreTable = ScoreTable{};
}

TEST_F(OfflineRules, SurvivalEndWaitsWithoutAnOwnUnitAndOutsideTheTable) {
    // This unit meets the end condition from the start, so only the choice of the own unit can
    // hold the end back.
    Robot* wreck = Unit(3, 0);
    wreck->lifeState = kLifeWreck;
    wreck->lives = 0;
    CreateSurvivalEndTask(*scene);
    // Slot 0 is inside the table but holds no unit; -1 and kBattleUnits are the first indexes
    // outside it on either side. In all three cases the task must keep waiting.
    for (int32_t own : {0, -1, kBattleUnits}) {
        SCOPED_TRACE(own);
        scene->ownUnit = own;
        EXPECT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(Count<SurvivalEndTask>(), 1);
    }
    // Pointing to the wreck ends it within one frame, which shows that the waiting above was due
    // to the index alone.
    scene->ownUnit = 3;
    Frame();
    EXPECT_EQ(Count<SurvivalEndTask>(), 0);
    GetApp().scoreTable = ScoreTable{};
}

TEST_F(OfflineRules, SurvivalDemoFadesToTheTitleWithoutTheNameEntry) {
    GetApp().demoPlay = 1;
    Robot* own = Unit(0, 0);
    own->lifeState = kLifeWreck;
    own->lives = 0;
    // The unit is made active first, so that the freeze checked below has something to switch off.
    own->active = 1;
    CreateSurvivalEndTask(*scene);
    ASSERT_EQ(Frame(), kTaskKeep);
    EXPECT_EQ(Count<NameEntryInputTask>(), 0);
    EXPECT_EQ(Count<ReturnToTitleTask>(), 1);
    EXPECT_TRUE(AllFrozen());
    EXPECT_EQ(Frames(60), kTaskSceneSwitched);
    EXPECT_TRUE(OnTitle());
}

struct TeamCase {
    int32_t left0, left1;
    // The result is recognised by the picture's width: kLostWidth or kWonWidth is what
    // PictureShown has to return.
    uint32_t picture; // 0: the battle goes on
};

TEST_F(OfflineRules, TeamBattleEndsWhenEitherTeamHasNoUnitsAndShowsTheOwnTeamsResult) {
    // When both teams are at 0 the own loss wins, so the lost picture is expected. A count below
    // zero, as in 1 against -1, ends the battle just like 0.
    const TeamCase cases[] = {
        {1, 1, 0}, {20, 19, 0}, {0, 5, kLostWidth}, {5, 0, kWonWidth}, {0, 0, kLostWidth}, {1, -1, kWonWidth},
    };
    for (const TeamCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left0 << " against " << c.left1);
        // A row that ended leaves its picture, its rule and the pause behind; all of them must go
        // before the next rule is made.
        scene->tasks.Reset();
        scene->paused = 0;
        scene->teamUnitsLeft[0] = c.left0;
        scene->teamUnitsLeft[1] = c.left1;
        BattleRuleTask* rule = MakeRule(BattleRule::kTeamBattle);
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(PictureShown(), c.picture);
        EXPECT_EQ(scene->paused, c.picture ? 1 : 0);
        // The move to the waiting state happens in the same frame as the end, so one frame is
        // enough to tell both outcomes apart.
        EXPECT_EQ(rule->state, c.picture ? &BattleRuleTask::WaitEnterToTitle : &BattleRuleTask::TeamBattleRule);
        EXPECT_EQ(Count<ReturnToTitleTask>(), 0);
    }
}

// 3 against 0 would show the won picture outside a demo. Here the rule task removes itself in that
// frame and leaves a ReturnToTitleTask, so nothing waits for Enter.
TEST_F(OfflineRules, TeamBattleDemoGoesStraightToTheFadeWithoutAPicture) {
    GetApp().demoPlay = 1;
    scene->teamUnitsLeft[0] = 3;
    scene->teamUnitsLeft[1] = 0;
    MakeRule(BattleRule::kTeamBattle);
    ASSERT_EQ(Frame(), kTaskKeep);
    EXPECT_EQ(Count<BattleRuleTask>(), 0);
    EXPECT_EQ(Count<ReturnToTitleTask>(), 1);
    EXPECT_EQ(PictureShown(), 0u);
    EXPECT_EQ(scene->paused, 0);
    EXPECT_EQ(Frames(60), kTaskSceneSwitched);
    EXPECT_TRUE(OnTitle());
}

TEST_F(OfflineRules, BlitzTacticsEndsOnAWreckedFlagshipTheOwnOneFirst) {
    struct Case {
        int32_t own, enemy; // life states; -1 no flagship
        uint32_t picture;
    };
    // Only kLifeWreck counts: a dying or gone flagship lets the battle go on. A missing own
    // flagship is no loss either, so -1 against a wreck is won, while two wrecks are lost.
    const Case cases[] = {
        {kLifeAlive, kLifeAlive, 0},         {-1, -1, 0},
        {kLifeDying, kLifeDying, 0},         {kLifeWreck, kLifeAlive, kLostWidth},
        {kLifeAlive, kLifeWreck, kWonWidth}, {kLifeWreck, kLifeWreck, kLostWidth},
        {-1, kLifeWreck, kWonWidth},         {kLifeGone, kLifeAlive, 0},
    };
    Robot* ships[2] = {Unit(-1, 0), Unit(-1, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " and " << c.enemy);
        scene->tasks.Reset();
        scene->paused = 0;
        const int32_t states[2] = {c.own, c.enemy};
        for (int k = 0; k < 2; ++k) {
            // The two robots are reused by every row. For -1 the pointer is cleared, so the rule
            // never sees the life state of -1 written to the robot on the next line.
            scene->flagships[k] = states[k] < 0 ? nullptr : ships[k];
            ships[k]->lifeState = states[k];
        }
        BattleRuleTask* rule = MakeRule(BattleRule::kBlitzTactics);
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(PictureShown(), c.picture);
        EXPECT_EQ(scene->paused, c.picture ? 1 : 0);
        EXPECT_EQ(rule->state, c.picture ? &BattleRuleTask::WaitEnterToTitle : &BattleRuleTask::BlitzTacticsRule);
    }
    // The last row leaves both pointers set; they are cleared so that the scene is torn down
    // without flagships.
    scene->flagships[0] = scene->flagships[1] = nullptr;
}

TEST_F(OfflineRules, AfterTheEndThePictureRisesToOpaqueEveryoneStaysFrozenAndOnlyEnterLeaves) {
    Unit(0, 0);
    scene->teamUnitsLeft[0] = 0;
    scene->teamUnitsLeft[1] = 2;
    BattleRuleTask* rule = MakeRule(BattleRule::kTeamBattle);
    Frame();
    CenteredPictureTask* picture = ResultPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->alpha, 0);
    // Two a frame: 254 after 127 frames, then held at 255.
    ASSERT_EQ(Frames(127), kTaskKeep);
    EXPECT_EQ(picture->alpha, 254);
    // The units are woken after the end. That they are frozen again one frame later shows that the
    // waiting state repeats the freeze and does not rely on the first one.
    ActivateAll();
    // The rule fired once: a second team loss makes no second picture.
    scene->teamUnitsLeft[1] = 0;
    Frame();
    EXPECT_EQ(picture->alpha, 255);
    EXPECT_TRUE(AllFrozen());
    Frames(5);
    EXPECT_EQ(picture->alpha, 255);
    EXPECT_EQ(Count<CenteredPictureTask>(), 1);
    EXPECT_EQ(rule->state, &BattleRuleTask::WaitEnterToTitle);
    // Another key does nothing; Enter held down switches at once.
    scene->keys[vk::kEscape] = 0x80;
    EXPECT_EQ(Frame(), kTaskKeep);
    // Escape is released first, so that the switch below can only come from Enter.
    scene->keys[vk::kEscape] = 0;
    scene->keys[vk::kReturn] = 0x80;
    EXPECT_EQ(Frame(), kTaskSceneSwitched);
    EXPECT_TRUE(OnTitle());
}

} // namespace
} // namespace ruletest
