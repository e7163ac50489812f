// Every server message through the client's handler: what it records in the App, the values it brings into their
// tables, the short and foreign messages it ignores, and the pilot files it stores for a slot.
#include "client/engine/app/scene.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/online/net_message_handler.h"
#include "client/frontend/online/online_battle_link.h"
#include "online_fixture.h"
#include "pilots/pilot_fixtures.h"
#include "protocol/server_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

using namespace onlinetest;

// Hands messages straight to OnNetMessage, mostly without any connection, and compares the global
// App before and after. The handler gets the type as an argument and the remaining bytes as a
// body, so Deliver passes the two separately. Small builders fill the messages with values inside
// and just outside the accepted ranges. The tests share the rule that a slot, length or id outside
// its table must change nothing, while settings and player values outside theirs are replaced by a
// valid one. State is global, so a test that delivers several messages resets what it checks in
// between.
template <class Msg> void Deliver(const Msg& msg) {
    const std::vector<uint8_t> body = Body(msg);
    OnNetMessage(msg.type, body.data(), static_cast<int32_t>(body.size()));
}

// Starts from a zeroed message, so fields that are not set are sent as 0. The state given here
// ends up as the kind of the player entry.
MsgPlayerInfo PlayerInfo(int slot, const char* name, int32_t state, int32_t robot = 0, int32_t team = 0) {
    MsgPlayerInfo m = {};
    m.type = kMsgPlayerInfo;
    std::snprintf(m.name, sizeof m.name, "%s", name);
    m.slot = static_cast<uint16_t>(slot);
    m.robot = robot;
    m.team = team;
    m.state = state;
    return m;
}

MsgChatRelay Chat(uint16_t slot, uint8_t kind, const std::string& text) {
    MsgChatRelay m = {};
    m.type = kMsgChatRelay;
    m.slot = slot;
    m.kind = kind;
    // The length byte stops at 99, but the copy below may fill the whole text field and then
    // leaves no terminator.
    m.length = static_cast<uint8_t>(std::min<size_t>(text.size(), 99));
    std::memcpy(m.text, text.data(), std::min<size_t>(text.size(), sizeof m.text));
    return m;
}

// The announced length is passed separately from the file, so a test can send a header that
// disagrees with the bytes behind it.
std::vector<uint8_t> FileRelay(uint16_t slot, uint16_t fileId, const std::string& file, int32_t announced) {
    MsgVoiceDataRelayHeader h = {kMsgVoiceDataRelay, slot, fileId, announced};
    // The header goes in without its first byte, the type, which the handler receives as an
    // argument.
    std::vector<uint8_t> body(sizeof h - 1 + file.size());
    std::memcpy(body.data(), reinterpret_cast<const uint8_t*>(&h) + 1, sizeof h - 1);
    if (!file.empty())
        std::memcpy(body.data() + sizeof h - 1, file.data(), file.size());
    return body;
}

void DeliverFile(uint16_t slot, uint16_t fileId, const std::string& file, int32_t announced) {
    const std::vector<uint8_t> body = FileRelay(slot, fileId, file, announced);
    OnNetMessage(kMsgVoiceDataRelay, body.data(), static_cast<int32_t>(body.size()));
}

// Chat lines, newest first, as (text, colour).
std::vector<std::pair<std::string, uint32_t>> ChatLines() {
    std::vector<std::pair<std::string, uint32_t>> lines;
    const TaskList<ChatLine>& log = GetApp().chatLog;
    // The end of the list is asked for with IsEnd, not found as a null pointer.
    for (ChatLine* l = log.First(); !log.IsEnd(l); l = l->next)
        lines.emplace_back(l->text, l->colour);
    return lines;
}

using NetMessageTest = OnlineTest;

TEST_F(NetMessageTest, WelcomeTakesTheSlotAndRuleAndSaysHelloWithTheSlotOnTheGameConnection) {
    Peer game;
    // The game connection needs a live peer, because the welcome makes the client send on it.
    ASSERT_TRUE(game.Accept(GetApp().game));
    MsgWelcome w = {kMsgWelcome, "me", 3, 1};
    Deliver(w);
    const SessionConnection& lobby = GetApp().lobby;
    EXPECT_EQ(lobby.ownSlot, 3);
    EXPECT_EQ(lobby.roomRule, 1);
    EXPECT_EQ(lobby.joinResult, kJoinWelcomed);
    // Type 16, then slot 3 as a little-endian 16-bit number.
    EXPECT_EQ(game.Next(), (std::vector<uint8_t>{16, 3, 0}));
}

TEST_F(NetMessageTest, WelcomeSlotAndRuleOutsideTheirTablesBecomeZero) {
    struct Case {
        uint16_t slot;
        uint8_t rule;
        int32_t ownSlot;
        uint8_t roomRule;
    };
    // Slot 9 and rule 2 are the last ones kept. Slot 10 and rule 3, one past each, become 0, and
    // so do the largest values the fields can carry.
    const Case cases[] = {{9, 2, 9, 2}, {10, 3, 0, 0}, {0xFFFF, 255, 0, 0}};
    for (const Case& c : cases) {
        MsgWelcome w = {kMsgWelcome, "me", c.slot, c.rule};
        Deliver(w);
        EXPECT_EQ(GetApp().lobby.ownSlot, c.ownSlot) << c.slot;
        EXPECT_EQ(GetApp().lobby.roomRule, c.roomRule) << int(c.rule);
    }
}

TEST_F(NetMessageTest, HumanJoinLineIsShownOnceAndNeverForAComputer) {
    Deliver(PlayerInfo(2, "Aki", kPlayerHuman, 5, 2));
    // The slot is already announced, so this message updates robot and team without a second join
    // line.
    Deliver(PlayerInfo(2, "Aki", kPlayerHuman, 6, 3));
    Deliver(PlayerInfo(4, "CPU", kPlayerComputer));
    const std::string join = Cp("=== Akiが参加。===");
    EXPECT_EQ(ChatLines(), (std::vector<std::pair<std::string, uint32_t>>{{join, 0xFF00FF64u}}));
    const PlayerEntry& e = GetApp().players[2];
    EXPECT_STREQ(e.name, "Aki");
    EXPECT_EQ(e.announced, 1);
    EXPECT_EQ(e.kind, kPlayerHuman);
    EXPECT_EQ(e.robot, 6);
    EXPECT_EQ(e.team, 3);
    EXPECT_EQ(GetApp().players[4].kind, kPlayerComputer);
    // A computer player is entered in the table but does not count as announced.
    EXPECT_EQ(GetApp().players[4].announced, 0);
}

TEST_F(NetMessageTest, PlayerInfoKeepsRobotTeamAndKindInsideTheirTables) {
    struct Case {
        int32_t robot, team, state;
        int32_t robotKept, teamKept, kindKept;
    };
    // Robots 0 to 13 and 999 are kept, teams up to 9 and 100, and kinds up to 2. The special
    // values do not open the gap around them: 998 and 101 become 0 like any other value outside.
    const Case cases[] = {
        {13, 9, 2, 13, 9, 2},       // the last robot, the last team
        {14, 10, 3, 0, 0, 0},       // one past each
        {999, 100, 1, 999, 100, 1}, // random robot, spectator
        {998, 101, -1, 0, 0, 0},    {-1, -1, 0, 0, 0, 0},
    };
    // All cases go to the same slot, so a bad value has to overwrite the one before it. After the
    // first row the entry holds 13, 9 and 2, and the second row must turn all three into 0.
    for (const Case& c : cases) {
        Deliver(PlayerInfo(1, "x", c.state, c.robot, c.team));
        const PlayerEntry& e = GetApp().players[1];
        EXPECT_EQ(e.robot, c.robotKept) << c.robot;
        EXPECT_EQ(e.team, c.teamKept) << c.team;
        EXPECT_EQ(e.kind, c.kindKept) << c.state;
    }
}

TEST_F(NetMessageTest, NamesAreCutInsideTheirFieldOnACharacterBoundary) {
    MsgPlayerInfo m = PlayerInfo(0, "", kPlayerComputer);
    // Without a terminator the handler has to stop at the field's size. It keeps 23 bytes and
    // leaves one for its own terminator.
    std::memset(m.name, 'a', sizeof m.name); // 24 bytes, no NUL
    Deliver(m);
    EXPECT_EQ(std::string(GetApp().players[0].name), std::string(23, 'a'));
    // A two-byte character on bytes 22 and 23 does not fit in 23.
    std::memset(m.name, 'b', 22);
    // This is the first half of a two-byte character. A plain cut at 23 bytes would keep it
    // without its second half, so the name ends at 22.
    m.name[22] = '\x82';
    m.name[23] = '\xA0';
    Deliver(m);
    EXPECT_EQ(std::string(GetApp().players[0].name), std::string(22, 'b'));
}

TEST_F(NetMessageTest, PlayerLeftInTheRoomEmptiesTheSlotAndInBattleOnlyMarksTheFrame) {
    App& app = GetApp();
    // The same departure is delivered twice, with the own player in the room and then in battle.
    for (bool ownInBattle : {false, true}) {
        app.chatLog.Reset();
        Deliver(PlayerInfo(4, "Ken", kPlayerHuman));
        // A relayed text in the slot, which must be gone after the departure in both passes.
        std::snprintf(app.pilots.sets[4].texts[0], kPilotTextBytes, "hello");
        // Slot 0 is the own slot here, so this flag decides between emptying the entry and marking
        // it.
        app.players[0].inBattle = ownInBattle;
        MsgPlayerLeft left = {kMsgPlayerLeft, 4, 1234};
        Deliver(left);
        const PlayerEntry& e = app.players[4];
        EXPECT_EQ(e.kind, ownInBattle ? kPlayerHuman : kPlayerEmpty) << ownInBattle;
        EXPECT_EQ(e.announced, ownInBattle ? 1 : 0) << ownInBattle;
        // In battle the entry stays filled and records frame 1234 from the message; in the room no
        // mark is left.
        EXPECT_EQ(e.disconnectedAtFrame, ownInBattle ? 1234 : kNoFrameMark) << ownInBattle;
        EXPECT_EQ(ChatLines().front(), std::make_pair(Cp("--- Kenが接続を解除。---"), 0xFFFF0064u));
        EXPECT_STREQ(app.pilots.sets[4].texts[0], "");
        app.players[4].Reset();
    }
}

TEST_F(NetMessageTest, RefusalReasonsGiveTheirJoinResults) {
    // Reasons 0 to 2 have a result of their own. Any other, such as 3 or -1, leaves the join
    // waiting.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, kJoinRoomFull}, {1, kJoinBattleRunning}, {2, kJoinVersionDiffers}, {3, kJoinWaiting}, {-1, kJoinWaiting}};
    for (const auto& [reason, result] : cases) {
        // Set again before each message, so a result from the case before cannot pass for this
        // one.
        GetApp().lobby.joinResult = kJoinWaiting;
        MsgLoginRefused m = {kMsgLoginRefused, 7, reason};
        Deliver(m);
        EXPECT_EQ(GetApp().lobby.joinResult, result) << reason;
    }
}

TEST_F(NetMessageTest, RoomSettingsAreHeldInsideTheirRangesOnReceipt) {
    struct Case {
        RoomSettings sent;
        RoomSettings kept;
    };
    // A comparison with NaN is false, so limiting by comparison alone would let it through. The
    // handler turns it into 1.0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sync level (1 to 5), input delay (1 to 20), both rates (0.1 to 10) and time (5 to 60) move
    // to the nearest bound, so a time of 61 becomes 60. Stage (0 to 3) and voice mode (0 to 2)
    // fall back to 0 instead, so stage 4 becomes 0 and not 3. A chat flag of 7 becomes 1.
    const Case cases[] = {
        {{3, 12, 0, 2, 2.5f, 0.3f, 20, 2}, {3, 12, 0, 2, 2.5f, 0.3f, 20, 2}},
        {{1, 1, 1, 0, 0.1f, 10.0f, 5, 0}, {1, 1, 1, 0, 0.1f, 10.0f, 5, 0}},     // lower bounds
        {{5, 20, 1, 3, 10.0f, 0.1f, 60, 1}, {5, 20, 1, 3, 10.0f, 0.1f, 60, 1}}, // upper bounds
        {{0, 0, 7, 4, 0.05f, 10.5f, 4, 3}, {1, 1, 1, 0, 0.1f, 10.0f, 5, 0}},    // one past each
        {{6, 21, 1, -1, nan, nan, 61, 255}, {5, 20, 1, 0, 1.0f, 1.0f, 60, 0}},
    };
    for (const Case& c : cases) {
        MsgRoomSettingsNotice m = {kMsgRoomSettingsNotice, c.sent};
        Deliver(m);
        const App& app = GetApp();
        const RoomSettings& k = c.kept;
        // The records are packed: their fields are copied before the checks take them by reference.
        const int32_t syncLevel = k.syncLevel, inputDelay = k.inputDelay, stage = k.stage, time = k.time;
        const float hpRate = k.hpRate, generatorRate = k.generatorRate;
        // Names the case in a failure message: level 3 and delay 12 give 312.
        const int sent = c.sent.syncLevel * 100 + c.sent.inputDelay;
        EXPECT_EQ(app.syncLevel, syncLevel) << sent;
        EXPECT_EQ(app.inputDelay, inputDelay) << sent;
        EXPECT_EQ(app.chatEnabled, k.chat) << sent;
        EXPECT_EQ(app.stageIndex, stage) << sent;
        EXPECT_FLOAT_EQ(app.hpRate, hpRate) << sent;
        EXPECT_FLOAT_EQ(app.generatorRate, generatorRate) << sent;
        EXPECT_EQ(app.timeLimit, time) << sent;
        EXPECT_EQ(app.voiceMode, k.voice) << sent;
    }
}

TEST_F(NetMessageTest, BattleBeginInstallsTheHandlerAndKeepsTheSeed) {
    MsgBattleBegin m = {kMsgBattleBegin, 0xDEADBEEFu};
    Deliver(m);
    EXPECT_EQ(GetApp().messageHandler, &OnNetMessage);
    EXPECT_EQ(GetApp().lobby.battleBegun, 1);
    // The seed has its top bit set and must come through unchanged as an unsigned number.
    EXPECT_EQ(GetApp().battleSeed, 0xDEADBEEFu);
}

TEST_F(NetMessageTest, SlotRelaysMarkSetUpRepairAndUnmannedFrames) {
    App& app = GetApp();
    Deliver(MsgSlotRelay{kMsgBattleStartRelay, 19});
    Deliver(MsgSlotRelay{kMsgSyncEndRelay, 2});
    // Slot 19 is the last in the table. Slot 20 lies just past it and must be ignored, not written
    // behind the array.
    Deliver(MsgSlotRelay{kMsgBattleStartRelay, 20});
    EXPECT_EQ(app.players[19].battleSetUpDone, 1);
    EXPECT_EQ(app.players[2].repairState, kRepairSyncEnd);
    // A player leaving the battle: only an own spectator stops being in it at once.
    app.lobby.ownSlot = 1;
    for (int s : {1, 2, 3})
        app.players[s].inBattle = 1;
    // Three players leave: 1 is the own slot and a spectator, 2 is a spectator on another machine,
    // and 3 is on a playing team.
    app.players[1].team = kSpectatorTeam;
    app.players[2].team = kSpectatorTeam;
    app.players[3].team = 3;
    for (uint16_t s : {1, 2, 3})
        Deliver(MsgGameEndRelay{kMsgGameEndRelay, s, 500 + s});
    EXPECT_EQ(app.players[1].inBattle, 0);
    EXPECT_EQ(app.players[2].inBattle, 1);
    // Now the own slot is a playing one. It stays in the battle with just the frame noted, so
    // being the own slot is not enough by itself.
    app.lobby.ownSlot = 3;
    Deliver(MsgGameEndRelay{kMsgGameEndRelay, 3, 503});
    EXPECT_EQ(app.players[3].inBattle, 1);
    EXPECT_EQ(app.players[3].unmannedAtFrame, 503);
    // The frame is 500 + 2. It is recorded for another player's spectator slot as well.
    EXPECT_EQ(app.players[2].unmannedAtFrame, 502);
}

TEST_F(NetMessageTest, SyncErrorStartsTheRepair) {
    Deliver(MsgSyncError{kMsgSyncError, 7});
    // The error does two things: it moves the sync state to 1 and remembers which slot was named.
    EXPECT_EQ(GetApp().syncState, 1);
    EXPECT_EQ(GetApp().syncErrorSlot, 7);
}

TEST_F(NetMessageTest, SnapshotGoesToTheSlotItsBlockNamesAndHostSyncToTheApp) {
    App& app = GetApp();
    std::vector<uint8_t> block = nettest::Pattern(kSnapshotRelayBlockSize, 5);
    // The first two bytes of the block are the slot number, low byte first, so they are set over
    // the pattern to give 19.
    block[0] = 19;
    block[1] = 0;
    OnNetMessage(kMsgRobotSnapshotRelay, block.data(), static_cast<int32_t>(block.size()));
    // The block is stored whole, with the slot number still at its front.
    EXPECT_EQ(std::memcmp(app.players[19].robotSnapshot, block.data(), block.size()), 0);
    EXPECT_EQ(app.players[19].repairState, kRepairSnapshot);
    // Slot 20 is past the table, so this block must be dropped.
    block[0] = 20;
    OnNetMessage(kMsgRobotSnapshotRelay, block.data(), static_cast<int32_t>(block.size()));
    block[0] = 3;
    // A valid slot, but one byte is missing from the size, so slot 3 keeps its repair state.
    OnNetMessage(kMsgRobotSnapshotRelay, block.data(), static_cast<int32_t>(block.size()) - 1);
    EXPECT_EQ(app.players[3].repairState, kRepairNone);

    // This block is not assigned to a player; it is copied as a whole into the App.
    const std::vector<uint8_t> host = nettest::Pattern(kHostSyncRelayBlockSize, 9);
    OnNetMessage(kMsgHostSyncRelay, host.data(), static_cast<int32_t>(host.size()));
    EXPECT_EQ(std::memcmp(app.hostSync, host.data(), host.size()), 0);
}

TEST_F(NetMessageTest, KeyDataRelayAddsOneRecordPerCoveredFrame) {
    App& app = GetApp();
    // One relay can cover several frames: it starts at 100 with a count of 3, so frames 100, 101
    // and 102 each get a record with the same input and sync byte.
    Deliver(MsgKeyDataRelay{kMsgKeyDataRelay, 19, 100, 0x8003, 0x5A, 3});
    // A count of 0 covers no frame and adds no record. The message after it names slot 20, past
    // the table, and is ignored.
    Deliver(MsgKeyDataRelay{kMsgKeyDataRelay, 4, 7, 0, 1, 0});
    Deliver(MsgKeyDataRelay{kMsgKeyDataRelay, 20, 7, 0, 1, 2});
    std::vector<int32_t> frames;
    for (InputRecord* r = app.players[19].inputList.First(); !app.players[19].inputList.IsEnd(r); r = r->next) {
        frames.push_back(r->frame);
        EXPECT_EQ(r->input.direction, 7);
        EXPECT_EQ(r->input.buttons[0], 1);
        EXPECT_EQ(r->syncByte, 0x5A);
    }
    // New records go to the front of the list, so the latest frame comes first.
    EXPECT_EQ(frames, (std::vector<int32_t>{102, 101, 100}));
    EXPECT_EQ(app.players[4].inputList.Count(), 0);
}

TEST_F(NetMessageTest, FpsRelayAndPingReplyFillRatesAndRoundTrips) {
    // Static, because the clock is set with a lambda that captures nothing and can therefore only
    // use variables with static lifetime.
    static uint32_t now = 0;
    SetMsClock([] { return now; });
    App& app = GetApp();
    Deliver(MsgFpsRelay{kMsgFpsRelay, 6, 58, 123});
    EXPECT_EQ(app.players[6].frameRate, 58);
    EXPECT_EQ(app.players[6].ping, 123);
    app.lobby.ownSlot = 2;
    // The ping is sent 16 ticks before the 32-bit clock wraps and answered 32 ticks after it.
    // Unsigned subtraction still gives 0x20 - 0xFFFFFFF0 = 0x30.
    app.pingSentAt = 0xFFFFFFF0u;
    now = 0x20; // the clock wrapped meanwhile
    Deliver(MsgPingReply{kMsgPingReply, 0});
    // The round trip is written to the own slot, which is 2 here.
    EXPECT_EQ(app.players[2].roundTrip, 0x30);
}

TEST_F(NetMessageTest, RoomInfoFillsItsRowTerminatedAndRowsAboveFourAreIgnored) {
    App& app = GetApp();
    MsgRoomInfo m = {};
    m.type = kMsgRoomInfo;
    // The last row of the room list.
    m.roomNumber = 4;
    m.gameMode = 2;
    m.humans = 3;
    // Neither text has a terminator in the message, so the handler has to add one in its own copy.
    std::memset(m.names[1], 'n', sizeof m.names[1]);
    std::memset(m.message, 'm', sizeof m.message);
    Deliver(m);
    EXPECT_EQ(app.roomProbeState[4], kProbeAnswered);
    EXPECT_EQ(app.roomList[4].humans, 3);
    EXPECT_EQ(app.roomList[4].gameMode, 2);
    // The row has space for all 24 bytes and a terminator, so nothing of the name is lost. The
    // longer room message is cut to 199.
    EXPECT_EQ(std::string(app.roomList[4].names[1]), std::string(24, 'n'));
    EXPECT_EQ(std::string(app.roomList[4].message), std::string(199, 'm'));
    m.roomNumber = 5;
    // A count that no stored row has, so finding it in any row would show that the message for
    // room 5 was written somewhere.
    m.humans = 9;
    Deliver(m);
    for (int r = 0; r < kProbedRooms; ++r)
        EXPECT_NE(app.roomList[r].humans, 9) << r;
}

TEST_F(NetMessageTest, ChatKindsGoToTheLogAndTheOperatorNeedsNoSlot) {
    App& app = GetApp();
    Deliver(PlayerInfo(3, "Mio", kPlayerHuman));
    // Removes the join line, which would otherwise be counted among the chat lines.
    app.chatLog.Reset();
    Deliver(Chat(3, 0, "hi all"));
    Deliver(Chat(3, 1, "hi team"));
    Deliver(Chat(kOperatorSlot, 10, "server says"));
    // The operator's slot is excused from the slot check for kind 10 only. With kind 0 it is
    // treated like any slot outside the table, and the line is dropped.
    Deliver(Chat(kOperatorSlot, 0, "nobody"));
    Deliver(Chat(20, 1, "nobody either"));
    Deliver(Chat(3, 5, "unknown kind"));
    const std::string colon = Cp("：");
    // Newest first, so the three accepted lines stand in the reverse of their delivery. The
    // operator's line has no name in front, and each kind has its own colour.
    EXPECT_EQ(ChatLines(), (std::vector<std::pair<std::string, uint32_t>>{{"server says", 0xFF00FF00u},
                                                                          {"Mio" + colon + "hi team", 0xFFFF00FFu},
                                                                          {"Mio" + colon + "hi all", 0xFFFFFFFFu}}));
}

TEST_F(NetMessageTest, ChatTextIsCutToNinetyNineBytesWhateverItsLengthByteSays) {
    MsgChatRelay m = Chat(kOperatorSlot, 10, std::string(100, 'z'));
    // Chat wrote 99 here. With 255 and a text field without terminator, neither the length byte
    // nor a search for the end gives a usable limit, so the handler must apply its own.
    m.length = 255;
    Deliver(m);
    EXPECT_EQ(ChatLines().front().first, std::string(99, 'z'));
}

TEST_F(NetMessageTest, ChatBalloonOnlyForPlayersWhileTheOwnSlotIsInABattleThatExists) {
    App& app = GetApp();
    Deliver(PlayerInfo(1, "Rin", kPlayerHuman));
    // The own slot is 0, so from here on the own player counts as being in battle.
    app.players[0].inBattle = 1;
    // No battle scene yet: no balloon, and no battle scene is made for it.
    Deliver(Chat(1, 0, "early"));
    EXPECT_EQ(app.players[1].pendingPilotLine, kNoPilotLine);
    EXPECT_FALSE(OnlineBattleSceneExists());
    // Unlike the question above, this call makes the scene if there is none. The test owns it and
    // deletes it at the end.
    Scene* battle = GetOnlineBattleScene();
    // Kind 10 goes to the log without a balloon, even when it comes from a player's slot.
    Deliver(Chat(1, 10, "operator"));
    EXPECT_EQ(app.players[1].pendingPilotLine, kNoPilotLine);
    Deliver(Chat(1, 1, "go"));
    EXPECT_EQ(app.players[1].pendingPilotLine, 0);
    EXPECT_STREQ(app.players[1].lineText, "go");
    // The scene still exists but the own player has left the battle, so the next text must not
    // replace the old one.
    app.players[0].inBattle = 0;
    Deliver(Chat(1, 0, "in the room"));
    EXPECT_STREQ(app.players[1].lineText, "go");
    delete battle;
}

TEST_F(NetMessageTest, VoicePlayRelaySetsThePendingLineForLinesZeroToNine) {
    App& app = GetApp();
    std::snprintf(app.players[5].lineText, kLineTextSize, "old");
    Deliver(MsgVoicePlayRelay{kMsgVoicePlayRelay, 5, 9});
    EXPECT_EQ(app.players[5].pendingPilotLine, 9);
    // A relayed voice line clears the text, or the balloon of an earlier chat line would appear
    // with it.
    EXPECT_STREQ(app.players[5].lineText, "");
    Deliver(MsgVoicePlayRelay{kMsgVoicePlayRelay, 5, 10});
    Deliver(MsgVoicePlayRelay{kMsgVoicePlayRelay, 20, 1});
    EXPECT_EQ(app.players[5].pendingPilotLine, 9);
}

TEST_F(NetMessageTest, RelayedFileLengthMustLieWithinTheBytesPresent) {
    App& app = GetApp();
    const std::string text = "line";
    struct Case {
        int32_t announced;
        bool stored;
    };
    // The file has four bytes. An announced length of 5 reaches past them and -1 is negative, so
    // both are refused. A length of 0 is valid and stores an empty text.
    const Case cases[] = {{4, true}, {5, false}, {-1, false}, {0, true}};
    for (const Case& c : cases) {
        // A marker that shows whether the slot was written. File id 203 belongs to text 3.
        std::snprintf(app.pilots.sets[2].texts[3], kPilotTextBytes, "before");
        DeliverFile(2, 203, text, c.announced);
        const std::string kept = app.pilots.sets[2].texts[3];
        EXPECT_EQ(kept, c.stored ? text.substr(0, static_cast<size_t>(c.announced)) : "before") << c.announced;
    }
}

TEST_F(NetMessageTest, RelayedTextsAndTablesAreStoredByIdAndOtherIdsChangeNothing) {
    App& app = GetApp();
    PlayerResourceSet& set = app.pilots.sets[7];
    // Text ids start at 200, so 209 is text 9. Of its 150 bytes, 99 are kept.
    DeliverFile(7, 209, std::string(150, 't'), 150);
    EXPECT_EQ(std::string(set.texts[9]), std::string(99, 't'));
    // The length is given explicitly because the literal contains a zero byte. All five bytes are
    // sent, and the stored text ends at the zero.
    DeliverFile(7, 200, std::string("ab\0cd", 5), 5);
    EXPECT_STREQ(set.texts[0], "ab");
    // Ids from 300 are animation tables, with four bytes to an entry: a 16-bit duration, low byte
    // first, and two single bytes, the second of them the voice. Ten bytes make two entries, and
    // the remaining two bytes are left out.
    DeliverFile(7, 309, std::string("\x10\x00\x02\x03\x20\x00\x04\xFF\x99\x99", 10), 10);
    ASSERT_EQ(set.animations[9].size(), 2u);
    EXPECT_EQ(set.animations[9][1].duration, 0x20);
    EXPECT_EQ(set.animations[9][1].voice, 0xFF);
    EXPECT_EQ(set.kind, kPilotKindScript);
    // These ids lie between or past the ranges for voices, pictures, texts and tables, so none of
    // them may touch the set.
    for (uint16_t id : {50, 99, 150, 199, 210, 250, 299, 310}) {
        DeliverFile(7, id, "zzzz", 4);
        EXPECT_EQ(set.animations[9].size(), 2u) << id;
    }
    EXPECT_STREQ(set.texts[0], "ab");
    // A valid text id for a slot past the table, which has to be dropped before the set is looked
    // up.
    DeliverFile(20, 200, "zz", 2);
}

TEST_F(NetMessageTest, RelayedPictureIsDecodedFromMemoryAndABadOneLeavesTheSlotEmpty) {
    App& app = GetApp();
    Texture& picture = app.pilots.sets[1].pictures[3];
    const std::string bmp = pilot_test::Bmp(8, 6);
    // Picture ids start at 100, so 103 is picture 3.
    DeliverFile(1, 103, bmp, static_cast<int32_t>(bmp.size()));
    ASSERT_TRUE(picture.HasImage());
    EXPECT_EQ(picture.info.width, 8u);
    // The failed file also removes the picture that was there, so the slot does not go on showing
    // the old one.
    DeliverFile(1, 103, "not a picture", 13);
    EXPECT_FALSE(picture.HasImage());
    // The room sends an empty picture 100 for a player that uploaded none.
    DeliverFile(1, 100, "", 0);
    EXPECT_FALSE(app.pilots.sets[1].pictures[0].HasImage());
}

TEST_F(NetMessageTest, RelayedVoiceIsLoadedThroughATemporaryFileThatIsDeletedAgain) {
    testsupport::TempDir tmp;
    // Temporary files go to an empty directory of this test's own, so a file left behind can be
    // noticed at the end.
    testsupport::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    // The sound manager has to be running before a voice can be loaded.
    ASSERT_EQ(GetSoundManager().Init(nullptr), 1);
    Sound& voice = GetApp().pilots.sets[8].voices[12];
    const std::string ogg = pilot_test::Ogg(440, 3);
    // Voice ids are used as they are: 12 is voice 12.
    DeliverFile(8, 12, ogg, static_cast<int32_t>(ogg.size()));
    EXPECT_NE(voice.cursor, nullptr);
    // An event voice rings with its duplicates.
    EXPECT_EQ(voice.buffers.Count(), 4);
    DeliverFile(8, 12, "not ogg", 7);
    // As with pictures, data that cannot be loaded leaves the slot empty instead of keeping the
    // earlier voice.
    EXPECT_EQ(voice.cursor, nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    // The voices are released before the manager that they were loaded through.
    GetApp().pilots.sets[8].Reset();
    GetSoundManager().Release();
}

TEST_F(NetMessageTest, EveryMessageOneByteShortChangesNothing) {
    App& app = GetApp();
    struct Case {
        std::vector<uint8_t> body;
        uint8_t type;
        // True as long as the message has had no effect. It is asked twice, after the short body
        // and after the whole one.
        std::function<bool()> unchanged;
    };
    MsgWelcome welcome = {kMsgWelcome, "x", 4, 1};
    MsgRoomInfo info = {};
    info.type = kMsgRoomInfo;
    info.humans = 5;
    std::vector<uint8_t> snapshot(kSnapshotRelayBlockSize, 1);
    // The fill gives the first byte the value 1, and with this zero the block names slot 1.
    snapshot[1] = 0;
    // The checks hold a reference to the App, so they go on reading the same object after it has
    // been reset between cases.
    const Case cases[] = {
        {Body(welcome), kMsgWelcome, [&] { return app.lobby.joinResult == kJoinWaiting; }},
        {Body(PlayerInfo(1, "p", 1)), kMsgPlayerInfo, [&] { return app.players[1].kind == kPlayerEmpty; }},
        {Body(MsgPlayerLeft{kMsgPlayerLeft, 1, 3}), kMsgPlayerLeft, [&] { return app.chatLog.Count() == 0; }},
        {Body(MsgLoginRefused{kMsgLoginRefused, 0, 0}), kMsgLoginRefused,
         [&] { return app.lobby.joinResult == kJoinWaiting; }},
        {Body(MsgRoomSettingsNotice{kMsgRoomSettingsNotice, {}}), kMsgRoomSettingsNotice,
         [&] { return app.syncLevel == 1 && app.timeLimit == 15 && app.voiceMode == 0; }},
        {Body(MsgBattleBegin{kMsgBattleBegin, 5}), kMsgBattleBegin, [&] { return app.lobby.battleBegun == 0; }},
        {Body(MsgSlotRelay{kMsgBattleStartRelay, 1}), kMsgBattleStartRelay,
         [&] { return app.players[1].battleSetUpDone == 0; }},
        {Body(MsgGameEndRelay{kMsgGameEndRelay, 1, 9}), kMsgGameEndRelay,
         [&] { return app.players[1].unmannedAtFrame == kNoFrameMark; }},
        {Body(MsgSyncError{kMsgSyncError, 1}), kMsgSyncError, [&] { return app.syncState == 0; }},
        {snapshot, kMsgRobotSnapshotRelay, [&] { return app.players[1].repairState == kRepairNone; }},
        {std::vector<uint8_t>(kHostSyncRelayBlockSize, 1), kMsgHostSyncRelay, [&] { return app.hostSync[0] == 0; }},
        {Body(MsgSlotRelay{kMsgSyncEndRelay, 1}), kMsgSyncEndRelay,
         [&] { return app.players[1].repairState == kRepairNone; }},
        {Body(MsgKeyDataRelay{kMsgKeyDataRelay, 1, 0, 0, 0, 1}), kMsgKeyDataRelay,
         [&] { return app.players[1].inputList.Count() == 0; }},
        {Body(MsgFpsRelay{kMsgFpsRelay, 1, 30, 5}), kMsgFpsRelay, [&] { return app.players[1].frameRate == 0; }},
        {Body(MsgPingReply{kMsgPingReply, 0}), kMsgPingReply, [&] { return app.players[0].roundTrip == 0; }},
        {Body(info), kMsgRoomInfo, [&] { return app.roomProbeState[0] == 0; }},
        {Body(Chat(kOperatorSlot, 10, "x")), kMsgChatRelay, [&] { return app.chatLog.Count() == 0; }},
        {FileRelay(1, 200, "", 0), kMsgVoiceDataRelay, [&] { return app.pilots.sets[1].texts[0][0] == 'q'; }},
        {Body(MsgVoicePlayRelay{kMsgVoicePlayRelay, 1, 2}), kMsgVoicePlayRelay,
         [&] { return app.players[1].pendingPilotLine == kNoPilotLine; }},
    };
    // The ping lies 50 ms back, so that a whole reply gives a round trip other than 0.
    app.pingSentAt = MsClockNow() - 50;
    // A marker for the file relay case: storing its empty text replaces the q.
    app.pilots.sets[1].texts[0][0] = 'q';
    for (const Case& c : cases) {
        // The buffer is complete and only the size is one less, so the handler has to decide by
        // the size it is given.
        OnNetMessage(c.type, c.body.data(), static_cast<int32_t>(c.body.size()) - 1);
        EXPECT_TRUE(c.unchanged()) << "type " << int(c.type);
        // The whole message does change it, so the check above can fail.
        OnNetMessage(c.type, c.body.data(), static_cast<int32_t>(c.body.size()));
        EXPECT_FALSE(c.unchanged()) << "type " << int(c.type);
        // The whole message has changed the App, so the starting state is built again. The values
        // set below are the ones that the checks for room settings, ping and file relay compare
        // with.
        ResetApp();
        FillFolderLists(GetApp());
        app.syncLevel = 1;
        app.timeLimit = 15;
        app.pingSentAt = MsClockNow() - 50;
        app.pilots.sets[1].texts[0][0] = 'q';
    }
}

TEST_F(NetMessageTest, UnusedAndUnknownTypesAreIgnored) {
    // The body is long and filled with ones, so a type that is wrongly taken for a known one has
    // something to record.
    const std::vector<uint8_t> body(64, 1);
    for (uint8_t type : {12, 20, 21, 255})
        OnNetMessage(type, body.data(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(GetApp().chatLog.Count(), 0);
    EXPECT_EQ(GetApp().lobby.joinResult, kJoinWaiting);
}

} // namespace
