// The real server under clients that read slowly or not at all, connections that never say who they are, crowds
// from one address and frames that never finish: the room stays responsive and the bad clients are cut off.
#include "net/net_test_util.h"
#include "own_network.h"
#include "platform/net/listener.h"
#include "protocol/client_messages.h"
#include "protocol/server_messages.h"
#include "server/socket_client.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

using bot::Bot;
using bot::ServerEvent;
using bot::ServerProcess;
using plat::net::Socket;
using servertest::Clients;
using servertest::ConnectFrom;
using servertest::OpenAndQuiet;
using servertest::SendFrame;
using Clock = std::chrono::steady_clock;

constexpr int kLobbyPort = 2123;
constexpr int kGamePort = 3123;
// The server's own bounds, as the README gives them.
constexpr int kDrainLimitMs = 10000;
constexpr int kIdentifyLimitMs = 10000;
constexpr int kPerAddress = 64;
// How late past a bound a cut-off may come on a busy machine.
constexpr int kSlackMs = 3000;
constexpr int kRoundTripBoundMs = 100;
// A lobby held up by a reader that does not keep up answers nothing until that reader is cut off (seconds);
// a busy machine may still put off a single answer for a few hundred milliseconds.
constexpr int kNoHoldUpBoundMs = 2000;

std::vector<uint8_t> LoginPayload(const char* name, int32_t version = kClientVersion) {
    MsgLogin m = {};
    m.type = kMsgLogin;
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.version = version;
    const auto* p = reinterpret_cast<const uint8_t*>(&m);
    return std::vector<uint8_t>(p, p + sizeof m);
}

int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// True once the server has reset the connection or ended it; nothing is read, so a client that never reads
// stays one.
bool ResetOrEnded(Socket s) {
    pollfd p = {s, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

TEST(ClientLimitsE2E, ReadersThatStopOrTrickleAreCutOffWhileTheRoomStaysResponsive) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 0, "slow")) << server.Output();
    Bot uploader("uploader");
    Bot player("player");
    for (Bot* b : {&uploader, &player})
        ASSERT_TRUE(b->Connect(0) && b->Login()) << b->name;
    // Two players on small receive buffers: one never reads, one takes 4 KiB every five seconds.
    Clients raw;
    const Socket stalled = raw.Add(ConnectFrom(kLobbyPort, 1, 4096));
    const Socket trickler = raw.Add(ConnectFrom(kLobbyPort, 1, 4096));
    ASSERT_TRUE(SendFrame(stalled, LoginPayload("stalled")));
    ASSERT_TRUE(SendFrame(trickler, LoginPayload("trickler")));
    ASSERT_TRUE(server.WaitOutput("******tricklerがログイン*******")) << server.Output();

    // Every picture 100 is passed on to everyone in the room: megabytes wait for the two slow ones.
    const std::vector<uint8_t> picture = nettest::Pattern(99999, 7);
    const Clock::time_point trafficStart = Clock::now();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(uploader.Upload(100, picture)) << i;

    std::vector<double> roundTrips;
    double welcomeMs = -1;
    Clock::time_point lastTrickle = trafficStart;
    Clock::time_point lastUpload = Clock::now();
    std::unique_ptr<Bot> newcomer;
    const auto cutOff = [&](const char* name) {
        return server.Output().find(std::string("//////") + name) != std::string::npos;
    };
    while (!(cutOff("stalled") && cutOff("trickler")) && MsSince(trafficStart) < kDrainLimitMs + kSlackMs) {
        // A lobby round trip of the other player: its readiness, answered with its player info.
        const Clock::time_point sent = Clock::now();
        player.SendReady(0);
        ASSERT_TRUE(
            player.Wait([&](const ServerEvent& e) { return e.type == kMsgPlayerInfo && e.slot == player.slot; }));
        roundTrips.push_back(MsSince(sent));
        if (!newcomer && MsSince(trafficStart) > 2000) {
            newcomer = std::make_unique<Bot>("newcomer");
            ASSERT_TRUE(newcomer->Connect(0));
            const Clock::time_point login = Clock::now();
            ASSERT_TRUE(newcomer->Login());
            welcomeMs = MsSince(login);
        }
        if (MsSince(lastTrickle) > 5000) {
            uint8_t buffer[4096];
            int error = 0;
            plat::net::Receive(trickler, buffer, sizeof buffer, &error);
            lastTrickle = Clock::now();
        }
        if (MsSince(lastUpload) > 500) {
            ASSERT_TRUE(uploader.Upload(100, picture));
            lastUpload = Clock::now();
        }
        for (Bot* b : {&uploader, &player})
            b->TakeAll(kMsgVoiceDataRelay);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double cutOffAfterMs = MsSince(trafficStart);
    EXPECT_TRUE(cutOff("stalled")) << server.Output();
    EXPECT_TRUE(cutOff("trickler")) << server.Output();
    EXPECT_LT(cutOffAfterMs, kDrainLimitMs + kSlackMs);
    ASSERT_FALSE(roundTrips.empty());
    std::sort(roundTrips.begin(), roundTrips.end());
    EXPECT_LT(roundTrips[roundTrips.size() / 2], kRoundTripBoundMs) << roundTrips.size() << " round trips";
    EXPECT_LT(roundTrips.back(), kNoHoldUpBoundMs) << "median " << roundTrips[roundTrips.size() / 2] << " ms";
    EXPECT_GE(welcomeMs, 0);
    EXPECT_LT(welcomeMs, kNoHoldUpBoundMs);
    // Their leave went out through the room's normal close path, and their connections were reset.
    for (Bot* b : {&uploader, &player}) {
        std::vector<ServerEvent> left;
        EXPECT_TRUE(b->TakeCount(kMsgPlayerLeft, 2, &left)) << b->name;
    }
    EXPECT_TRUE(ResetOrEnded(stalled));
    EXPECT_TRUE(servertest::WaitClosed(trickler));
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(ClientLimitsE2E, ASilentCrowdFromOneAddressKeepsNoPlayerOutAndLeavesAtTheDeadline) {
    RUN_IN_OWN_NETWORK();
    plat::net::RaiseOpenFileLimit(4096);
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 0, "crowd")) << server.Output();
    Clients raw;
    std::vector<Socket> crowd;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        crowd.push_back(raw.Add(ConnectFrom(kLobbyPort, 2)));
        ASSERT_NE(crowd.back(), plat::net::kInvalidSocket) << i;
    }
    // Accepted in order: the address's share stays, every later one is closed at once.
    ASSERT_TRUE(nettest::WaitFor([&] {
        int closed = 0;
        for (size_t i = kPerAddress; i < crowd.size(); ++i)
            closed += !OpenAndQuiet(crowd[i]);
        return closed == int(crowd.size()) - kPerAddress;
    }));
    for (int i = 0; i < kPerAddress; ++i)
        EXPECT_TRUE(OpenAndQuiet(crowd[i])) << i;

    // A player from another address comes in all the same.
    Bot player("player");
    ASSERT_TRUE(player.Connect(0));
    ASSERT_TRUE(player.Login());

    // One byte every three seconds is not saying who it is: the share is closed at the deadline, the player stays.
    const uint8_t byte = 0;
    bool earlyClose = false;
    Clock::time_point lastByte = start;
    while (MsSince(start) < kIdentifyLimitMs + kSlackMs) {
        int open = 0;
        for (int i = 0; i < kPerAddress; ++i)
            open += OpenAndQuiet(crowd[i]);
        earlyClose = earlyClose || (open < kPerAddress && MsSince(start) < kIdentifyLimitMs - 1000);
        if (open == 0)
            break;
        if (MsSince(lastByte) > 3000) {
            for (int i = 0; i < 8; ++i)
                nettest::WriteAll(crowd[i], &byte, 1, 0);
            lastByte = Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(earlyClose);
    for (int i = 0; i < kPerAddress; ++i)
        EXPECT_TRUE(servertest::WaitClosed(crowd[i], 0)) << i;
    EXPECT_LT(MsSince(start), kIdentifyLimitMs + kSlackMs);
    player.SendReady(0);
    EXPECT_TRUE(player.Wait([&](const ServerEvent& e) { return e.type == kMsgPlayerInfo && e.slot == player.slot; }));
    // The address has its share back.
    const Socket later = raw.Add(ConnectFrom(kLobbyPort, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(OpenAndQuiet(later));
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(ClientLimitsE2E, BeforeItHoldsAPlaceAConnectionMaySendOnlyItsShortMessages) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 0, "short")) << server.Output();
    struct Case {
        int port;
        size_t payload; // the frame is four bytes more
        bool closed;
    };
    const Case cases[] = {
        {kLobbyPort, sizeof(MsgLogin), false},   {kLobbyPort, sizeof(MsgLogin) + 1, true},
        {kGamePort, sizeof(MsgChat), false},     {kGamePort, sizeof(MsgChat) + 1, true},
        {kLobbyPort, kMaxFrameLength - 4, true},
    };
    Clients raw;
    for (const Case& c : cases) {
        const Socket s = raw.Add(ConnectFrom(c.port, 1));
        // A message of a type the room does not know, so only its size decides. The length word alone closes
        // the connection: the rest need not come.
        const std::vector<uint8_t> frame = nettest::Frame(std::vector<uint8_t>(c.payload, 99));
        const int head = std::min(int(frame.size()) - 1, 64);
        ASSERT_TRUE(nettest::WriteAll(s, frame.data(), head));
        if (c.closed) {
            EXPECT_TRUE(servertest::WaitClosed(s, 5000)) << c.port << " " << c.payload;
            continue;
        }
        ASSERT_TRUE(nettest::WriteAll(s, frame.data() + head, int(frame.size()) - head));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(OpenAndQuiet(s)) << c.port << " " << c.payload;
    }
    // Once logged in, a player sends its robot snapshot, 20,012 bytes.
    const Socket lobby = raw.Add(ConnectFrom(kLobbyPort, 1));
    ASSERT_TRUE(SendFrame(lobby, LoginPayload("raw")));
    ASSERT_EQ(servertest::ReadFrame(lobby).at(0), kMsgWelcome);
    ASSERT_TRUE(SendFrame(lobby, std::vector<uint8_t>(sizeof(MsgRobotSnapshot), 0)));
    ASSERT_TRUE(SendFrame(lobby, {kMsgGameStart, 0, 0, 0, 0}));
    // Its own player info comes back: the snapshot was taken and the connection is open.
    for (;;) {
        const std::vector<uint8_t> f = servertest::ReadFrame(lobby, 5000);
        ASSERT_FALSE(f.empty());
        if (f[0] == kMsgPlayerInfo)
            break;
    }
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

TEST(ClientLimitsE2E, EachConnectionInAReusedEntryLeavesExactlyEightReports) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 0, "reports")) << server.Output();
    const std::string report = "***** 不正なキャラIDですよ *****";
    Clients raw;
    for (int connection = 1; connection <= 2; ++connection) {
        const Socket s = raw.Add(ConnectFrom(kLobbyPort, 1));
        // A readiness from a connection that holds no slot: the bad-id report, a dozen times.
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(SendFrame(s, {kMsgGameStart, 1, 0, 0, 0}));
        // Handled in order: once the refusal is back, every report has been made.
        ASSERT_TRUE(SendFrame(s, LoginPayload("late", kClientVersion - 1)));
        ASSERT_EQ(servertest::ReadFrame(s).at(0), kMsgLoginRefused);
        // The refusal's log line follows every report's.
        ASSERT_TRUE(bot::WaitUntil([&] { return Occurrences(server.Output(), "バージョンが違い") == connection; },
                                   bot::kStepTimeoutMs));
        EXPECT_EQ(Occurrences(server.Output(), report), 8 * connection);
        plat::net::CloseSocket(s);
        raw.sockets.pop_back();
        // Both connections held entry 0.
        ASSERT_TRUE(bot::WaitUntil(
            [&] { return Occurrences(server.Output(), "クライアントが切断[非メンバー] ID=0 ") == connection; },
            bot::kStepTimeoutMs))
            << server.Output();
    }
    std::ifstream in(server.Folder() + "/Room00_log.txt", std::ios::binary);
    const std::string roomLog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Occurrences(roomLog, "GameStart"), 16) << roomLog;
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

} // namespace
