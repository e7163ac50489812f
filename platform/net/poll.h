// Waiting on many sockets at once from one thread, and a way for other threads to wake that wait.
#pragma once

#include <vector>

namespace plat::net {

enum PollFlags : unsigned {
    kPollRead = 1u << 0,   // data or a pending connection; also the peer's end of stream
    kPollWrite = 1u << 1,  // room to send
    kPollClosed = 1u << 2, // hung up or failed (reported even when not asked for)
};

struct PollSlot {
    int socket;     // ignored when negative
    unsigned want;  // PollFlags
    unsigned ready; // PollFlags, filled by PollSockets
};

// Waits until a slot is ready or timeoutMs passes (-1: no limit). Returns the number of ready slots
// (0 on time-out or interruption), -1 on failure.
int PollSockets(std::vector<PollSlot>* slots, int timeoutMs);

// A descriptor that becomes readable when another thread calls Wake; put it into the poll slots.
class PollWaker {
public:
    PollWaker();
    ~PollWaker();
    PollWaker(const PollWaker&) = delete;
    PollWaker& operator=(const PollWaker&) = delete;

    int Handle() const { return fd_; }
    void Wake();
    // Clears the wake-ups so the next poll blocks again.
    void Drain();

private:
    int fd_;
};

} // namespace plat::net
