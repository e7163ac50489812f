// One connection's waiting frames.
#include "protocol/frame_outbox.h"

#include "protocol/send_queue.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr int64_t kMinCapacity = 1024;
// A drained outbox keeps a buffer this small for the next frames; a larger one is given back.
constexpr int64_t kKeptCapacity = 4096;

} // namespace

void FrameOutbox::Clear() {
    delete[] bytes_;
    bytes_ = nullptr;
    capacity_ = 0;
    begin_ = 0;
    end_ = 0;
}

bool FrameOutbox::Reserve(int64_t more) {
    const int64_t pending = end_ - begin_;
    if (end_ + more <= capacity_)
        return true;
    if (pending + more <= capacity_ && begin_ >= capacity_ / 2) {
        // What has been sent takes the larger part: slide the rest to the front instead of growing.
        std::memmove(bytes_, bytes_ + begin_, static_cast<size_t>(pending));
        begin_ = 0;
        end_ = pending;
        return true;
    }
    const int64_t capacity = std::max({pending + more, capacity_ * 2, kMinCapacity});
    uint8_t* grown = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)];
    if (!grown)
        return false;
    if (pending > 0)
        std::memcpy(grown, bytes_ + begin_, static_cast<size_t>(pending));
    delete[] bytes_;
    bytes_ = grown;
    capacity_ = capacity;
    begin_ = 0;
    end_ = pending;
    return true;
}

int FrameOutbox::PushFrame(const void* payload, int n) {
    if (n < 0 || (n > 0 && !payload) || n > INT32_MAX - 4)
        return kPushNoMemory;
    const int64_t size = int64_t(n) + 4;
    if (!Reserve(size))
        return kPushNoMemory;
    const uint32_t word = static_cast<uint32_t>(size);
    uint8_t* p = bytes_ + end_;
    p[0] = uint8_t(word);
    p[1] = uint8_t(word >> 8);
    p[2] = uint8_t(word >> 16);
    p[3] = uint8_t(word >> 24);
    if (n > 0)
        std::memcpy(p + 4, payload, static_cast<size_t>(n));
    end_ += size;
    return kPushQueued;
}

int FrameOutbox::Flush(plat::net::Socket s, int* error) {
    if (Empty())
        return 0;
    const int n = static_cast<int>(std::min<int64_t>(end_ - begin_, INT_MAX));
    int sendError = 0;
    const int sent = plat::net::SendSome(s, bytes_ + begin_, n, &sendError);
    if (sent < 0) {
        if (sendError == plat::net::kErrWouldBlock)
            return 0;
        if (error)
            *error = sendError;
        return -1;
    }
    begin_ += sent;
    // A burst for one player is not kept for the rest of the run.
    if (Empty() && capacity_ > kKeptCapacity)
        Clear();
    else if (Empty())
        begin_ = end_ = 0;
    return sent;
}
