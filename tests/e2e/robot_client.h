// A real robot client for whole-program tests, in a start directory of its own: the generated data through links,
// its own Config.ini (a small window, the server's address and a default name), its own registry, headless, opening
// the online login and driven by a replay file; its standard error and per-frame digest are kept.
#pragma once

#include "support/test_support.h"
#include "tests/support/server_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e {

constexpr int kClientExitTimeoutMs = 60000;

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A key pressed at frame f and released a few frames later.
inline std::string Key(int frame, const char* key, int hold = 6) {
    return std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + hold) + " up " + key + "\n";
}

// A left click at a window position (pixels of the 640 x 480 client area). Idle turns take a millisecond or
// more and the room reads the button once a 16 ms frame: a press of 40 turns spans one of its frames.
inline std::string Click(int frame, int x, int y) {
    return std::to_string(frame) + " mouse-move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(frame + 10) + " mouse-down\n" + std::to_string(frame + 50) + " mouse-up\n";
}

class RobotClient {
public:
    RobotClient(const std::string& defaultName, const std::string& replay, std::vector<std::string> extraEnv = {}) {
        namespace fs = std::filesystem;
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
        std::vector<std::string> env = {"XDG_CONFIG_HOME=" + config_.path(),
                                        "SDL_VIDEODRIVER=offscreen",
                                        "ALSOFT_DRIVERS=null",
                                        "ROBOT_DIALOG_ANSWERS=",
                                        "ROBOT_START_SCENE=login",
                                        "ROBOT_REPLAY=" + (start_ / "replay"),
                                        "ROBOT_DIGEST=" + Digest()};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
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
    RobotClient(const RobotClient&) = delete;
    RobotClient& operator=(const RobotClient&) = delete;

    // SIGTERM closes the window; the exit code, or -1 when it did not end in time or ended by a signal.
    int Stop() {
        if (reaped_)
            return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        const bool ended =
            bot::WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, kClientExitTimeoutMs);
        reaped_ = ended;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The process is killed on the spot, as a crash would end it.
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
    bool Alive() {
        if (reaped_)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            return false;
        }
        return true;
    }
    std::string Config() const { return testsupport::ReadFile(start_ / "Config.ini"); }
    std::string Stderr() const { return testsupport::ReadFile(start_ / "stderr"); }
    std::string Digest() const { return start_ / "digest.txt"; }
    std::vector<std::string> DigestLines() const {
        std::vector<std::string> lines;
        std::ifstream in(Digest());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    testsupport::TempDir start_;
    testsupport::TempDir config_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

} // namespace e2e
