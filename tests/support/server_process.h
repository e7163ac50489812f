// The real `server` program run as a child for whole-program tests: its start-up prompt answered through a
// pipe, operator lines written to its standard input, its output collected, and a stop by SIGTERM.
#pragma once

#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace bot {

constexpr int kServerStartTimeoutMs = 30000;

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts $BUILD_DIR/bin/server in its own temporary folder with the answers room, rule and message
    // (UTF-8), and waits until both listeners report they run. False when it did not come up.
    bool Start(int room, int rule, const std::string& message, int timeoutMs = kServerStartTimeoutMs);
    // An operator line (UTF-8) on the server's standard input.
    void SendLine(const std::string& utf8);
    // Waits until the output (UTF-8) contains text.
    bool WaitOutput(const std::string& text, int timeoutMs = kServerStartTimeoutMs);
    std::string Output() const;
    // SIGTERM and wait; the exit status (-1 when it had to be killed or was not running).
    int Stop();
    // True while the child has not ended.
    bool Alive();
    const std::string& Folder() const { return folder_; }
    pid_t Pid() const { return pid_; }

private:
    void ReadOutput();
    void RemoveFolder();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::thread reader_;
    mutable std::mutex lock_;
    std::string text_;
    std::string folder_;
};

// The path of the server program ($BUILD_DIR/bin/server).
std::string ServerBinary();

} // namespace bot
