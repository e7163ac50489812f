// Stop signals through a self-pipe, so that a poll on standard input also wakes for them.
#include "platform/os/console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace plat::os {

namespace {

// Turns stop signals and RequestStop into one flag plus a byte in a pipe, and reads standard input
// as lines alongside. The byte is not read back, so the pipe stays readable and later polls return
// at once. Wait checks the flag around its poll, Fill moves available input into pending_, and
// TakeLine cuts lines from it; ReadLine loops over the three.
std::atomic<bool> g_stop{false};
int g_wakePipe[2] = {-1, -1};

void OnStopSignal(int) {
    g_stop.store(true);
    if (g_wakePipe[1] >= 0) {
        const char b = 1;
        // The pipe is non-blocking, so a full one cannot hang the signal handler; the flag is
        // already set by then.
        [[maybe_unused]] ssize_t r = write(g_wakePipe[1], &b, 1);
    }
}

void EnsureWakePipe() {
    if (g_wakePipe[0] >= 0)
        return;
    if (pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wakePipe[0] = g_wakePipe[1] = -1;
}

} // namespace

void InstallStopSignals() {
    // Comes before the handlers, because the handler itself does not create the pipe.
    EnsureWakePipe();
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return g_stop.load();
}

void RequestStop() {
    EnsureWakePipe();
    OnStopSignal(0);
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool OutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

ConsoleWait ConsoleInput::Wait(int timeoutMs) {
    if (StopRequested())
        return kConsoleStop;
    // poll skips negative descriptors. Ended input would otherwise count as readable every time
    // and turn the wait into a busy loop.
    pollfd fds[2] = {{g_wakePipe[0], POLLIN, 0}, {ended_ ? -1 : STDIN_FILENO, POLLIN, 0}};
    const int n = poll(fds, 2, timeoutMs);
    // Tested before n, since a signal can make poll fail with EINTR.
    if (StopRequested())
        return kConsoleStop;
    if (n <= 0)
        return kConsoleTimeout;
    return fds[1].revents ? kConsoleReady : kConsoleTimeout;
}

bool ConsoleInput::Fill() {
    if (ended_)
        return false;
    char buf[4096];
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
            pending_.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            ended_ = true;
        break;
    }
    // O_NONBLOCK belongs to the open file, which other processes such as the shell may share, so
    // the old flags are put back.
    fcntl(STDIN_FILENO, F_SETFL, flags);
    return !ended_;
}

bool ConsoleInput::TakeLine(std::string* line) {
    const size_t eol = pending_.find('\n');
    if (eol == std::string::npos) {
        if (!ended_ || pending_.empty())
            return false;
        *line = pending_;
        pending_.clear();
        return true;
    }
    line->assign(pending_, 0, eol);
    pending_.erase(0, eol + 1);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return true;
}

int ConsoleInput::ReadLine(std::string* line) {
    for (;;) {
        if (TakeLine(line))
            return 1;
        // Tested only after TakeLine, so lines still buffered are handed out before the end is
        // reported.
        if (ended_)
            return 0;
        const ConsoleWait w = Wait(-1);
        if (w == kConsoleStop)
            return -1;
        if (w == kConsoleReady)
            Fill();
    }
}

} // namespace plat::os
