// The room rules LivesSurvival and TimeSurvival: which team wins (one team left, the best score shared, the
// spectator), the results that follow on Enter, the game end sent to the room and the wait for its echo, and the
// lost lobby connection that every waiting state but the echo waits checks.
#include "rule_fixture.h"

#include "client/battle/screen/net_results.h"
#include "client/frontend/online/net_texts.h"
#include "net/net_test_util.h"
#include "protocol/client_messages.h"

#include <cstring>
#include <utility>

namespace ruletest {
namespace {

// Puts a rule task into a fixture battle, steps the task list with Frame and reads the outcome
// from the rule's state pointer, the width of the result picture and the tasks left in the list. A
// test first places units and fills the team tables, because the rule judges them in its first
// frame. Won and lost pictures differ in width, and a width of 0 means that the battle goes on.
// Once Frame reports a scene switch the battle is gone, so after that the tests look at the
// application's scene and no longer at rules or pictures.
class RoomRules : public RuleTest {
protected:
    void SetUp() override {
        RuleTest::SetUp();
        // Without the writable bit, the states that check the lobby would leave for ShowDisconnect
        // in their first frame.
        LobbyConnected(true);
    }
    // Teams taking part with their units left.
    void Teams(std::initializer_list<std::pair<int32_t, int32_t>> teams) {
        // Clearing both tables first keeps one case's teams out of the next, so an unlisted team
        // counts as not taking part.
        for (int t = 0; t < kBattleTeams; ++t)
            scene->teamStartUnits[t] = scene->teamUnitsLeft[t] = 0;
        for (const auto& [team, left] : teams) {
            // The start count only marks a team as taking part, so it may be lower than the units
            // left: {0, 2} stores 1 and 2. A pair such as {1, 0} is a team that took part and is
            // out.
            scene->teamStartUnits[team] = 1;
            scene->teamUnitsLeft[team] = left;
        }
    }
};

TEST_F(RoomRules, LivesSurvivalEndsWhenExactlyOneTakingTeamIsLeft) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int32_t, int32_t>> teams;
        int32_t ownTeam;
        uint32_t picture;
    };
    const Case cases[] = {
        {"two teams left", {{0, 1}, {1, 2}}, 0, 0},
        {"every team out in the same frame", {{0, 0}, {1, 0}, {2, 0}}, 0, 0},
        {"the own team left", {{0, 2}, {1, 0}, {2, 0}}, 0, kWonWidth},
        {"another team left", {{0, 2}, {1, 0}}, 1, kLostWidth},
        {"the last team, 19, left", {{0, 0}, {19, 1}}, 19, kWonWidth},
        {"a spectator", {{3, 1}, {4, 0}}, 100, kLostWidth},
    };
    // One robot serves all the cases, since only the task list is reset between them; each case
    // moves it to another team.
    Robot* own = Unit(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the rule, picture and list of the case before. Otherwise an old picture could
        // answer for a case that expects none, and the list count would grow past 1.
        scene->tasks.Reset();
        Teams(c.teams);
        own->team = c.ownTeam;
        BattleRuleTask* rule = MakeRule(BattleRule::kLivesSurvival);
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(PictureShown(), c.picture);
        // The verdict falls in a single frame: the state moves on in the same pass that shows the
        // picture, or stays where it was.
        EXPECT_EQ(rule->state, c.picture ? &BattleRuleTask::LivesResults : &BattleRuleTask::LivesSurvivalRule);
        EXPECT_EQ(Count<IndividualResultsTask>(), c.picture ? 1 : 0);
    }
}

TEST_F(RoomRules, LivesSurvivalCountsOnlyTeamsThatTookPartAndOnlyTeamsZeroToNineteen) {
    Unit(0, 1);
    // Team 2 never took part and team 20 is no room team: team 1 is the one left.
    Teams({{0, 0}, {1, 3}});
    // Each stray entry tries one filter by itself: team 2 has units left but no start units, while
    // team 20 has both and can be ruled out only by its number. If either were counted, two teams
    // would be left and no picture would appear.
    scene->teamUnitsLeft[2] = 4;
    scene->teamStartUnits[20] = 1;
    scene->teamUnitsLeft[20] = 1;
    MakeRule(BattleRule::kLivesSurvival);
    Frame();
    EXPECT_EQ(PictureShown(), kWonWidth);
    // -1 is no team, so reading 1 afterwards proves that the call wrote the team it found.
    int32_t last = -1;
    EXPECT_EQ(CountTeamsLeft(*scene, &last), 1);
    EXPECT_EQ(last, 1);
}

TEST_F(RoomRules, LivesResultsShowTheListOnEnterThenSendTheGameEndAndWaitForTheEcho) {
    // The lobby belongs to the application and outlives the test, so the disconnect must also
    // happen when an ASSERT returns early. Declared before the listener, this object is destroyed
    // after it.
    struct Closer {
        ~Closer() { GetApp().lobby.Disconnect(); }
    } closer;
    nettest::Listener listener;
    App& app = GetApp();
    // Drops the bit forced in SetUp, so the writable state that the rule reads later has to come
    // from the real connection.
    LobbyConnected(false);
    ASSERT_EQ(app.lobby.StartConnect(0, "127.0.0.1", listener.port, 5000, IgnoreConnectEvent, 0), 1);
    const plat::net::Socket peer = listener.Accept();
    ASSERT_NE(peer, plat::net::kInvalidSocket);
    // The peer may have accepted before the client has noted the connection, and a frame run too
    // early would take the lobby for lost.
    ASSERT_TRUE(nettest::WaitFor([&] { return app.lobby.connectState == kConnectConnected; }));

    // Slot 2 instead of the default 0 shows that the echo is looked up under the own slot and not
    // in the first entry.
    app.lobby.ownSlot = 2;
    scene->ownUnit = 2;
    Unit(2, 0, 40)->kills = 3;
    // The best score belongs to team 1, which is out. It still heads the list, so the rows follow
    // the score and not the survivors.
    Unit(5, 1, 90);
    Unit(7, 0, 40);
    Teams({{0, 1}, {1, 0}});
    BattleRuleTask* rule = MakeRule(BattleRule::kLivesSurvival);
    Frame();
    IndividualResultsTask* list = Find<IndividualResultsTask>(kIndividualResultsKey);
    ASSERT_NE(list, nullptr);
    // The list is created along with the picture but stays hidden until Enter.
    EXPECT_EQ(list->visible, 0);
    // Best first; equal scores keep their slot order.
    EXPECT_EQ(list->rows[0].slot, 5);
    EXPECT_EQ(list->rows[1].slot, 2);
    EXPECT_EQ(list->rows[2].slot, 7);
    EXPECT_EQ(list->rows[1].kills, 3);
    EXPECT_EQ(list->rows[0].colour, 0xFFFF0000u); // team 1
    EXPECT_EQ(list->rows[1].colour, 0xFF0000FFu); // team 0
    // Three units fill rows 0 to 2, and the row after them stays free.
    EXPECT_EQ(list->rows[3].inUse, 0);

    Frames(3);
    // The picture gains 2 a frame, and the frame that created it added nothing: three frames give
    // 6.
    EXPECT_EQ(ResultPicture()->alpha, 6);
    // Enter held through several frames counts once.
    scene->keys[vk::kReturn] = 0x80;
    Frames(4);
    EXPECT_EQ(list->visible, 1);
    EXPECT_EQ(rule->state, &BattleRuleTask::LivesGameEnd);
    scene->keys[vk::kReturn] = 0;
    // Clearing the scene's key is not enough. KeyPressed must see the key up as well, or the next
    // press could pass for the one still held.
    ReleaseEnter();
    Frame();
    EXPECT_EQ(ResultPicture()->alpha, 8) << "the picture holds while the game end waits";
    ASSERT_EQ(PressEnter(), kTaskKeep);
    EXPECT_EQ(rule->state, &BattleRuleTask::WaitGameEndEcho);
    // PressEnter runs two frames. The first sends the game end with the picture still at 8, the
    // second is already in the echo wait and raises it to 10.
    EXPECT_EQ(ResultPicture()->alpha, 10);
    uint8_t frame[6] = {};
    ASSERT_TRUE(nettest::ReadExactly(peer, frame, 6, 5000));
    // The message number stands at offset 4, behind the framing bytes.
    EXPECT_EQ(frame[4], kMsgGameEnd);

    // The echo marks the own slot unmanned from a frame on; -1 is no mark yet.
    app.players[2].unmannedAtFrame = -1;
    EXPECT_EQ(Frames(3), kTaskKeep);
    EXPECT_EQ(ResultPicture()->alpha, 16);
    // The echo state never looks at the connection.
    plat::net::CloseSocket(peer);
    LobbyConnected(false);
    EXPECT_EQ(Frame(), kTaskKeep);
    EXPECT_EQ(rule->state, &BattleRuleTask::WaitGameEndEcho);
    // 0 is already a valid mark, so the wait has to tell it apart from -1 and not test for a
    // nonzero value.
    app.players[2].unmannedAtFrame = 0;
    EXPECT_EQ(Frame(), kTaskSceneSwitched);
    EXPECT_TRUE(InRoom());
}

// Holds single units instead of team totals, because the rule does the adding: {0, 30} and {0, 20}
// make 50 and beat team 1's 45.
struct TimeCase {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> units; // team, score
    int32_t ownTeam;
    uint32_t picture;
};

TEST_F(RoomRules, TimeSurvivalAtZeroGivesTheWinToEveryTeamOfTheBestScore) {
    const TimeCase cases[] = {
        {"the own team best", {{0, 30}, {0, 20}, {1, 45}}, 0, kWonWidth},
        {"another team best", {{0, 30}, {1, 20}, {1, 45}}, 0, kLostWidth},
        {"a tie for the best, one side", {{0, 50}, {1, 50}, {2, 10}}, 0, kWonWidth},
        {"a tie for the best, the other side", {{0, 50}, {1, 50}, {2, 10}}, 1, kWonWidth},
        {"every score below zero: nobody reaches 0", {{0, -5}, {1, -10}}, 0, kLostWidth},
        {"a spectator", {{0, 0}, {1, 0}}, 100, kLostWidth},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene->tasks.Reset();
        // The rule pauses the battle when time runs out, so without this a later case would find
        // the 1 of the case before.
        scene->paused = 0;
        // Cases differ in their number of units. A robot left in slot 3 by a case with three rows
        // would add its score to a case with two.
        for (Combatant*& u : scene->units)
            u = nullptr;
        for (int t = 0; t < kBattleTeams; ++t)
            scene->teamStartUnits[t] = 0;
        // The own robot has score 0 and leaves the sums alone. It only says which team is the own
        // one; a spectator's team 100 is not marked as taking part.
        Robot* own = Unit(0, c.ownTeam);
        int slot = 1;
        for (const auto& [team, score] : c.units) {
            Unit(slot++, team, score);
            scene->teamStartUnits[team] = 1;
        }
        scene->timer = 0;
        // Stereo step, active robot and unpaused battle are the opposite of what is checked below,
        // so those checks pass only if the rule made the changes.
        scene->frameStep = &BattleScene::StepStereo;
        own->active = 1;
        BattleRuleTask* rule = MakeRule(BattleRule::kTimeSurvival);
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(PictureShown(), c.picture);
        EXPECT_EQ(rule->state, &BattleRuleTask::TimeResults);
        EXPECT_EQ(scene->paused, 1);
        EXPECT_EQ(scene->frameStep, &BattleScene::Step);
        EXPECT_TRUE(AllFrozen());
    }
}

TEST_F(RoomRules, TimeSurvivalSumsTheTeamScoresEveryFrameAndWaitsWhileTimeIsLeft) {
    Unit(0, 0, 30);
    Unit(1, 0, 12);
    Unit(2, 1, 7);
    Unit(3, 100, 500); // a spectator counts for no team
    Unit(4, 2, 99);    // team 2 is not taking part
    scene->teamStartUnits[0] = scene->teamStartUnits[1] = 1;
    // A stale total for a team that is not taking part; the rule must set it back to 0 and not
    // merely skip the team.
    scene->teamScores[2] = 77;
    // The smallest time that still counts as time left. Frame runs the task list alone, and the
    // test itself sets the timer to 0 later.
    scene->timer = 1;
    BattleRuleTask* rule = MakeRule(BattleRule::kTimeSurvival);
    Frame();
    EXPECT_EQ(scene->teamScores[0], 42);
    EXPECT_EQ(scene->teamScores[1], 7);
    EXPECT_EQ(scene->teamScores[2], 0);
    EXPECT_EQ(rule->state, &BattleRuleTask::TimeSurvivalRule);
    EXPECT_EQ(PictureShown(), 0u);
    // The sums start afresh each frame: team 1 goes from 7 to 50, not to 57.
    scene->units[2]->score = 50;
    scene->timer = 0;
    Frame();
    EXPECT_EQ(scene->teamScores[1], 50);
    EXPECT_EQ(PictureShown(), kLostWidth) << "the own team's 42 against 50";
}

TEST_F(RoomRules, TimeResultsShowTheRankingOnEnterThenSendTheGameEndAndWaitForTheEchoWithoutRaisingThePicture) {
    App& app = GetApp();
    Unit(0, 0, 5);
    scene->teamStartUnits[0] = 1;
    scene->timer = 0;
    BattleRuleTask* rule = MakeRule(BattleRule::kTimeSurvival);
    Frame();
    Frames(2);
    EXPECT_EQ(ResultPicture()->alpha, 4);
    // Unlike the hidden list of the lives rule, the ranking does not exist until Enter is pressed.
    EXPECT_EQ(Count<NetResultTask>(), 0);
    PressEnter();
    EXPECT_EQ(Count<NetResultTask>(), 1);
    EXPECT_NE(Find<NetResultTask>(kNetResultKey), nullptr);
    EXPECT_EQ(rule->state, &BattleRuleTask::TimeGameEnd);
    // No socket stands behind the forced writable bit, so this test follows the states alone; the
    // sent bytes are checked in the lives test.
    PressEnter();
    EXPECT_EQ(rule->state, &BattleRuleTask::WaitGameEndEchoPlain);
    const int32_t alpha = ResultPicture()->alpha;
    app.players[0].unmannedAtFrame = kNoFrameMark;
    EXPECT_EQ(Frames(5), kTaskKeep);
    EXPECT_EQ(ResultPicture()->alpha, alpha);
    app.players[0].unmannedAtFrame = 12;
    EXPECT_EQ(Frame(), kTaskSceneSwitched);
    EXPECT_TRUE(InRoom());
}

TEST_F(RoomRules, EveryStateThatWaitsForEnterOrForTheBattleLeavesForTheDisconnectMessageOnceTheLobbyIsGone) {
    struct Case {
        const char* name;
        BattleRuleTask::State state;
        bool checks;
    };
    const Case cases[] = {
        {"LivesSurvivalRule", &BattleRuleTask::LivesSurvivalRule, true},
        {"LivesResults", &BattleRuleTask::LivesResults, true},
        {"LivesGameEnd", &BattleRuleTask::LivesGameEnd, true},
        {"WaitGameEndEcho", &BattleRuleTask::WaitGameEndEcho, false},
        {"TimeSurvivalRule", &BattleRuleTask::TimeSurvivalRule, true},
        {"TimeResults", &BattleRuleTask::TimeResults, true},
        {"TimeGameEnd", &BattleRuleTask::TimeGameEnd, true},
        {"WaitGameEndEchoPlain", &BattleRuleTask::WaitGameEndEchoPlain, false},
        {"InterceptionRule", &BattleRuleTask::InterceptionRule, true},
        {"InterceptionResults", &BattleRuleTask::InterceptionResults, true},
        {"InterceptionGameEnd", &BattleRuleTask::InterceptionGameEnd, true},
        {"WaitLeftBattle", &BattleRuleTask::WaitLeftBattle, false},
    };
    Unit(0, 0);
    GetApp().players[0].inBattle = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->tasks.Reset();
        // These values give the states no reason of their own to move on. The first frame, with
        // the lobby up, proves it, so a change in the second frame comes from the lost connection
        // alone.
        scene->timer = 100;
        scene->frameCounter = 1;
        scene->teamUnitsLeft[0] = 1;
        scene->frameStep = &BattleScene::StepStereo;
        BattleRuleTask* rule = MakeRule(BattleRule::kLivesSurvival);
        // The kind passed to MakeRule just builds a task; the state under test is then set
        // directly.
        rule->state = c.state;
        LobbyConnected(true);
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(rule->state, c.state);
        EXPECT_EQ(Count<MessageBoxTask>(), 0);
        LobbyConnected(false);
        ASSERT_EQ(Frame(), kTaskKeep);
        EXPECT_EQ(rule->state, c.checks ? &BattleRuleTask::ShowDisconnect : c.state);
        EXPECT_EQ(Count<MessageBoxTask>(), c.checks ? 1 : 0);
        EXPECT_EQ(scene->frameStep, c.checks ? &BattleScene::Step : &BattleScene::StepStereo);
    }
}

TEST_F(RoomRules, TheDisconnectMessageFreezesAndPausesUntilEnterFadesToTheTitle) {
    Robot* own = Unit(0, 0);
    // Two teams left keep the survival rule from ending the battle by itself.
    Teams({{0, 1}, {1, 1}});
    BattleRuleTask* rule = MakeRule(BattleRule::kLivesSurvival);
    LobbyConnected(false);
    Frame();
    ASSERT_EQ(rule->state, &BattleRuleTask::ShowDisconnect);
    MessageBoxTask* box = Find<MessageBoxTask>(kDisconnectMessageKey);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->text, nettexts::kServerLost);
    // The robot is woken after the first freeze, so finding it inactive again shows that the
    // waiting state goes on freezing.
    own->active = 1;
    EXPECT_EQ(Frames(3), kTaskKeep);
    EXPECT_EQ(own->active, 0);
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(Count<MessageBoxTask>(), 1) << "one message however long it waits";
    scene->keys[vk::kReturn] = 0x80;
    EXPECT_EQ(Frame(), kTaskKeep);
    // The rule leaves the list in the frame of the key press and a fade task takes its place.
    EXPECT_EQ(Count<BattleRuleTask>(), 0);
    EXPECT_EQ(Count<ReturnToTitleTask>(), 1);
    // Frames stops at the scene switch, so 60 is an upper limit and no frame runs on a battle that
    // is gone.
    EXPECT_EQ(Frames(60), kTaskSceneSwitched);
    EXPECT_TRUE(OnTitle());
}

// Two scores of INT32_MAX stay at INT32_MAX, and INT32_MIN with -1 added stays at INT32_MIN. The
// value returned is the best team total, here that of team 4.
TEST_F(RoomRules, TeamScoresSaturateInsteadOfOverflowing) {
    Unit(0, 4, INT32_MAX);
    Unit(1, 4, INT32_MAX);
    Unit(2, 5, INT32_MIN);
    Unit(3, 5, -1);
    scene->teamStartUnits[4] = scene->teamStartUnits[5] = 1;
    EXPECT_EQ(SumTeamScores(*scene), INT32_MAX);
    EXPECT_EQ(scene->teamScores[4], INT32_MAX);
    EXPECT_EQ(scene->teamScores[5], INT32_MIN);
}

} // namespace
} // namespace ruletest
