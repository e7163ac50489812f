// Test clients for the server: loopback connections with generous deadlines, and checks whether the server
// closed them.
#pragma once

#include "net/net_test_util.h"
#include "platform/net/socket.h"

#include <cstdint>
#include <vector>

namespace servertest {

using nettest::kLongWaitMs;
using nettest::WaitFor;

// Connects a socket made beforehand; the socket, or kInvalidSocket (then closed).
inline plat::net::Socket ConnectSocket(plat::net::Socket s, int port, int ms = kLongWaitMs) {
    if (s == plat::net::kInvalidSocket)
        return s;
    const int r = plat::net::StartConnect(s, plat::net::LoopbackAddress(port));
    if (r != 0 && r != plat::net::kErrWouldBlock) {
        plat::net::CloseSocket(s);
        return plat::net::kInvalidSocket;
    }
    if (plat::net::WaitWritable(s, ms) != 1) {
        plat::net::CloseSocket(s);
        return plat::net::kInvalidSocket;
    }
    return s;
}

// A connected non-blocking socket, or kInvalidSocket.
inline plat::net::Socket Connect(int port, int ms = kLongWaitMs) {
    return ConnectSocket(plat::net::CreateStreamSocket(), port, ms);
}

// True once the peer has closed the connection (end of stream or reset); data before it is discarded.
inline bool WaitClosed(plat::net::Socket s, int ms = kLongWaitMs) {
    return WaitFor(
        [&] {
            uint8_t buf[4096];
            int error = 0;
            const int r = plat::net::Receive(s, buf, sizeof buf, &error);
            return r == 0 || (r < 0 && error != plat::net::kErrWouldBlock);
        },
        ms);
}

// True when nothing has arrived and the connection is still open.
inline bool OpenAndQuiet(plat::net::Socket s) {
    uint8_t b;
    int error = 0;
    return plat::net::Receive(s, &b, 1, &error) < 0 && error == plat::net::kErrWouldBlock;
}

// Reads one frame and returns its payload (empty on failure).
inline std::vector<uint8_t> ReadFrame(plat::net::Socket s, int ms = kLongWaitMs) {
    uint8_t word[4];
    if (!nettest::ReadExactly(s, word, 4, ms))
        return {};
    const int32_t length = int32_t(word[0] | word[1] << 8 | word[2] << 16 | uint32_t(word[3]) << 24);
    if (length < 5)
        return {};
    std::vector<uint8_t> payload(length - 4);
    if (!nettest::ReadExactly(s, payload.data(), int(payload.size()), ms))
        return {};
    return payload;
}

inline bool SendFrame(plat::net::Socket s, const std::vector<uint8_t>& payload) {
    const std::vector<uint8_t> f = nettest::Frame(payload);
    return nettest::WriteAll(s, f.data(), int(f.size()));
}

// Closes every socket when it goes.
struct Clients {
    std::vector<plat::net::Socket> sockets;
    ~Clients() {
        for (plat::net::Socket s : sockets)
            plat::net::CloseSocket(s);
    }
    plat::net::Socket Add(plat::net::Socket s) {
        sockets.push_back(s);
        return s;
    }
};

} // namespace servertest
