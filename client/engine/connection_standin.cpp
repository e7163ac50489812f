// STAND-IN receive queue of the main loop until the client connection lands.
#include "client/engine/connection_standin.h"

#include <cstring>

ReceivedMessageStandin* ConnectionStandin::PopMessage() {
    if (queue_.empty())
        return nullptr;
    // Ownership leaves the unique_ptr before pop_front destroys it, so the caller must delete the
    // message.
    ReceivedMessageStandin* m = queue_.front().release();
    queue_.pop_front();
    return m;
}

void ConnectionStandin::PushReceived(const uint8_t* payload, int32_t size) {
    auto m = std::make_unique<ReceivedMessageStandin>();
    m->payloadSize = size;
    // A size of zero or less still gets one byte, so payload is never null.
    m->payload = new uint8_t[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(m->payload, payload, static_cast<size_t>(size));
    queue_.push_back(std::move(m));
}
