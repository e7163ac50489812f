// Reassembly of the received byte stream into frames.
#include "protocol/receive_queue.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Small: a server holds one buffer for each of its connections that has sent part of a frame.
constexpr int32_t kMinBufferCapacity = 256;

int32_t ReadLengthWord(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return static_cast<int32_t>(v);
}

} // namespace

void ReceiveQueue::Reset() {
    Forget();
    buffer = nullptr;
    length = 0;
    capacity_ = 0;
}

void ReceiveQueue::DropBuffer() {
    delete[] buffer;
    buffer = nullptr;
    length = 0;
    capacity_ = 0;
}

int ReceiveQueue::Append(const uint8_t* bytes, int n) {
    if (!bytes || n <= 0)
        return kAppendNothing;
    if (n > std::numeric_limits<int32_t>::max() - length)
        return kAppendNoMemory;
    int32_t needed = length + n;
    if (needed > capacity_) {
        // Grows geometrically so a frame arriving in many small reads is not copied once per read.
        int64_t grown = std::max<int64_t>({needed, int64_t(capacity_) * 2, kMinBufferCapacity});
        int32_t newCapacity = static_cast<int32_t>(std::min<int64_t>(grown, std::numeric_limits<int32_t>::max()));
        uint8_t* grownBuffer = new (std::nothrow) uint8_t[newCapacity];
        if (!grownBuffer)
            return kAppendNoMemory;
        if (length > 0)
            std::memcpy(grownBuffer, buffer, length);
        delete[] buffer;
        buffer = grownBuffer;
        capacity_ = newCapacity;
    }
    std::memcpy(buffer + length, bytes, n);
    length = needed;
    return kAppendDone;
}

int ReceiveQueue::ExtractFrame(ReceiveQueue* target, void* tag, int32_t maxLength) {
    if (!buffer) {
        length = 0;
        return kExtractNoBuffer;
    }
    if (length < kFrameHeaderSize)
        return kExtractIncomplete;
    int32_t frameLength = ReadLengthWord(buffer);
    if (frameLength < kMinFrameLength || frameLength > std::min(maxLength, kMaxFrameLength))
        return kExtractBadLength;
    if (frameLength > length)
        return kExtractIncomplete;

    int32_t payloadSize = frameLength - kFrameHeaderSize;
    uint8_t* payload = new (std::nothrow) uint8_t[payloadSize];
    if (!payload)
        return kExtractNoNode;
    ReceivedMessage* message = (target ? target : this)->PushNew();
    if (!message) {
        delete[] payload;
        return kExtractNoNode;
    }
    std::memcpy(payload, buffer + kFrameHeaderSize, payloadSize);
    message->payload = payload;
    message->payloadSize = payloadSize;
    message->tag = tag;

    int32_t remaining = length - frameLength;
    if (remaining == 0) {
        DropBuffer();
        return kExtractEmptied;
    }
    // The remainder moves to the front in place, so cutting never needs memory and never fails.
    std::memmove(buffer, buffer + frameLength, remaining);
    length = remaining;
    return kExtractMore;
}

void ReceiveQueue::Shrink() {
    if (!buffer || capacity_ <= kMinBufferCapacity || int64_t(length) * 4 > capacity_)
        return;
    const int32_t newCapacity = std::max(length, kMinBufferCapacity);
    uint8_t* kept = new (std::nothrow) uint8_t[newCapacity];
    if (!kept)
        return; // the larger buffer still holds everything
    std::memcpy(kept, buffer, length);
    delete[] buffer;
    buffer = kept;
    capacity_ = newCapacity;
}

int ReceiveQueue::AppendAndCut(const uint8_t* bytes, int n, ReceiveQueue* target, void* tag, int32_t maxLength) {
    int result = Append(bytes, n);
    if (result == kAppendNothing)
        return 0;
    if (result == kAppendDone) {
        do {
            result = ExtractFrame(target, tag, maxLength);
        } while (result == kExtractMore);
        if (result == kExtractIncomplete || result == kExtractEmptied) {
            Shrink();
            return 0;
        }
    }
    // Bytes were lost or a frame is stuck in front of the rest: nothing behind it can be framed.
    DropBuffer();
    return result;
}
