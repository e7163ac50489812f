// A bare loopback echo beside the real server: the floor a relay's latency is measured against.
#pragma once

#include "protocol/client_messages.h"
#include "protocol/server_messages.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace benchnet {

// A bare loopback peer for the given number of readers: every key-data frame one of them sends goes back at
// once, as a relay-shaped frame carrying its sender's place, to all of them in order. With one reader it is a
// bare echo; with ten it is the least a relay on one thread costs here, without any room behind it.
class EchoPeer {
public:
    explicit EchoPeer(int readers = 1) : readers_(readers) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 16) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~EchoPeer() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    int port = -1;

private:
    void Run() {
        std::vector<int> peers;
        std::vector<std::vector<uint8_t>> held;
        std::vector<pollfd> polls;
        while (!stop_) {
            polls.clear();
            for (int peer : peers)
                polls.push_back({peer, POLLIN, 0});
            if (static_cast<int>(peers.size()) < readers_)
                polls.push_back({listener_, POLLIN, 0});
            if (poll(polls.data(), polls.size(), 50) <= 0)
                continue;
            for (size_t k = 0; k < polls.size(); ++k) {
                if (!(polls[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (polls[k].fd == listener_) {
                    const int peer = accept(listener_, nullptr, nullptr);
                    const int one = 1;
                    setsockopt(peer, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
                    peers.push_back(peer);
                    held.emplace_back();
                    continue;
                }
                uint8_t buffer[4096];
                const ssize_t n = read(polls[k].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    stop_ = true;
                    break;
                }
                held[k].insert(held[k].end(), buffer, buffer + n);
                while (held[k].size() >= 4 + sizeof(MsgKeyData)) {
                    MsgKeyData in;
                    std::memcpy(&in, held[k].data() + 4, sizeof in);
                    held[k].erase(held[k].begin(), held[k].begin() + 4 + sizeof in);
                    const MsgKeyDataRelay out = {kMsgKeyDataRelay, static_cast<uint8_t>(k), in.frame, in.bits, in.sync,
                                                 in.count};
                    uint8_t frame[4 + sizeof out];
                    const int32_t length = sizeof frame;
                    std::memcpy(frame, &length, 4);
                    std::memcpy(frame + 4, &out, sizeof out);
                    for (int peer : peers) {
                        if (write(peer, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame))
                            stop_ = true;
                    }
                }
            }
        }
        for (int peer : peers)
            close(peer);
    }

    int readers_ = 1;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace benchnet
