// poll(2) over a slot list, and an eventfd as the waker.
#include "platform/net/poll.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat::net {

int PollSockets(std::vector<PollSlot>* slots, int timeoutMs) {
    std::vector<pollfd> fds(slots->size());
    for (size_t i = 0; i < slots->size(); ++i) {
        const PollSlot& s = (*slots)[i];
        fds[i].fd = s.socket;
        fds[i].events = static_cast<short>(((s.want & kPollRead) ? POLLIN : 0) | ((s.want & kPollWrite) ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    const int n = poll(fds.data(), fds.size(), timeoutMs);
    for (size_t i = 0; i < slots->size(); ++i) {
        const short r = n > 0 ? fds[i].revents : 0;
        unsigned ready = 0;
        if (r & POLLIN)
            ready |= kPollRead;
        if (r & POLLOUT)
            ready |= kPollWrite;
        if (r & (POLLHUP | POLLERR | POLLNVAL))
            ready |= kPollClosed;
        (*slots)[i].ready = ready;
    }
    if (n < 0)
        return errno == EINTR ? 0 : -1;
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
    uint64_t count;
    [[maybe_unused]] ssize_t r = read(fd_, &count, sizeof count);
}

} // namespace plat::net
