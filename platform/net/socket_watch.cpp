// The network event of one socket over epoll, with an eventfd so another thread can interrupt the wait.
#include "platform/net/socket_watch.h"

#include <cerrno>
#include <cstdint>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {

namespace {
// epoll data tags: which descriptor woke the wait.
constexpr uint64_t kTagSocket = 1;
constexpr uint64_t kTagWake = 2;
} // namespace

// Starts from a closed state, so calling it again drops the earlier descriptors and socket. After
// a failure everything is closed again and IsOpen is false.
int SocketWatch::Create() {
    Close();
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0)
        return MapError(errno);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kTagWake;
    if (wake_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev) < 0) {
        // Read before Close, whose close calls may change errno.
        int error = MapError(errno);
        Close();
        return error;
    }
    return 0;
}

// The socket is only watched, not owned: Close forgets it but leaves it open.
int SocketWatch::Select(Socket s) {
    if (epoll_ < 0)
        return kErrInvalid;
    if (s == kInvalidSocket)
        return kErrNotSocket;
    epoll_event ev{};
    // While connecting, writability is the sign that the attempt has ended, so nothing else is
    // asked for yet.
    ev.events = EPOLLOUT;
    ev.data.u64 = kTagSocket;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, s, &ev) < 0)
        return MapError(errno);
    socket_ = s;
    phase_ = Phase::Connecting;
    writeReported_ = false;
    watched_ = true;
    ready_ = 0;
    return 0;
}

int SocketWatch::Wait(int ms) {
    if (epoll_ < 0)
        return -1;
    epoll_event events[2];
    int n = epoll_wait(epoll_, events, 2, ms);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    ready_ = 0;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.u64 == kTagWake) {
            uint64_t count;
            // The first read empties the counter and the next one fails with EAGAIN, which ends
            // the loop. Left unread, the eventfd would wake every later wait.
            while (read(wake_, &count, sizeof count) > 0) {
            }
        } else {
            ready_ = events[i].events;
        }
    }
    // A wake-up alone leaves ready_ at 0 and looks like a time-out; if the socket is ready too,
    // its events win.
    return ready_ ? 1 : 0;
}

int SocketWatch::Enumerate(NetworkEvents* out) {
    *out = NetworkEvents{};
    if (epoll_ < 0 || socket_ == kInvalidSocket)
        return kErrInvalid;
    ReadEvents(out);
    // Each result of Wait is used once. UpdateInterest has to come after ReadEvents because it
    // chooses the events from the phase and write flag set there.
    ready_ = 0;
    UpdateInterest();
    return 0;
}

void SocketWatch::ReadEvents(NetworkEvents* out) {
    if (phase_ == Phase::Connecting) {
        if (!(ready_ & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
            return;
        int error = 0;
        socklen_t len = sizeof error;
        // SO_ERROR holds the outcome of the connect, 0 for success. A refused one gives
        // kNetConnect with connectError 10061 and ends in Done, so no close follows.
        if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &len) < 0)
            error = errno;
        out->bits |= kNetConnect;
        out->connectError = MapError(error);
        if (error != 0) {
            phase_ = Phase::Done;
            return;
        }
        // The write check below still runs in this call, so a fresh connection with EPOLLOUT
        // reports kNetConnect | kNetWrite = 9.
        phase_ = Phase::Connected;
    } else if (phase_ == Phase::Connected && (ready_ & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
        // Peek decides between data and the end of the stream, so a close comes only after the last byte.
        char probe;
        ssize_t r = recv(socket_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r > 0) {
            out->bits |= kNetRead;
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            out->bits |= kNetClose;
            out->closeError = r == 0 ? 0 : MapError(errno);
            phase_ = Phase::Done;
            return;
        }
    }
    if (phase_ == Phase::Connected && !writeReported_ && (ready_ & EPOLLOUT)) {
        out->bits |= kNetWrite;
        writeReported_ = true;
    }
}

void SocketWatch::UpdateInterest() {
    if (!watched_)
        return;
    if (phase_ == Phase::Done) {
        // Nothing more is reported for this socket; a dead socket would otherwise wake every wait.
        epoll_ctl(epoll_, EPOLL_CTL_DEL, socket_, nullptr);
        // Keeps later calls from modifying a registration that is gone.
        watched_ = false;
        return;
    }
    epoll_event ev{};
    ev.data.u64 = kTagSocket;
    // Once write has been reported EPOLLOUT is dropped, as an idle connection is nearly always
    // writable and would end each wait at once.
    if (phase_ == Phase::Connecting)
        ev.events = EPOLLOUT;
    else
        ev.events = EPOLLIN | EPOLLRDHUP | (writeReported_ ? 0u : unsigned(EPOLLOUT));
    epoll_ctl(epoll_, EPOLL_CTL_MOD, socket_, &ev);
}

void SocketWatch::Wake() {
    if (wake_ >= 0) {
        uint64_t one = 1;
        ssize_t r = write(wake_, &one, sizeof one);
        (void)r;
    }
}

void SocketWatch::Close() {
    if (wake_ >= 0)
        close(wake_);
    if (epoll_ >= 0)
        close(epoll_);
    wake_ = -1;
    epoll_ = -1;
    socket_ = kInvalidSocket;
    phase_ = Phase::Idle;
    writeReported_ = false;
    watched_ = false;
    ready_ = 0;
}

} // namespace plat::net
