// Waiting on many sockets at once from one thread, and a way for other threads to wake that wait.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::net {

enum PollFlags : unsigned {
    kPollRead = 1u << 0,   // data or a pending connection; also the peer's end of stream
    kPollWrite = 1u << 1,  // room to send
    kPollClosed = 1u << 2, // hung up or failed (reported even when not asked for)
};

// The sockets one thread waits on. They stay registered from one wait to the next, so a wait costs what is
// ready rather than what is watched, and the thread wakes as fast with two thousand connections as with one.
class SocketPoller {
public:
    struct Ready {
        uint64_t tag;
        unsigned ready; // PollFlags
    };

    SocketPoller();
    ~SocketPoller();
    SocketPoller(const SocketPoller&) = delete;
    SocketPoller& operator=(const SocketPoller&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Watches a socket for want (PollFlags; closing is always reported), or changes what it is watched for;
    // its readiness comes back with tag. 0, or the error. Closing the socket forgets it.
    int Watch(int socket, unsigned want, uint64_t tag);
    void Forget(int socket);
    // Waits until a watched socket is ready or timeoutMs passes (-1: no limit); ready gets one record per
    // ready socket. The number of records (0 on time-out or interruption), -1 on failure.
    int Wait(std::vector<Ready>* ready, int timeoutMs);

private:
    int fd_;
};

// A descriptor that becomes readable when another thread calls Wake; watch it with the sockets.
class PollWaker {
public:
    PollWaker();
    ~PollWaker();
    PollWaker(const PollWaker&) = delete;
    PollWaker& operator=(const PollWaker&) = delete;

    int Handle() const { return fd_; }
    void Wake();
    // Clears the wake-ups so the next wait blocks again.
    void Drain();

private:
    int fd_;
};

} // namespace plat::net
