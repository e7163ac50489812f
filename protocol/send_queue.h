// Outgoing frames waiting for the sender thread.
#pragma once

#include "protocol/message_queue.h"
#include "platform/net/socket.h"

#include <cstdint>

// PushFrame results.
constexpr int kPushQueued = 0;
constexpr int kPushNoMemory = 1;
constexpr int kPushNoNode = 2;

// One frame for one socket, length word included. The node does not own its bytes: whoever takes it
// off the queue frees them (FreeOutgoingFrame) before deleting it.
class OutgoingFrame : public MessageNode {
public:
    plat::net::Socket socket = plat::net::kInvalidSocket;
    uint8_t* bytes = nullptr;
    int32_t size = 0;
};

// Frees a frame taken off the queue: its bytes, then the node.
void FreeOutgoingFrame(OutgoingFrame* frame);

class SendQueue : public MessageQueue<OutgoingFrame> {
public:
    ~SendQueue() override { Clear(); }

    // Forgets the nodes without freeing them: only for a queue known to be empty or cleared.
    void Reset() override;
    // Drops every frame not yet sent, bytes included.
    void Clear() override;

    // Builds the frame (length word n + 4, then the payload) and queues it for the socket.
    int PushFrame(plat::net::Socket socket, const void* payload, int n);
};
