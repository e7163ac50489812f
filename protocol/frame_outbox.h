// The frames waiting for one connection, kept as one run of bytes, so that everything waiting leaves in one
// write without changing a byte on the wire.
#pragma once

#include "platform/net/socket.h"

#include <cstdint>

class FrameOutbox {
public:
    FrameOutbox() = default;
    ~FrameOutbox() { Clear(); }
    FrameOutbox(const FrameOutbox&) = delete;
    FrameOutbox& operator=(const FrameOutbox&) = delete;

    // Appends one frame: the length word n + 4, then the n payload bytes. kPushQueued, or kPushNoMemory
    // (nothing changes then).
    int PushFrame(const void* payload, int n);

    // Hands the socket as much of what waits as it takes, in one write. The bytes taken (0 when the socket is
    // full), or -1 with *error set when the connection failed.
    int Flush(plat::net::Socket s, int* error);

    // Bytes queued and not yet taken by the socket.
    int64_t Pending() const { return end_ - begin_; }
    bool Empty() const { return end_ == begin_; }
    // Drops everything waiting and frees the memory.
    void Clear();

private:
    bool Reserve(int64_t more);

    uint8_t* bytes_ = nullptr;
    int64_t capacity_ = 0;
    int64_t begin_ = 0; // first byte not yet sent
    int64_t end_ = 0;
};
