// The sender thread's loop, shared by the client connection and the server's listeners: it drains a
// send queue in order, one whole frame at a time, and never sleeps holding the queue's lock.
#pragma once

#include "protocol/send_queue.h"
#include "platform/net/socket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Sender thread states.
constexpr int32_t kThreadStopped = 0;
constexpr int32_t kThreadRunning = 1;
constexpr int32_t kThreadStopRequested = 2;

class FrameSender {
public:
    // Runs until RequestStop: takes the front frame under the lock and sends it without the lock. A frame
    // that cannot start (the socket would block) stays first and holds every later frame back until the
    // next pass, 1 ms later. A frame that fails is dropped; so is one that makes no progress for stallMs.
    // Either way the stream cannot be trusted any more (part of the frame may have gone out), so its socket
    // is shut down and its holder sees the connection close. The starter sets state to kThreadRunning
    // before it starts the thread, so that a stop requested at once is never lost.
    void Run(SendQueue& queue, std::mutex& lock);

    // A frame was queued (call after pushing; the lock need not be held).
    void Wake() { wake_.notify_all(); }
    // Asks Run to return; the caller then joins the thread. lock is the queue's lock.
    void RequestStop(std::mutex& lock);
    // Waits until every queued frame has left or was dropped, Run has stopped, or the timeout passed;
    // returns at once when there is nothing to wait for. lock is the queue's lock.
    void WaitUntilDrained(const SendQueue& queue, std::mutex& lock, std::chrono::milliseconds timeout);

    // True while Run has a frame off the queue that is not yet out; read under the queue's lock. A frame may be
    // sent by another thread only when the queue is empty and this is false, or the stream would interleave.
    bool Holding() const { return holding_; }

    std::atomic<int32_t> state{kThreadStopped};
    // No progress for this long on one frame counts as a socket error; tests shorten it.
    std::atomic<int> stallMs{plat::net::kDefaultSendStallMs};

private:
    // Sends one frame; true when it went out or was dropped, false when it must be retried.
    bool SendFrame(OutgoingFrame* frame, long long heldMs);

    std::condition_variable wake_;
    std::condition_variable drained_;
    bool holding_ = false; // a frame taken off the queue is being sent; guarded by the queue's lock
};
