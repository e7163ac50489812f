// Small loopback peers for the network tests: listeners on ephemeral ports and blocking-style reads and
// writes with generous deadlines, built on the platform calls.
#pragma once

#include "platform/net/socket.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace nettest {

// Turns non-blocking socket calls into simple ones by polling: Accept, ReadExactly and WriteAll
// retry inside WaitFor until they finish, fail or run out of time. The limit is long so that a
// slow machine does not fail a test, and success returns early. LengthWord, Frame and Pattern
// build the bytes that are sent.
constexpr int kLongWaitMs = 60000;

// Runs the predicate at least once, even with ms at 0, and may run it many times, so its side
// effects must bear repeating. The steady clock keeps changes of the system time out of the
// deadline.
template <class Pred> bool WaitFor(Pred pred, int ms = kLongWaitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A non-blocking listener on 127.0.0.1 with a port the system picked.
struct Listener {
    plat::net::Socket socket = plat::net::kInvalidSocket;
    int port = 0;

    // Port 0 asks the system for a free port, which is then read back from the socket. If opening
    // fails, port stays 0.
    explicit Listener(int backlog = -1) {
        if (plat::net::OpenListener(plat::net::LoopbackAddress(0).address, 0, backlog, true, &socket) == 0)
            port = plat::net::LocalPort(socket);
    }
    ~Listener() { plat::net::CloseSocket(socket); }

    // Gives kInvalidSocket if no connection arrives in time.
    plat::net::Socket Accept(int ms = kLongWaitMs) {
        plat::net::Socket s = plat::net::kInvalidSocket;
        WaitFor([&] { return plat::net::AcceptConnection(socket, &s, nullptr) == 0; }, ms);
        return s;
    }
};

// A port on which nothing listens (bound once, then released).
inline int UnusedPort() {
    Listener l;
    return l.port;
}

inline bool ReadExactly(plat::net::Socket s, void* out, int n, int ms = kLongWaitMs) {
    auto* p = static_cast<uint8_t*>(out);
    int got = 0;
    return WaitFor(
               [&] {
                   int error = 0;
                   int r = plat::net::Receive(s, p + got, n - got, &error);
                   if (r > 0)
                       got += r;
                   // Stops when full, when the peer has closed (0) or on a real error; would-block
                   // just means another try. The final got == n tells success from the other
                   // endings.
                   return got == n || r == 0 || (r < 0 && error != plat::net::kErrWouldBlock);
               },
               ms) &&
           got == n;
}

inline bool WriteAll(plat::net::Socket s, const void* bytes, int n, int ms = kLongWaitMs) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    int sent = 0;
    return WaitFor(
               [&] {
                   int error = 0;
                   int r = plat::net::SendSome(s, p + sent, n - sent, &error);
                   if (r > 0)
                       sent += r;
                   // Unlike in ReadExactly, a result of 0 is no ending here and is simply tried
                   // again.
                   return sent == n || (r < 0 && error != plat::net::kErrWouldBlock);
               },
               ms) &&
           sent == n;
}

inline std::vector<uint8_t> LengthWord(int32_t length) {
    uint32_t v = static_cast<uint32_t>(length);
    // Lowest byte first on any host: 200000 is 0x30D40 and becomes 40 0D 03 00.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// The length counts its own 4 bytes: the payload {5, 6} becomes 6 0 0 0 5 6.
inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(payload.size() + 4);
    std::vector<uint8_t> word = LengthWord(int32_t(f.size()));
    std::memcpy(f.data(), word.data(), 4);
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!payload.empty())
        std::memcpy(f.data() + 4, payload.data(), payload.size());
    return f;
}

// Payload whose bytes depend on a seed and their position, so misplaced bytes show.
inline std::vector<uint8_t> Pattern(int n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes higher bits because the lowest bits of such a generator repeat after a few steps.
        v[i] = uint8_t(x >> 16);
    }
    return v;
}

} // namespace nettest
