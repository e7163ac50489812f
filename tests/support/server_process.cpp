// Running the server program as a child process with pipes on its standard input and output.
#include "tests/support/server_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bot {

namespace {

// Runs a child program with its standard streams on pipes or a pseudo terminal, feeds it input,
// collects its output and ends it. Launch forks the child and starts a reader thread that appends
// to text_ under lock_, while WaitOutput polls that same text. A positive pid_ means a child that
// has not been reaped; WaitExit, Alive and Stop reap it and set pid_ to -1. Reaping alone leaves
// the descriptors, the thread and the folder in place, so Stop, which the destructor also calls,
// has to follow.
constexpr int kStopWaitMs = 20000;

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so each round goes on from the bytes already
        // written.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

void ServerProcess::RemoveFolder() {
    if (folder_.empty())
        return;
    // The server writes only plain files (its room message and room log) into its folder.
    if (DIR* dir = opendir(folder_.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((folder_ + "/" + e->d_name).c_str());
        }
        closedir(dir);
    }
    // rmdir removes only an empty folder, which is why the files are unlinked first.
    rmdir(folder_.c_str());
    folder_.clear();
}

std::string ServerBinary() {
    const char* build = std::getenv("BUILD_DIR");
    return std::string(build ? build : ".") + "/bin/server";
}

ServerProcess::~ServerProcess() {
    Stop();
}

const std::string& ServerProcess::Folder() {
    if (folder_.empty()) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array. If it
        // fails, folder_ stays empty and Launch refuses to start.
        char folder[] = "/tmp/room-server-XXXXXX";
        if (mkdtemp(folder))
            folder_ = folder;
    }
    return folder_;
}

bool ServerProcess::Launch(const std::string& answers, bool onTerminal) {
    if (pid_ > 0 || Folder().empty())
        return false;
    const std::string binary = ServerBinary();
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (onTerminal) {
        winsize size = {24, 80, 0, 0};
        // openpty gives the master end first: the parent keeps in[1], the child gets in[0] for
        // both input and output.
        if (openpty(&in[1], &in[0], nullptr, nullptr, &size) != 0)
            return false;
        // Only the server may hold the terminal: another child keeping it open would hide the server's end.
        fcntl(in[0], F_SETFD, FD_CLOEXEC);
        fcntl(in[1], F_SETFD, FD_CLOEXEC);
        // A second descriptor for the master lets CloseInput close input_ while output_ stays
        // readable.
        out[0] = fcntl(in[1], F_DUPFD_CLOEXEC, 0);
        out[1] = in[0];
    } else if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        if (onTerminal) {
            // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so
            // setsid comes first.
            setsid();
            ioctl(in[0], TIOCSCTTY, 0);
            setenv("TERM", "xterm", 1);
        }
        // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 to 2 survive
        // execl while the originals close.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(folder_.c_str()) != 0)
            _exit(126);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent drops its copies of the child's ends; with them open, the reader would not see
    // the end of output when the child exits.
    close(in[0]);
    // On a terminal both names are the same descriptor, which must be closed once.
    if (out[1] != in[0])
        close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (pid_ < 0)
        return false;
    reader_ = std::thread(&ServerProcess::ReadOutput, this);
    return Write(answers);
}

bool ServerProcess::Start(int room, int rule, const std::string& message, int timeoutMs) {
    // Room 5, rule 2 and message "hi" are sent as "5\n2\nhi\ny\n".
    return Launch(std::to_string(room) + "\n" + std::to_string(rule) + "\n" + message + "\ny\n") &&
           WaitOutput("ゲーム鯖開始○", timeoutMs);
}

void ServerProcess::ReadOutput() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        // The lock is taken after read returns, so a silent child does not block Output or
        // WaitOutput.
        std::lock_guard<std::mutex> hold(lock_);
        text_.append(buffer, static_cast<size_t>(n));
    }
}

bool ServerProcess::Write(const std::string& bytes) {
    return input_ >= 0 && WriteAll(input_, bytes);
}

void ServerProcess::SendLine(const std::string& utf8) {
    Write(utf8 + "\n");
}

void ServerProcess::CloseInput() {
    if (input_ >= 0)
        close(input_);
    input_ = -1;
}

void ServerProcess::Signal(int sig) {
    if (pid_ > 0)
        kill(pid_, sig);
}

int ServerProcess::WaitExit(int timeoutMs) {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs))
        return -1;
    // Once reaped, the number may be given to another process, so Signal and Stop must no longer
    // use it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Searches all output since the launch, so text printed before the call matches at once.
bool ServerProcess::WaitOutput(const std::string& text, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (text_.find(text) != std::string::npos)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string ServerProcess::Output() const {
    std::lock_guard<std::mutex> hold(lock_);
    return text_;
}

bool ServerProcess::Alive() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0)
        return true;
    // The exit code is dropped here; a later WaitExit or Stop returns -1.
    pid_ = -1;
    return false;
}

int ServerProcess::Stop() {
    int result = -1;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopWaitMs);
        pid_t done = 0;
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        } else if (WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        }
        pid_ = -1;
    }
    CloseInput();
    // The reader ends when the child's side of the output closes. It is joined before output_ is
    // closed so that it cannot read from a reused descriptor number.
    if (reader_.joinable())
        reader_.join();
    if (output_ >= 0)
        close(output_);
    output_ = -1;
    RemoveFolder();
    return result;
}

} // namespace bot
