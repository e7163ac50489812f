// Whole online battles: the real server and real headless clients that join through the login and room scenes
// with replayed keys and clicks. Three players and a spectator (and a computer the first player adds) fight one
// battle in lockstep to the end the room's rule gives it, write the same state digest frame for frame, see the same
// result places and go back to the room; a client pushed out of step is repaired with the others; a client killed
// mid-battle leaves the others running to the end.
#include "own_network.h"
#include "robot_client.h"
#include "protocol/server_messages.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using bot::ServerProcess;
using e2e::Click;
using e2e::Key;
using e2e::RobotClient;

// Generous bounds, reached only when something is wrong: a loaded machine slows every client's frames.
constexpr int kLoginTimeoutMs = 60000;
constexpr int kRoomTimeoutMs = 120000;
constexpr int kBattleTimeoutMs = 420000;
// Room frames come about a millisecond apart. A battle begins once everyone in the room is ready, so each seat
// gets ready long after the next one could have joined: a sanitized client on a busy machine takes several
// seconds to start. The battles run unpaced, a frame a turn or so while the network keeps up, and have run a
// good while before anyone leaves through the pause menu.
constexpr int kJoinFrame = 30;
constexpr int kSetUpFrame = 1500;
constexpr int kReadyFrame = 15000;
constexpr int kLeaveFrame = 28000;
// A battle played to its end is confirmed by Enter presses from well into the battle on: its result screens take
// two presses each. Frames held for the network are turns too, so the presses go on far past the battle's frames.
constexpr int kFirstConfirmFrame = 20000;
constexpr int kConfirmEvery = 200;
constexpr int kLastConfirmFrame = 1500000;
// The shortest time the room offers: five minutes of 60 frames a second.
constexpr uint32_t kShortestTimeFrames = 5 * 60 * 60;
// Enough frames in common to call two battles the same.
constexpr size_t kMinCommonFrames = 300;

// Window positions (640 x 480) of the room's buttons: the settings' right arrows, a row's computer button and the
// team's left arrow.
struct Spot {
    int x, y;
};
constexpr Spot kSyncLevelRight = {623, 306};
constexpr Spot kInputDelayRight = {623, 321};
constexpr Spot kChatSwitch = {623, 336};
constexpr Spot kHpRateLeft = {451, 366};
constexpr Spot kTimeLeft = {451, 396};
Spot ComputerButton(int slot) {
    return {583, 53 + 26 * slot + slot / 4};
}
Spot TeamLeft(int slot) {
    return {553, 39 + 26 * slot + slot / 4};
}

std::string Clicks(int frame, Spot at, int times) {
    std::string r;
    for (int i = 0; i < times; ++i)
        r += Click(frame + 100 * i, at.x, at.y);
    return r;
}

// Esc opens the pause menu; its fourth item goes back to the room. Battle frames are about 17 replay frames apart,
// so each key is held for several of them.
std::string LeaveForTheRoom(int frame) {
    std::string r = Key(frame, "Escape", 60);
    for (int i = 1; i <= 3; ++i)
        r += Key(frame + 200 * i, "Down", 60);
    return r + Key(frame + 800, "Return", 60);
}

// Enter now and then: each result screen and the game end wait for a press.
std::string ConfirmResults() {
    std::string r;
    for (int frame = kFirstConfirmFrame; frame < kLastConfirmFrame; frame += kConfirmEvery)
        r += Key(frame, "Return", 20);
    return r;
}

struct Seat {
    std::string name;
    std::string setUp; // clicks in the room before getting ready
    std::vector<std::string> env;
    bool leaves = true;  // through the pause menu, late in the battle
    bool probes = false; // probes the rooms and picks room 0 from the list instead of joining it with F1
};

// Down to the connect field, Return probes the rooms, Return again joins the first of the list.
std::string ProbeAndJoin() {
    return Key(kJoinFrame, "Down") + Key(kJoinFrame + 20, "Down") + Key(kJoinFrame + 30, "Down") +
           Key(kJoinFrame + 40, "Down") + Key(kJoinFrame + 50, "Return") + Key(kJoinFrame + 110, "Return");
}

struct RoomPlan {
    int rule = 1;
    int syncLevelClicks = 0;
    int inputDelayClicks = 0;
    bool toTheEnd = false; // chat off, HP rate lowest, and the result screens confirmed
    bool paced = false;    // battles at 60 frames a second
    int leaveFrame = kLeaveFrame;
};

// One digest file: the frame lines of each stretch of the battle (a repair starts a new stretch), the result
// places shown, the returns to the room and its other notes.
struct Digest {
    std::vector<std::map<uint32_t, std::string>> stretches;
    std::vector<std::string> results;
    int ends = 0; // the rule decided the battle
    int roomReturns = 0;
    std::vector<std::string> notes;
};

Digest ReadDigest(const std::vector<std::string>& lines) {
    Digest d;
    d.stretches.emplace_back();
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        if (line.rfind("results", 0) == 0) {
            d.results.push_back(line);
            continue;
        }
        if (line == "room" || line == "battle-end") {
            ++(line == "room" ? d.roomReturns : d.ends);
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(line[0]))) {
            d.notes.push_back(line);
            continue;
        }
        const uint32_t frame = uint32_t(std::stoul(line));
        std::map<uint32_t, std::string>& current = d.stretches.back();
        // A frame number met again starts the battle's next stretch.
        if (current.count(frame) || (!current.empty() && frame < current.rbegin()->first))
            d.stretches.emplace_back();
        d.stretches.back()[frame] = line;
    }
    return d;
}

// The frames every stretch has, up to last; each must hold the same line everywhere.
size_t CompareFrames(const std::vector<const std::map<uint32_t, std::string>*>& runs, uint32_t last,
                     std::string* firstDifference) {
    size_t common = 0;
    for (const auto& [frame, line] : *runs.front()) {
        if (frame > last)
            break;
        bool everywhere = true;
        for (const auto* run : runs)
            everywhere = everywhere && run->count(frame);
        if (!everywhere)
            continue;
        ++common;
        for (const auto* run : runs) {
            if (run->at(frame) != line && firstDifference->empty())
                *firstDifference = line + " | " + run->at(frame);
        }
    }
    return common;
}

class OnlineBattle {
public:
    bool Open(const RoomPlan& plan) {
        plan_ = plan;
        return server.Start(0, plan.rule, "e2e");
    }
    // Seats join one after another, so that each gets the next slot; the first sets the room up.
    bool Join(std::vector<Seat> seats) {
        for (size_t i = 0; i < seats.size(); ++i) {
            const Seat& s = seats[i];
            std::string replay = (s.probes ? ProbeAndJoin() : Key(kJoinFrame, "F1")) + s.setUp;
            if (i == 0) {
                replay += Click(kSetUpFrame - 400, ComputerButton(9).x, ComputerButton(9).y);
                replay += Clicks(kSetUpFrame, kSyncLevelRight, plan_.syncLevelClicks);
                replay += Clicks(kSetUpFrame + 1000, kInputDelayRight, plan_.inputDelayClicks);
                if (plan_.toTheEnd) {
                    // Enter would open the chat line in the battle; the lowest HP rate ends the lives sooner.
                    replay += Click(kSetUpFrame + 1900, kChatSwitch.x, kChatSwitch.y);
                    replay += Clicks(kSetUpFrame + 2000, kHpRateLeft, 9);
                    replay += Clicks(kSetUpFrame + 3000, kTimeLeft, 2); // from 15 minutes to the shortest, 5
                }
            }
            replay += Key(kReadyFrame, "F1", 100);
            if (plan_.toTheEnd)
                replay += ConfirmResults();
            else if (s.leaves)
                replay += LeaveForTheRoom(plan_.leaveFrame);
            // The battles are computed, not drawn (a software renderer for four windows would set the pace), and
            // unpaced: the lockstep alone keeps the clients together.
            std::vector<std::string> env = s.env;
            env.push_back("ROBOT_NO_DRAW=1");
            if (!plan_.paced)
                env.push_back("ROBOT_UNPACED_BATTLE=1");
            clients.push_back(std::make_unique<RobotClient>(s.name, replay, env));
            if (!server.WaitOutput("******" + s.name + "がログイン*******", kLoginTimeoutMs))
                return false;
        }
        return true;
    }
    std::string Stderr() const {
        std::string all;
        for (const auto& c : clients)
            all += c->Stderr();
        return all;
    }

    ServerProcess server;
    std::vector<std::unique_ptr<RobotClient>> clients;

private:
    RoomPlan plan_;
};

constexpr const char* kBattleStart = "=========== 戦闘開始！ ========";
constexpr const char* kBattleEndByGameEnd = "===========戦闘終了 ========";

// Three players, a spectator and a computer through a whole battle to its end by the room's rule: the same digest
// everywhere, no sync error, the same result places on every client, everyone back in the room, and the room closes
// the battle when the last of them has gone back to it.
void PlayWholeBattle(const RoomPlan& plan, int32_t syncLevel, int32_t inputDelay) {
    OnlineBattle b;
    ASSERT_TRUE(b.Open(plan)) << b.server.Output();
    const std::string watcher = Clicks(kSetUpFrame, TeamLeft(3), 4); // team 3, 2, 1, 0, then the spectators
    ASSERT_TRUE(
        b.Join({{"Alpha", "", {}, true, true}, {"Bravo", "", {}}, {"Charlie", "", {}}, {"Watcher", watcher, {}}}))
        << b.server.Output() << b.Stderr();
    {
        // A visitor sees the room's settings and goes before anyone is ready.
        bot::Bot visitor("visitor");
        ASSERT_TRUE(visitor.Connect(0) && visitor.Login(0));
        EXPECT_TRUE(visitor.Wait(
            [&](const bot::ServerEvent& e) {
                return e.type == kMsgRoomSettingsNotice && e.settings.syncLevel == syncLevel &&
                       e.settings.inputDelay == inputDelay && e.settings.chat == 0 && e.settings.hpRate < 0.15f &&
                       (plan.rule != kRuleTimeSurvival || e.settings.time == 5);
            },
            nullptr, kRoomTimeoutMs))
            << "the first player's clicks set the room";
        EXPECT_TRUE(visitor.Wait(
            [](const bot::ServerEvent& e) { return e.type == kMsgPlayerInfo && e.slot == 9 && e.state == 2; }, nullptr,
            kRoomTimeoutMs))
            << "the first player seated a computer";
        EXPECT_TRUE(visitor.Wait(
            [](const bot::ServerEvent& e) { return e.type == kMsgPlayerInfo && e.slot == 3 && e.team == 100; }, nullptr,
            kRoomTimeoutMs))
            << "the watcher chose the spectators";
        visitor.Close();
    }
    ASSERT_TRUE(b.server.WaitOutput(kBattleStart, kBattleTimeoutMs)) << b.server.Output() << b.Stderr();
    EXPECT_TRUE(b.server.WaitOutput(kBattleEndByGameEnd, kBattleTimeoutMs)) << b.server.Output() << b.Stderr();

    std::vector<Digest> digests;
    for (auto& c : b.clients) {
        // The server closes the battle once the last client has sent its game end; that client may still be
        // switching to the room.
        bot::WaitUntil([&] { return ReadDigest(c->DigestLines()).roomReturns > 0; }, kRoomTimeoutMs);
        // It closes as it should; its exit code is the last window message's wParam, often a replayed Enter.
        EXPECT_NE(c->Stop(), -1) << c->Stderr();
        digests.push_back(ReadDigest(c->DigestLines()));
    }
    std::vector<const std::map<uint32_t, std::string>*> runs;
    for (const Digest& d : digests) {
        EXPECT_TRUE(d.notes.empty()) << d.notes.front();
        ASSERT_EQ(d.stretches.size(), 1u);
        ASSERT_EQ(d.results.size(), 1u) << "each client showed its results once";
        EXPECT_EQ(d.results.front(), digests.front().results.front()) << "the same places everywhere";
        EXPECT_EQ(d.ends, 1) << "the rule decided the battle once";
        EXPECT_EQ(d.roomReturns, 1) << "back in the room";
        runs.push_back(&d.stretches.front());
    }
    // The three players and the computer are ranked.
    const std::string& places = digests.front().results.front();
    for (const char* slot : {" 0:", " 1:", " 2:", " 9:"})
        EXPECT_NE(places.find(slot), std::string::npos) << places;
    if (plan.rule == kRuleTimeSurvival) {
        // The five minutes counted from the first battle frame; the rule may see them run out a frame later.
        const uint32_t last = runs.front()->rbegin()->first;
        EXPECT_GE(last, kShortestTimeFrames) << "the battle ended when the time ran out";
        EXPECT_LE(last, kShortestTimeFrames + 1) << "the battle ended when the time ran out";
    }
    std::string difference;
    EXPECT_GE(CompareFrames(runs, UINT32_MAX, &difference), kMinCommonFrames);
    EXPECT_EQ(difference, "");
}

TEST(OnlineBattleE2E, ThreePlayersAndASpectatorFightATimeSurvivalBattleWithTheSameStateEveryFrame) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "minutes of battle for four sanitized clients; the repair test runs there";
    RUN_IN_OWN_NETWORK();
    PlayWholeBattle({kRuleTimeSurvival, 1, 0, true}, 2, 8);
}

TEST(OnlineBattleE2E, ALivesSurvivalBattleAtAnotherSyncLevelAndInputDelayStaysInStepToo) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "minutes of battle for four sanitized clients; the repair test runs there";
    RUN_IN_OWN_NETWORK();
    PlayWholeBattle({kRuleLivesSurvival, 2, 4, true}, 3, 12);
}

TEST(OnlineBattleE2E, AClientThatDrawsOneNumberTooManyIsCaughtByEveryoneAndRepairedWithThem) {
    RUN_IN_OWN_NETWORK();
    OnlineBattle b;
    // Paced: the leave through the pause menu is timed by the replay and must come well after the repair, even for
    // sanitized clients whose turns take longer. The first seat counts its frames from its own start, seconds
    // before the last seat has started on a busy machine, and the battle waits for the last one.
    ASSERT_TRUE(b.Open({kRuleTimeSurvival, 0, 0, false, true, kLeaveFrame + 45000}));
    constexpr uint32_t kExtraDraw = 240;
    const std::string watcher = Clicks(kSetUpFrame, TeamLeft(3), 4);
    ASSERT_TRUE(b.Join({{"Alpha", "", {}},
                        {"Bravo", "", {}},
                        {"Charlie", "", {"ROBOT_TEST_EXTRA_DRAW=" + std::to_string(kExtraDraw)}},
                        {"Watcher", watcher, {}, false}}))
        << b.server.Output() << b.Stderr();
    EXPECT_TRUE(b.server.WaitOutput("Alpha同期終了", kBattleTimeoutMs)) << b.server.Output() << b.Stderr();
    EXPECT_TRUE(b.server.WaitOutput(kBattleEndByGameEnd, kBattleTimeoutMs)) << b.server.Output() << b.Stderr();
    std::vector<Digest> d;
    for (auto& c : b.clients) {
        EXPECT_NE(c->Stop(), -1) << c->Stderr(); // exit code: the last window message's wParam
        d.push_back(ReadDigest(c->DigestLines()));
    }
    // Charlie's input of frame 241 carries a sync byte of its own and everyone sees it on frame 241 + 8 (a byte that
    // agrees by chance puts it off by a frame), on the same frame everywhere.
    for (const Digest& one : d) {
        std::string notes;
        for (const std::string& n : one.notes)
            notes += n + "\n";
        ASSERT_EQ(one.notes.size(), 1u) << notes;
        unsigned frame = 0;
        ASSERT_EQ(std::sscanf(one.notes.front().c_str(), "sync-error frame %u slot 2", &frame), 1) << notes;
        EXPECT_GE(frame, kExtraDraw + 9) << notes;
        EXPECT_EQ(one.notes.front(), d.front().notes.front());
    }
    std::string difference;
    EXPECT_GE(CompareFrames({&d[0].stretches[0], &d[1].stretches[0], &d[2].stretches[0], &d[3].stretches[0]},
                            kExtraDraw, &difference),
              size_t(kExtraDraw) - 10);
    EXPECT_EQ(difference, "") << "the same battle until charlie's extra draw";
    for (int player = 0; player < 3; ++player)
        ASSERT_EQ(d[player].stretches.size(), 2u) << "the players carry on from the repair";
    difference.clear();
    EXPECT_GE(CompareFrames({&d[0].stretches[1], &d[1].stretches[1], &d[2].stretches[1]}, UINT32_MAX, &difference),
              kMinCommonFrames);
    EXPECT_EQ(difference, "") << "the same battle again after the repair";
}

TEST(OnlineBattleE2E, AClientKilledMidBattleLeavesTheOthersRunningToTheEnd) {
    if (testsupport::kSanitizedBuild)
        GTEST_SKIP() << "minutes of battle for four sanitized clients; the repair test runs there";
    RUN_IN_OWN_NETWORK();
    OnlineBattle b;
    ASSERT_TRUE(b.Open({1, 0, 0}));
    const std::string watcher = Clicks(kSetUpFrame, TeamLeft(3), 4);
    ASSERT_TRUE(b.Join({{"Alpha", "", {}}, {"Bravo", "", {}}, {"Charlie", "", {}}, {"Watcher", watcher, {}}}))
        << b.server.Output() << b.Stderr();
    RobotClient& charlie = *b.clients[2];
    ASSERT_TRUE(bot::WaitUntil([&] { return charlie.DigestLines().size() >= 300; }, kBattleTimeoutMs))
        << b.server.Output() << b.Stderr();
    charlie.Kill();
    const size_t killedAt = charlie.DigestLines().size();
    EXPECT_TRUE(b.server.WaitOutput("//////Charlieが切断[メンバー]///////", kBattleTimeoutMs));
    EXPECT_TRUE(b.server.WaitOutput(kBattleEndByGameEnd, kBattleTimeoutMs)) << b.server.Output() << b.Stderr();
    std::vector<Digest> d;
    for (int i : {0, 1, 3}) {
        EXPECT_NE(b.clients[i]->Stop(), -1) << b.clients[i]->Stderr(); // exit code: the last message's wParam
        d.push_back(ReadDigest(b.clients[i]->DigestLines()));
        EXPECT_TRUE(d.back().notes.empty()) << d.back().notes.front();
        EXPECT_GE(d.back().stretches.back().size(), killedAt + 200) << "it ran on well past the kill";
    }
    std::string difference;
    EXPECT_GE(CompareFrames({&d[0].stretches[0], &d[1].stretches[0], &d[2].stretches[0]}, UINT32_MAX, &difference),
              killedAt + 200);
    EXPECT_EQ(difference, "") << "the others let the killed player go on the same frame";
}

} // namespace
