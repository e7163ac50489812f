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

// A bare loopback peer: every key-data frame it reads goes back at once as a relay-shaped frame.
class EchoPeer {
public:
    EchoPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 4) == 0 &&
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
        int peer = -1;
        std::vector<uint8_t> held;
        while (!stop_) {
            pollfd p = {peer < 0 ? listener_ : peer, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            if (peer < 0) {
                peer = accept(listener_, nullptr, nullptr);
                const int one = 1;
                setsockopt(peer, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
                continue;
            }
            uint8_t buffer[4096];
            const ssize_t n = read(peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            held.insert(held.end(), buffer, buffer + n);
            while (held.size() >= 4 + sizeof(MsgKeyData)) {
                MsgKeyData in;
                std::memcpy(&in, held.data() + 4, sizeof in);
                held.erase(held.begin(), held.begin() + 4 + sizeof in);
                const MsgKeyDataRelay out = {kMsgKeyDataRelay, 0, in.frame, in.bits, in.sync, in.count};
                uint8_t frame[4 + sizeof out];
                const int32_t length = sizeof frame;
                std::memcpy(frame, &length, 4);
                std::memcpy(frame + 4, &out, sizeof out);
                if (write(peer, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame))
                    stop_ = true;
            }
        }
        if (peer >= 0)
            close(peer);
    }

    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace benchnet
