// STAND-IN until the client connection lands: a receive queue the main loop can pop, nothing more.
// Replaced by SessionConnection (App::lobby) and Connection (App::game).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

struct ReceivedMessageStandin {
    ~ReceivedMessageStandin() { delete[] payload; }
    int32_t payloadSize = 0;
    uint8_t* payload = nullptr; // type byte first
};

class ConnectionStandin {
public:
    // The oldest received message, owned by the caller; null when none.
    ReceivedMessageStandin* PopMessage();
    // Test feed: queues a copy of the payload.
    void PushReceived(const uint8_t* payload, int32_t size);
    void Disconnect() { queue_.clear(); }

private:
    std::deque<std::unique_ptr<ReceivedMessageStandin>> queue_;
};
