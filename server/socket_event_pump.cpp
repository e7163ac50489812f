// The worker's loop. Events are made from one wait and handled at once, in order; once any connection has
// been closed the rest of that batch is dropped and the sockets are waited on again, because the closed
// descriptor number may already belong to a connection accepted later in the same batch. After each round the
// frames queued meanwhile are written out, every player's in one write.
#include "server/socket_event_pump.h"

#include "server/socket_server.h"

#include <vector>

namespace {

constexpr int kIdleWaitMs = 500;
constexpr uint64_t kWakerTag = 0;

uint64_t CloseCount(SocketServer* const* servers) {
    uint64_t n = 0;
    for (int i = 0; i < kServerCount; ++i)
        n += servers[i] ? servers[i]->CloseCount() : 0;
    return n;
}

} // namespace

void SocketEventPump::Start(ServerWindow* window, SocketServer* lobby, SocketServer* game,
                            OperatorLineFn operatorLine) {
    window_ = window;
    servers_[0] = lobby;
    servers_[1] = game;
    operatorLine_ = std::move(operatorLine);
    state_ = kWorkerRunning;
    worker_ = std::thread(&SocketEventPump::Run, this);
}

void SocketEventPump::Stop() {
    if (!worker_.joinable())
        return;
    state_ = kWorkerStopRequested;
    waker_.Wake();
    worker_.join();
    std::lock_guard<std::mutex> hold(uiLock_);
    queue_.Clear();
}

void SocketEventPump::QueueOperatorLine(const std::string& line) {
    {
        std::lock_guard<std::mutex> hold(uiLock_);
        SocketEvent* e = queue_.PushNew();
        if (!e)
            return;
        e->window = window_;
        e->serverIndex = kOperatorEventIndex;
        e->text = line;
    }
    waker_.Wake();
}

void SocketEventPump::Run() {
    while (state_.load() != kWorkerStopRequested) {
        RunOperatorLines();
        ServiceServers();
        WaitAndHandleSockets();
    }
    state_ = kWorkerEnded;
}

void SocketEventPump::ServiceServers() {
    const int64_t now = MonotonicMs();
    for (SocketServer* server : servers_) {
        if (server)
            server->Service(now);
    }
}

void SocketEventPump::RunOperatorLines() {
    for (;;) {
        SocketEvent* e;
        {
            std::lock_guard<std::mutex> hold(uiLock_);
            e = queue_.PopFront();
        }
        if (!e)
            return;
        if (e->serverIndex == kOperatorEventIndex && operatorLine_)
            operatorLine_(e->text);
        delete e;
    }
}

void SocketEventPump::WaitAndHandleSockets() {
    if (!wakerWatched_)
        wakerWatched_ = poller_.Watch(waker_.Handle(), plat::net::kPollRead, kWakerTag) == 0;
    int timeoutMs = kIdleWaitMs;
    const int64_t now = MonotonicMs();
    for (SocketServer* server : servers_) {
        if (server)
            server->WatchSockets(&poller_, now, &timeoutMs);
    }
    ++passes_;
    if (poller_.Wait(&ready_, timeoutMs) < 0)
        return;
    for (const plat::net::SocketPoller::Ready& r : ready_) {
        if (r.tag == kWakerTag)
            waker_.Drain();
    }
    std::vector<PendingSocketEvent>& events = events_;
    events.clear();
    for (SocketServer* server : servers_) {
        if (server)
            server->MakeEvents(ready_.data(), static_cast<int>(ready_.size()), &events);
    }
    const uint64_t closes = CloseCount(servers_);
    for (const PendingSocketEvent& ev : events) {
        if (state_.load() == kWorkerStopRequested)
            return;
        servers_[ev.serverIndex]->OnSocketEvent(window_, kSocketMessageBase + ev.serverIndex, ev.socket, ev.eventWord);
        if (CloseCount(servers_) != closes)
            return;
    }
}
