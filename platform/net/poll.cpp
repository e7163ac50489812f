// epoll(7) as the socket poller, and an eventfd as the waker.
#include "platform/net/poll.h"

#include "platform/net/socket.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat::net {

namespace {

// Records one wait hands back at most; more ready sockets are reported by the next wait.
constexpr int kMaxReadyPerWait = 256;

} // namespace

SocketPoller::SocketPoller() : fd_(epoll_create1(EPOLL_CLOEXEC)) {}

SocketPoller::~SocketPoller() {
    if (fd_ >= 0)
        close(fd_);
}

// Callers need not know whether the socket is already registered, as both cases end with the same
// wanted events and tag.
int SocketPoller::Watch(int socket, unsigned want, uint64_t tag) {
    if (fd_ < 0 || socket < 0)
        return kErrInvalid;
    epoll_event ev = {};
    ev.events = ((want & kPollRead) ? EPOLLIN : 0u) | ((want & kPollWrite) ? EPOLLOUT : 0u);
    ev.data.u64 = tag;
    // Changing comes first; ENOENT means the socket is not in the set yet, and only then is it
    // added.
    if (epoll_ctl(fd_, EPOLL_CTL_MOD, socket, &ev) == 0)
        return 0;
    if (errno == ENOENT && epoll_ctl(fd_, EPOLL_CTL_ADD, socket, &ev) == 0)
        return 0;
    return MapError(errno);
}

void SocketPoller::Forget(int socket) {
    if (fd_ >= 0 && socket >= 0)
        epoll_ctl(fd_, EPOLL_CTL_DEL, socket, nullptr);
}

int SocketPoller::Wait(std::vector<Ready>* ready, int timeoutMs) {
    ready->clear();
    if (fd_ < 0)
        return -1;
    epoll_event events[kMaxReadyPerWait];
    const int n = epoll_wait(fd_, events, kMaxReadyPerWait, timeoutMs);
    // A signal ends the wait early with 0 and an empty list, so a caller that needs the full time
    // has to wait again.
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        const uint32_t r = events[i].events;
        unsigned flags = 0;
        if (r & EPOLLIN)
            flags |= kPollRead;
        if (r & EPOLLOUT)
            flags |= kPollWrite;
        // These two arrive unrequested and can come along with data: EPOLLIN with EPOLLHUP gives
        // kPollRead | kPollClosed = 5.
        if (r & (EPOLLHUP | EPOLLERR))
            flags |= kPollClosed;
        ready->push_back({events[i].data.u64, flags});
    }
    return n;
}

PollWaker::PollWaker() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

PollWaker::~PollWaker() {
    if (fd_ >= 0)
        close(fd_);
}

void PollWaker::Wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(fd_, &one, sizeof one);
}

void PollWaker::Drain() {
    // One read returns the whole counter and sets it to zero, so three Wake calls need a single
    // Drain. With nothing pending the non-blocking read fails at once.
    uint64_t count;
    [[maybe_unused]] ssize_t r = read(fd_, &count, sizeof count);
}

} // namespace plat::net
