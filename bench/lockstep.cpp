// One lockstep round through the real server: a player's key data leaves its game Connection and the room relays
// it to the three other players, each popping it from its own Connection on a thread of its own as a game's main
// loop does. Beside it, in the same run, the same frame through a bare loopback echo on plain blocking sockets.
// The figure that matters is the ratio of the two medians.
#include "bench/echo_peer.h"
#include "bench/own_network.h"
#include "client/frontend/online/client_messages.h"
#include "platform/net/socket.h"
#include "protocol/client_messages.h"
#include "protocol/server_messages.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bot::Bot;

constexpr int kRoom = 0;
constexpr int kPlayers = 4;
constexpr int kRoundsPerIteration = 200;
constexpr auto kRoundTimeout = std::chrono::seconds(10);

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The relay of frame `frame` from slot `from` taken off a connection; anything else popped on the way is dropped.
bool PopRelay(Connection& c, int from, int32_t frame, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        ReceivedMessage* m = c.PopMessage();
        if (!m) {
            std::this_thread::yield();
            continue;
        }
        MsgKeyDataRelay relay;
        const bool match = m->payloadSize >= int(sizeof relay) && m->payload[0] == kMsgKeyDataRelay &&
                           (std::memcpy(&relay, m->payload, sizeof relay), relay.slot == from && relay.frame == frame);
        delete m;
        if (match)
            return true;
    }
    return false;
}

// The echo's side: a bare blocking socket, no Connection, no threads of its own.
class BareEchoLink {
public:
    explicit BareEchoLink(int port) {
        socket_ = plat::net::CreateStreamSocket();
        plat::net::StartConnect(socket_, plat::net::LoopbackAddress(port));
        ok_ = plat::net::WaitWritable(socket_, 10000) == 1 && plat::net::SetNonBlocking(socket_, false) == 0;
    }
    ~BareEchoLink() { plat::net::CloseSocket(socket_); }
    // Key data out, its relay-shaped echo back.
    bool RoundTrip(int32_t frame) {
        const MsgKeyData key = {kMsgKeyData, frame, 0, 0, 1};
        uint8_t out[4 + sizeof key];
        const int32_t length = sizeof out;
        std::memcpy(out, &length, 4);
        std::memcpy(out + 4, &key, sizeof key);
        if (!Transfer(out, sizeof out, true))
            return false;
        uint8_t in[4 + sizeof(MsgKeyDataRelay)];
        MsgKeyDataRelay relay;
        if (!Transfer(in, sizeof in, false))
            return false;
        std::memcpy(&relay, in + 4, sizeof relay);
        return relay.frame == frame;
    }
    bool ok() const { return ok_; }

private:
    bool Transfer(uint8_t* bytes, int n, bool send) {
        for (int done = 0; done < n;) {
            int error = 0;
            const int r = send ? plat::net::SendSome(socket_, bytes + done, n - done, &error)
                               : plat::net::Receive(socket_, bytes + done, n - done, &error);
            if (r <= 0)
                return false;
            done += r;
        }
        return true;
    }

    plat::net::Socket socket_ = plat::net::kInvalidSocket;
    bool ok_ = false;
};

// A receiving player: waits for each round's frame on its own thread and stamps its arrival.
class Receiver {
public:
    Receiver(Bot& b, int from) : bot_(b), from_(from) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Receiver() {
        stop_ = true;
        thread_.join();
    }
    // Starts waiting for frame; Done() then turns true.
    void Expect(int32_t frame) {
        done_ = false;
        expected_ = frame;
    }
    bool Done() const { return done_.load(); }
    bool failed = false;
    Clock::time_point arrived;

private:
    void Run() {
        while (!stop_) {
            const int32_t frame = expected_.exchange(-1);
            if (frame < 0) {
                std::this_thread::yield();
                continue;
            }
            failed = !PopRelay(bot_.game, from_, frame, Clock::now() + kRoundTimeout);
            arrived = Clock::now();
            done_ = true;
        }
    }

    Bot& bot_;
    int from_;
    std::atomic<int32_t> expected_{-1};
    std::atomic<bool> done_{true};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_LockstepRoundThroughServer(benchmark::State& state) {
    bot::ServerProcess server;
    if (!server.Start(kRoom, 0, "bench")) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::vector<std::unique_ptr<Bot>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<Bot>("step" + std::to_string(i)));
        if (!players.back()->Connect(kRoom) || !players.back()->Login()) {
            state.SkipWithError("a player could not join");
            return;
        }
    }
    for (auto& p : players)
        p->SendReady();
    for (auto& p : players) {
        if (!p->WaitType(kMsgBattleBegin)) {
            state.SkipWithError("the battle did not start");
            return;
        }
    }
    benchnet::EchoPeer echo;
    BareEchoLink echoLink(echo.port);
    if (!echoLink.ok()) {
        state.SkipWithError("the echo peer could not be reached");
        return;
    }
    for (auto& p : players)
        p->PauseDraining(true);
    Bot& sender = *players[0];
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 1; i < kPlayers; ++i)
        receivers.push_back(std::make_unique<Receiver>(*players[i], sender.slot));

    std::vector<double> roundUs, echoUs;
    ControlInput input;
    int32_t frame = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRoundsPerIteration; ++r, ++frame) {
            input.direction = static_cast<uint8_t>(1 + frame % 9);
            for (auto& rec : receivers)
                rec->Expect(frame);
            const Clock::time_point sent = Clock::now();
            sender.SendKeys(frame, input);
            Clock::time_point last = sent;
            for (auto& rec : receivers) {
                while (!rec->Done())
                    std::this_thread::yield();
                if (rec->failed) {
                    state.SkipWithError("a relay did not arrive");
                    return;
                }
                last = std::max(last, rec->arrived);
            }
            roundUs.push_back(std::chrono::duration<double, std::micro>(last - sent).count());

            const Clock::time_point echoSent = Clock::now();
            if (!echoLink.RoundTrip(frame)) {
                state.SkipWithError("the echo did not come back");
                return;
            }
            echoUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - echoSent).count());
        }
    }
    state.counters["round_p50_us"] = Median(roundUs);
    state.counters["echo_p50_us"] = Median(echoUs);
    state.counters["round_to_echo_p50"] = Median(echoUs) > 0 ? Median(roundUs) / Median(echoUs) : 0;
}
BENCHMARK(BM_LockstepRoundThroughServer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchnet::EnterOwnNetwork(argc, argv, "LOCKSTEP_BENCH_NETNS");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
