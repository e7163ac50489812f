// The set-up of each game mode: the units with their slots, teams, places, yaws, controls, colours, levels and
// pilots, the team counts, the task order, the keys held during the set-up, the render settings, and the mends
// (no pilot folder, a music choice past the list).
#include "battle_fixture.h"

#include "client/battle/rules/battle_rule_task.h"
#include "client/battle/battle_setup.h"
#include "client/battle/screen/chat_overlays.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/battle/screen/mode_displays.h"
#include "client/battle/render/render_pass_task.h"
#include "client/battle/screen/scoreboard_task.h"
#include "client/battle/game_mode.h"
#include "client/engine/app/random.h"
#include "client/robots/ships/battleship.h"
#include "client/world/battle_ui_tasks.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace battletest {
namespace {

// Each test writes its choices into the shared App, calls the fixture's Build and reads the scene
// that results, so settings and held keys have to be in place before Build. Robot and scene state
// are looked up afresh after each Build, as several tests build more than once. Single units are
// compared field by field against a table row, robots outside the unit table are found by walking
// the combatant list, and the task list is compared whole as text. The online tests seat four
// players first. The music and view distance tests build no scene and put the App values they
// change back.
struct Expected {
    // Only labels failure messages; it is not compared with the robot. A unit outside the scene's
    // unit table is passed as -1.
    int slot;
    int32_t type;
    float x, y, z;
    int32_t team;
    uint8_t control;
    int32_t colour;
    float yaw;
    int32_t level;
    int32_t pilot;
    float hpMultiplier;
};

// Places are compared with the creation record, so the check is about where the set-up put the
// unit. The null check leaves only this helper: the calling test records the failure and carries
// on with its next line.
void ExpectUnit(const Robot* r, const Expected& e) {
    SCOPED_TRACE("slot " + std::to_string(e.slot));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->typeIndex, e.type);
    EXPECT_EQ(r->team, e.team);
    EXPECT_EQ(r->controlSource, e.control);
    EXPECT_EQ(r->creation.colourSet, e.colour);
    EXPECT_FLOAT_EQ(r->creation.x, e.x);
    EXPECT_FLOAT_EQ(r->creation.y, e.y);
    EXPECT_FLOAT_EQ(r->creation.z, e.z);
    EXPECT_FLOAT_EQ(r->creation.yaw, e.yaw);
    EXPECT_FLOAT_EQ(r->creation.hpMultiplier, e.hpMultiplier);
    EXPECT_EQ(r->level, e.level);
    EXPECT_EQ(r->pilot, e.pilot);
    EXPECT_EQ(r->lifeState, kLifeAlive);
    EXPECT_EQ(r->active, 0) << "nobody moves before the opening fade ends";
}

// Needed because scene->units does not hold the team battle squads or the blitz commander, while
// the combatant list does. That list also holds battleships, so the kind is tested before the
// cast. Robots come out in list order, which the fixed seed test relies on when it compares two
// battles.
std::vector<Robot*> AllRobots(BattleScene& s) {
    std::vector<Robot*> out;
    for (WorldObject* o = s.combatants.First(); !s.combatants.IsEnd(o); o = o->next)
        if (o->Kind() == kKindRobot)
            out.push_back(static_cast<Robot*>(o));
    return out;
}

// The casts are tried from top to bottom and the first that fits gives the name, so a class
// derived from another one named here must be tested before its base. A task of an unknown class
// becomes "other" instead of being left out, which makes an unexpected task fail the comparison.
std::string TaskName(Task* t) {
    if (dynamic_cast<BattleStartBanner*>(t))
        return "BattleStartBanner";
    if (dynamic_cast<BattleFadeIn*>(t))
        return "BattleFadeIn";
    if (dynamic_cast<BattleKeys*>(t))
        return "BattleKeys";
    if (dynamic_cast<BattleUpdate*>(t))
        return "BattleUpdate";
    if (dynamic_cast<CollisionPass*>(t))
        return "CollisionPass";
    if (dynamic_cast<CameraUpdate*>(t))
        return "CameraUpdate";
    if (dynamic_cast<ListenerUpdate*>(t))
        return "ListenerUpdate";
    if (dynamic_cast<TimerCountUpTask*>(t))
        return "TimerCountUpTask";
    if (dynamic_cast<TimerCountDownTask*>(t))
        return "TimerCountDownTask";
    if (dynamic_cast<CenteredPictureTask*>(t))
        return "CenteredPictureTask";
    if (dynamic_cast<ScreenFadeTask*>(t))
        return "ScreenFadeTask";
    if (dynamic_cast<RenderPassTask*>(t))
        return "RenderPass";
    if (dynamic_cast<CockpitHud*>(t))
        return "CockpitHud";
    if (dynamic_cast<NameTags*>(t))
        return "NameTags";
    if (dynamic_cast<RadarOverlay*>(t))
        return "RadarOverlay";
    if (dynamic_cast<ChatInputLine*>(t))
        return "ChatInputLine";
    if (dynamic_cast<ChatLogOverlay*>(t))
        return "ChatLogOverlay";
    if (dynamic_cast<LivesIconsTask*>(t))
        return "LivesIconsTask";
    if (dynamic_cast<TimerDisplayTask*>(t))
        return "TimerDisplayTask";
    if (dynamic_cast<TeamScoreTask*>(t))
        return "TeamScoreTask";
    if (dynamic_cast<ScoreboardTask*>(t))
        return "ScoreboardTask";
    if (dynamic_cast<SurvivalEndTask*>(t))
        return "SurvivalEndTask";
    // The rules of all modes share one class and differ only in the member function held in state.
    // The name is therefore right only while the rule is still in its first state, so the order
    // has to be read straight after Build; a rule in another state gets the plain class name.
    if (const auto* rule = dynamic_cast<BattleRuleTask*>(t)) {
        const std::pair<BattleRuleTask::State, const char*> firstStates[] = {
            {&BattleRuleTask::TeamBattleRule, "TeamBattleRule"},
            {&BattleRuleTask::BlitzTacticsRule, "BlitzTacticsRule"},
            {&BattleRuleTask::LivesSurvivalRule, "LivesSurvivalRule"},
            {&BattleRuleTask::TimeSurvivalRule, "TimeSurvivalRule"},
            {&BattleRuleTask::InterceptionRule, "InterceptionRule"},
        };
        for (const auto& [state, name] : firstStates) {
            if (rule->state == state)
                return name;
        }
        return "BattleRuleTask";
    }
    return "other";
}

// Gives each task as name@key, for example "BattleKeys@10", in list order. Comparing the whole
// vector catches a missing, additional, misplaced or wrongly keyed task at once.
std::vector<std::string> TaskOrder(BattleScene& s) {
    std::vector<std::string> out;
    for (Task* t = s.tasks.First(); !s.tasks.IsEnd(t); t = t->next)
        out.push_back(TaskName(t) + "@" + std::to_string(t->key));
    return out;
}

// Until their pieces land the set-up skips every battleship and the online waiting step and chat handler.
const std::vector<std::string> kCommonHead = [] {
    std::vector<std::string> head = {"BattleStartBanner@1", "BattleFadeIn@1"};
    // The twenty render passes, inserted by count, which a plain initialiser list cannot do. A
    // change in the number of passes has to be followed here, or the order fails in every mode.
    head.insert(head.end(), 20, "RenderPass@1");
    head.insert(head.end(), {"CockpitHud@1", "NameTags@1"});
    return head;
}();
const std::vector<std::string> kCommonMiddle = {"BattleKeys@10", "BattleUpdate@20", "CollisionPass@30",
                                                "CameraUpdate@40", "ListenerUpdate@50"};
const std::vector<std::string> kCommonPictures = {"CenteredPictureTask@199", "ScreenFadeTask@200"};
const std::vector<std::string> kCommonTail = {"RadarOverlay@20000", "ChatInputLine@100000", "ChatLogOverlay@100000"};

// Puts a mode's own tasks into the gaps of the common list, which only fits if their keys do:
// modeKeyOne follows the other tasks of key 1, modeDisplays (key 100) falls between 50 and 199,
// and afterPictures (key 201) between 200 and 20000. Nothing is sorted here, so a task passed in
// the wrong group gives a wrong expectation.
std::vector<std::string> Order(std::vector<std::string> modeKeyOne, std::vector<std::string> modeDisplays = {},
                               std::vector<std::string> afterPictures = {}) {
    std::vector<std::string> all = kCommonHead;
    const std::vector<std::string>* parts[] = {&modeKeyOne,      &kCommonMiddle, &modeDisplays,
                                               &kCommonPictures, &afterPictures, &kCommonTail};
    for (const std::vector<std::string>* part : parts)
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

TEST_F(SetupTest, EveryModeCreatesItsTasksInKeyOrderWithTheTimerAmongTheKeyOneTasks) {
    struct Case {
        int32_t mode;
        std::vector<std::string> order;
    };
    // Order within key 1 counts too: survival has its end task before the timer, while team battle
    // and blitz tactics have the timer before their rule. Practice counts time but has no display
    // for it.
    const Case cases[] = {
        {kGameModeSurvival,
         Order({"SurvivalEndTask@1", "TimerCountUpTask@1"}, {"LivesIconsTask@100", "TimerDisplayTask@100"})},
        {kGameModePractice, Order({"TimerCountUpTask@1"})},
        {kGameModeTeamBattle, Order({"TimerCountUpTask@1", "TeamBattleRule@1"}, {"TimerDisplayTask@100"})},
        {kGameModeBlitzTactics, Order({"TimerCountUpTask@1", "BlitzTacticsRule@1"}, {"TimerDisplayTask@100"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GetApp().gameMode = c.mode;
        Build();
        EXPECT_EQ(TaskOrder(*scene), c.order);
    }
    // Online rule 1 counts the time down; any other rule value makes no timer at all.
    GetApp().gameMode = kGameModeOnline;
    GetApp().lobby.roomRule = 1;
    Build();
    EXPECT_EQ(TaskOrder(*scene), Order({"TimeSurvivalRule@1", "TimerCountDownTask@1"},
                                       {"TeamScoreTask@100", "TimerDisplayTask@100"}, {"ScoreboardTask@201"}));
    GetApp().lobby.roomRule = 0;
    Build();
    EXPECT_EQ(TaskOrder(*scene), Order({"LivesSurvivalRule@1", "TimerCountUpTask@1"},
                                       {"LivesIconsTask@100", "TimerDisplayTask@100"}, {"ScoreboardTask@201"}));
    // In this rule the timer stands before the rule task, the other way round from rules 0 and 1,
    // so the three expectations cannot share one key 1 list.
    GetApp().lobby.roomRule = 2;
    Build();
    EXPECT_EQ(TaskOrder(*scene), Order({"TimerCountUpTask@1", "InterceptionRule@1"},
                                       {"LivesIconsTask@100", "TimerDisplayTask@100"}, {"ScoreboardTask@201"}));
    // Rule 3 adds nothing to the common list: no rule task, no timer, no displays and no
    // scoreboard.
    GetApp().lobby.roomRule = 3;
    Build();
    EXPECT_EQ(TaskOrder(*scene), Order({}));
}

TEST_F(SetupTest, InterceptionHasItsComputerShipInTheMiddleThatTheTeamCountLeavesOut) {
    App& app = GetApp();
    app.gameMode = kGameModeOnline;
    // Rule 2 is built first and rule 1 after it, so the second pass also shows that the ship of
    // the earlier battle is gone from the list.
    for (int rule : {2, 1}) {
        SCOPED_TRACE(rule);
        app.lobby.roomRule = uint8_t(rule);
        Build();
        std::vector<Battleship*> ships;
        for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
            if (o->Kind() == kKindBattleship)
                ships.push_back(static_cast<Battleship*>(o));
        if (rule != 2) {
            EXPECT_TRUE(ships.empty());
            continue;
        }
        // Asserted, not just expected, because the next line takes the first element.
        ASSERT_EQ(ships.size(), 1u);
        const Battleship& ship = *ships[0];
        EXPECT_EQ(ship.controlSource, kControlComputer);
        EXPECT_EQ(ship.team, 0);
        EXPECT_FLOAT_EQ(ship.creation.x, 1500);
        EXPECT_FLOAT_EQ(ship.creation.y, 18);
        EXPECT_FLOAT_EQ(ship.creation.z, 1500);
        EXPECT_EQ(ship.aiMode, kShipAttacker);
        // Entry 1 is where blitz tactics ships carry LaunchEscort; here it stays empty, so this
        // ship launches none.
        EXPECT_EQ(ship.behaviours[1], nullptr);
        EXPECT_EQ(scene->teamUnitsLeft[0], 0) << "the players' count";
    }
}

// battleRobots[n] gives the robot of slot n. The chosen colour and pilot reach only slot 0: the
// other three take their team number as colour and have no pilot. The ally has 0.3 and the
// opponents 0.4 of the hit point multiplier, with the ally at level 10 and the opponents at level
// 1.
TEST_F(SetupTest, SurvivalPlacesThePlayerTheAllyAndTwoOpponents) {
    App& app = GetApp();
    app.battleRobots[0] = 2;
    app.battleRobots[1] = 1;
    app.battleRobots[2] = 3;
    app.battleRobots[3] = 4;
    app.colourSet = 2;
    app.pilotIndex = 7;
    Build();
    ExpectUnit(RobotIn(0), {0, 2, 1501, 20, 1500, 0, kControlLocal, 2, 0, 10, 7, 1.0f});
    ExpectUnit(RobotIn(1), {1, 1, 1503, 20, 1501, 0, kControlComputer, 0, 0, 10, -1, 0.3f});
    ExpectUnit(RobotIn(2), {2, 3, 1501, 20, 1599, 1, kControlComputer, 1, 180, 1, -1, 0.4f});
    ExpectUnit(RobotIn(3), {3, 4, 1497, 20, 1600, 1, kControlComputer, 1, 180, 1, -1, 0.4f});
    EXPECT_EQ(scene->teamUnitsLeft[0], 2);
    EXPECT_EQ(scene->teamUnitsLeft[1], 2);
    EXPECT_EQ(scene->cameraMode, 0);
    EXPECT_EQ(scene->ownUnit, 0);
    EXPECT_EQ(scene->viewedUnit, 0);
    EXPECT_EQ(scene->timer, 0);
    EXPECT_EQ(scene->frameStep, &BattleScene::Step);
}

// Colour 2 and pilot 7 are set to show that the demo ignores them: slot 0 comes out with colour 0
// and pilot -1. The opponent is the same as in a played survival battle except for its level, 10
// instead of 1. Slots 1 and 3 have no robot chosen and stay empty.
TEST_F(SetupTest, SurvivalDemoIsComputerAgainstLevelTenWithTheWatchingCamera) {
    App& app = GetApp();
    app.demoPlay = 1;
    app.battleRobots[2] = 3;
    app.colourSet = 2;
    app.pilotIndex = 7;
    Build();
    ExpectUnit(RobotIn(0), {0, 0, 1501, 20, 1500, 0, kControlComputer, 0, 0, 10, -1, 1.0f});
    ExpectUnit(RobotIn(2), {2, 3, 1501, 20, 1599, 1, kControlComputer, 1, 180, 10, -1, 0.4f});
    EXPECT_EQ(scene->units[1], nullptr);
    EXPECT_EQ(scene->units[3], nullptr);
    EXPECT_EQ(scene->cameraMode, 2);
}

TEST_F(SetupTest, AlonePlayerStillWaitsForTheBackgroundLoadOfTheNextRandomType) {
    Build();
    EXPECT_EQ(AllRobots(*scene).size(), 1u);
    // The type is drawn at random, so only its range can be checked. Both bounds are asserted
    // because the value then indexes robotTypes, where a negative one would read outside the
    // table.
    ASSERT_GE(scene->preloadType, 0);
    ASSERT_LT(scene->preloadType, kFixtureRobots);
    // The flag must already read 1 when Build returns: the set-up may not finish while the load is
    // still running, even when no opponent needs a robot.
    EXPECT_EQ(scene->robotTypes[scene->preloadType].loaded.load(), 1);
}

TEST_F(SetupTest, HeldArrowKeysChangeSurvivalAndPracticeButNotTheDemo) {
    // Up: the player takes a battleship under the local keys, with its own respawn. Right: survival opponents at
    // level 10.
    struct Case {
        int32_t mode;
        int demo;
        bool up, right;
        bool playerRobot;
        int32_t opponentLevel;
    };
    // The demo case holds Up and still expects a robot in slot 0; its opponent is at level 10
    // because of the demo, not because of a key. In practice Right changes nothing and the
    // opponent stays at level 0.
    const Case cases[] = {
        {kGameModeSurvival, 0, false, false, true, 1}, {kGameModeSurvival, 0, false, true, true, 10},
        {kGameModeSurvival, 0, true, false, false, 1}, {kGameModeSurvival, 1, true, false, true, 10},
        {kGameModePractice, 0, true, false, false, 0}, {kGameModePractice, 0, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.up ? " up" : "") + (c.right ? " right" : "") +
                     (c.demo ? " demo" : ""));
        App& app = GetApp();
        app.gameMode = c.mode;
        app.demoPlay = c.demo;
        // Survival has its first opponent in slot 2, as slot 1 is the ally's; practice has it in
        // slot 1. The slot not used by the mode is set to -1, which keeps the ally out of survival
        // and team 0 at a single unit.
        const int opponentSlot = c.mode == kGameModeSurvival ? 2 : 1;
        app.battleRobots[1] = c.mode == kGameModePractice ? 1 : -1;
        app.battleRobots[2] = c.mode == kGameModeSurvival ? 1 : -1;
        // Key state outlives a Build, so without this the keys held in one case would still count
        // in the next. The new keys must then be fed before Build, which looks at them during the
        // set-up.
        plat::window::ResetEventPump();
        if (c.up)
            FeedKey(SDL_SCANCODE_UP, true);
        if (c.right)
            FeedKey(SDL_SCANCODE_RIGHT, true);
        Build();
        EXPECT_EQ(RobotIn(0) != nullptr, c.playerRobot);
        // A battleship flown by the player counts for its team just as a robot does, unlike the
        // computer ship of interception.
        EXPECT_EQ(scene->teamUnitsLeft[0], 1);
        ASSERT_NE(scene->units[0], nullptr);
        EXPECT_EQ(scene->units[0]->Kind(), c.playerRobot ? kKindRobot : kKindBattleship);
        if (!c.playerRobot) {
            auto* ship = static_cast<Battleship*>(scene->units[0]);
            EXPECT_EQ(ship->controlSource, kControlLocal);
            EXPECT_EQ(ship->team, 0);
            EXPECT_EQ(ship->respawn, &Battleship::Respawn);
            EXPECT_EQ(ship->behaviours[1], nullptr) << "escorts are blitz tactics' own";
        }
        ASSERT_NE(RobotIn(opponentSlot), nullptr);
        EXPECT_EQ(RobotIn(opponentSlot)->level, c.opponentLevel);
    }
}

TEST_F(SetupTest, PracticeHasOneOpponentAtLevelZeroAndOnlyTheCountingTimer) {
    App& app = GetApp();
    app.gameMode = kGameModePractice;
    app.battleRobots[0] = 4;
    app.battleRobots[1] = 2;
    app.battleRobots[2] = 3; // not read by practice
    app.colourSet = 1;
    app.pilotIndex = 0;
    Build();
    ExpectUnit(RobotIn(0), {0, 4, 1501, 20, 1500, 0, kControlLocal, 1, 0, 10, 0, 1.0f});
    ExpectUnit(RobotIn(1), {1, 2, 1501, 20, 1559, 1, kControlComputer, 1, 180, 0, -1, 1.0f});
    // Two robots in all prove that the choice in slot 2 created nothing, in the unit table or
    // outside it.
    EXPECT_EQ(AllRobots(*scene).size(), 2u);
}

// The same choices are built in three modes, so a difference in the rules can come only from the
// mode. Slot 1 is the ally in survival but the opponent in practice, hence its two different
// rules.
TEST_F(SetupTest, EachOfflineUnitGetsItsModesRespawnRule) {
    App& app = GetApp();
    app.battleRobots[0] = 0;
    app.battleRobots[1] = 1;
    app.battleRobots[2] = 2;
    app.battleRobots[3] = -1;
    Build();
    EXPECT_EQ(RobotIn(0)->respawnRule, &Robot::RespawnWithLives);
    EXPECT_EQ(RobotIn(1)->respawnRule, &Robot::RespawnRandomLevelUp);
    EXPECT_EQ(RobotIn(2)->respawnRule, &Robot::RespawnRandomLevelUp);
    app.gameMode = kGameModePractice;
    Build();
    EXPECT_EQ(RobotIn(0)->respawnRule, &Robot::RespawnSame);
    EXPECT_EQ(RobotIn(1)->respawnRule, &Robot::RespawnRandom);
    app.gameMode = kGameModeTeamBattle;
    Build();
    EXPECT_EQ(RobotIn(0)->respawnRule, &Robot::RespawnNever);
}

TEST_F(SetupTest, TeamBattleIsTwentyAgainstNineteenAroundTheirCentres) {
    App& app = GetApp();
    app.gameMode = kGameModeTeamBattle;
    app.battleRobots[0] = 1;
    app.battleRobots[1] = 2; // a team battle reads only the player's robot
    app.battleRobots[2] = 2;
    app.pilotIndex = 3;
    Build();
    // The player starts at level 1 with three times the hit point multiplier, while the squad
    // robots fly at level 7 or 10.
    ExpectUnit(RobotIn(0), {0, 1, 1400, 20, 1400, 0, kControlLocal, 0, 0, 1, 3, 3.0f});
    for (int slot = 1; slot < kBattleUnits; ++slot)
        EXPECT_EQ(scene->units[slot], nullptr) << "the squads are not in the unit table";
    EXPECT_EQ(scene->teamUnitsLeft[0], 20);
    EXPECT_EQ(scene->teamUnitsLeft[1], 19);
    int perTeam[2] = {}, squadType[2] = {}, topLevel[2] = {}, levelSeven = 0;
    for (Robot* r : AllRobots(*scene)) {
        if (r == RobotIn(0))
            continue;
        // Checked before team is used as an index into the arrays of two below.
        ASSERT_TRUE(r->team == 0 || r->team == 1);
        const float centre = r->team == 0 ? 1400.0f : 1600.0f;
        EXPECT_LE(std::fabs(r->creation.x - centre), 20.0f);
        EXPECT_LE(std::fabs(r->creation.z - centre), 20.0f);
        EXPECT_FLOAT_EQ(r->creation.y, 20);
        EXPECT_FLOAT_EQ(r->creation.yaw, r->team == 0 ? 0.0f : 180.0f);
        EXPECT_EQ(r->creation.colourSet, r->team);
        EXPECT_EQ(r->controlSource, kControlComputer);
        EXPECT_EQ(r->pilot, -1) << "no pilot folder: no pilot, and no division by zero";
        EXPECT_GE(r->typeIndex, 0);
        EXPECT_LT(r->typeIndex, kFixtureRobots);
        ++perTeam[r->team];
        // Robots of type 3 are counted per team, but only a lower bound of 11 is tested later: the
        // remaining robots draw their type at random and may be type 3 as well.
        squadType[r->team] += r->typeIndex == 3 ? 1 : 0;
        topLevel[r->team] += r->level == 10 ? 1 : 0;
        levelSeven += r->level == 7 ? 1 : 0;
    }
    EXPECT_EQ(perTeam[0], 19);
    EXPECT_EQ(perTeam[1], 19);
    EXPECT_GE(squadType[0], 11);
    EXPECT_GE(squadType[1], 11);
    EXPECT_EQ(levelSeven, 11) << "team 0's squad of robot 3 flies at level 7";
    // Team 0's 19 squad robots split into 11 at level 7 and 8 at level 10; all 19 of team 1 are at
    // level 10. The player is left out of these counts, which is why 19 here goes with 20 in
    // teamUnitsLeft.
    EXPECT_EQ(topLevel[0], 8);
    EXPECT_EQ(topLevel[1], 19);
}

// The demo changes control, level (1 to 10) and pilot (3 to none), but the multiplier of 3 stays
// as for a human player.
TEST_F(SetupTest, TeamBattleDemoPlayerIsAComputerAtLevelTenWithoutPilot) {
    App& app = GetApp();
    app.gameMode = kGameModeTeamBattle;
    app.demoPlay = 1;
    app.pilotIndex = 3;
    Build();
    ExpectUnit(RobotIn(0), {0, 0, 1400, 20, 1400, 0, kControlComputer, 0, 0, 10, -1, 3.0f});
    EXPECT_EQ(scene->cameraMode, 2);
}

TEST_F(SetupTest, TeamBattleSquadsTakeRandomPilotsOfTheFolderCount) {
    App& app = GetApp();
    app.gameMode = kGameModeTeamBattle;
    // With a count of 2 each squad robot draws pilot 0 or 1. The two teams have 38 such robots, so
    // both pilots turning up is as good as certain with even draws, even without a fixed seed.
    app.pilots.count = 2;
    for (int i = 0; i < 2; ++i) {
        const std::string folder = std::string(app.startDirectory) + "/pilot/none" + std::to_string(i);
        std::snprintf(app.pilots.folder[i], kPilotPathSize, "%s", folder.c_str());
    }
    Build();
    int seen[2] = {};
    for (Robot* r : AllRobots(*scene)) {
        if (r == RobotIn(0))
            continue;
        // Asserted because the pilot indexes seen on the next line; -1, the value for no pilot,
        // would write in front of the array.
        ASSERT_TRUE(r->pilot == 0 || r->pilot == 1) << r->pilot;
        ++seen[r->pilot];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_EQ(app.pilots.sets[1].folderIndex, 1);
}

TEST_F(SetupTest, FixedSeedGivesTheSameTeamBattleTwice) {
    // Lives to the end of the test, so both Builds run under the same seed. In a narrower scope
    // the second battle would lose it and the comparison would fail.
    testsupport::ScopedEnv seed("ROBOT_SEED", "12345");
    GetApp().gameMode = kGameModeTeamBattle;
    // Builds anew on each call and flattens type, x and z of each robot into one list. Two lists
    // are equal only if the robots also come in the same order.
    auto places = [this] {
        Build();
        std::vector<float> out;
        for (Robot* r : AllRobots(*scene)) {
            out.push_back(float(r->typeIndex));
            out.push_back(r->creation.x);
            out.push_back(r->creation.z);
        }
        return out;
    };
    const std::vector<float> first = places();
    EXPECT_EQ(places(), first);
}

TEST_F(SetupTest, BlitzTacticsPlacesThePlayerAndTheMarkedCommander) {
    App& app = GetApp();
    app.gameMode = kGameModeBlitzTactics;
    app.battleRobots[0] = 3;
    app.colourSet = 1;
    app.pilotIndex = 2;
    Build();
    ExpectUnit(RobotIn(0), {0, 3, 1354, 28, 1846, 0, kControlLocal, 1, 180, 10, 2, 1.0f});
    std::vector<Robot*> robots = AllRobots(*scene);
    ASSERT_EQ(robots.size(), 2u);
    // The commander is not in the unit table, so it is found as the one of the two robots that is
    // not in slot 0.
    Robot* commander = robots[0] == RobotIn(0) ? robots[1] : robots[0];
    ExpectUnit(commander, {-1, 1, 1445, 28, 1146, 1, kControlComputer, 2, 0, 10, -1, 1.0f});
    const std::string name = commander->displayName;
    // The name is compared byte for byte; written as escapes, the bytes do not depend on the
    // encoding of this source file. The last escape ends at the @, which is not a hex digit.
    EXPECT_EQ(name, std::string(commander->typeName) + "[\x91\xE0\x92\xB7\x8B@]");
    for (int slot = 1; slot < kBattleUnits; ++slot)
        EXPECT_EQ(scene->units[slot], nullptr);
    // Four computer ships launching escorts, two a side; the second of each side is its flagship holding its place.
    std::vector<Battleship*> ships;
    for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next)
        if (o->Kind() == kKindBattleship)
            ships.push_back(static_cast<Battleship*>(o));
    ASSERT_EQ(ships.size(), 4u);
    int perTeam[2] = {};
    for (Battleship* ship : ships) {
        ASSERT_TRUE(ship->team == 0 || ship->team == 1);
        ++perTeam[ship->team];
        EXPECT_EQ(ship->controlSource, kControlComputer);
        EXPECT_EQ(ship->behaviours[1], &Battleship::LaunchEscort);
        EXPECT_EQ(ship->respawn, nullptr);
        // The flagship is recognised by pointer through its team's entry, so the team is asserted
        // to be 0 or 1 first. With two ships a side, one holds its place and the other attacks.
        EXPECT_EQ(ship->aiMode, ship == scene->flagships[ship->team] ? kShipHoldsPlace : kShipAttacker);
    }
    EXPECT_EQ(perTeam[0], 2);
    EXPECT_EQ(perTeam[1], 2);
    for (int side : {0, 1}) {
        ASSERT_NE(scene->flagships[side], nullptr);
        EXPECT_EQ(static_cast<Battleship*>(scene->flagships[side])->team, side);
    }
    EXPECT_EQ(BattleStageFolder(app), "map/City_tac");

    app.demoPlay = 1;
    Build();
    // The demo place lies 0.3 further along z than the player's 1846. The float comparison allows
    // only a few rounding steps, so the two expectations cannot share one value. Colour 1 and
    // pilot 2 are still set and are ignored.
    ExpectUnit(RobotIn(0), {0, 3, 1354, 28, 1846.3f, 0, kControlComputer, 0, 180, 10, -1, 1.0f});
    EXPECT_EQ(scene->cameraMode, 2);
}

class OnlineSetupTest : public SetupTest {
protected:
    // The base set-up runs first, so that the online values are written over what it leaves. Seats
    // 2 and 4 are not filled, robot 999 asks for a random one, and the own seat, 3, has team 100,
    // which makes it a spectator.
    void SetUp() override {
        SetupTest::SetUp();
        App& app = GetApp();
        app.gameMode = kGameModeOnline;
        app.battleSeed = 424242;
        app.lobby.ownSlot = 3;
        Seat(0, kPlayerHuman, 2, 0, "alice");
        Seat(1, kPlayerComputer, 999, 1, "cpu");
        Seat(3, kPlayerHuman, 1, 100, "watcher");
        Seat(5, kPlayerHuman, 4, 6, "bob");
    }
    // Fills only these four fields; inBattle is left alone because Build is expected to set it. A
    // name too long for the entry is cut and still terminated.
    static void Seat(int slot, int32_t kind, int32_t robot, int32_t team, const char* name) {
        PlayerEntry& e = GetApp().players[slot];
        e.kind = kind;
        e.robot = robot;
        e.team = team;
        std::snprintf(e.name, sizeof e.name, "%s", name);
    }
};

TEST_F(OnlineSetupTest, EverySeatedSlotGetsItsRobotInItsOwnSlotAndSpectatorsDoNotCount) {
    App& app = GetApp();
    Build();
    for (int slot : {0, 1, 3, 5}) {
        SCOPED_TRACE(slot);
        Robot* r = RobotIn(slot);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(app.players[slot].inBattle, 1);
        EXPECT_EQ(std::string(r->displayName), app.players[slot].name);
        EXPECT_LE(std::fabs(r->creation.x - 1500), 90.0f);
        EXPECT_LE(std::fabs(r->creation.z - 1500), 90.0f);
        EXPECT_FLOAT_EQ(r->creation.y, 20);
        EXPECT_GE(r->creation.yaw, 0);
        EXPECT_LT(r->creation.yaw, 360);
        // Team numbers go past the four colours and wrap: team 6 gets colour 2, and the
        // spectator's team 100 gets colour 0.
        EXPECT_EQ(r->creation.colourSet, app.players[slot].team % 4);
    }
    EXPECT_EQ(scene->units[2], nullptr);
    EXPECT_EQ(RobotIn(0)->controlSource, kControlNetwork);
    EXPECT_EQ(RobotIn(0)->pilot, 0);
    EXPECT_EQ(RobotIn(1)->controlSource, kControlComputer);
    EXPECT_EQ(RobotIn(1)->level, 10);
    EXPECT_EQ(RobotIn(1)->pilot, -1);
    EXPECT_GE(RobotIn(1)->typeIndex, 0) << "999 draws a random robot";
    EXPECT_LT(RobotIn(1)->typeIndex, kFixtureRobots);
    // A spectator still gets a robot in its slot, and the own and viewed unit point to it; only
    // the life state tells it apart.
    EXPECT_EQ(RobotIn(3)->lifeState, kLifeSpectator);
    EXPECT_EQ(RobotIn(5)->typeIndex, 4);
    EXPECT_EQ(scene->teamUnitsLeft[0], 1);
    EXPECT_EQ(scene->teamUnitsLeft[1], 1);
    EXPECT_EQ(scene->teamUnitsLeft[6], 1);
    int startTeams = 0;
    // Summing over all teams shows that the spectator was not added to some other team: four seats
    // are filled, but just three units count.
    for (int t = 0; t < kBattleTeams; ++t)
        startTeams += scene->teamStartUnits[t];
    EXPECT_EQ(startTeams, 3);
    EXPECT_EQ(scene->teamStartUnits[6], 1);
    EXPECT_EQ(scene->ownUnit, 3);
    EXPECT_EQ(scene->viewedUnit, 3);
    EXPECT_EQ(app.demoPlay, 0);
}

// The random robot of seat 1 is part of the list, as float so that it fits beside the places. The
// last check needs only one value to differ under the new seed.
TEST_F(OnlineSetupTest, TheBattleSeedDecidesThePlacesAndTheRandomRobot) {
    auto places = [this] {
        Build();
        std::vector<float> out;
        for (int slot : {0, 1, 3, 5})
            out.insert(out.end(), {RobotIn(slot)->creation.x, RobotIn(slot)->creation.z, RobotIn(slot)->creation.yaw,
                                   float(RobotIn(slot)->typeIndex)});
        return out;
    };
    const std::vector<float> first = places();
    EXPECT_EQ(places(), first);
    GetApp().battleSeed = 424243;
    EXPECT_NE(places(), first);
}

TEST_F(OnlineSetupTest, GeneratorRateTenIsUnlimitedAndBelowScalesTheTypesGenerator) {
    struct Case {
        float rate;
        bool unlimited;
    };
    for (const Case& c : {Case{10.0f, true}, Case{9.9f, false}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.rate);
        GetApp().generatorRate = c.rate;
        Build();
        Robot* r = RobotIn(0);
        // The product is formed in float and then cut to a whole number, so a generator of 1001 at
        // rate 0.5 gives 500. Rate 9.9 still scales, which pins the unlimited case to 10. Energy
        // must also start full, equal to its maximum.
        const int32_t expected = c.unlimited ? 999999999 : int32_t(float(r->type->generator) * c.rate);
        EXPECT_EQ(r->energy, expected);
        EXPECT_EQ(r->energyMax, expected);
    }
}

TEST_F(SetupTest, ShadowSettingGivesTheShadowSizeAndItsTarget) {
    struct Case {
        uint8_t shadow;
        int32_t size;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 512}, Case{2, 1024}, Case{3, 2048}}) {
        SCOPED_TRACE(int(c.shadow));
        GetApp().shadow = c.shadow;
        Build();
        EXPECT_EQ(scene->shadowSize, c.size);
        EXPECT_EQ(scene->shadowsOn, c.size > 0 ? 1 : 0);
        EXPECT_EQ(scene->shadowTarget.HasImage(), c.size > 0);
        if (c.size > 0) {
            // Moves clip space from -1..1 to texture space 0..1 and adds half a texel: for size
            // 512 that is 0.5 + 0.5 / 512 = 0.5009765625. The offset sits in row 3 because vectors
            // are rows here, and m[1][1] is negative because texture rows run downwards while clip
            // space y runs up.
            const float o = 0.5f + 0.5f / float(c.size);
            EXPECT_FLOAT_EQ(scene->lightViewProjBias.m[3][0], o);
            EXPECT_FLOAT_EQ(scene->lightViewProjBias.m[3][1], o);
            EXPECT_FLOAT_EQ(scene->lightViewProjBias.m[1][1], -0.5f);
        }
    }
}

TEST_F(SetupTest, TextureLevelGivesTheMapLodBias) {
    struct Case {
        int32_t level;
        float bias;
    };
    // A negative bias makes the sampler pick larger mip levels, so level 0 is the sharpest. Levels
    // 2 and 3 both end at 0: the bias never turns positive in these cases.
    for (const Case& c : {Case{0, -1.0f}, Case{1, -0.5f}, Case{2, 0.0f}, Case{3, 0.0f}}) {
        GetApp().textureLevel = c.level;
        Build();
        EXPECT_FLOAT_EQ(scene->mapLodBias, c.bias) << c.level;
    }
}

TEST_F(SetupTest, ListsAndChatAreEmptiedAndTheStageIndexIsRangeChecked) {
    App& app = GetApp();
    app.AddChatLine("old line", 0xFFFFFFFFu);
    app.syncState = 3;
    // An index equal to the number of stages is the first one out of range; it must give an empty
    // folder name and not read past the list. It is set back to 0 before Build so that the battle
    // has a stage.
    app.stageIndex = 1; // the list holds one stage
    EXPECT_EQ(BattleStageFolder(app), "");
    app.stageIndex = 0;
    EXPECT_EQ(BattleStageFolder(app), "map/none");
    Build();
    EXPECT_EQ(app.chatLog.Count(), 0);
    EXPECT_EQ(app.syncState, 0);
    // The sky points at the mesh inside the scene's own stage and holds no copy, so it is valid
    // only as long as that stage is.
    EXPECT_EQ(scene->sky.mesh, &scene->stage.skyMesh);
    EXPECT_EQ(GetGraphicsManager().resetCallbacks[0], &BattleScene::OnDeviceReset);
    EXPECT_EQ(GetGraphicsManager().lostCallbacks[0], &BattleScene::OnDeviceLost);
}

TEST(BattleMusic, OwnMusicWhenChosenElseTheStagesMusic) {
    App& app = GetApp();
    StageRecord stage;
    std::snprintf(stage.bgmNames[2], kBgmNameBytes, "battle3.ogg");
    // This test has no fixture to restore the App, so the list and the choice are kept and put
    // back at the end. EXPECT does not leave the test, so that end is reached even when a case
    // fails.
    const std::vector<std::string> saved = app.bgmList;
    const int32_t savedChoice = app.bgmChoice;
    struct Case {
        std::vector<std::string> list;
        int32_t choice;
        std::string file;
    };
    // A choice from 0 up is an index into the player's list, and -1 means the stage's music. -2
    // takes a song from the list; it is tried with one entry so that the expected name holds
    // however the song is picked, and with an empty list it falls back to the stage.
    const Case cases[] = {
        {{}, 0, "battle3.ogg"},
        {{}, -2, "battle3.ogg"},
        {{"a.ogg", "b.ogg"}, -1, "battle3.ogg"},
        {{"a.ogg", "b.ogg"}, 1, "MyBgm/b.ogg"},
        {{"a.ogg", "b.ogg"}, 2, "battle3.ogg"}, // past the list
        {{"a.ogg", "b.ogg"}, -3, "battle3.ogg"},
        {{"only.ogg"}, -2, "MyBgm/only.ogg"},
    };
    for (const Case& c : cases) {
        app.bgmList = c.list;
        app.bgmChoice = c.choice;
        EXPECT_EQ(BattleMusicFile(app, stage), c.file) << c.choice;
    }
    StageRecord silent;
    app.bgmList.clear();
    EXPECT_EQ(BattleMusicFile(app, silent), "");
    app.bgmList = saved;
    app.bgmChoice = savedChoice;
}

TEST(EffectiveFar, FarOfZeroOrLessCountsAsOne) {
    App& app = GetApp();
    const int32_t saved = app.far;
    // The first entry spells out the pair type and the bare braces after it take theirs from it.
    // Results below 1 are raised, so -3 and 0 both give 1, while 5 passes unchanged.
    for (auto [far, used] : {std::pair{-3, 1}, {0, 1}, {1, 1}, {5, 5}}) {
        app.far = far;
        EXPECT_EQ(EffectiveFar(app), used) << far;
    }
    app.far = saved;
}

} // namespace
} // namespace battletest
