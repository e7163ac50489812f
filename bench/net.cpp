// Key-data frames (10-byte payloads) through two Connections and a loopback relay, beside two bare
// blocking sockets through the same relay in the same run: round-trip latency and frames per second.
// The round trip times both in one benchmark and gives the ratio of their medians; the frame rate divides by the
// bare run before it.
#include "client/engine/net/connection.h"
#include "platform/net/socket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using plat::net::Socket;

// Compares the client's Connection with plain blocking sockets, both sending the same small frames
// through a relay of the same kind on loopback. Each link joins two endpoints to a Relay, whose
// two threads copy bytes across, so both sides pay the same forwarding cost. The round-trip
// benchmark measures both in every iteration and compares medians. The frame benchmarks send
// bursts one way, and the bare one leaves its time per frame in a global that the connection one
// divides by, so it has to run first.
constexpr int kPayloadSize = 10;
constexpr int kFrameSize = kPayloadSize + 4;
// The bare run writes a whole burst before it reads anything, on one thread, so 64 * 14 = 896
// bytes have to fit in the buffers along the way.
constexpr int kBurst = 64;

bool ReadAll(Socket s, void* out, int n) {
    auto* p = static_cast<uint8_t*>(out);
    int got = 0;
    while (got < n) {
        int error = 0;
        // A stream may deliver a frame in pieces, so the loop continues from the bytes already
        // received; 6 of 14 leaves 8 to ask for. An end of stream or an error makes the whole read
        // fail.
        int r = plat::net::Receive(s, p + got, n - got, &error);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

bool WriteAll(Socket s, const void* bytes, int n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    int sent = 0;
    while (sent < n) {
        int error = 0;
        int r = plat::net::SendSome(s, p + sent, n - sent, &error);
        if (r <= 0)
            return false;
        sent += r;
    }
    return true;
}

// Forwards bytes both ways between the first two connections accepted, one blocking thread per direction.
class Relay {
public:
    // Port 0 lets the system pick a free port, which is then read back for the clients to connect
    // to.
    Relay() {
        plat::net::OpenListener(plat::net::LoopbackAddress(0).address, 0, -1, true, &listener_);
        port = plat::net::LocalPort(listener_);
    }
    ~Relay() {
        // Shutting both sockets down wakes pumps blocked in Receive, so the joins can finish. The
        // sockets are closed only after that, while no thread uses them any more.
        plat::net::ShutdownSocket(a_, plat::net::kShutdownBoth);
        plat::net::ShutdownSocket(b_, plat::net::kShutdownBoth);
        for (std::thread& t : pumps_)
            t.join();
        plat::net::CloseSocket(a_);
        plat::net::CloseSocket(b_);
        plat::net::CloseSocket(listener_);
    }

    // Tries about once a millisecond, up to 10000 times, and returns kInvalidSocket if nobody
    // connects. The accepted socket is made blocking because a pump takes any result of 0 or less
    // as the end of the stream.
    Socket AcceptOne() {
        Socket s = plat::net::kInvalidSocket;
        for (int waited = 0; waited < 10000; ++waited) {
            if (plat::net::AcceptConnection(listener_, &s, nullptr) == 0) {
                plat::net::SetNonBlocking(s, false);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return s;
    }
    void Start(Socket a, Socket b) {
        if (a == plat::net::kInvalidSocket || b == plat::net::kInvalidSocket)
            return;
        a_ = a;
        b_ = b;
        // The threads hold copies of the two handles. Each socket is read by one thread and
        // written by the other.
        pumps_.emplace_back([a, b] { Pump(a, b); });
        pumps_.emplace_back([a, b] { Pump(b, a); });
    }

    int port = 0;

private:
    static void Pump(Socket from, Socket to) {
        uint8_t buffer[65536];
        for (;;) {
            int error = 0;
            // Passes on whatever has arrived without regard to frame boundaries, so several small
            // frames may leave in one write.
            int n = plat::net::Receive(from, buffer, sizeof buffer, &error);
            if (n <= 0 || !WriteAll(to, buffer, n))
                return;
        }
    }

    Socket listener_ = plat::net::kInvalidSocket;
    Socket a_ = plat::net::kInvalidSocket;
    Socket b_ = plat::net::kInvalidSocket;
    std::vector<std::thread> pumps_;
};

Socket ConnectBlocking(int port) {
    Socket s = plat::net::CreateStreamSocket();
    plat::net::StartConnect(s, plat::net::LoopbackAddress(port));
    // Waits until the pending connect is settled, then switches to blocking mode, which ReadAll
    // and WriteAll rely on.
    while (plat::net::WaitWritable(s, 100) == 0) {
    }
    plat::net::SetNonBlocking(s, false);
    return s;
}

bool ConnectConnection(Connection& c, int port) {
    if (c.StartConnect(0, "127.0.0.1", port, 10000, IgnoreConnectEvent, 0) != 1)
        return false;
    // Idle counts as still pending too, since the state may not have moved on yet when the first
    // check runs.
    while (c.connectState.load() == kConnectRequested || c.connectState.load() == kConnectIdle)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return c.connectState.load() == kConnectConnected;
}

// Spins like a main loop that has nothing else to do.
ReceivedMessage* WaitMessage(Connection& c) {
    for (;;) {
        // The queue is looked at before the state, so messages that arrived before a disconnect
        // are still handed out. The caller owns the result and deletes it; null means the
        // connection is down.
        if (ReceivedMessage* m = c.PopMessage())
            return m;
        if (c.stateBits.load() == 0)
            return nullptr;
        std::this_thread::yield();
    }
}

struct BareLink {
    Relay relay;
    Socket x = plat::net::kInvalidSocket;
    Socket y = plat::net::kInvalidSocket;

    BareLink() {
        // Connecting and accepting in turn pairs x with rx and y with ry. One thread can do both,
        // because the system completes a connection to a listening socket before it is accepted.
        x = ConnectBlocking(relay.port);
        Socket rx = relay.AcceptOne();
        y = ConnectBlocking(relay.port);
        Socket ry = relay.AcceptOne();
        relay.Start(rx, ry);
    }
    // Runs before the relay member is destroyed, so the pumps see their peers close first.
    ~BareLink() {
        plat::net::CloseSocket(x);
        plat::net::CloseSocket(y);
    }
};

struct ConnectionLink {
    Relay relay;
    Connection a;
    Connection b;
    bool ok = false;

    ConnectionLink() {
        bool aUp = ConnectConnection(a, relay.port);
        Socket ra = relay.AcceptOne();
        bool bUp = ConnectConnection(b, relay.port);
        Socket rb = relay.AcceptOne();
        relay.Start(ra, rb);
        ok = aUp && bUp;
    }
};

// The first four bytes hold the frame length, 14, low byte first and counting themselves; the ten
// payload bytes follow. The bare runs write the whole array, the connection runs pass only the
// payload to Send.
uint8_t gFrame[kFrameSize] = {kFrameSize, 0, 0, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const uint8_t* const gPayload = gFrame + 4;

// Per-frame time of the bare frame run, for the connection frame run's ratio.
std::atomic<double> gBareFrameNs{0};

// With perIter 64, 100 iterations are 6400 frames, so 6.4 ms gives 1000 ns a frame. No iterations
// gives 0.
double NsPerIteration(const benchmark::State& state, std::chrono::steady_clock::duration elapsed, int perIter) {
    double iterations = double(state.iterations()) * perIter;
    return iterations > 0 ? std::chrono::duration<double, std::nano>(elapsed).count() / iterations : 0;
}

void BM_BareSocketRoundTrip(benchmark::State& state) {
    BareLink link;
    uint8_t in[kFrameSize];
    for (auto _ : state) {
        if (!WriteAll(link.x, gFrame, kFrameSize) || !ReadAll(link.y, in, kFrameSize) ||
            !WriteAll(link.y, in, kFrameSize) || !ReadAll(link.x, in, kFrameSize)) {
            state.SkipWithError("bare link broke");
            break;
        }
    }
}

// Sorts its own copy, leaving the caller's samples in order. An even count yields the upper of the
// two middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each iteration is one round trip through the Connections and one through bare sockets, so that both medians
// come from the same moments of the same run.
void BM_ConnectionRoundTrip(benchmark::State& state) {
    ConnectionLink link;
    BareLink bare;
    if (!link.ok) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<double> connectionNs, bareNs;
    uint8_t in[kFrameSize];
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        link.a.Send(gPayload, kPayloadSize);
        ReceivedMessage* m = WaitMessage(link.b);
        if (!m) {
            state.SkipWithError("connection broke");
            break;
        }
        // The reply is sent straight from the received payload, so the message is deleted only
        // after Send returns.
        link.b.Send(m->payload, m->payloadSize);
        delete m;
        m = WaitMessage(link.a);
        if (!m) {
            state.SkipWithError("connection broke");
            break;
        }
        delete m;
        auto middle = std::chrono::steady_clock::now();
        if (!WriteAll(bare.x, gFrame, kFrameSize) || !ReadAll(bare.y, in, kFrameSize) ||
            !WriteAll(bare.y, in, kFrameSize) || !ReadAll(bare.x, in, kFrameSize)) {
            state.SkipWithError("bare link broke");
            break;
        }
        auto end = std::chrono::steady_clock::now();
        // Both samples are stored only once both trips have succeeded, so the two lists stay
        // equally long and a broken iteration adds nothing.
        connectionNs.push_back(std::chrono::duration<double, std::nano>(middle - start).count());
        bareNs.push_back(std::chrono::duration<double, std::nano>(end - middle).count());
    }
    state.counters["connection_p50_us"] = Median(connectionNs) / 1000;
    state.counters["bare_p50_us"] = Median(bareNs) / 1000;
    if (Median(bareNs) > 0)
        state.counters["x_bare_p50"] = Median(connectionNs) / Median(bareNs);
}

void BM_BareSocketFrames(benchmark::State& state) {
    BareLink link;
    std::vector<uint8_t> in(kFrameSize * kBurst);
    // Taken after the link is up, so connecting is not charged to the frames.
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            WriteAll(link.x, gFrame, kFrameSize); // one send per frame, as the sender thread does
        if (!ReadAll(link.y, in.data(), int(in.size()))) {
            state.SkipWithError("bare link broke");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    // The library may call this function several times with growing iteration counts; each call
    // overwrites the figure, so the last one remains.
    gBareFrameNs = NsPerIteration(state, std::chrono::steady_clock::now() - start, kBurst);
}

void BM_ConnectionFrames(benchmark::State& state) {
    ConnectionLink link;
    if (!link.ok) {
        state.SkipWithError("connect failed");
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i)
            link.a.Send(gPayload, kPayloadSize);
        for (int i = 0; i < kBurst; ++i) {
            ReceivedMessage* m = WaitMessage(link.b);
            if (!m) {
                state.SkipWithError("connection broke");
                return;
            }
            delete m;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    double ns = NsPerIteration(state, std::chrono::steady_clock::now() - start, kBurst);
    // Still 0 when the bare benchmark was filtered out, and then no ratio is reported.
    if (gBareFrameNs > 0)
        state.counters["x_bare"] = ns / gBareFrameNs;
}

// Bare runs first: the connection runs divide by their figures.
BENCHMARK(BM_BareSocketRoundTrip)->UseRealTime();
// Much of the work happens on other threads, so wall time is used; the CPU time of the benchmark
// thread alone would miss it.
BENCHMARK(BM_ConnectionRoundTrip)->UseRealTime();
BENCHMARK(BM_BareSocketFrames)->UseRealTime();
BENCHMARK(BM_ConnectionFrames)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
