// The real server program with test bots over loopback: probes, logins, a whole battle, a player lost in
// the middle of one, the operator's lines, and hostile frames from a raw socket.
#include "protocol/control_input.h"
#include "protocol/input_bits.h"
#include "client/frontend/online/client_messages.h"
#include "net/net_test_util.h"
#include "own_network.h"
#include "platform/os/text.h"
#include "server/server_messages.h"
#include "server/socket_client.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using bot::Bot;
using bot::ServerEvent;
using bot::ServerProcess;

constexpr int kShortWaitMs = 300; // how long "nothing arrives" is watched
constexpr int kBattleFrames = 600;

std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

// Logs n bots into the room; each sees every other's player info.
std::vector<std::unique_ptr<Bot>> JoinBots(int room, int n) {
    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < n; ++i) {
        auto b = std::make_unique<Bot>("bot" + std::to_string(i));
        EXPECT_TRUE(b->Connect(room)) << i;
        EXPECT_TRUE(b->Login(i)) << i;
        bots.push_back(std::move(b));
    }
    return bots;
}

// Every bot ready; true when every bot got the battle begin.
bool StartBattle(std::vector<std::unique_ptr<Bot>>& bots) {
    for (size_t i = 0; i + 1 < bots.size(); ++i)
        bots[i]->SendReady();
    bool all = bots.back()->Ready();
    for (size_t i = 0; i + 1 < bots.size(); ++i) {
        ServerEvent e;
        all = bots[i]->WaitType(kMsgBattleBegin, &e) && all;
        bots[i]->seed = e.seed;
    }
    return all;
}

// The input a bot sends for a frame, so the relay's bits show who sent which frame.
ControlInput InputFor(int slot, int frame) {
    ControlInput in;
    in.direction = static_cast<uint8_t>(1 + (frame + slot) % 9);
    in.buttons[(frame / 9 + slot) % kControlButtonCount] = 1;
    return in;
}

TEST(RoomE2E, OnlyTheChosenRoomAnswersAProbeWithItsMessage) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(2, 1, "probe me")) << server.Output();
    for (int room = 0; room < 5; ++room) {
        Bot probe("probe");
        const bool connected = probe.ConnectGame(room);
        if (room != 2 && e2e::InsideOwnNetwork()) {
            EXPECT_FALSE(connected) << room;
            continue;
        }
        if (room != 2)
            continue;
        ASSERT_TRUE(connected);
        probe.RoomInfoRequest();
        ServerEvent info;
        ASSERT_TRUE(probe.WaitType(kMsgRoomInfo, &info));
        EXPECT_EQ(info.roomNumber, 2);
        EXPECT_EQ(info.gameMode, 1);
        EXPECT_EQ(info.humans, 0);
        EXPECT_EQ(info.message, "probe me");
    }
    // Stopped by its close signal, it ends cleanly: nothing crashed it.
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(RoomE2E, ThreeBotsLogInToTheFirstSlotsAndSeeEachOther) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 0, "three")) << server.Output();
    auto bots = JoinBots(0, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bots[i]->slot, i);
        std::vector<ServerEvent> infos;
        // Own and earlier slots at the login, later slots as they join.
        ASSERT_TRUE(bots[i]->TakeCount(kMsgPlayerInfo, 3, &infos)) << i;
        std::vector<int> seen;
        for (const ServerEvent& e : infos) {
            seen.push_back(e.slot);
            EXPECT_EQ(e.name, "bot" + std::to_string(e.slot));
            EXPECT_EQ(e.state, 1);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << i;
    }
    Bot probe("probe");
    ASSERT_TRUE(probe.ConnectGame(0));
    probe.RoomInfoRequest();
    ServerEvent info;
    ASSERT_TRUE(probe.WaitType(kMsgRoomInfo, &info));
    EXPECT_EQ(info.humans, 3);
    EXPECT_EQ(info.names[1], "bot1");
    EXPECT_TRUE(server.WaitOutput("******bot2がログイン*******"));
    // Stopped by its close signal, it ends cleanly: nothing crashed it.
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(RoomE2E, AWholeBattleFromUploadsToTheRoomAgain) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(1, 0, "battle")) << server.Output();
    auto bots = JoinBots(1, 3);
    RoomSettings settings;
    settings.voice = 2;
    settings.syncLevel = 1;
    ASSERT_TRUE(bots[0]->SetUp(settings));
    for (int i = 0; i < 3; ++i) {
        Bot& b = *bots[i];
        ASSERT_TRUE(b.Upload(100, nettest::Pattern(300 + i, 100 + i)));
        ASSERT_TRUE(b.Upload(101, nettest::Pattern(40, 200 + i)));
        ASSERT_TRUE(b.Upload(200, std::vector<uint8_t>{'h', 'i', uint8_t('0' + i), 0}));
        for (int v = 0; v < 3; ++v)
            ASSERT_TRUE(b.Upload(v, nettest::Pattern(1000 + v, 10 * i + v)));
    }
    // Every file relayed so far, counted out so that a late one is never taken for a battle's file: picture 100
    // and text 200 of the two others (a bot's own echoes were taken by its uploads), and for bot i at its login
    // picture 100 and the ten texts of each earlier player.
    for (int i = 0; i < 3; ++i) {
        std::vector<ServerEvent> early;
        ASSERT_TRUE(bots[i]->TakeCount(kMsgVoiceDataRelay, 4 + 11 * i, &early)) << i;
        EXPECT_EQ(early.size(), size_t(4 + 11 * i)) << i;
        bots[i]->TakeAll(kMsgRoomSettingsNotice);
    }
    ASSERT_TRUE(StartBattle(bots));
    for (auto& b : bots)
        EXPECT_EQ(b->seed, bots[0]->seed);

    // Voices 0 to 2 and pictures 100 and 101 of every player, to every player.
    for (int i = 0; i < 3; ++i) {
        std::vector<ServerEvent> files;
        ASSERT_TRUE(bots[i]->TakeCount(kMsgVoiceDataRelay, 15, &files)) << i;
        EXPECT_EQ(files.size(), 15u) << i;
        for (const ServerEvent& f : files) {
            if (f.fileId < 3)
                EXPECT_EQ(f.data, nettest::Pattern(1000 + f.fileId, 10 * f.slot + f.fileId));
            else if (f.fileId == 100)
                EXPECT_EQ(f.data, nettest::Pattern(300 + f.slot, 100 + f.slot));
            else
                EXPECT_EQ(f.fileId, 101);
        }
    }
    for (auto& b : bots)
        SendBattleStart(b->lobby);
    for (auto& b : bots) {
        std::vector<ServerEvent> starts;
        EXPECT_TRUE(b->TakeCount(kMsgBattleStartRelay, 3, &starts));
    }

    for (int f = 0; f < kBattleFrames; ++f) {
        for (auto& b : bots)
            b->SendKeys(f, InputFor(b->slot, f), uint8_t(f & 0xFF));
    }
    for (auto& b : bots) {
        std::vector<ServerEvent> relays;
        ASSERT_TRUE(b->TakeCount(kMsgKeyDataRelay, 3 * kBattleFrames, &relays));
        int next[3] = {0, 0, 0};
        for (const ServerEvent& r : relays) {
            ASSERT_LT(r.slot, 3);
            ASSERT_EQ(r.frame, next[r.slot]) << "relays of slot " << r.slot << " out of order";
            EXPECT_EQ(r.bits, EncodeInputBits(InputFor(r.slot, r.frame)));
            EXPECT_EQ(r.sync, r.frame & 0xFF);
            ++next[r.slot];
        }
    }

    for (auto& b : bots)
        b->GameEnd();
    for (auto& b : bots) {
        std::vector<ServerEvent> ends;
        ASSERT_TRUE(b->TakeCount(kMsgGameEndRelay, 3, &ends));
        for (const ServerEvent& e : ends)
            EXPECT_EQ(e.lastFrame, kBattleFrames - 1);
    }
    EXPECT_TRUE(server.WaitOutput("===========戦闘終了 ========"));
    // Back in the room: settings are taken again.
    settings.time = 20;
    EXPECT_TRUE(bots[1]->SetUp(settings));
    for (auto& b : bots)
        EXPECT_EQ(b->Undecodable(), 0u);
    // Stopped by its close signal, it ends cleanly: nothing crashed it.
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(RoomE2E, APlayerLostMidBattleIsAnnouncedWithItsLastFrame) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(3, 0, "lost")) << server.Output();
    auto bots = JoinBots(3, 3);
    ASSERT_TRUE(StartBattle(bots));
    for (int f = 0; f <= 42; ++f)
        bots[1]->SendKeys(f, InputFor(1, f));
    std::vector<ServerEvent> relays;
    ASSERT_TRUE(bots[0]->TakeCount(kMsgKeyDataRelay, 43, &relays));
    bots[1]->Close();
    for (int i : {0, 2}) {
        ServerEvent left;
        ASSERT_TRUE(bots[i]->WaitType(kMsgPlayerLeft, &left)) << i;
        EXPECT_EQ(left.slot, 1);
        EXPECT_EQ(left.lastFrame, 42);
    }
    EXPECT_TRUE(server.WaitOutput("//////bot1が切断[メンバー]///////"));
    // Stopped by its close signal, it ends cleanly: nothing crashed it.
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(RoomE2E, OperatorLinesReachTheBots) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(4, 2, "ops")) << server.Output();
    auto bots = JoinBots(4, 2);
    server.SendLine("こんにちは 皆さん");
    for (auto& b : bots) {
        ServerEvent chat;
        ASSERT_TRUE(b->WaitType(kMsgChatRelay, &chat));
        EXPECT_EQ(chat.slot, 0xFFFF);
        EXPECT_EQ(chat.kind, 10);
        EXPECT_EQ(chat.text, Cp("*管理者*「こんにちは 皆さん」"));
    }
    server.SendLine("/roommsg changed words");
    EXPECT_TRUE(server.WaitOutput("ルームメッセージを変更しました"));
    server.SendLine("/kick nobody");
    EXPECT_TRUE(server.WaitOutput("不正なコマンドです"));
    server.SendLine("/kick 1");
    EXPECT_TRUE(bots[1]->WaitClosed());
    ServerEvent left;
    ASSERT_TRUE(bots[0]->WaitType(kMsgPlayerLeft, &left));
    EXPECT_EQ(left.slot, 1);
    Bot probe("probe");
    ASSERT_TRUE(probe.ConnectGame(4));
    probe.RoomInfoRequest();
    ServerEvent info;
    ASSERT_TRUE(probe.WaitType(kMsgRoomInfo, &info));
    EXPECT_EQ(info.message, "changed");
    EXPECT_EQ(info.humans, 1);
    server.SendLine("/kickall");
    EXPECT_TRUE(bots[0]->WaitClosed());
    EXPECT_TRUE(server.WaitOutput("全員キックしました"));
    // Stopped by its close signal, it ends cleanly: nothing crashed it.
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(RoomE2E, HostileFramesNeverCrashTheServerNorReachOtherPlayers) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 0, "hostile")) << server.Output();
    auto bots = JoinBots(0, 2);
    servertest::Clients raw;
    using servertest::SendFrame;

    // Broken length words: the connection is closed.
    for (uint32_t length : {3u, 0u, 200000u, 0x80000000u}) {
        plat::net::Socket s = raw.Add(servertest::Connect(2123));
        ASSERT_NE(s, plat::net::kInvalidSocket);
        const uint8_t word[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
        ASSERT_TRUE(nettest::WriteAll(s, word, 4));
        EXPECT_TRUE(servertest::WaitClosed(s)) << length;
    }

    // A raw player: logged in, then uploads with lengths that lie, short messages, unknown types.
    plat::net::Socket lobby = raw.Add(servertest::Connect(2123));
    plat::net::Socket game = raw.Add(servertest::Connect(3123));
    std::vector<uint8_t> login(33, 0);
    login[0] = 0;
    std::memcpy(&login[1], "evil", 4);
    const int32_t version = 1028;
    std::memcpy(&login[29], &version, 4);
    ASSERT_TRUE(SendFrame(lobby, login));
    const std::vector<uint8_t> welcome = servertest::ReadFrame(lobby);
    ASSERT_EQ(welcome.size(), 28u);
    EXPECT_EQ(welcome[25], 2);
    const std::vector<std::vector<uint8_t>> lobbyFrames = {
        {14, 100, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, // negative length
        {14, 100, 0, 50, 0, 0, 0, 1, 2, 3},            // longer than the bytes present
        {14, 200, 0},                                  // header cut short
        {2, 1, 2},                                     // settings cut short
        {1, 0, 0},                                     // player info cut short
        {99, 1, 2, 3},                                 // unknown type
        {16, 0, 0},                                    // a game message on the lobby
    };
    for (const auto& f : lobbyFrames)
        ASSERT_TRUE(SendFrame(lobby, f));
    // Hello and chat in another player's name, and key data from an unbound connection.
    ASSERT_TRUE(SendFrame(game, {16, 0, 0}));
    std::vector<uint8_t> chat(105, 0);
    chat[0] = 13;
    chat[1] = 0; // slot 0: bot0's
    chat[3] = 4;
    std::memcpy(&chat[5], "evil", 4);
    ASSERT_TRUE(SendFrame(game, chat));
    ASSERT_TRUE(SendFrame(game, {12, 0, 0, 0, 0, 1, 0, 0, 1}));
    // Its own hello, then chat that claims slot 0 and a full field with no NUL.
    ASSERT_TRUE(SendFrame(game, {16, 2, 0}));
    ASSERT_TRUE(SendFrame(game, chat));
    chat[1] = 2;
    chat[3] = 200;
    std::memset(&chat[5], 'e', 100);
    ASSERT_TRUE(SendFrame(game, chat));

    // A lobby connection that never logged in asks to start: the bad-id report.
    plat::net::Socket stranger = raw.Add(servertest::Connect(2123));
    ASSERT_TRUE(SendFrame(stranger, {6, 1, 0, 0, 0}));

    // The honest players still talk, and the only chat they hear of the raw one is cut to 99 bytes.
    bots[0]->Chat("still here");
    for (auto& b : bots) {
        ServerEvent heard;
        ASSERT_TRUE(b->Wait([](const ServerEvent& e) { return e.type == kMsgChatRelay && e.slot == 0; }, &heard));
        EXPECT_EQ(heard.text, "still here");
        ServerEvent evil;
        ASSERT_TRUE(b->Wait([](const ServerEvent& e) { return e.type == kMsgChatRelay && e.slot == 2; }, &evil));
        EXPECT_EQ(evil.text, std::string(99, 'e'));
        EXPECT_TRUE(b->Quiet([](const ServerEvent& e) { return e.type == kMsgChatRelay; }, kShortWaitMs));
        EXPECT_TRUE(b->TakeAll(kMsgVoiceDataRelay).size() <= 11u); // the join's picture and texts only
        EXPECT_EQ(b->Undecodable(), 0u);
    }
    EXPECT_TRUE(server.Alive());
    EXPECT_TRUE(server.WaitOutput("不正なキャラIDですよ"));
    // Stopped by its close signal, it ends cleanly: nothing crashed it.
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

} // namespace
