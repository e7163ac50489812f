// The real server with real headless clients that open the online login (ROBOT_START_SCENE=login) and are driven
// by replayed keys, typed text and mouse clicks: they probe or join directly, log in, chat, change a room setting,
// get ready and enter the battle, while a test bot in the room watches what the server passes on.
#include "own_network.h"
#include "robot_client.h"
#include "platform/os/text.h"
#include "protocol/server_messages.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bot::Bot;
using bot::ServerEvent;
using bot::ServerProcess;

using e2e::Key;
using e2e::RobotClient;

std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

// The replays act at fixed frames of their run (chat at 3000, ready at 6000): on a loaded machine the clients'
// frames come slower than usual, so the waits for what they do allow for a minute and a half of frames.
constexpr int kReplayedStepTimeoutMs = 90000;

bool SawPlayer(Bot& observer, int slot, const std::string& name, int ready) {
    return observer.Wait(
        [&](const ServerEvent& e) {
            return e.type == kMsgPlayerInfo && e.slot == slot && e.name == name && e.state == 1 && e.ready == ready;
        },
        nullptr, kReplayedStepTimeoutMs);
}

bool SawChat(Bot& observer, int slot, const std::string& text) {
    return observer.Wait(
        [&](const ServerEvent& e) { return e.type == kMsgChatRelay && e.slot == slot && e.text == text; }, nullptr,
        kReplayedStepTimeoutMs);
}

TEST(OnlineFrontEndE2E, ClientsProbeJoinChatSetTheRoomGetReadyAndEnterTheBattle) {
    RUN_IN_OWN_NETWORK();
    ServerProcess server;
    ASSERT_TRUE(server.Start(0, 1, "front end")) << server.Output();
    Bot observer("watch");
    ASSERT_TRUE(observer.Connect(0) && observer.Login(0));
    ASSERT_EQ(observer.slot, 0);

    // Alpha types its name, probes the rooms and picks the first from the list. In the room (whose frame steps
    // come about a millisecond apart) it chats, clicks SyncLevel's right arrow and gets ready with F1.
    const std::string alphaReplay = Key(30, "Down") + "40 text Alpha\n" + Key(50, "Down") + Key(60, "Down") +
                                    Key(70, "Down") + Key(80, "Return") + Key(140, "Return") +
                                    "3000 text hello from alpha\n" + Key(3100, "Return", 20) +
                                    "3500 mouse-move 623 306\n3510 mouse-down\n3600 mouse-up\n" + Key(6000, "F1", 100);
    RobotClient alpha("", alphaReplay);
    ASSERT_TRUE(server.WaitOutput("******Alpha" + std::string("がログイン*******"))) << alpha.Stderr();
    // Bravo keeps the name from its Config.ini and joins room 0 at once with F1.
    const std::string bravoReplay =
        Key(30, "F1") + "3000 text " + std::string("よろしく") + "\n" + Key(3100, "Return", 20) + Key(6000, "F1", 100);
    RobotClient bravo("Bravo", bravoReplay);

    EXPECT_TRUE(SawPlayer(observer, 1, "Alpha", 0));
    EXPECT_TRUE(SawPlayer(observer, 2, "Bravo", 0)) << bravo.Stderr();
    EXPECT_TRUE(SawChat(observer, 1, "hello from alpha")) << alpha.Stderr();
    EXPECT_TRUE(SawChat(observer, 2, Cp("よろしく"))) << bravo.Stderr();
    EXPECT_TRUE(observer.Wait(
        [](const ServerEvent& e) { return e.type == kMsgRoomSettingsNotice && e.settings.syncLevel == 2; }, nullptr,
        kReplayedStepTimeoutMs));
    // Entering the room, each uploaded its pilot's face; getting ready, both say so.
    EXPECT_TRUE(observer.Wait(
        [](const ServerEvent& e) {
            return e.type == kMsgVoiceDataRelay && e.slot == 1 && e.fileId == 100 && !e.data.empty();
        },
        nullptr, kReplayedStepTimeoutMs));
    EXPECT_TRUE(SawPlayer(observer, 1, "Alpha", 1));
    EXPECT_TRUE(SawPlayer(observer, 2, "Bravo", 1));
    // The last one ready starts the battle: both clients show the start and set their battles up.
    ASSERT_TRUE(observer.Ready());
    for (int slot : {1, 2}) {
        EXPECT_TRUE(
            observer.Wait([slot](const ServerEvent& e) { return e.type == kMsgBattleStartRelay && e.slot == slot; },
                          nullptr, kReplayedStepTimeoutMs))
            << slot;
    }
    EXPECT_NE(alpha.Config().find("DefaultName=Alpha"), std::string::npos) << alpha.Config();
    EXPECT_EQ(alpha.Stop(), 0) << alpha.Stderr();
    EXPECT_EQ(bravo.Stop(), 0) << bravo.Stderr();
    EXPECT_EQ(server.Stop(), 0) << server.Output();
}

} // namespace
