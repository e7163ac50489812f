// The room's logins, refusals, player changes, hello bindings and leaves on a fake transport.
#include "fake_room.h"
#include "platform/os/text.h"

#include <gtest/gtest.h>

namespace {

using namespace roomtest;

std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

TEST(RoomLogin, RefusedByVersionOrFullRoom) {
    struct Case {
        int occupied;
        int32_t version;
        int32_t reason;
        const char* log;
    };
    // The middle case has a full room and a wrong version at once and must give the version as the
    // reason: the version is checked before the room for a free slot.
    const Case cases[] = {
        {0, 1027, kRefusedVersion, "バージョンが違いがログイン\r\n"},
        {10, 1027, kRefusedVersion, "バージョンが違いがログイン\r\n"},
        {10, kClientVersion, kRefusedRoomFull, "■■■ コネクトしたが、満員なのでキャンセルしました ■■■\r\n"},
    };
    for (const Case& c : cases) {
        FakeRoom r;
        for (int i = 0; i < c.occupied; ++i)
            ASSERT_EQ(r.Join(i, "p"), i);
        r.Clear();
        r.lobby.Accept(20);
        r.Lobby(20, kMsgLogin, LoginBody("late", 1, c.version));
        const auto frames = r.lobby.To(20);
        ASSERT_EQ(frames.size(), 1u);
        const auto refused = As<MsgLoginRefused>(frames[0]);
        EXPECT_EQ(refused.type, kMsgLoginRefused);
        EXPECT_EQ(ByValue(refused.connection), 20);
        EXPECT_EQ(ByValue(refused.reason), c.reason);
        EXPECT_TRUE(r.output.Logged(Cp(c.log)));
        EXPECT_EQ(r.room.OccupiedCount(), c.occupied);
        EXPECT_EQ(r.lobby.entries[20].playerId, -1);
    }
}

TEST(RoomLogin, NewPlayerGetsWelcomeSettingsAndEveryOccupiedSlotInOrder) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "alice"), 0);
    r.Clear();
    ASSERT_EQ(r.Join(1, "bob"), 1);
    const auto frames = r.lobby.To(1);
    // Welcome and settings, then slot by slot: alice's info, her first picture and her ten texts, bob's info.
    ASSERT_EQ(frames.size(), 2u + 1u + 1u + 10u + 1u);
    const auto welcome = As<MsgWelcome>(frames[0]);
    EXPECT_EQ(welcome.type, kMsgWelcome);
    EXPECT_STREQ(welcome.name, "bob");
    EXPECT_EQ(ByValue(welcome.slot), 1);
    EXPECT_EQ(frames[1][0], kMsgRoomSettingsNotice);
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(frames[2]).slot), 0);
    // No picture of alice's was uploaded, yet its relay is sent with length 0, so the newcomer
    // gets the same run of frames for her and the fixed indexes below hold.
    const auto picture = As<MsgVoiceDataRelayHeader>(frames[3]);
    EXPECT_EQ(picture.type, kMsgVoiceDataRelay);
    EXPECT_EQ(ByValue(picture.fileId), 100);
    EXPECT_EQ(ByValue(picture.length), 0);
    for (int t = 0; t < 10; ++t) {
        const auto text = As<MsgVoiceDataRelayHeader>(frames[4 + t]);
        EXPECT_EQ(ByValue(text.fileId), 200 + t);
        EXPECT_EQ(ByValue(text.length), 100);
        // Texts go out at their full 100 bytes whatever they hold; with the 9 bytes of the header
        // the frame has 109.
        EXPECT_EQ(frames[4 + t].size(), 109u);
    }
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(frames[14]).slot), 1);
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(frames[14]).team), 1);
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(frames[14]).state), kSlotHuman);
    // Alice hears of bob once.
    const auto toAlice = r.lobby.To(0);
    ASSERT_EQ(toAlice.size(), 1u);
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(toAlice[0]).slot), 1);
    EXPECT_TRUE(r.output.Logged(Cp("******bobがログイン*******\r\n")));
    EXPECT_NE(r.output.members.find(Cp("1:bob")), std::string::npos);
}

TEST(RoomLogin, NextLoginTakesTheLowestFreeSlot) {
    FakeRoom r;
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    r.Leave(2);
    // The first argument is the connection and the result the slot, and the two need not agree:
    // connection 10 fills the gap at slot 2, and with 0 to 5 taken again connection 11 gets slot
    // 6.
    EXPECT_EQ(r.Join(10, "q"), 2);
    EXPECT_EQ(r.Join(11, "q"), 6);
}

TEST(RoomLogin, SecondLoginOnTheSameConnectionIsIgnored) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "alice"), 0);
    r.Clear();
    r.Lobby(0, kMsgLogin, LoginBody("ghost"));
    EXPECT_EQ(r.room.OccupiedCount(), 1);
    EXPECT_STREQ(r.room.slots[0].name, "alice");
    EXPECT_TRUE(r.lobby.sent.empty());
}

TEST(RoomLogin, InterceptionForcesTeamZeroAndStageZero) {
    FakeRoom r;
    r.app->gameMode = kRuleInterception;
    ASSERT_EQ(r.Join(0, "a"), 0);
    ASSERT_EQ(r.Join(1, "b"), 1);
    EXPECT_EQ(r.room.slots[1].team, 0);
    r.Lobby(1, kMsgLoginInfo, LoginInfoBody(1, "b", 2, 5, kSlotHuman));
    EXPECT_EQ(r.room.slots[1].team, 0);
    RoomSettings s;
    s.stage = 3;
    s.time = 30;
    r.Lobby(0, kMsgRoomSettings, Body(MsgRoomSettings{kMsgRoomSettings, s}));
    // The stage is replaced by 0 while the time from the same message is taken, so the message is
    // corrected and not refused.
    EXPECT_EQ(ByValue(r.app->roomSettings.stage), 0);
    EXPECT_EQ(ByValue(r.app->roomSettings.time), 30);
}

TEST(RoomLoginInfo, ComputersJoinAndLeaveAndHumansAreRemoved) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "host"), 0);
    ASSERT_EQ(r.Join(1, "guest"), 1);
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(2, "cpu", 999, 4, kSlotComputer));
    EXPECT_EQ(r.room.slots[2].state, kSlotComputer);
    // A computer is ready from the moment it is entered, so it does not hold up a start. It has no
    // connection, hence online 0.
    EXPECT_EQ(r.room.slots[2].ready, 1);
    EXPECT_EQ(r.room.slots[2].online, 0);
    EXPECT_EQ(r.room.slots[2].robot, 999);
    EXPECT_EQ(r.room.ComputerCount(), 1);
    // Every online slot hears of the change.
    EXPECT_EQ(r.lobby.To(1, kMsgPlayerInfo).back()[0], kMsgPlayerInfo);
    EXPECT_EQ(ByValue(As<MsgPlayerInfo>(r.lobby.To(1, kMsgPlayerInfo).back()).state), kSlotComputer);

    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(2, "cpu", 999, 4, kSlotEmpty));
    EXPECT_EQ(r.room.slots[2].state, kSlotEmpty);

    r.Clear();
    // For a computer the empty state just frees the slot. For a human it also closes the lobby and
    // the game connection, and the other player gets a player-left message.
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(1, "guest", 1, 1, kSlotEmpty));
    EXPECT_EQ(r.room.slots[1].state, kSlotEmpty);
    EXPECT_EQ(r.lobby.entries[1].socket, -1);
    EXPECT_EQ(r.game.entries[1].socket, -1);
    ASSERT_EQ(r.lobby.To(0, kMsgPlayerLeft).size(), 1u);
    EXPECT_EQ(ByValue(As<MsgPlayerLeft>(r.lobby.To(0, kMsgPlayerLeft)[0]).slot), 1);
}

TEST(RoomLoginInfo, OnlySlotZeroMayChangeOtherSlots) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "host"), 0);
    ASSERT_EQ(r.Join(1, "guest"), 1);
    r.Lobby(1, kMsgLoginInfo, LoginInfoBody(0, "hijack", 1, 1, kSlotHuman));
    EXPECT_STREQ(r.room.slots[0].name, "host");
    r.Lobby(1, kMsgLoginInfo, LoginInfoBody(1, "guest2", 7, 3, kSlotHuman));
    EXPECT_STREQ(r.room.slots[1].name, "guest2");
    EXPECT_EQ(r.room.slots[1].robot, 7);
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(1, "renamed", 7, 3, kSlotHuman));
    EXPECT_STREQ(r.room.slots[1].name, "renamed");
    // Team 100 is accepted as a single value of its own: the loop below refuses its neighbours 99
    // and 101, and also 10, a negative number and the largest 32-bit one.
    r.Lobby(1, kMsgLoginInfo, LoginInfoBody(1, "spectator", 7, 100, kSlotHuman));
    EXPECT_EQ(r.room.slots[1].team, 100);
    // A team no client can index is never taken nor passed on.
    r.Clear();
    for (int32_t team : {10, 99, 101, -1, 0x7FFFFFFF}) {
        r.Lobby(1, kMsgLoginInfo, LoginInfoBody(1, "bad", 7, team, kSlotHuman));
        EXPECT_EQ(r.room.slots[1].team, 100) << team;
    }
    // The name was not changed to "bad", so a message with such a team is dropped whole rather
    // than stored without the team.
    EXPECT_STREQ(r.room.slots[1].name, "spectator");
    EXPECT_TRUE(r.lobby.sent.empty());
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(10, "x", 7, 3, kSlotComputer));
    // The refused teams leave no line in the room log; the single one comes from slot 10, one past
    // the last of ten.
    EXPECT_EQ(r.output.roomLog.size(), 1u);
    EXPECT_EQ(r.output.roomLog[0], Cp("不正なキャラID LOGIN情報"));
}

TEST(RoomSender, UnboundConnectionGivesTheBadIdReport) {
    FakeRoom r;
    r.lobby.Accept(5);
    r.Lobby(5, kMsgGameStart, Int32Body(1));
    EXPECT_TRUE(r.output.Logged(Cp("***** 不正なキャラIDですよ *****\r\n")));
    ASSERT_EQ(r.output.roomLog.size(), 1u);
    EXPECT_EQ(r.output.roomLog[0], Cp("不正なキャラID GameStart"));
    EXPECT_EQ(r.app->battleRunning, 0);
}

TEST(RoomSender, RepeatedBadMessagesLeaveABoundedNumberOfLogLines) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    const std::string badIdLine = Cp("***** 不正なキャラIDですよ *****\r\n");
    auto countLines = [&](const std::string& prefix) {
        int n = 0;
        for (const std::string& l : r.output.log)
            n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    };
    r.lobby.Accept(5);
    r.game.Accept(6);
    // Three different connections repeat one mistake each: an unbound lobby entry, a game entry
    // asking for a taken slot and a player logging in again. After 1000 rounds each kind has 8 log
    // lines, and the 8 in the room log are the bad ids alone.
    for (int i = 0; i < 1000; ++i) {
        r.Lobby(5, kMsgGameStart, Int32Body(1));
        r.Game(6, kMsgHello, Uint16Body(0)); // slot 0 already has its game connection
        r.Lobby(0, kMsgLogin, LoginBody("again"));
    }
    // Eight lines for each connection, whatever it repeats.
    const size_t perConnection = r.output.roomLog.size();
    EXPECT_EQ(perConnection, 8u);
    EXPECT_EQ(countLines(badIdLine), 8);
    EXPECT_EQ(countLines(Cp("Helloを無視しました")), 8);
    EXPECT_EQ(countLines(Cp("二重ログインを無視しました")), 8);
    // A new connection in the same entry is reported again, but however often clients reconnect the room log
    // file stops growing.
    r.lobby.CloseEntry(r.lobby.Entry(5));
    r.lobby.Accept(5);
    r.Lobby(5, kMsgGameStart, Int32Body(1));
    EXPECT_EQ(r.output.roomLog.size(), perConnection + 1);
    // Three messages per connection stay under the limit of 8, so that limit does not act here.
    // 5000 * 3 = 15000 reports would come through, and with the 9 lines from before 15009; at most
    // 10000 means a second limit on the whole log, at least 1000 that it is not reached too early.
    for (int i = 0; i < 5000; ++i) {
        r.lobby.CloseEntry(r.lobby.Entry(5));
        r.lobby.Accept(5);
        for (int j = 0; j < 3; ++j)
            r.Lobby(5, kMsgGameStart, Int32Body(1));
    }
    EXPECT_GE(r.output.roomLog.size(), 1000u);
    EXPECT_LE(r.output.roomLog.size(), 10000u);
    EXPECT_EQ(r.room.slots[0].state, kSlotHuman);
}

TEST(RoomSender, SettingsSnapshotsAndHostSyncOnlyFromLoggedInPlayers) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    // The start marks slot 0 as in battle. Setting battleRunning back by hand does not touch that
    // mark, so the room is waiting for settings while slot 0 still counts as in battle.
    r.Ready(0);
    ASSERT_EQ(r.app->battleRunning, 1);
    r.app->battleRunning = 0; // settings are taken only while waiting
    r.lobby.Accept(9);
    r.Clear();
    RoomSettings s;
    s.time = 45;
    r.Lobby(9, kMsgRoomSettings, Body(MsgRoomSettings{kMsgRoomSettings, s}));
    r.Lobby(9, kMsgRobotSnapshot, std::vector<uint8_t>(kRobotSnapshotBlockSize, 7));
    r.Lobby(9, kMsgHostSync, std::vector<uint8_t>(kHostSyncBlockSize, 7));
    EXPECT_EQ(ByValue(r.app->roomSettings.time), 15);
    EXPECT_TRUE(r.lobby.sent.empty());
    r.Lobby(0, kMsgRobotSnapshot, std::vector<uint8_t>(kRobotSnapshotBlockSize, 7));
    r.Lobby(0, kMsgHostSync, std::vector<uint8_t>(kHostSyncBlockSize, 8));
    ASSERT_EQ(r.lobby.To(0).size(), 2u);
    EXPECT_EQ(r.lobby.To(0)[0].size(), 20012u);
    EXPECT_EQ(r.lobby.To(0)[0][0], kMsgRobotSnapshotRelay);
    EXPECT_EQ(r.lobby.To(0)[1].size(), 169u);
    // Index 168 is the last byte of 169, and 8 is the fill of the block, so the data reached the
    // end of the frame.
    EXPECT_EQ(r.lobby.To(0)[1][168], 8);
}

TEST(RoomSender, ShortMessagesChangeNothing) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.Clear();
    // One byte is less than these types carry, so the handler has to notice the length before it
    // reads a field.
    const int lobbyTypes[] = {0, 1, 2, 3, 4, 6, 14, 15, 17};
    for (int type : lobbyTypes)
        r.Lobby(0, type, {1});
    const int gameTypes[] = {9, 12, 13, 16};
    for (int type : gameTypes)
        r.Game(0, type, {1});
    EXPECT_TRUE(r.lobby.sent.empty());
    EXPECT_TRUE(r.game.sent.empty());
    EXPECT_EQ(r.room.OccupiedCount(), 1);
}

TEST(RoomHello, BindsOnlyAFreeHumanSlotFromTheSameHost) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a", 1), 0);
    // The second player is logged in by hand, because Join would also open the game connection
    // that the cases below need to be missing. It comes from host 2, the first from host 1.
    r.lobby.Accept(1, 2);
    r.Lobby(1, kMsgLogin, LoginBody("b"));
    ASSERT_EQ(r.lobby.entries[1].playerId, 1);
    struct Case {
        int entry;
        int host;
        uint16_t slot;
        const char* why;
    };
    const Case ignored[] = {
        {5, 1, 0, "slot 0 already has its game connection"},
        {6, 1, 1, "slot 1's player comes from another host"},
        {7, 1, 3, "slot 3 holds nobody"},
        {8, 1, 0xFFFF, "no such slot"},
    };
    for (const Case& c : ignored) {
        r.game.Accept(c.entry, c.host);
        r.Game(c.entry, kMsgHello, Uint16Body(c.slot));
        EXPECT_EQ(r.game.entries[c.entry].playerId, -1) << c.why;
    }
    EXPECT_EQ(r.room.slots[0].gameConnection, 0);
    EXPECT_EQ(r.room.slots[1].gameConnection, -1);
    // The bound connection cannot move to another slot either.
    r.Game(0, kMsgHello, Uint16Body(1));
    EXPECT_EQ(r.room.slots[1].gameConnection, -1);
    // Same slot, but now from host 2 like its lobby connection, and the hello that failed from
    // host 1 binds.
    r.game.Accept(9, 2);
    r.Game(9, kMsgHello, Uint16Body(1));
    EXPECT_EQ(r.room.slots[1].gameConnection, 9);
}

TEST(RoomHello, GameConnectionCloseUnbindsAndAllowsANewHello) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    // Closing takes two steps: the entry is closed, then the room is told so that it takes the
    // connection out of the slot, which makes the slot free for entry 3's hello.
    r.game.CloseEntry(r.game.Entry(0));
    r.room.GameConnectionClosed(r.game.Entry(0));
    EXPECT_EQ(r.room.slots[0].gameConnection, -1);
    r.game.Accept(3);
    r.Game(3, kMsgHello, Uint16Body(0));
    EXPECT_EQ(r.room.slots[0].gameConnection, 3);
}

TEST(RoomLeave, LeaveDuringBattleTellsEveryOtherPlayerTheLastFrameAndClosesTheGameConnection) {
    FakeRoom r;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    for (int i = 0; i < 3; ++i)
        r.Ready(i);
    ASSERT_EQ(r.app->battleRunning, 1);
    r.Game(1, kMsgKeyData, KeyDataBody(77, 0x8003));
    r.Clear();
    r.Leave(1);
    for (int e : {0, 2}) {
        const auto left = r.lobby.To(e, kMsgPlayerLeft);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(ByValue(As<MsgPlayerLeft>(left[0]).slot), 1);
        EXPECT_EQ(ByValue(As<MsgPlayerLeft>(left[0]).lastFrame), 77);
    }
    EXPECT_EQ(r.game.entries[1].socket, -1);
    EXPECT_EQ(r.room.slots[1].state, kSlotEmpty);
    // Two players are still in the battle, so one leaving does not end it; it ends when the last
    // of them has left further down.
    EXPECT_EQ(r.app->battleRunning, 1);
    EXPECT_TRUE(r.output.Logged(Cp("//////pが切断[メンバー]///////\r\n")));
    // Whatever was still queued on the closed game connection is not taken as the player's.
    r.game.entries[1].socket = 101;
    // The entry was given a socket again by hand, as leaving had set it to -1; otherwise the frame
    // might be dropped for the closed connection and the test would show nothing about the
    // binding.
    r.Game(1, kMsgKeyData, KeyDataBody(78, 1));
    EXPECT_TRUE(r.game.To(0, kMsgKeyDataRelay).empty());
    r.Leave(0);
    r.Leave(2);
    EXPECT_EQ(r.app->battleRunning, 0);
    EXPECT_TRUE(r.output.Logged(Cp("===========戦闘終了========\r\n")));
}

TEST(RoomLeave, AConnectionWhoseSlotWentToAnotherLeavesWithoutRemovingTheNewHolder) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "first"), 0);
    r.Leave(0);
    // The lowest free slot is 0 again, so the second player on connection 1 holds the slot that
    // connection 0 had.
    ASSERT_EQ(r.Join(1, "second"), 0);
    // Entry 0 still names slot 0 when its connection's end is handled once more.
    r.lobby.entries[0].playerId = 0;
    r.Clear();
    r.room.HandleDisconnect(r.lobby.Entry(0));
    EXPECT_EQ(r.room.slots[0].state, kSlotHuman);
    EXPECT_STREQ(r.room.slots[0].name, "second");
    // The slot names connection 1 and not 0. This is how an outdated entry can be told from the
    // slot's present holder, so both of the holder's connections stay open.
    EXPECT_EQ(r.room.slots[0].lobbyConnection, 1);
    EXPECT_EQ(r.room.slots[0].gameConnection, 1);
    EXPECT_EQ(r.game.entries[1].socket, 101);
    EXPECT_TRUE(r.lobby.To(1, kMsgPlayerLeft).empty());
    EXPECT_TRUE(r.output.Logged(Cp("\\\\\\ クライアントが切断[非メンバー] ID=0 \\\\\\ \r\n")));
}

TEST(RoomIdentify, LoginsHellosAndProbesMarkTheirConnections) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.lobby.Accept(1);
    r.Lobby(1, kMsgLogin, LoginBody("old", 3, kClientVersion - 1));
    r.lobby.Accept(2);
    r.Lobby(2, kMsgGameStart, Int32Body(1));
    r.game.Accept(3);
    r.Game(3, kMsgHello, Uint16Body(5)); // nobody in slot 5
    r.game.Accept(4);
    // A room info request marks its connection as identified but not as a player; a ping, sent by
    // entry 5, does neither.
    r.Game(4, kMsgRoomInfoRequest, {0});
    r.game.Accept(5);
    r.Game(5, kMsgPing, {0});
    struct Case {
        ClientEntry* entry;
        int flags;
        const char* what;
    };
    const Case cases[] = {
        {r.lobby.Entry(0), kEntryIdentified | kEntryPlayer, "login"},
        {r.game.Entry(0), kEntryIdentified | kEntryPlayer, "hello"},
        {r.lobby.Entry(1), 0, "refused login"},
        {r.lobby.Entry(2), 0, "message before a login"},
        {r.game.Entry(3), 0, "ignored hello"},
        {r.game.Entry(4), kEntryIdentified, "room probe"},
        {r.game.Entry(5), 0, "ping"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry->flags & (kEntryIdentified | kEntryPlayer), c.flags) << c.what;
}

TEST(RoomLeave, UnboundConnectionLogsANonMember) {
    FakeRoom r;
    r.lobby.Accept(12);
    r.Leave(12);
    // Each group of six backslashes in the literal is three in the text. The ID is the number of
    // the connection, as there is no slot to name.
    EXPECT_TRUE(r.output.Logged(Cp("\\\\\\ クライアントが切断[非メンバー] ID=12 \\\\\\ \r\n")));
}

} // namespace
