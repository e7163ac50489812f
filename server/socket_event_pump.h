// The worker thread: it waits on every socket of both listeners, makes their notifications and handles
// them itself, writes out what the room queued, and runs the operator's lines, so all socket handling and room
// state stay on this one thread.
#pragma once

#include "protocol/message_queue.h"
#include "platform/net/poll.h"
#include "server/socket_server.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ServerWindow;

constexpr int kServerCount = 2;
constexpr int kOperatorEventIndex = 2;

// A queued notification: a socket event of listener 0 or 1, or an operator line (index 2).
struct SocketEvent : MessageNode {
    ServerWindow* window = nullptr;
    int32_t serverIndex = 0;
    int socket = -1;
    uint32_t eventWord = 0;
    std::string text;
};
using SocketEventQueue = MessageQueue<SocketEvent>;

enum WorkerState { kWorkerEnded = 0, kWorkerRunning = 1, kWorkerStopRequested = 2 };

class SocketEventPump {
public:
    using OperatorLineFn = std::function<void(const std::string&)>;

    // Listeners may be null or not started; operatorLine runs on the worker for each queued line.
    void Start(ServerWindow* window, SocketServer* lobby, SocketServer* game, OperatorLineFn operatorLine);
    // Requests the stop and waits until the worker has ended.
    void Stop();
    // From any thread: hands an operator line (CP932) to the worker.
    void QueueOperatorLine(const std::string& line);
    int State() const { return state_.load(); }
    bool OnWorkerThread() const { return std::this_thread::get_id() == worker_.get_id(); }
    // How many times the worker has waited on the sockets (shows a loop that spins).
    uint64_t Passes() const { return passes_.load(); }

private:
    void Run();
    void RunOperatorLines();
    void ServiceServers();
    void WaitAndHandleSockets();

    ServerWindow* window_ = nullptr;
    SocketServer* servers_[kServerCount] = {};
    OperatorLineFn operatorLine_;
    std::mutex uiLock_;
    SocketEventQueue queue_;
    plat::net::PollWaker waker_;
    plat::net::SocketPoller poller_;
    bool wakerWatched_ = false;
    // Kept from pass to pass, so a wait allocates nothing.
    std::vector<plat::net::SocketPoller::Ready> ready_;
    std::vector<PendingSocketEvent> events_;
    std::atomic<int> state_{kWorkerEnded};
    std::atomic<uint64_t> passes_{0};
    std::thread worker_;
};
