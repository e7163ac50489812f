// The room's battles on a fake transport: readiness and the start, file distribution, key data, relays, chat,
// uploads and the end of a battle.
#include "fake_room.h"
#include "platform/os/text.h"

#include <gtest/gtest.h>

namespace {

using namespace roomtest;

// The room's log texts are in CP932, so a Japanese literal has to pass through here before it is
// compared; ASCII text can be used directly.
std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

std::vector<uint8_t> Bytes(int n, uint8_t fill) {
    return std::vector<uint8_t>(n, fill);
}

TEST(RoomBattle, OnlyHumanWithTwoComputersStartsAtOnce) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "host"), 0);
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(1, "cpu1", 1, 1, kSlotComputer));
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(2, "cpu2", 2, 2, kSlotComputer));
    r.Clear();
    // The seed comes from the clock, so a fixed time makes it predictable. The value has its top
    // bit set and so also shows that all 32 bits reach the message.
    r.output.now = 0xCAFEBABE;
    r.Ready(0);
    EXPECT_EQ(r.app->battleRunning, 1);
    const auto begin = r.lobby.To(0, kMsgBattleBegin);
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(ByValue(As<MsgBattleBegin>(begin[0]).seed), 0xCAFEBABEu);
    EXPECT_EQ(r.room.slots[0].inBattle, 1);
    // The start uses up the readiness: the flag is back at 0 while inBattle is 1, so it does not
    // carry over to a later battle.
    EXPECT_EQ(r.room.slots[0].ready, 0);
    EXPECT_EQ(r.room.slots[1].inBattle, 0);
    EXPECT_TRUE(r.output.Logged(Cp("=========== 戦闘開始！ ========\r\n")));
    EXPECT_TRUE(r.output.Logged(Cp("_/_/_/_/データ送信！_/_/_/_/\r\n")));
}

TEST(RoomBattle, WaitsForEveryOccupiedSlotAndGivesEveryHumanTheSameSeed) {
    FakeRoom r;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    r.Clear();
    r.Ready(0);
    // Every online player sees the readiness change.
    for (int e = 0; e < 3; ++e) {
        const auto info = r.lobby.To(e, kMsgPlayerInfo);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(ByValue(As<MsgPlayerInfo>(info[0]).slot), 0);
        EXPECT_EQ(As<MsgPlayerInfo>(info[0]).ready, 1);
    }
    r.Ready(1);
    r.Ready(1, 0);
    EXPECT_EQ(As<MsgPlayerInfo>(r.lobby.To(2, kMsgPlayerInfo).back()).ready, 0);
    r.Ready(2);
    EXPECT_EQ(r.app->battleRunning, 0);
    EXPECT_EQ(r.lobby.CountOfType(kMsgBattleBegin), 0);
    r.output.now = 4242;
    // The last missing readiness starts the battle inside this call, with the clock already at
    // 4242; each of the three connections must get exactly one begin message with that seed.
    r.Ready(1);
    ASSERT_EQ(r.app->battleRunning, 1);
    for (int e = 0; e < 3; ++e) {
        ASSERT_EQ(r.lobby.To(e, kMsgBattleBegin).size(), 1u);
        EXPECT_EQ(ByValue(As<MsgBattleBegin>(r.lobby.To(e, kMsgBattleBegin)[0]).seed), 4242u);
    }
    // Readiness is not taken while the battle runs.
    r.Clear();
    r.Ready(0);
    EXPECT_TRUE(r.lobby.sent.empty());
}

TEST(RoomBattle, DistributesFilesByTheVoiceSetting) {
    struct Case {
        uint8_t voice;
        int perSource; // relays each receiver gets of each source
    };
    // Each human uploads voices 0 to 12 and pictures 100 and 101.
    const Case cases[] = {{0, 0}, {1, 9 + 2}, {2, 13 + 2}};
    // Fifteen files go up per human. Setting 0 passes on none, 1 passes on voices 0 to 8 and both
    // pictures, which makes 11, and 2 passes on all 15. A new room for each case keeps the uploads
    // and the running battle of the last one out of the count.
    for (const Case& c : cases) {
        FakeRoom r;
        r.app->roomSettings.voice = c.voice;
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(r.Join(i, "p"), i);
            for (int v = 0; v < 13; ++v)
                r.Lobby(i, kMsgVoiceData, UploadBody(v, 3, Bytes(3, uint8_t(v))));
            r.Lobby(i, kMsgVoiceData, UploadBody(100, 2, Bytes(2, 1)));
            r.Lobby(i, kMsgVoiceData, UploadBody(101, 2, Bytes(2, 1)));
        }
        // Picture 100 is relayed as soon as it is uploaded. Without this Clear those relays would
        // be counted together with the ones sent at the start.
        r.Clear();
        r.Ready(0);
        r.Ready(1);
        ASSERT_EQ(r.app->battleRunning, 1);
        for (int e = 0; e < 2; ++e) {
            const auto files = r.lobby.To(e, kMsgVoiceDataRelay);
            // A receiver gets its own files back as well as the other player's: with setting 1
            // that is 2 * 11 = 22 relays, of which 11 come from the other slot.
            ASSERT_EQ(int(files.size()), 2 * c.perSource) << "voice " << int(c.voice);
            int fromOther = 0;
            for (const auto& f : files) {
                const auto h = As<MsgVoiceDataRelayHeader>(f);
                fromOther += h.slot != e;
                if (c.voice == 1) {
                    EXPECT_TRUE(h.fileId < 9 || h.fileId == 100 || h.fileId == 101) << h.fileId;
                }
            }
            EXPECT_EQ(fromOther, c.perSource);
        }
    }
}

TEST(RoomBattle, SettingsDuringABattleChangeNothingAndAreNotEchoed) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.Ready(0);
    r.Clear();
    RoomSettings s;
    s.syncLevel = 3;
    r.Lobby(0, kMsgRoomSettings, Body(MsgRoomSettings{kMsgRoomSettings, s}));
    EXPECT_EQ(ByValue(r.app->roomSettings.syncLevel), 1);
    EXPECT_TRUE(r.lobby.sent.empty());
}

TEST(RoomBattle, SettingsWhileWaitingReachEveryOnlineSlot) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    ASSERT_EQ(r.Join(1, "b"), 1);
    r.Clear();
    RoomSettings s;
    s.syncLevel = 3;
    s.hpRate = 2.5f;
    // Slot 1 sends the settings, so the right to change them is not tied to slot 0, and the sender
    // gets the notice like the other player.
    r.Lobby(1, kMsgRoomSettings, Body(MsgRoomSettings{kMsgRoomSettings, s}));
    for (int e = 0; e < 2; ++e) {
        const auto notice = r.lobby.To(e, kMsgRoomSettingsNotice);
        ASSERT_EQ(notice.size(), 1u);
        EXPECT_EQ(ByValue(As<MsgRoomSettingsNotice>(notice[0]).settings.syncLevel), 3);
        EXPECT_EQ(ByValue(As<MsgRoomSettingsNotice>(notice[0]).settings.hpRate), 2.5f);
    }
}

TEST(RoomBattle, KeyDataOutsideABattleIsNeitherRelayedNorKept) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    r.Clear();
    r.Game(0, kMsgKeyData, KeyDataBody(50, 1));
    EXPECT_TRUE(r.game.sent.empty());
    EXPECT_EQ(r.room.slots[0].lastInputFrame, 0);
}

TEST(RoomBattle, KeyDataReachesEveryPlayerInBattleTheSenderLast) {
    FakeRoom r;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    for (int i = 0; i < 3; ++i)
        r.Ready(i);
    ASSERT_EQ(r.Join(3, "late"), 3); // joins during the battle: not in it
    r.Clear();
    r.output.now = 999;
    r.Game(1, kMsgKeyData, KeyDataBody(120, 0x8003, 9, 3));
    for (int e = 0; e < 3; ++e) {
        const auto relays = r.game.To(e);
        ASSERT_EQ(relays.size(), 1u);
        // Type, sender's slot, the frame number 120 low byte first, the value 0x8003 as 03 80,
        // then the last two bytes 9 and 3 unchanged.
        const std::vector<uint8_t> expected = {kMsgKeyDataRelay, 1, 120, 0, 0, 0, 0x03, 0x80, 9, 3};
        EXPECT_EQ(relays[0], expected);
    }
    EXPECT_TRUE(r.game.To(3).empty());
    // The others in slot order from the sender on, the sender's own copy after theirs.
    std::vector<int> order;
    // To(e) shows one receiver at a time; the order between receivers can be read from the common
    // list of sent frames.
    for (const SentFrame& f : r.game.sent)
        order.push_back(f.entry);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(r.room.slots[1].lastInputFrame, 120);
    EXPECT_EQ(r.room.slots[1].lastInputTime, 999u);
    // The late joiner's key data is taken from its own game connection only.
    r.Clear();
    r.game.Accept(30);
    // Entry 30 was accepted but sent no hello, so it belongs to no slot and its frame ends as a
    // report in the room log.
    r.Game(30, kMsgKeyData, KeyDataBody(1, 1));
    EXPECT_TRUE(r.game.sent.empty());
    EXPECT_EQ(r.output.roomLog.back(), Cp("不正なキャラID KeyData"));
}

TEST(RoomBattle, GameEndOfTheLastHumanEndsTheBattleAndTellsEveryone) {
    FakeRoom r;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    r.Ready(0);
    r.Ready(1);
    r.Game(0, kMsgKeyData, KeyDataBody(600, 0));
    r.Clear();
    r.Lobby(0, kMsgGameEnd, {0});
    // One of two humans is still playing, so the battle goes on; the other player is told frame
    // 600, the last one slot 0 sent key data for.
    EXPECT_EQ(r.app->battleRunning, 1);
    ASSERT_EQ(r.lobby.To(1, kMsgGameEndRelay).size(), 1u);
    EXPECT_EQ(ByValue(As<MsgGameEndRelay>(r.lobby.To(1, kMsgGameEndRelay)[0]).lastFrame), 600);
    r.Lobby(1, kMsgGameEnd, {0});
    EXPECT_EQ(r.app->battleRunning, 0);
    // This line has a space before the closing row of signs. The end caused by players leaving is
    // logged without it, so the two texts are not interchangeable.
    EXPECT_TRUE(r.output.Logged(Cp("===========戦闘終了 ========\r\n")));
    EXPECT_EQ(r.lobby.To(0, kMsgGameEndRelay).size(), 2u);
}

TEST(RoomBattle, BattleStartSyncEndAndVoiceLinesReachPlayersInBattle) {
    FakeRoom r;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    r.Lobby(2, kMsgLoginInfo, LoginInfoBody(2, "p", 1, 0, kSlotHuman)); // slot 2 joins team 0
    for (int i = 0; i < 3; ++i)
        r.Ready(i);
    r.Clear();
    r.Lobby(0, kMsgBattleStart, {0});
    r.Lobby(0, kMsgSyncEnd, {0});
    r.Lobby(0, kMsgVoicePlay, Body(MsgVoicePlay{kMsgVoicePlay, 4, kChatTeam}));
    r.Lobby(0, kMsgVoicePlay, Body(MsgVoicePlay{kMsgVoicePlay, 5, 7}));
    r.Lobby(0, kMsgVoicePlay, Body(MsgVoicePlay{kMsgVoicePlay, 10, kChatAll})); // no such line
    r.Lobby(0, kMsgVoicePlay, Body(MsgVoicePlay{kMsgVoicePlay, 0xFFFF, kChatAll}));
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(r.lobby.To(e, kMsgBattleStartRelay).size(), 1u);
        EXPECT_EQ(r.lobby.To(e, kMsgSyncEndRelay).size(), 1u);
    }
    // Four voice messages were sent and one relay arrives, so the odd kind and the two line
    // numbers out of range were dropped.
    EXPECT_EQ(r.lobby.To(0, kMsgVoicePlayRelay).size(), 1u);
    EXPECT_EQ(r.lobby.To(1, kMsgVoicePlayRelay).size(), 0u);
    EXPECT_EQ(r.lobby.To(2, kMsgVoicePlayRelay).size(), 1u);
    EXPECT_EQ(ByValue(As<MsgVoicePlayRelay>(r.lobby.To(2, kMsgVoicePlayRelay)[0]).line), 4);
}

TEST(RoomUpload, StoresRelaysAndChecksTheAnnouncedLength) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    ASSERT_EQ(r.Join(1, "b"), 1);
    r.Clear();
    // A text of 150 bytes without a NUL: kept as 99 bytes, relayed as it came.
    r.Lobby(1, kMsgVoiceData, UploadBody(203, 150, Bytes(150, 'x')));
    // Id 203 lands in texts[3]. The 99 bytes leave room for a closing NUL in a text of 100 bytes,
    // while the relay below still announces 150.
    EXPECT_EQ(std::string(r.room.slots[1].texts[3]), std::string(99, 'x'));
    ASSERT_EQ(r.lobby.To(0, kMsgVoiceDataRelay).size(), 1u);
    EXPECT_EQ(ByValue(As<MsgVoiceDataRelayHeader>(r.lobby.To(0, kMsgVoiceDataRelay)[0]).length), 150);
    // Two uploads of table 305 keep the second.
    r.Lobby(1, kMsgVoiceData, UploadBody(305, 4, Bytes(4, 1)));
    r.Lobby(1, kMsgVoiceData, UploadBody(305, 2, Bytes(2, 2)));
    // Table ids count from 300, so 305 is index 5; the shorter second upload replaces the four
    // bytes completely instead of writing over their beginning.
    EXPECT_EQ(r.room.slots[1].animationTables[5], Bytes(2, 2));
    // Only picture 100 goes out at once; voices wait.
    r.Clear();
    r.Lobby(1, kMsgVoiceData, UploadBody(100, 5, Bytes(5, 3)));
    r.Lobby(1, kMsgVoiceData, UploadBody(101, 5, Bytes(5, 3)));
    r.Lobby(1, kMsgVoiceData, UploadBody(7, 5, Bytes(5, 3)));
    EXPECT_EQ(r.lobby.To(0).size(), 1u);
    EXPECT_EQ(r.lobby.To(1).size(), 1u);
    EXPECT_EQ(r.room.slots[1].voices[7], Bytes(5, 3));
    // Bad lengths and unknown ids are dropped.
    r.Clear();
    // The four refused uploads: a negative length, five bytes announced with four present, an id
    // between the pictures and the texts, and 210, one past the ten texts 200 to 209.
    r.Lobby(1, kMsgVoiceData, UploadBody(8, -1, Bytes(4, 4)));
    r.Lobby(1, kMsgVoiceData, UploadBody(8, 5, Bytes(4, 4)));
    r.Lobby(1, kMsgVoiceData, UploadBody(150, 4, Bytes(4, 4)));
    r.Lobby(1, kMsgVoiceData, UploadBody(210, 4, Bytes(4, 4)));
    EXPECT_TRUE(r.room.slots[1].voices[8].empty());
    EXPECT_TRUE(r.lobby.sent.empty());
    // Upload of an empty file is fine.
    r.Lobby(1, kMsgVoiceData, UploadBody(9, 0, {}));
    EXPECT_TRUE(r.room.slots[1].voices[9].empty());
}

TEST(RoomUpload, TextUploadsAreCutOnACharacterBoundary) {
    FakeRoom r;
    ASSERT_EQ(r.Join(0, "a"), 0);
    // 98 single bytes and a two-byte character make 100. A plain cut at 99 would keep the lead
    // byte 0x82 without its second half, so the whole character has to go and 98 bytes stay.
    std::vector<uint8_t> text(98, 'a');
    text.push_back(0x82); // a two-byte character across the 99-byte bound
    text.push_back(0xA0);
    r.Lobby(0, kMsgVoiceData, UploadBody(200, int32_t(text.size()), text));
    EXPECT_EQ(std::string(r.room.slots[0].texts[0]), std::string(98, 'a'));
}

TEST(RoomChat, RelaysBoundedTextFromTheSpeakersOwnSlotOnly) {
    FakeRoom r;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    r.Clear();
    r.Game(1, kMsgChat, ChatBody(1, kChatAll, std::string(120, 'y')));
    for (int e = 0; e < 3; ++e) {
        const auto chat = r.game.To(e, kMsgChatRelay);
        ASSERT_EQ(chat.size(), 1u);
        const auto relay = As<MsgChatRelay>(chat[0]);
        EXPECT_EQ(ByValue(relay.slot), 1);
        EXPECT_EQ(relay.kind, kChatAll);
        EXPECT_EQ(relay.length, 99);
        EXPECT_EQ(std::string(relay.text), std::string(99, 'y'));
        EXPECT_EQ(chat[0].size(), 105u);
    }
    EXPECT_TRUE(r.output.Logged(Cp("チャット：[p]「") + std::string(99, 'y') + Cp("」\r\n")));
    r.Clear();
    // The slot in the body must be the one the connection is bound to. Connection 1 speaking as
    // slot 0, a kind that is neither all nor team and a connection without a hello all stay
    // without a relay.
    r.Game(1, kMsgChat, ChatBody(0, kChatAll, "as slot 0"));
    r.Game(1, kMsgChat, ChatBody(1, 5, "odd kind"));
    EXPECT_TRUE(r.game.sent.empty());
    r.game.Accept(20);
    r.Game(20, kMsgChat, ChatBody(2, kChatAll, "unbound"));
    EXPECT_TRUE(r.game.sent.empty());
    r.Game(1, kMsgChat, ChatBody(12, kChatAll, "bad"));
    EXPECT_EQ(r.output.roomLog.back(), Cp("不正なキャラID Chat"));
}

TEST(RoomChat, TeamChatReachesOnlyTheTeamInBattle) {
    FakeRoom r;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(r.Join(i, "p"), i);
    r.Lobby(2, kMsgLoginInfo, LoginInfoBody(2, "p", 1, 0, kSlotHuman));
    for (int i = 0; i < 3; ++i)
        r.Ready(i);
    r.Clear();
    r.Game(0, kMsgChat, ChatBody(0, kChatTeam, "team"));
    EXPECT_EQ(r.game.To(0, kMsgChatRelay).size(), 1u);
    EXPECT_EQ(r.game.To(1, kMsgChatRelay).size(), 0u);
    EXPECT_EQ(r.game.To(2, kMsgChatRelay).size(), 1u);
    EXPECT_TRUE(r.output.Logged(Cp("チームチャット：[p]「team」\r\n")));
}

TEST(RoomGame, PingRoomInfoAndFps) {
    FakeRoom r;
    r.app->roomNumber = 3;
    r.app->gameMode = 1;
    std::snprintf(r.app->roomMessage, sizeof r.app->roomMessage, "welcome");
    ASSERT_EQ(r.Join(0, "zero"), 0);
    r.Lobby(0, kMsgLoginInfo, LoginInfoBody(3, "three", 1, 3, kSlotComputer));
    r.Clear();
    // Entry 25 neither logs in nor says hello; a ping and a room info request are answered all the
    // same.
    r.game.Accept(25);
    r.Game(25, kMsgPing, {0});
    r.Game(25, kMsgRoomInfoRequest, {0});
    const auto frames = r.game.To(25);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (std::vector<uint8_t>{kMsgPingReply, 0}));
    ASSERT_EQ(frames[1].size(), 454u);
    const auto info = As<MsgRoomInfo>(frames[1]);
    EXPECT_EQ(info.roomNumber, 3);
    EXPECT_EQ(info.gameMode, 1);
    EXPECT_EQ(info.humans, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&frames[1][4])), "zero");
    // Names lie 25 bytes apart from offset 4 on: slot 3 starts at 4 + 3 * 25 = 79. Offset 29 is
    // the start of slot 1, whose 0 is the empty name of a free slot.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&frames[1][79])), "three");
    EXPECT_EQ(frames[1][29], 0);
    EXPECT_STREQ(info.message, "welcome");
    r.Game(0, kMsgFps, Body(MsgFps{kMsgFps, 58, 31}));
    const auto fps = r.game.To(0, kMsgFpsRelay);
    ASSERT_EQ(fps.size(), 1u);
    EXPECT_EQ(fps[0], (std::vector<uint8_t>{kMsgFpsRelay, 0, 0, 58, 31, 0}));
}

TEST(RoomCommand, TimeOutCharaDropsAPlayerInBattleOnly) {
    struct Case {
        const char* text;
        bool dropped;
    };
    const Case cases[] = {
        {"TimeOutChara 1", true},  {"TimeOutChara 2", false}, // slot 2 is not in battle
        {"TimeOutChara x", false}, {"TimeOutChara", false},   {"TimeOutChara 11", false}, {"Other 1", false},
    };
    for (const Case& c : cases) {
        FakeRoom r;
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(r.Join(i, "p"), i);
        // Slots 0 and 1 start the battle before slot 2 joins, which leaves slot 2 a present human
        // who is not in it.
        r.Ready(0);
        r.Ready(1);
        ASSERT_EQ(r.Join(2, "late"), 2);
        MsgCommand m = {};
        std::snprintf(m.text, sizeof m.text, "%s", c.text);
        r.Lobby(0, kMsgCommand, Body(m));
        // Comparing with c.dropped checks both directions: the slot is emptied for the first
        // command and must stay taken for the other five.
        EXPECT_EQ(r.room.slots[1].state == kSlotEmpty, c.dropped) << c.text;
        EXPECT_EQ(r.lobby.entries[1].socket == -1, c.dropped) << c.text;
        EXPECT_EQ(r.room.slots[2].state, kSlotHuman) << c.text;
    }
}

} // namespace
