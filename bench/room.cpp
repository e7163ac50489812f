// A room of ten test bots against the real server, each sending key data 60 times a second: the relay's
// added latency over a bare loopback echo measured in the same run, and the server's CPU per relayed message.
// Then the server's memory while two thousand connections each hold an unfinished frame.
#include "bench/echo_peer.h"
#include "bench/own_network.h"
#include "client/frontend/online/client_messages.h"
#include "platform/net/listener.h"
#include "protocol/receive_queue.h"
#include "server/server_messages.h"
#include "tests/support/bot.h"
#include "tests/support/server_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bot::Bot;
using bot::ServerEvent;

constexpr int kRoom = 0;
constexpr int kBots = 10;
constexpr int kTicksPerSecond = 60;
constexpr int kTicks = 300; // five seconds of play

// CPU time of every thread of a process in nanoseconds (0 when it cannot be read).
uint64_t ProcessCpuNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    uint64_t total = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            FILE* f = std::fopen((tasks + "/" + e->d_name + "/schedstat").c_str(), "r");
            unsigned long long ns = 0;
            if (f && std::fscanf(f, "%llu", &ns) == 1)
                total += ns;
            if (f)
                std::fclose(f);
        }
        closedir(dir);
    }
    return total;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Microseconds from each send to the arrival of the bot's own relay of that frame.
void CollectLatencies(Bot& b, int ticks, const std::vector<Clock::time_point>& sent, std::vector<double>* out) {
    const int own = b.slot < 0 ? 0 : b.slot;
    ServerEvent last;
    const bool arrived = b.Wait(
        [&](const ServerEvent& e) { return e.type == kMsgKeyDataRelay && e.slot == own && e.frame == ticks - 1; },
        &last, bot::kStepTimeoutMs);
    std::vector<ServerEvent> relays = b.TakeAll(kMsgKeyDataRelay);
    if (arrived)
        relays.push_back(last);
    for (const ServerEvent& e : relays) {
        if (e.slot == own && e.frame >= 0 && e.frame < ticks)
            out->push_back(std::chrono::duration<double, std::micro>(e.received - sent[e.frame]).count());
    }
}

// Plays kTicks ticks: each sender's key data in turn, spread over the tick, then the echo bot's. Collects the
// latency of each sender's own copy and of the echo.
void PlayTicks(const std::vector<std::unique_ptr<Bot>>& senders, Bot& echoBot, std::vector<double>* relayUs,
               std::vector<double>* echoUs) {
    const int n = static_cast<int>(senders.size());
    std::vector<std::vector<Clock::time_point>> sent(n, std::vector<Clock::time_point>(kTicks));
    std::vector<Clock::time_point> echoSent(kTicks);
    const auto tick = std::chrono::nanoseconds(1000000000 / kTicksPerSecond);
    const auto stagger = tick / (n + 1);
    const auto start = Clock::now();
    ControlInput input;
    for (int t = 0; t < kTicks; ++t) {
        const auto tickStart = start + t * tick;
        for (int i = 0; i < n; ++i) {
            std::this_thread::sleep_until(tickStart + i * stagger);
            input.direction = static_cast<uint8_t>(1 + (t + i) % 9);
            sent[i][t] = Clock::now();
            senders[i]->SendKeys(t, input);
        }
        std::this_thread::sleep_until(tickStart + n * stagger);
        echoSent[t] = Clock::now();
        echoBot.SendKeys(t, input);
    }
    for (int i = 0; i < n; ++i)
        CollectLatencies(*senders[i], kTicks, sent[i], relayUs);
    CollectLatencies(echoBot, kTicks, echoSent, echoUs);
}

void SetLatencyCounters(benchmark::State& state, const char* name, const std::vector<double>& relayUs,
                        const std::vector<double>& echoUs, int senders) {
    const double relay = Percentile(relayUs, 0.5);
    const double echo = Percentile(echoUs, 0.5);
    state.counters[std::string(name) + "_p50_us"] = relay;
    state.counters["echo_p50_us"] = echo;
    state.counters[std::string(name) + "_to_echo_p50"] = echo > 0 ? relay / echo : 0;
    state.counters["added_p50_us"] = relay - echo;
    state.counters["added_p90_us"] = Percentile(relayUs, 0.9) - Percentile(echoUs, 0.9);
    state.counters[std::string(name) + "s_lost"] =
        static_cast<double>(int64_t(senders) * kTicks * state.iterations()) - static_cast<double>(relayUs.size());
}

void BM_RoomRelayTenBotsAt60Hz(benchmark::State& state) {
    bot::ServerProcess server;
    if (!server.Start(kRoom, 0, "bench")) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < kBots; ++i) {
        bots.push_back(std::make_unique<Bot>("bench" + std::to_string(i)));
        if (!bots.back()->Connect(kRoom) || !bots.back()->Login()) {
            state.SkipWithError("a bot could not join");
            return;
        }
    }
    for (auto& b : bots)
        b->SendReady();
    for (auto& b : bots) {
        if (!b->WaitType(kMsgBattleBegin)) {
            state.SkipWithError("the battle did not start");
            return;
        }
    }
    benchnet::EchoPeer echo;
    Bot echoBot("echo");
    if (!echoBot.ConnectGameAt(echo.port)) {
        state.SkipWithError("the echo peer could not be reached");
        return;
    }

    std::vector<double> relayUs, echoUs;
    int64_t relayed = 0;
    double cpuNs = 0;
    for (auto _ : state) {
        const uint64_t cpuBefore = ProcessCpuNs(server.Pid());
        PlayTicks(bots, echoBot, &relayUs, &echoUs);
        cpuNs += static_cast<double>(ProcessCpuNs(server.Pid()) - cpuBefore);
        relayed += int64_t(kBots) * kTicks * kBots;
    }
    SetLatencyCounters(state, "relay", relayUs, echoUs, kBots);
    state.counters["server_cpu_ns_per_relayed"] = relayed ? cpuNs / static_cast<double>(relayed) : 0;
    state.counters["relayed_frames"] = static_cast<double>(relayed);
}
BENCHMARK(BM_RoomRelayTenBotsAt60Hz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same play against a bare loopback peer that copies every frame to all ten readers from one thread, with
// the echo in the same run: what the machine itself charges for ten wake-ups in a row, for comparison with the
// room's relay.
void BM_LoopbackFanOutTenReadersAt60Hz(benchmark::State& state) {
    benchnet::EchoPeer fanOut(kBots);
    std::vector<std::unique_ptr<Bot>> bots;
    for (int i = 0; i < kBots; ++i) {
        bots.push_back(std::make_unique<Bot>("fan" + std::to_string(i)));
        if (!bots.back()->ConnectGameAt(fanOut.port)) {
            state.SkipWithError("the fan-out peer could not be reached");
            return;
        }
        bots.back()->slot = i; // the peer takes connections in order
    }
    benchnet::EchoPeer echo;
    Bot echoBot("echo");
    if (!echoBot.ConnectGameAt(echo.port)) {
        state.SkipWithError("the echo peer could not be reached");
        return;
    }
    std::vector<double> fanUs, echoUs;
    for (auto _ : state)
        PlayTicks(bots, echoBot, &fanUs, &echoUs);
    SetLatencyCounters(state, "fanout", fanUs, echoUs, kBots);
}
BENCHMARK(BM_LoopbackFanOutTenReadersAt60Hz)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory of a process in KiB (0 when it cannot be read).
long ResidentKb(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    long kb = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    }
    if (f)
        std::fclose(f);
    return kb;
}

// A blocking connection from 127.0.0.host to a local port, or -1.
int ConnectFromHost(int port, int host) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000000u | uint32_t(host));
    const timeval limit = {5, 0};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s >= 0)
            close(s);
        return -1;
    }
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// True while the server keeps the connection open.
bool StillOpen(int s) {
    pollfd p = {s, POLLIN, 0};
    if (poll(&p, 1, 0) == 0)
        return true;
    uint8_t b;
    return recv(s, &b, 1, MSG_DONTWAIT) > 0;
}

// Arg 0: every connection sends all but the last byte of a frame of the protocol's largest length. Arg 1: all
// but the last byte of the largest frame its port takes before a login or hello.
void BM_ServerMemoryUnderUnfinishedFrames(benchmark::State& state) {
    constexpr int kPerPort = 1000;
    constexpr int kPerHost = 25; // well within the share of one address
    plat::net::RaiseOpenFileLimit(3 * kPerPort + 256);
    bot::ServerProcess server;
    if (!server.Start(kRoom, 0, "memory")) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = ResidentKb(server.Pid());
    long after = 0;
    int held = 0;
    for (auto _ : state) {
        std::vector<int> sockets;
        for (int port : {2123 + kRoom, 3123 + kRoom}) {
            const int32_t length = state.range(0) == 0    ? kMaxFrameLength
                                   : port == 2123 + kRoom ? int32_t(4 + sizeof(MsgLogin))
                                                          : int32_t(4 + sizeof(MsgChat));
            std::vector<uint8_t> partial(static_cast<size_t>(length) - 1, 99);
            std::memcpy(partial.data(), &length, 4);
            for (int i = 0; i < kPerPort; ++i) {
                const int s = ConnectFromHost(port, 10 + i / kPerHost);
                if (s < 0)
                    continue;
                sockets.push_back(s);
                [[maybe_unused]] const ssize_t sent = send(s, partial.data(), partial.size(), MSG_NOSIGNAL);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        after = ResidentKb(server.Pid());
        held = 0;
        for (int s : sockets) {
            held += StillOpen(s);
            close(s);
        }
    }
    state.counters["rss_before_MB"] = static_cast<double>(before) / 1024.0;
    state.counters["rss_after_MB"] = static_cast<double>(after) / 1024.0;
    state.counters["rss_growth_MB"] = static_cast<double>(after - before) / 1024.0;
    state.counters["connections_held"] = held;
}
BENCHMARK(BM_ServerMemoryUnderUnfinishedFrames)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchnet::EnterOwnNetwork(argc, argv, "ROOM_BENCH_NETNS");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
