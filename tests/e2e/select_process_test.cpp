// The real robot binary opened on the character select scene (ROBOT_START_SCENE=select) with replayed keys: robot,
// pilot and stage chosen, the start fade, and the battle scene running (its PrintScreen leaves a picture, which the
// select scene never does); or Esc back to the title. Both end with exit code 0 on a replayed close.
#include "support/test_support.h"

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

constexpr auto kRunTimeout = std::chrono::seconds(90);

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Runs bin/robot in the start folder with these environment entries; the exit code, or -1 (killed after the
// time-out, or ended by a signal).
int RunRobot(const std::string& startDir, const std::vector<std::string>& env, const std::string& stderrFile) {
    const std::string exe = Env("BUILD_DIR") + "/bin/robot";
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        const int fd = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            dup2(fd, 2);
        if (chdir(startDir.c_str()) != 0)
            _exit(126);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + kRunTimeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class SelectProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("BUILD_DIR").empty());
        ASSERT_FALSE(Env("GAME_DIR").empty());
        // A start folder of its own, so the battle's screenshot folder is made there.
        for (const auto& entry : std::filesystem::directory_iterator(Env("GAME_DIR"))) {
            const std::string name = entry.path().filename().string();
            if (name != "ScreenShot")
                std::filesystem::create_symlink(entry.path(), start_ / name);
        }
    }
    int Run(const std::string& replay) {
        testsupport::WriteFile(tmp_ / "replay", replay);
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config_.path(),
                                              "SDL_VIDEODRIVER=offscreen",
                                              "ALSOFT_DRIVERS=null",
                                              "ROBOT_DIALOG_ANSWERS=",
                                              "ROBOT_START_SCENE=select",
                                              "ROBOT_REPLAY=" + (tmp_ / "replay")};
        return RunRobot(start_.path(), env, tmp_ / "stderr");
    }
    bool Shot() const { return std::filesystem::exists(start_ / "ScreenShot/Shot000.png"); }
    std::string Stderr() const { return testsupport::ReadFile(tmp_ / "stderr"); }

    testsupport::TempDir start_;
    testsupport::TempDir config_;
    testsupport::TempDir tmp_;
};

// The fade-in takes frames 0-42; Enter on the robot, on pilot 0, then Right and Enter on the stage; the start fade
// takes 43 frames more, then the battle runs and PrintScreen is held over several of its steps.
TEST_F(SelectProcessTest, KeysChooseRobotPilotAndStageAndTheBattleRuns) {
    const int code = Run("60 down Right\n62 up Right\n"
                         "80 down Return\n82 up Return\n"
                         "90 down Return\n92 up Return\n"
                         "100 down Right\n102 up Right\n"
                         "110 down Return\n112 up Return\n"
                         "260 down PrintScreen\n400 up PrintScreen\n"
                         "500 close\n");
    EXPECT_EQ(code, 0) << Stderr();
    EXPECT_TRUE(Shot()) << Stderr();
}

TEST_F(SelectProcessTest, EscGoesBackToTheTitleAndNoBattleRuns) {
    const int code = Run("60 down Escape\n62 up Escape\n"
                         "260 down PrintScreen\n400 up PrintScreen\n"
                         "500 close\n");
    EXPECT_EQ(code, 0) << Stderr();
    EXPECT_FALSE(Shot());
}

} // namespace
