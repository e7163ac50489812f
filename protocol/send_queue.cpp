// Building outgoing frames.
#include "protocol/send_queue.h"

#include <cstring>
#include <limits>
#include <new>

// Builds length-prefixed frames whose byte buffer the node points to but does not free, so a
// discarded frame goes through FreeOutgoingFrame, which deletes the bytes before the node.
void FreeOutgoingFrame(OutgoingFrame* frame) {
    if (!frame)
        return;
    delete[] frame->bytes;
    frame->bytes = nullptr;
    delete frame;
}

void SendQueue::Reset() {
    Forget();
}

void SendQueue::Clear() {
    while (OutgoingFrame* frame = PopFront())
        FreeOutgoingFrame(frame);
    Forget();
}

int SendQueue::PushFrame(plat::net::Socket socket, const void* payload, int n) {
    if (n < 0 || (n > 0 && !payload) || n > std::numeric_limits<int32_t>::max() - 4)
        return kPushNoMemory;
    // The length word counts itself: a 3-byte payload gives size 7, written low byte first as 07
    // 00 00 00.
    int32_t size = n + 4;
    uint8_t* bytes = new (std::nothrow) uint8_t[size];
    if (!bytes)
        return kPushNoMemory;
    uint32_t word = static_cast<uint32_t>(size);
    bytes[0] = uint8_t(word);
    bytes[1] = uint8_t(word >> 8);
    bytes[2] = uint8_t(word >> 16);
    bytes[3] = uint8_t(word >> 24);
    if (n > 0)
        std::memcpy(bytes + 4, payload, n);
    OutgoingFrame* frame = PushNew();
    // No node took the bytes over, so they are freed here.
    if (!frame) {
        delete[] bytes;
        return kPushNoNode;
    }
    frame->socket = socket;
    frame->bytes = bytes;
    frame->size = size;
    return kPushQueued;
}
