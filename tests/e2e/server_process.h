// The real server binary as a child process: answers piped into its prompt, its output collected, signals
// sent, and a private network namespace for the test process where the system allows one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pty.h>
#include <sys/ioctl.h>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace e2e {

constexpr int kLongWaitMs = 60000;

// Moves this test process (and the servers it starts) into a network namespace of its own with loopback up,
// so the fixed room ports never clash with another test. False when that is not allowed.
inline bool EnterPrivateNetwork() {
    static int state = -1;
    if (state < 0)
        state = unshare(CLONE_NEWNET) == 0 && std::system("ip link set lo up >/dev/null 2>&1") == 0 ? 1 : 0;
    return state == 1;
}

// A scratch directory that the server runs in.
class ScratchDir {
public:
    ScratchDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("server_e2e_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// $BUILD_DIR/bin/server; without BUILD_DIR, the bin folder beside this test program's folder.
inline std::string ServerBinary() {
    if (const char* build = std::getenv("BUILD_DIR"))
        return (std::filesystem::absolute(build) / "bin" / "server").string();
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "bin" / "server").string();
}

class ServerProcess {
public:
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        CloseInput();
        if (reader_.joinable())
            reader_.join();
        if (out_ >= 0)
            close(out_);
    }

    // Starts the server in dir with the given prompt answers on its standard input (kept open).
    bool Start(const std::filesystem::path& dir, const std::string& answers) {
        const std::string binary = ServerBinary();
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        reader_ = std::thread([this] { ReadOutput(); });
        return pid_ > 0 && Write(answers);
    }

    // Starts the server on a terminal of its own (80 x 24), as an operator would run it.
    bool StartOnTerminal(const std::filesystem::path& dir, const std::string& answers) {
        const std::string binary = ServerBinary();
        int master = -1, slave = -1;
        winsize size = {24, 80, 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(master);
            close(slave);
            setenv("TERM", "xterm", 1);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
        in_ = master;
        out_ = dup(master);
        reader_ = std::thread([this] { ReadOutput(); });
        return pid_ > 0 && Write(answers);
    }

    bool Write(const std::string& text) {
        return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void CloseInput() {
        if (in_ >= 0)
            close(in_);
        in_ = -1;
    }

    std::string Output() {
        std::lock_guard<std::mutex> hold(lock_);
        return output_;
    }
    bool WaitOutput(const std::string& text, int ms = kLongWaitMs) {
        return WaitUntil([&] { return Output().find(text) != std::string::npos; }, ms);
    }

    void Signal(int sig) { kill(pid_, sig); }
    // The exit code, or -1 when the process did not end in time or ended by a signal.
    int WaitExit(int ms = kLongWaitMs) {
        int status = 0;
        const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
        if (!ended)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    template <class Pred> static bool WaitUntil(Pred pred, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    void ReadOutput() {
        char buf[4096];
        ssize_t n;
        while ((n = read(out_, buf, sizeof buf)) > 0) {
            std::lock_guard<std::mutex> hold(lock_);
            output_.append(buf, n);
        }
    }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::thread reader_;
    std::mutex lock_;
    std::string output_;
};

} // namespace e2e
