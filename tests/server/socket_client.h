// Test clients for the server: loopback connections with generous deadlines, and checks whether the server
// closed them.
#pragma once

#include "net/net_test_util.h"
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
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

// A connection from the loopback address 127.0.0.host (the whole of 127/8 is the loopback), optionally with a
// small receive buffer so that a client that does not read fills it soon; kInvalidSocket on failure.
inline plat::net::Socket ConnectFrom(int port, int host, int receiveBuffer = 0, int ms = kLongWaitMs) {
    const plat::net::Socket s = plat::net::CreateStreamSocket();
    if (s == plat::net::kInvalidSocket)
        return s;
    if (receiveBuffer > 0)
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in from = {};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000000u | uint32_t(host));
    if (bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
        plat::net::CloseSocket(s);
        return plat::net::kInvalidSocket;
    }
    return ConnectSocket(s, port, ms);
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
