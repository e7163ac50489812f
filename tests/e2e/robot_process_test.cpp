// The real robot binary, headless in the generated data folder: it starts, runs frames and ends with exit code
// 0 and the registry values given back, whether closed by the replay file, by SIGTERM, by a cancelled settings
// dialog or by a graphics failure.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kRunTimeout = std::chrono::seconds(60);
constexpr const char* kValuePrefix = "HKEY_LOCAL_MACHINE\\software\\Microsoft\\Direct3D\\";

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class RobotProcess {
public:
    // Starts bin/robot in the data folder with these extra environment entries.
    explicit RobotProcess(const std::vector<std::string>& env, const std::string& stderrFile) {
        const std::string exe = Env("BUILD_DIR") + "/bin/robot";
        const std::string dir = Env("GAME_DIR");
        pid_ = fork();
        if (pid_ == 0) {
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            const int fd = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0)
                dup2(fd, 2);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RobotProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The exit code, or -1 when it did not end in time (it is then killed) or ended by a signal.
    int Wait() {
        const auto end = std::chrono::steady_clock::now() + kRunTimeout;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

class RobotProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Env("BUILD_DIR").empty());
        ASSERT_FALSE(Env("GAME_DIR").empty());
        registry_ = config_ / "korranth/registry";
        // One value missing, one that start-up must leave alone.
        testsupport::WriteFile(registry_, std::string(kValuePrefix) + "DisableD3DXPSGP=dword:00000007\n");
    }
    std::vector<std::string> BaseEnv(const char* videoDriver = "offscreen") const {
        return {"XDG_CONFIG_HOME=" + config_.path(), std::string("SDL_VIDEODRIVER=") + videoDriver,
                "ALSOFT_DRIVERS=null", "ROBOT_REPLAY=", "ROBOT_DIALOG_ANSWERS="};
    }
    bool HasValue(const char* name, const char* value) const {
        const std::string content = testsupport::ReadFile(registry_);
        return content.find(std::string(kValuePrefix) + name + "=" + value) != std::string::npos;
    }
    void ExpectRegistryGivenBack() const {
        EXPECT_TRUE(HasValue("DisablePSGP", "dword:00000000")) << testsupport::ReadFile(registry_);
        EXPECT_TRUE(HasValue("DisableD3DXPSGP", "dword:00000007")) << testsupport::ReadFile(registry_);
    }
    std::string Stderr() const { return testsupport::ReadFile(tmp_ / "stderr"); }

    testsupport::TempDir config_;
    testsupport::TempDir tmp_;
    std::string registry_;
};

TEST_F(RobotProcessTest, ReplayedCloseAfterSixtyFramesEndsWithExitCodeZero) {
    testsupport::WriteFile(tmp_ / "replay", "10 down Right\n20 up Right\n60 close\n");
    auto env = BaseEnv();
    env.push_back("ROBOT_REPLAY=" + (tmp_ / "replay"));
    RobotProcess robot(env, tmp_ / "stderr");
    EXPECT_EQ(robot.Wait(), 0) << Stderr();
    ExpectRegistryGivenBack();
}

TEST_F(RobotProcessTest, SigtermWhileRunningEndsWithExitCodeZero) {
    RobotProcess robot(BaseEnv(), tmp_ / "stderr");
    // Start-up has begun once the value is held at 1; give it time to run frames.
    const auto end = std::chrono::steady_clock::now() + kRunTimeout;
    while (!HasValue("DisablePSGP", "dword:00000001") && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(HasValue("DisablePSGP", "dword:00000001"));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(robot.pid(), SIGTERM);
    EXPECT_EQ(robot.Wait(), 0) << Stderr();
    ExpectRegistryGivenBack();
}

TEST_F(RobotProcessTest, CancelledSettingsDialogEndsWithExitCodeZero) {
    testsupport::WriteFile(tmp_ / "answers", "SETTINGDIALOG cancel\n");
    auto env = BaseEnv();
    env.push_back("ROBOT_DIALOG_ANSWERS=" + (tmp_ / "answers"));
    RobotProcess robot(env, tmp_ / "stderr");
    EXPECT_EQ(robot.Wait(), 0) << Stderr();
    ExpectRegistryGivenBack();
}

TEST_F(RobotProcessTest, GraphicsFailureIsReportedAndEndsWithExitCodeZero) {
    struct Case {
        const char* videoDriver;
        const char* extraEnv;
    };
    const Case cases[] = {
        {"dummy", nullptr},                                  // no OpenGL: no window, so no device
        {"offscreen", "MESA_GL_VERSION_OVERRIDE=3.3COMPAT"}, // a window, but OpenGL below 4.5
    };
    for (const Case& c : cases) {
        auto env = BaseEnv(c.videoDriver);
        if (c.extraEnv)
            env.push_back(c.extraEnv);
        RobotProcess robot(env, tmp_ / "stderr");
        EXPECT_EQ(robot.Wait(), 0) << c.videoDriver;
        EXPECT_NE(Stderr().find("DirectGraphics\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE3\x83\x9F\xE3\x82\xB9"),
                  std::string::npos)
            << Stderr();
        ExpectRegistryGivenBack();
    }
}

} // namespace
