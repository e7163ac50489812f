// The real `server` program run as a child for whole-program tests: its start-up prompt answered through a
// pipe or a terminal, operator lines written to its standard input, its output collected, and signals sent.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace bot {

constexpr int kServerStartTimeoutMs = 30000;
constexpr int kServerExitTimeoutMs = 60000;

// Polls pred until it holds or ms have passed.
template <class Pred> bool WaitUntil(Pred pred, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts $BUILD_DIR/bin/server with the answers room, rule and message (UTF-8) and confirmation, and waits
    // until both listeners report they run. False when it did not come up.
    bool Start(int room, int rule, const std::string& message, int timeoutMs = kServerStartTimeoutMs);
    // Starts the server with these raw prompt answers and returns at once; its standard input stays open. On a
    // terminal it gets a pseudo terminal of 80 x 24 as its standard input and output.
    bool Launch(const std::string& answers, bool onTerminal = false);
    // The server's own temporary folder (its start directory), made on first use so that files can be put
    // there before the start.
    const std::string& Folder();

    // Raw bytes on the server's standard input.
    bool Write(const std::string& bytes);
    // An operator line (UTF-8) on the server's standard input.
    void SendLine(const std::string& utf8);
    // End of input for the server.
    void CloseInput();
    // Waits until the output (UTF-8) contains text.
    bool WaitOutput(const std::string& text, int timeoutMs = kServerStartTimeoutMs);
    std::string Output() const;

    void Signal(int sig);
    // Waits for the end; the exit code, or -1 when it did not end in time or ended by a signal.
    int WaitExit(int timeoutMs = kServerExitTimeoutMs);
    // SIGTERM and wait, then the folder is removed; the exit code (-1 when it had to be killed or was not
    // running).
    int Stop();
    // True while the child has not ended.
    bool Alive();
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
