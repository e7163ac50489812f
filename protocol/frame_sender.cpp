// The shared sender loop.
#include "protocol/frame_sender.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The longest idle wait; Wake normally ends it far sooner.
constexpr auto kIdleWait = std::chrono::milliseconds(100);
constexpr auto kRetryWait = std::chrono::milliseconds(1);

bool SenderStopRequested(const void* context) {
    return static_cast<const std::atomic<int32_t>*>(context)->load() == kThreadStopRequested;
}

} // namespace

void FrameSender::RequestStop(std::mutex& lock) {
    {
        // Under the lock, so Run cannot miss the request between its check and its wait.
        std::lock_guard<std::mutex> guard(lock);
        state = kThreadStopRequested;
    }
    wake_.notify_all();
}

void FrameSender::WaitUntilDrained(const SendQueue& queue, std::mutex& lock, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> guard(lock);
    drained_.wait_for(guard, timeout,
                      [&] { return (queue.count == 0 && !holding_) || state.load() != kThreadRunning; });
}

bool FrameSender::SendFrame(OutgoingFrame* frame, long long heldMs) {
    plat::net::SendAllOptions options;
    options.stallMs = stallMs.load();
    options.stopRequested = SenderStopRequested;
    options.stopContext = &state;
    int sent = plat::net::SendAll(frame->socket, frame->bytes, frame->size, options);
    if (sent == plat::net::kSendAllWouldBlock && heldMs < options.stallMs)
        return false;
    if (sent == plat::net::kSendAllError || sent == plat::net::kSendAllWouldBlock) {
        // Either part of the frame went out and the rest never can, or the peer has taken nothing for
        // the whole bound: the stream is unusable. Shutting the socket down makes its holder close it.
        if (state.load() != kThreadStopRequested)
            plat::net::ShutdownSocket(frame->socket, plat::net::kShutdownBoth);
    }
    return true;
}

void FrameSender::Run(SendQueue& queue, std::mutex& lock) {
    std::unique_lock<std::mutex> guard(lock);
    if (state != kThreadStopRequested)
        state = kThreadRunning;
    OutgoingFrame* frame = nullptr;
    Clock::time_point heldSince;
    while (state != kThreadStopRequested) {
        if (!frame) {
            frame = queue.PopFront();
            heldSince = Clock::now();
            holding_ = frame != nullptr;
        }
        if (!frame) {
            drained_.notify_all();
            wake_.wait_for(guard, kIdleWait, [&] { return queue.count > 0 || state == kThreadStopRequested; });
            continue;
        }
        guard.unlock();
        long long heldMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heldSince).count();
        if (SendFrame(frame, heldMs)) {
            FreeOutgoingFrame(frame);
            frame = nullptr;
        } else {
            std::this_thread::sleep_for(kRetryWait);
        }
        guard.lock();
    }
    holding_ = false;
    state = kThreadStopped;
    guard.unlock();
    drained_.notify_all();
    FreeOutgoingFrame(frame);
}
