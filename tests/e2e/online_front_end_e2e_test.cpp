// The real server with real headless clients that open the online login (ROBOT_START_SCENE=login) and are driven
// by replayed keys, typed text and mouse clicks: they probe or join directly, log in, chat, change a room setting,
// get ready and enter the battle, while a test bot in the room watches what the server passes on.
#include "own_network.h"
#include "platform/os/text.h"
#include "protocol/server_messages.h"
#include "support/test_support.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bot::Bot;
using bot::ServerEvent;
using bot::ServerProcess;

constexpr int kExitTimeoutMs = 60000;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// One robot client in a start directory of its own: the generated data through links, its own Config.ini (a
// small window, the server's address and a default name) and its own registry.
class RobotClient {
public:
    RobotClient(const std::string& defaultName, const std::string& replay) {
        const fs::path game = Env("GAME_DIR");
        for (const fs::directory_entry& e : fs::directory_iterator(game)) {
            if (e.path().filename() != "Config.ini")
                fs::create_directory_symlink(e.path(), fs::path(start_.path()) / e.path().filename());
        }
        testsupport::WriteFile(start_ / "Config.ini", "[Window]\r\nFullScreen=0\r\nw=640\r\nh=480\r\n[GameSetting]\r\n"
                                                      "MaxFrameSkip=5\r\nDefaultIP=127.0.0.1\r\nDefaultName=" +
                                                          defaultName + "\r\n");
        testsupport::WriteFile(start_ / "replay", replay);
        const std::string exe = Env("BUILD_DIR") + "/bin/robot";
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config_.path(),
                                              "SDL_VIDEODRIVER=offscreen",
                                              "ALSOFT_DRIVERS=null",
                                              "ROBOT_DIALOG_ANSWERS=",
                                              "ROBOT_START_SCENE=login",
                                              "ROBOT_REPLAY=" + (start_ / "replay")};
        const std::string errors = start_ / "stderr";
        const std::string dir = start_.path();
        pid_ = fork();
        if (pid_ == 0) {
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
                dup2(fd, 2);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RobotClient() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // SIGTERM closes the window; the exit code, or -1 when it did not end in time or ended by a signal.
    int Stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        const bool ended = bot::WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, kExitTimeoutMs);
        reaped_ = ended;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Config() const { return testsupport::ReadFile(start_ / "Config.ini"); }
    std::string Stderr() const { return testsupport::ReadFile(start_ / "stderr"); }

private:
    testsupport::TempDir start_;
    testsupport::TempDir config_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

// A key pressed at frame f and released a few frames later.
std::string Key(int frame, const char* key, int hold = 6) {
    return std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + hold) + " up " + key + "\n";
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
