// The online frame steps against stand-in server ports: the own input every SyncLevel frames and its use delay
// frames later, the held frame and its time-out, ping and frame rate once per frame number, the spectator, the sync
// check seen alike by every client, the players who leave, the wait for every set-up and a lost lobby.
#include "lockstep_fixture.h"

#include "client/battle/rules/battle_rule_task.h"
#include "client/engine/app/random.h"
#include "client/battle/screen/scoreboard_task.h"
#include "client/frontend/online/online_battle_link.h"

#include <algorithm>
#include <map>

namespace locksteptest {
namespace {

using battletest::FeedKey;

// Bit of button 1 in the bits of a key data message; the unpacked ControlInput holds the same
// button at index 0 of buttons.
constexpr uint16_t kButton1 = InputButtonBit(1);

// The server's echo of the own key data (as relayed to every player), and the same frames for the other players
// with the same sync byte, so the battle goes on without a divergence. It keeps what it saw.
class EchoServer {
public:
    // Only a reference to the peer is kept, so the echo must not outlive the connection; the tests
    // build it after Start.
    EchoServer(Peer& game, std::initializer_list<int> others) : game_(game), others_(others) {}
    // Takes messages until the peer returns an empty one, so a single call answers everything
    // queued since the last call.
    void Echo(int own, int quietMs = 20) {
        for (std::vector<uint8_t> m = game_.Next(quietMs); !m.empty(); m = game_.Next(quietMs)) {
            ++seen[m[0]];
            // Pings, frame rates and the other types are counted above but get no answer; the
            // lockstep waits for key data alone.
            if (m[0] != kMsgKeyData)
                continue;
            const MsgKeyData k = As<MsgKeyData>(m);
            keyData.push_back(k);
            Deliver(MsgKeyDataRelay{kMsgKeyDataRelay, uint8_t(own), k.frame, k.bits, k.sync, k.count});
            // The others press nothing (bits 0) but repeat the frame, count and sync byte, so one
            // message of the client completes the same frames for every slot.
            for (int s : others_)
                Deliver(MsgKeyDataRelay{kMsgKeyDataRelay, uint8_t(s), k.frame, 0, k.sync, k.count});
        }
    }

    std::vector<MsgKeyData> keyData;
    std::map<uint8_t, int> seen;

private:
    Peer& game_;
    std::vector<int> others_;
};

// Alice in slot 0 and bob in slot 1 are on different teams throughout. Tests that need more
// players seat them before Start, so that the scene is built with them.
class OnlineStepTest : public LockstepTest {
protected:
    void SetUp() override {
        LockstepTest::SetUp();
        Seat(0, kPlayerHuman, 0, "alice");
        Seat(1, kPlayerHuman, 1, "bob");
    }
    // One step with the echo around it; a frame whose input has not come back yet is held and stepped again.
    void Advance(EchoServer& echo, int own) {
        // The counter moves on only when a step runs its frame, which tells a finished step from a
        // held one. The first echo waits 1 ms, since the frame may already have its input; retries
        // wait 20 ms to let it come in. The limit of 200 tries keeps a stuck frame from hanging
        // the run.
        const uint32_t before = scene->frameCounter;
        for (int tries = 0; tries < 200 && scene->frameCounter == before; ++tries) {
            StepOnce();
            echo.Echo(own, tries == 0 ? 1 : 20);
        }
        ASSERT_EQ(scene->frameCounter, before + 1);
    }
};

// With a delay of 8 frames and a sync level of 2, a key fed before step 9 is taken by that step
// and read by step 10. It goes out in the message of frame 10, which covers frames 10 and 11, and
// is used on frames 18 and 19.
TEST_F(OnlineStepTest, OwnInputGoesOutEverySyncLevelFramesAndIsUsedDelayFramesLater) {
    Start(0);
    AllSetUp();
    EchoServer echo(*gamePeer, {1});
    std::map<uint32_t, ControlInput> applied;
    while (scene->frameCounter < 24) {
        const uint32_t f = scene->frameCounter;
        // The key state a step reads is the one the step before it took.
        if (f == 9)
            FeedKey(SDL_SCANCODE_Z, true);
        // The release falls between two messages: step 11 reads the key as up but sends nothing,
        // so the press still lasts for both frames the message of frame 10 covers.
        if (f == 10)
            FeedKey(SDL_SCANCODE_Z, false);
        Advance(echo, 0);
        // After the step netInput holds what that frame applied. The key is f, read before
        // Advance, because the counter has moved on by now.
        applied[f] = scene->units[0]->netInput;
    }
    echo.Echo(0);
    // Frames 0 to 23 give twelve messages, those of frames 0, 2 and so on up to 22.
    ASSERT_GE(echo.keyData.size(), 12u);
    for (size_t i = 0; i < echo.keyData.size(); ++i) {
        const MsgKeyData k = echo.keyData[i]; // a copy: the packed fields cannot be bound by reference
        const int32_t frame = k.frame;
        const uint8_t count = k.count;
        EXPECT_EQ(frame, int32_t(2 * i)) << "one message every second frame, none on odd frames";
        EXPECT_EQ(count, kSyncLevel);
        EXPECT_EQ((k.bits & kButton1) != 0, frame == 10) << "frame " << frame;
    }
    for (const auto& [frame, input] : applied) {
        const bool pressed = frame == 18 || frame == 19;
        EXPECT_EQ(input.buttons[0], pressed ? 1 : 0) << "frame " << frame;
    }
}

// Frame f uses the inputs of frame f - kDelay, so frames 0 to 7 have nothing to look up. From
// frame 8 on a single missing slot holds the step: it returns 1, sets paused to 2 and leaves the
// frame counter alone.
TEST_F(OnlineStepTest, FramesBeforeTheDelayNeedNoRecordAndAMissingInputHoldsTheFrame) {
    Start(0);
    AllSetUp();
    for (int32_t f = 0; f < kDelay; ++f) {
        ASSERT_EQ(StepOnce(), 0) << f;
        EXPECT_EQ(scene->paused, 0);
    }
    ASSERT_EQ(scene->frameCounter, uint32_t(kDelay));
    // Alice's inputs of frames 0 to 3 are there, so only bob's record is missing and only his wait
    // counter may rise.
    RelayFrames({0}, 0, 3);
    for (int held = 1; held <= 3; ++held) {
        EXPECT_EQ(StepOnce(), 1) << "bob's input of frame 0 is missing";
        EXPECT_EQ(scene->paused, 2);
        EXPECT_EQ(scene->frameCounter, uint32_t(kDelay));
        EXPECT_EQ(GetApp().players[1].waitCounter, held);
        EXPECT_EQ(GetApp().players[0].waitCounter, 0);
    }
    // With the record in place the same step runs the held frame, clears the pause and sets bob's
    // counter back to zero, so that separate short waits do not add up to a time-out.
    RelayFrames({1}, 0, 3);
    EXPECT_EQ(StepOnce(), 0);
    EXPECT_EQ(scene->paused, 0);
    EXPECT_EQ(scene->frameCounter, uint32_t(kDelay + 1));
    EXPECT_EQ(GetApp().players[1].waitCounter, 0);
}

// The counter climbs by one for each held step. The step that brings it to 10,000 sets it back to
// 0 and sends the lobby one command with the slot number in its text.
TEST_F(OnlineStepTest, AHeldSlotIsReportedToTheRoomOnlyOncePastNineThousandNineHundredNinetyNineWaits) {
    Start(0);
    AllSetUp();
    for (int32_t f = 0; f < kDelay; ++f)
        StepOnce();
    RelayFrames({0}, 0, 3);
    // Drops what the set-up has already sent, so the counts below cover the held steps alone.
    Sent(*lobbyPeer);
    PlayerEntry& bob = GetApp().players[1];
    bob.waitCounter = 9998;
    StepOnce();
    EXPECT_EQ(bob.waitCounter, 9999);
    EXPECT_EQ(Count(Sent(*lobbyPeer), kMsgCommand), 0) << "9,999 waits are not yet too many";
    StepOnce();
    EXPECT_EQ(bob.waitCounter, 0);
    const std::vector<std::vector<uint8_t>> lobby = Sent(*lobbyPeer);
    ASSERT_EQ(Count(lobby, kMsgCommand), 1);
    EXPECT_STREQ(As<MsgCommand>(lobby.back()).text, "TimeOutChara 1");
}

// Steps that wait or are held repeat the same frame number, so a message tied to a frame number
// could go out again on each of them. Ten waiting steps on frame 0 try this for the frame rate,
// twenty held steps on frame 90 for the ping.
TEST_F(OnlineStepTest, PingAndFrameRateGoOncePerFrameNumberHoweverLongTheFrameIsHeld) {
    Start(0);
    Deliver(MsgSlotRelay{kMsgBattleStartRelay, 0});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StepOnce(), 0) << "bob's set-up is awaited on frame 0";
    Deliver(MsgSlotRelay{kMsgBattleStartRelay, 1});
    EchoServer echo(*gamePeer, {1});
    // The first echo also reads what the ten waiting steps sent, so seen covers frame 0 from its
    // first step. Stopping at 82 leaves the inputs up to frame 81 relayed, which is enough for
    // frames up to 89.
    while (scene->frameCounter < 82)
        Advance(echo, 0);
    EXPECT_EQ(echo.seen[kMsgFps], 1) << "frame 0 reported its frame rate once";
    EXPECT_EQ(echo.seen[kMsgPing], 0);
    // No more echoes: frame 90 needs the inputs of frame 82, which never come.
    while (scene->frameCounter < 90)
        EXPECT_EQ(StepOnce(), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(StepOnce(), 1);
    // Holds everything sent since the last echo: frames 82 to 89 and the twenty held steps.
    const std::vector<std::vector<uint8_t>> held = Sent(*gamePeer);
    EXPECT_EQ(Count(held, kMsgPing), 1);
    EXPECT_EQ(Count(held, kMsgFps), 0);
    EXPECT_NE(GetApp().pingSentAt, 0u);
}

// The spectator has to draw from the battle generator exactly as the players do, or its random
// numbers would drift from theirs. One draw too many or too few within the 100 frames would show
// in the generator's state.
TEST_F(OnlineStepTest, TheSpectatorDrawsEverySyncByteButSendsNoKeyDataPingOrFrameRate) {
    auto run = [&](int own) {
        Start(own);
        AllSetUp();
        for (int32_t f = 0; f < 100; ++f) {
            // Only slots 0 and 1 are relayed, in both runs; no step waits for the watcher's input.
            if (f >= kDelay)
                RelayFrames({0, 1}, f - kDelay, f - kDelay);
            EXPECT_EQ(StepOnce(), 0);
        }
        return std::make_pair(RandomState(), Sent(*gamePeer));
    };
    // The watcher is seated in both runs, so the two battles have the same units and differ only
    // in the own slot.
    Seat(2, kPlayerHuman, kSpectatorTeam, "watcher");
    const auto player = run(0);
    EXPECT_EQ(KeyData(player.second).size(), 50u);
    Close(GetApp().lobby);
    Close(GetApp().game);
    const auto spectator = run(2);
    EXPECT_EQ(spectator.first, player.first) << "both drew their sync bytes on the same frames";
    EXPECT_TRUE(spectator.second.empty());
}

struct SyncCase {
    int own;
    bool spectator;
};

// The sync bytes are compared on the frame that uses their inputs, not when they arrive, so
// network timing cannot shift the result: carol's byte of frame 20 shows on frame 28. Players then
// go into the repair, while the spectator leaves the battle.
TEST_F(OnlineStepTest, ADifferingSyncByteIsSeenOnTheSameFrameByEveryClient) {
    Seat(2, kPlayerHuman, 2, "carol");
    Seat(3, kPlayerHuman, kSpectatorTeam, "watcher");
    constexpr int32_t kBadFrame = 20;
    for (const SyncCase c : {SyncCase{0, false}, SyncCase{2, false}, SyncCase{3, true}}) {
        SCOPED_TRACE("own slot " + std::to_string(c.own));
        Close(GetApp().lobby);
        Close(GetApp().game);
        Start(c.own);
        AllSetUp();
        Sent(*lobbyPeer);
        // Zero can stand for "not seen", since no input, and so no sync byte, is used before frame
        // 8.
        uint32_t seenAt = 0;
        for (int32_t f = 0; f < 60 && !seenAt; ++f) {
            if (f >= kDelay) {
                const int32_t input = f - kDelay;
                // The own slot's byte comes in through the relay like the others.
                RelayFrames({0, 1}, input, input, 7);
                Relay(2, input, 0, input == kBadFrame ? 8 : 7);
            }
            // Taken before the step, which may move the counter on.
            const uint32_t frame = scene->frameCounter;
            const int32_t r = StepOnce();
            if (GetApp().syncState != kSyncNormal) {
                seenAt = frame;
                EXPECT_EQ(r, 1);
            }
        }
        EXPECT_EQ(seenAt, uint32_t(kBadFrame + kDelay));
        const std::vector<std::string> chat = ChatTexts();
        ASSERT_FALSE(chat.empty());
        // The line names carol on all three clients, her own included.
        EXPECT_EQ(chat.front(), "carol" + onlinetest::Cp("が同期エラー"));
        if (c.spectator) {
            EXPECT_EQ(scene->frameStep, &BattleScene::NetLeftStep);
            EXPECT_EQ(Count(Sent(*lobbyPeer), kMsgGameEnd), 1);
            EXPECT_EQ(StepOnce(), 0) << "the battle goes on until the room has taken the game end";
        } else {
            EXPECT_EQ(scene->frameStep, &BattleScene::NetRepairStep);
        }
    }
}

// The mark is the frame of the leaver's last key data, which covers kSyncLevel frames. Bob's last
// input is therefore that of frame 30 + 2 - 1 = 31, used on frame 39, and frame 40 is the first
// without him. If he went as soon as the message arrived, clients that got it at different times
// would apply different inputs.
TEST_F(OnlineStepTest, AnotherPlayersLeaveTakesEffectOnlyPastItsLastInputTheOwnAtOnce) {
    Seat(2, kPlayerHuman, 2, "carol");
    Start(0);
    AllSetUp();
    // Bob's last key data went out on frame 30 and covered frames 30 and 31.
    constexpr int32_t kMark = 30;
    // Comes before frame 0, long ahead of the mark, so the client has to keep it and act on it
    // forty frames later.
    Deliver(MsgPlayerLeft{kMsgPlayerLeft, 1, kMark});
    PlayerEntry& bob = GetApp().players[1];
    for (int32_t f = 0; f < kMark + kSyncLevel + kDelay; ++f) {
        if (f >= kDelay) {
            RelayFrames({0, 2}, f - kDelay, f - kDelay);
            if (f - kDelay < kMark + kSyncLevel)
                RelayFrames({1}, f - kDelay, f - kDelay);
        }
        ASSERT_EQ(StepOnce(), 0) << f;
        EXPECT_EQ(bob.inBattle, 1) << "bob's inputs up to frame 31 are still used, frame " << f;
    }
    // Frame 40 uses the inputs of frame 32, given here for alice and carol only.
    RelayFrames({0, 2}, kMark + kSyncLevel, kMark + kSyncLevel);
    EXPECT_EQ(StepOnce(), 0) << "frame 32 needs no input of bob's";
    EXPECT_EQ(bob.inBattle, 0);
    EXPECT_EQ(bob.kind, kPlayerEmpty);
    EXPECT_EQ(std::string(scene->units[1]->displayName), onlinetest::Cp("***切断されたキャラクタ***"));
    // The slot is emptied, but the unit stays in the scene without a pilot.
    EXPECT_EQ(scene->units[1]->pilot, -1);

    // The own game end, echoed by the room, ends the own part at once.
    Deliver(MsgGameEndRelay{kMsgGameEndRelay, 0, 5});
    // The result is not checked, because frame 41 would need inputs of frame 33, which were not
    // relayed.
    StepOnce();
    EXPECT_EQ(GetApp().players[0].inBattle, 0);
    EXPECT_EQ(std::string(scene->units[0]->displayName), onlinetest::Cp("***無人キャラクタ***"));
}

// A mark of 10 makes 10 + 2 + 8 = 20 the first frame without bob, and the spectator already stands
// at frame 40. The release must therefore work for any later frame; a test for exactly frame 20
// would miss him and the battle would wait for his input.
TEST_F(OnlineStepTest, TheSpectatorReleasesALeaverItIsAlreadyPastAndDoesNotRenameTheUnmanned) {
    Seat(3, kPlayerHuman, kSpectatorTeam, "watcher");
    Start(3);
    AllSetUp();
    for (int32_t f = 0; f < 40; ++f) {
        if (f >= kDelay)
            RelayFrames({0, 1}, f - kDelay, f - kDelay);
        ASSERT_EQ(StepOnce(), 0);
    }
    // Bob's game end names a frame the spectator has passed long ago.
    Deliver(MsgGameEndRelay{kMsgGameEndRelay, 1, 10});
    RelayFrames({0}, 40 - kDelay, 40 - kDelay);
    EXPECT_EQ(StepOnce(), 0) << "no wait for bob";
    EXPECT_EQ(GetApp().players[1].inBattle, 0);
    EXPECT_EQ(std::string(scene->units[1]->displayName), "bob");
}

// The wait step returns 0 but keeps the scene on frame 0 until each human player has reported the
// set-up or left. It counts the waits per missing slot, as a held frame does. Carol's leave alone
// ends the wait here.
TEST_F(OnlineStepTest, TheWaitStepWaitsForEverySetUpButNotForAPlayerWhoLeft) {
    Seat(2, kPlayerHuman, 2, "carol");
    Seat(4, kPlayerComputer, 3, "cpu");
    Start(0);
    EXPECT_EQ(Count(Sent(*lobbyPeer), kMsgBattleStart), 1) << "the set-up reports itself";
    ASSERT_EQ(scene->frameStep, &BattleScene::NetWaitStep);
    Deliver(MsgSlotRelay{kMsgBattleStartRelay, 0});
    Deliver(MsgSlotRelay{kMsgBattleStartRelay, 1});
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(StepOnce(), 0);
        EXPECT_EQ(scene->frameStep, &BattleScene::NetWaitStep);
        // The same value as for a frame held by a missing input; the lost lobby in the next test
        // gives 1 instead.
        EXPECT_EQ(scene->paused, 2);
        EXPECT_EQ(scene->scoreboard->visible, 1) << "the scoreboard shows who is awaited";
        EXPECT_EQ(GetApp().players[2].waitCounter, i);
        EXPECT_EQ(GetApp().players[4].waitCounter, 0) << "computers have no set-up to wait for";
    }
    EXPECT_EQ(scene->frameCounter, 0u);
    Deliver(MsgPlayerLeft{kMsgPlayerLeft, 2, 0});
    EXPECT_EQ(StepOnce(), 0);
    EXPECT_EQ(scene->frameStep, &BattleScene::NetStep);
    EXPECT_EQ(scene->scoreboard->visible, 0);
}

// The room's rule finds the lobby gone on the first frame: the lockstep stops, the battle stands still under the
// disconnect message and nobody's set-up or input is waited for.
TEST_F(OnlineStepTest, WithoutTheLobbyConnectionTheBattleStopsUnderTheDisconnectMessageWithoutWaiting) {
    Start(0, false);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(StepOnce(), 0);
    EXPECT_EQ(scene->frameStep, &BattleScene::Step) << "the scene runs on its own clock";
    EXPECT_NE(scene->tasks.Find(kDisconnectMessageKey), nullptr);
    // Thirty steps ran but the counter stops at 2: once paused, a step still returns 0 without
    // counting a frame.
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(scene->frameCounter, 2u) << "the frame that found the lobby gone and the one that paused";
}

// A pilot line waits in the slot's pendingPilotLine until a step hands it to the unit and sets the
// field back to -1. A chat line is already on the unit when the delivery returns.
TEST_F(OnlineStepTest, PilotLinesAndChatBalloonsReachTheUnitsOfTheirSlots) {
    Start(0);
    AllSetUp();
    Deliver(MsgVoicePlayRelay{kMsgVoicePlayRelay, 1, 7});
    ASSERT_TRUE(OnlineBattleSceneExists());
    GetApp().players[0].inBattle = 1;
    const std::string hello = "hello";
    // The length travels beside the text, and the empty braces fill the rest of the text with
    // zeros.
    MsgChatRelay chat = {kMsgChatRelay, 0, 0, uint8_t(hello.size()), {}};
    std::memcpy(chat.text, hello.data(), hello.size());
    Deliver(chat);
    EXPECT_EQ(std::string(scene->units[0]->chatText), "hello");
    EXPECT_EQ(scene->units[0]->chatFrames, 600);
    Deliver(MsgVoicePlayRelay{kMsgVoicePlayRelay, 5, 3}); // a slot without a unit
    Robot* bob = RobotIn(1);
    Robot* alice = RobotIn(0);
    bob->pilot = alice->pilot = -1; // nobody speaks: the line is only handed over
    StepOnce();
    EXPECT_EQ(std::string(alice->speechText), "hello") << "the balloon's text is the pilot's line";
    EXPECT_EQ(GetApp().players[1].pendingPilotLine, -1);
    EXPECT_EQ(GetApp().players[0].pendingPilotLine, -1);
    EXPECT_EQ(GetApp().players[5].pendingPilotLine, 3) << "a line for a slot without a unit stays where it is";
}

} // namespace
} // namespace locksteptest

namespace locksteptest {
namespace {

// The four seats differ in a repair: alice is the first host, bob another human who must report
// his end, the computer has a unit to restore but reports nothing, and the watcher has neither a
// snapshot nor a report.
class RepairTest : public LockstepTest {
protected:
    void SetUp() override {
        LockstepTest::SetUp();
        Seat(0, kPlayerHuman, 0, "alice");
        Seat(1, kPlayerHuman, 1, "bob");
        Seat(2, kPlayerComputer, 2, "cpu");
        Seat(3, kPlayerHuman, kSpectatorTeam, "watcher");
    }
    // The battle of the own slot until bob's differing sync byte of frame 12 is seen on frame 20.
    void Diverge(int own) {
        Start(own);
        AllSetUp();
        for (int32_t f = 0; GetApp().syncState == kSyncNormal; ++f) {
            // Stops the loop when the divergence goes unnoticed; it is due on frame 12 + 8 = 20.
            ASSERT_LT(f, 40);
            if (f >= kDelay) {
                RelayFrames({0}, f - kDelay, f - kDelay, 1);
                Relay(1, f - kDelay, 0, f - kDelay == 12 ? 2 : 1);
            }
            StepOnce();
        }
        ASSERT_EQ(scene->frameStep, &BattleScene::NetRepairStep);
        Sent(*lobbyPeer);
    }
    // The snapshots the host sent, relayed back as the room does, by the slot each names.
    static std::map<int, std::vector<uint8_t>> Snapshots(const std::vector<std::vector<uint8_t>>& sent) {
        // Keyed by slot, so a snapshot sent twice counts once. The slot lies low byte first in
        // bytes 1 and 2. The block is kept from byte 1 on, because the message handler takes the
        // type as an argument of its own.
        std::map<int, std::vector<uint8_t>> out;
        for (const std::vector<uint8_t>& m : sent) {
            if (m.size() == sizeof(MsgRobotSnapshot) && m[0] == kMsgRobotSnapshot)
                out[m[1] | m[2] << 8] = std::vector<uint8_t>(m.begin() + 1, m.end());
        }
        return out;
    }
    static void RelaySnapshot(const std::vector<uint8_t>& block) {
        OnNetMessage(kMsgRobotSnapshotRelay, block.data(), int32_t(block.size()));
    }
};

// The repair runs through three states: the first step resets the frame counter and, on the host,
// sends the blocks; the step that finds every snapshot there rebuilds the units and reports its
// end; the step that finds every human player's report goes back to NetStep. The host rebuilds
// from the relayed blocks like everyone else.
TEST_F(RepairTest, TheHostSendsItsStateAndEveryoneRebuildsWaitsForEveryRepairAndStartsAgainFromFrameZero) {
    Diverge(0);
    App& app = GetApp();
    // Set before the step that writes the snapshots, so 77 is what bob's block carries. The 5 set
    // later is a purely local change which the rebuild has to overwrite.
    RobotIn(1)->hp = 77;
    EXPECT_EQ(StepOnce(), 0);
    EXPECT_EQ(scene->frameCounter, 0u);
    EXPECT_EQ(scene->scoreboard->visible, 1);
    EXPECT_EQ(app.syncState, kSyncAwaitingSnapshots);
    const std::vector<std::vector<uint8_t>> sent = Sent(*lobbyPeer);
    EXPECT_EQ(Count(sent, kMsgHostSync), 1);
    std::map<int, std::vector<uint8_t>> snaps = Snapshots(sent);
    ASSERT_EQ(snaps.size(), 3u) << "alice, bob and the computer; never the spectator";
    ASSERT_TRUE(snaps.count(2));

    RobotIn(1)->hp = 5;
    RelaySnapshot(snaps[0]);
    RelaySnapshot(snaps[1]);
    StepOnce();
    EXPECT_EQ(app.syncState, kSyncAwaitingSnapshots) << "the computer's unit is rebuilt from its snapshot too";
    // No unit is touched before the last block has arrived, so the local value still stands.
    EXPECT_EQ(RobotIn(1)->hp, 5);
    RelaySnapshot(snaps[2]);
    StepOnce();
    EXPECT_EQ(app.syncState, kSyncAwaitingRepairEnd);
    EXPECT_EQ(RobotIn(1)->hp, 77);
    EXPECT_EQ(Count(Sent(*lobbyPeer), kMsgSyncEnd), 1);

    Deliver(MsgSlotRelay{kMsgSyncEndRelay, 0});
    StepOnce();
    EXPECT_EQ(app.syncState, kSyncAwaitingRepairEnd) << "bob has not finished yet";
    EXPECT_EQ(app.players[1].waitCounter, 1);
    // The two humans' reports are enough; the computer and the watcher send none.
    Deliver(MsgSlotRelay{kMsgSyncEndRelay, 1});
    StepOnce();
    EXPECT_EQ(app.syncState, kSyncNormal);
    EXPECT_EQ(scene->frameStep, &BattleScene::NetStep);
    EXPECT_EQ(ChatTexts().front(), onlinetest::Cp("=====同期エラー修復完了====="));
    for (int s : {0, 1, 2})
        EXPECT_EQ(app.players[s].repairState, kRepairNone) << s;
    for (int32_t f = 0; f < kDelay; ++f)
        EXPECT_EQ(StepOnce(), 0) << "frame " << f << " needs no input";
    // Frame numbers start again at 0, so an old record with the same number would be taken for a
    // new input if the repair left it in place.
    EXPECT_EQ(StepOnce(), 1) << "the inputs from before the repair are gone";
}

// The host's role passes to the next player when the host leaves during the repair. The new host
// then sends a full set from its own state, so the repair does not hang on blocks that will not
// come.
TEST_F(RepairTest, APlayerWhoIsNotTheHostSendsNothingUntilTheHostLeavesMidwayAndItsTurnComes) {
    Diverge(1);
    StepOnce();
    EXPECT_TRUE(Snapshots(Sent(*lobbyPeer)).empty());
    GetApp().players[0].inBattle = 1;
    Deliver(MsgPlayerLeft{kMsgPlayerLeft, 0, 3});
    StepOnce();
    StepOnce();
    // Still three blocks after alice has gone, since a leaver's unit stays in the battle and must
    // match on every client.
    const std::map<int, std::vector<uint8_t>> snaps = Snapshots(Sent(*lobbyPeer));
    EXPECT_EQ(snaps.size(), 3u) << "bob is the host now";
    EXPECT_EQ(scene->repairHost, 1);
}

// Enter opens the line and a second Enter sends it, empties it and closes it. Characters typed
// while it is closed are dropped.
TEST_F(RepairTest, TheBattleChatLineOpensOnEnterIsCutToSixtyBytesAndGoesToAllOrToTheTeam) {
    Start(0);
    App& app = GetApp();
    ASSERT_EQ(app.textInputHandler, nullptr) << "chat is off in this room";
    app.chatEnabled = 1;
    Build();
    ASSERT_NE(app.textInputHandler, nullptr);
    auto key = [&](uint32_t k) { app.WndProc(nullptr, kMsgKeyDown, k, 1); };
    auto type = [&](const std::string& text) {
        // Characters arrive one byte per message, and unsigned char keeps bytes from 0x80 up from
        // turning negative on the way.
        for (unsigned char c : text)
            app.WndProc(nullptr, kMsgChar, c, 1);
    };
    type("ignored");
    EXPECT_EQ(app.textInput.GetText(), "");
    key(plat::window::vk::kReturn);
    EXPECT_EQ(scene->chatMode, 1);
    // The 59 letters fit, but the next character takes more than one byte and would pass the
    // limit, so it is dropped whole and not cut in half.
    type(std::string(59, 'a') + onlinetest::Cp("あ"));
    EXPECT_EQ(app.textInput.GetText(), std::string(59, 'a')) << "a character that would pass 60 bytes goes";
    key(plat::window::vk::kUp);
    key(plat::window::vk::kReturn);
    EXPECT_EQ(scene->chatMode, 0);
    EXPECT_EQ(app.textInput.GetText(), "");
    key(plat::window::vk::kReturn);
    type("team");
    // The scene's key table is read when the line is sent; bit 0x80 marks a key as held, and
    // Control makes the message one for the team.
    scene->keys[plat::window::vk::kControl] = 0x80;
    key(plat::window::vk::kReturn);
    key(plat::window::vk::kReturn);
    type("dropped");
    // Escape empties and closes the line without sending it, which is why only two messages are
    // counted below.
    key(plat::window::vk::kEscape);
    EXPECT_EQ(scene->chatMode, 0);
    EXPECT_EQ(app.textInput.GetText(), "");
    std::vector<MsgChat> chats;
    for (const std::vector<uint8_t>& m : Sent(*gamePeer)) {
        if (m[0] == kMsgChat)
            chats.push_back(As<MsgChat>(m));
    }
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(std::string(chats[0].text), std::string(59, 'a'));
    EXPECT_EQ(chats[0].kind, kChatAll);
    EXPECT_EQ(std::string(chats[1].text), "team");
    EXPECT_EQ(chats[1].kind, kChatTeam);
}

} // namespace
} // namespace locksteptest
