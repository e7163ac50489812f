// The listener's table, its notifications as the worker sees them, receiving, and the writing out of each
// connection's waiting frames.
#include "server/socket_server.h"

#include "platform/net/listener.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kAcceptPauseMs = 100;

} // namespace

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SocketServer::SocketServer() : scratch_(kServerScratchSize), entries_(kMaxClients) {
    for (int i = 0; i < kMaxClients; ++i)
        entries_[i].index = i;
}

SocketServer::~SocketServer() {
    Shutdown();
}

int SocketServer::Init_Server(ServerWindow* window, int index, const char* name, int port, const char* address,
                              ServerEventCallback callback, int userData) {
    // POSIX sockets need no library start-up, so result 1 cannot occur here.
    if (listener_ >= 0)
        Shutdown(); // a second start must not leave the first listener open
    listener_ = -1;
    for (int i = 0; i < kMaxClients; ++i) {
        ClientEntry& e = entries_[i];
        e.index = i;
        e.flags = 0;
        e.socket = -1;
        e.address = {};
        e.queue.Reset();
    }
    callback_ = callback;
    userData_ = userData;
    name_ = name ? name : "";
    flags_ = 0;
    received_.Reset();
    flushList_.clear();
    live_.clear();
    bySocket_.clear();
    nextDueMs_ = INT64_MAX;
    listenerWatching_ = 0;
    listenerReady_ = false;
    switch (plat::net::StartListening(address, port, &listener_)) {
    case plat::net::kListenOk:
        break;
    case plat::net::kListenNoSocket:
        return kInitNoSocket;
    case plat::net::kListenBindFailed:
        return kInitBindFailed;
    default:
        return kInitListenFailed;
    }
    index_ = index;
    flags_ |= kServerSelecting;
    window_ = window;
    flags_ |= kServerStarted;
    return kInitOk;
}

int SocketServer::Port() const {
    return listener_ >= 0 ? plat::net::LocalPort(listener_) : -1;
}

int SocketServer::OnSocketEvent(ServerWindow*, int message, int socket, uint32_t eventWord) {
    if (message != kSocketMessageBase + index_)
        return 0;
    const uint32_t event = eventWord & 0xFFFF;
    const int error = static_cast<int>(eventWord >> 16);
    if (event == kEventAccept)
        HandleAccept();
    else if (event == kEventRead)
        HandleRead(socket);
    else if (event == kEventWrite)
        HandleWrite(socket);
    else if (event == kEventClose)
        HandleClose(socket, error);
    return 0;
}

ClientEntry* SocketServer::FreeEntry() {
    for (ClientEntry& e : entries_) {
        if (e.socket == -1)
            return &e;
    }
    return nullptr;
}

void SocketServer::Report(int code, const ServerEventDetails& details, ClientEntry* entry) {
    if (callback_)
        callback_(userData_, code, &details, entry);
}

int SocketServer::ConnectionsFrom(const plat::net::SocketAddress& peer) const {
    int n = 0;
    for (int32_t i : live_) {
        const ClientEntry& e = entries_[i];
        n += e.address.family == peer.family && e.address.address == peer.address;
    }
    return n;
}

void SocketServer::Track(ClientEntry* e) {
    live_.insert(std::lower_bound(live_.begin(), live_.end(), e->index), e->index);
    if (static_cast<size_t>(e->socket) >= bySocket_.size())
        bySocket_.resize(static_cast<size_t>(e->socket) + 1, -1);
    bySocket_[e->socket] = e->index;
}

void SocketServer::Untrack(ClientEntry* e) {
    const auto it = std::lower_bound(live_.begin(), live_.end(), e->index);
    if (it != live_.end() && *it == e->index)
        live_.erase(it);
    if (e->socket >= 0 && static_cast<size_t>(e->socket) < bySocket_.size())
        bySocket_[e->socket] = -1;
}

void SocketServer::HandleAccept() {
    if (!(flags_ & kServerStarted))
        return;
    ClientEntry* e = FreeEntry();
    plat::net::SocketAddress peer;
    plat::net::Socket s = plat::net::kInvalidSocket;
    const plat::net::AcceptResult result = plat::net::AcceptOrDrop(listener_, &s, &peer);
    if (result == plat::net::kAcceptNone)
        return;
    // Should the spare descriptor be gone too, the listener rests a moment instead of waking every wait.
    if (result == plat::net::kAcceptOutOfFiles)
        acceptPausedUntilMs_ = MonotonicMs() + kAcceptPauseMs;
    // A full table, or one address holding its share of it, still takes the newcomer off the listener, so
    // accepting goes on.
    if (result != plat::net::kAcceptOk || !e || ConnectionsFrom(peer) >= maxPerAddress.load()) {
        plat::net::CloseSocket(s);
        Report(kServerConnected, {-1, nullptr, -1, 0}, nullptr);
        return;
    }
    e->index = static_cast<int32_t>(e - entries_.data());
    e->address = peer;
    e->queue.Reset();
    e->closeError = 0;
    e->reportsLogged = 0;
    e->outbox.Clear();
    e->windowStartMs = 0;
    e->windowTaken = 0;
    e->acceptedMs = MonotonicMs();
    e->watching = 0;
    e->pollReady = 0;
    Due(e->acceptedMs + identifyLimitMs.load());
    // Writable from the start: a reply queued at once (even in the connect callback) must not be refused.
    e->flags = kEntryWritable;
    e->socket = s;
    ++e->serial;
    Track(e);
    Report(kServerConnected, {s, &e->address, e->index, 0}, e);
}

void SocketServer::HandleRead(int socket) {
    ClientEntry* e = FindEntry(socket);
    if (!e || !(flags_ & kServerStarted))
        return;
    const int r = Receive(e);
    if (r == -3) {
        CloseEntry(e);
        Report(kServerClosed, {socket, nullptr, e->index, 0}, e);
        return;
    }
    if (r < 0) {
        // The system reports no separate close; the next wait makes the close event.
        e->flags |= kEntryPeerGone;
        return;
    }
    Report(kServerData, {socket, nullptr, e->index, 0}, e);
}

void SocketServer::HandleWrite(int socket) {
    ClientEntry* e = FindEntry(socket);
    if (!e)
        return;
    // The waiting frames go out at the next service, right after this round of events.
    e->flags &= ~kEntrySendBlocked;
    if (e->flags & kEntryWriteReported)
        return;
    e->flags |= kEntryWriteReported | (e->flags & kEntryCutOff ? 0 : kEntryWritable);
    Report(kServerWritable, {socket, nullptr, e->index, 0}, e);
}

void SocketServer::HandleClose(int socket, int error) {
    ClientEntry* e = FindEntry(socket);
    if (!e)
        return;
    CloseEntry(e);
    Report(kServerClosed, {socket, nullptr, e->index, error}, e);
}

int SocketServer::Receive(ClientEntry* e) {
    int error = 0;
    const int n = plat::net::Receive(e->socket, scratch_.data(), kServerScratchSize, &error);
    if (n < 0 && error == plat::net::kErrWouldBlock)
        return 0;
    if (n < 0) {
        e->closeError = error;
        return -1;
    }
    if (n == 0) {
        e->closeError = 0;
        return -2;
    }
    std::lock_guard<std::mutex> entryHold(e->lock);
    std::lock_guard<std::mutex> queueHold(receivedLock_);
    ReceivedMessage* last = received_.tail;
    // A bad length or bytes that could not be kept break the stream for good.
    // Until the room knows who it is, a connection may send only the short messages that say so.
    const int32_t maxFrame = e->flags & kEntryPlayer ? kMaxFrameLength : maxFrameBeforeIdentified.load();
    const int cut = e->queue.AppendAndCut(scratch_.data(), n, &received_, e, maxFrame);
    for (ReceivedMessage* m = last ? static_cast<ReceivedMessage*>(last->next) : received_.head; m;
         m = static_cast<ReceivedMessage*>(m->next))
        m->tagSerial = e->serial;
    return cut != 0 ? -3 : n;
}

ClientEntry* SocketServer::FindEntry(int socket) {
    if (socket < 0 || static_cast<size_t>(socket) >= bySocket_.size() || bySocket_[socket] < 0)
        return nullptr;
    return &entries_[bySocket_[socket]];
}

ClientEntry* SocketServer::EntryOf(const ReceivedMessage* message) {
    if (!message)
        return nullptr;
    const auto tag = reinterpret_cast<uintptr_t>(message->tag);
    const auto first = reinterpret_cast<uintptr_t>(entries_.data());
    if (tag < first || (tag - first) % sizeof(ClientEntry) != 0 ||
        (tag - first) / sizeof(ClientEntry) >= entries_.size())
        return nullptr;
    ClientEntry& e = entries_[(tag - first) / sizeof(ClientEntry)];
    return e.serial == message->tagSerial ? &e : nullptr;
}

ReceivedMessage* SocketServer::PopReceived() {
    if (!(flags_ & kServerStarted))
        return nullptr;
    std::lock_guard<std::mutex> hold(receivedLock_);
    return received_.PopFront();
}

int SocketServer::SendTo(ClientEntry* entry, const void* payload, int n) {
    if (!entry || entry->socket == -1)
        return 1;
    if (!(entry->flags & kEntryWritable))
        return 2;
    const int64_t bound = entry->flags & kEntryPlayer ? maxQueuedBytes.load() : maxQueuedBytesNonPlayer.load();
    const int64_t size = int64_t(kFrameHeaderSize) + (n > 0 ? n : 0);
    if (entry->outbox.Pending() + size > bound) {
        // Its client does not keep up; nothing more is queued for it, and it is closed after this round.
        CutOff(entry, plat::net::kErrNoBuffers);
        return 2;
    }
    if (entry->outbox.PushFrame(payload, n) != kPushQueued) {
        // A frame missing from the middle of the stream would leave the client out of step with the room.
        CutOff(entry, plat::net::kErrNoBuffers);
        return 2;
    }
    if (!(entry->flags & kEntryFlushListed)) {
        entry->flags |= kEntryFlushListed;
        flushList_.push_back(entry);
    }
    return 0;
}

void SocketServer::CutOff(ClientEntry* entry, int error) {
    entry->flags &= ~kEntryWritable;
    entry->flags |= kEntryCutOff;
    entry->closeError = error;
    entry->outbox.Clear();
    Due(0);
}

void SocketServer::Due(int64_t atMs) {
    nextDueMs_ = std::min(nextDueMs_, atMs);
}

void SocketServer::CloseEntry(ClientEntry* entry) {
    if (!entry)
        return;
    if (entry->flags & kEntryFlushListed)
        flushList_.erase(std::remove(flushList_.begin(), flushList_.end(), entry), flushList_.end());
    const bool cutOff = entry->flags & kEntryCutOff;
    entry->flags = 0;
    if (entry->socket == -1)
        return;
    const int s = entry->socket;
    Untrack(entry);
    // Frames still waiting are dropped with the connection; they live in the entry, so they can never reach
    // a later connection that gets the same descriptor number.
    entry->outbox.Clear();
    entry->windowTaken = 0;
    // A client cut off may not read at all: what the system still holds for it is dropped with a reset rather
    // than kept waiting for it.
    if (cutOff)
        plat::net::CloseWithReset(s);
    else
        plat::net::CloseSocketGracefully(s);
    entry->socket = -1;
    std::lock_guard<std::mutex> hold(entry->lock);
    entry->queue.DropBuffer();
    entry->queue.Clear();
    ++closeCount_;
}

void SocketServer::Service(int64_t nowMs) {
    if (!(flags_ & kServerStarted))
        return;
    FlushWaiting(nowMs);
    // The close of a player sends the others its leave: those frames go out in this round too.
    if (CloseOverdue(nowMs))
        FlushWaiting(nowMs);
}

void SocketServer::FlushWaiting(int64_t nowMs) {
    size_t kept = 0;
    for (size_t i = 0; i < flushList_.size(); ++i) {
        ClientEntry* e = flushList_[i];
        if (!(e->flags & (kEntrySendBlocked | kEntryCutOff)) && !e->outbox.Empty()) {
            int error = 0;
            const int64_t before = e->outbox.Pending();
            const int sent = e->outbox.Flush(e->socket, &error);
            if (sent < 0) {
                CutOff(e, error); // part of a frame may have gone: nothing after it could be framed
            } else if (sent < before) {
                e->flags |= kEntrySendBlocked; // a full socket is skipped until it can take more
                if (e->flags & kEntryBacklogged) {
                    e->windowTaken += sent;
                } else {
                    // From here only the client's own reading makes room, not the system's empty buffers.
                    e->flags |= kEntryBacklogged;
                    e->windowStartMs = nowMs;
                    e->windowTaken = 0;
                    Due(nowMs + drainLimitMs.load());
                }
            }
        }
        if (e->outbox.Empty()) {
            e->flags &= ~(kEntryFlushListed | kEntrySendBlocked | kEntryBacklogged);
            continue;
        }
        flushList_[kept++] = e;
    }
    flushList_.resize(kept);
}

bool SocketServer::CloseOverdue(int64_t nowMs) {
    if (nowMs < nextDueMs_)
        return false;
    nextDueMs_ = INT64_MAX;
    const int identifyMs = identifyLimitMs.load();
    const int drainMs = drainLimitMs.load();
    const int64_t minTaken = minDrainBytesPerSecond.load() * drainMs / 1000;
    bool closed = false;
    // A close may close others too (a leaving player's game connection): walk a copy of the live list.
    const std::vector<int32_t> live = live_;
    for (int32_t i : live) {
        ClientEntry& e = entries_[i];
        if (e.socket == -1)
            continue;
        if (!(e.flags & kEntryIdentified)) {
            if (nowMs - e.acceptedMs >= identifyMs)
                CutOff(&e, plat::net::kErrTimedOut);
            else
                Due(e.acceptedMs + identifyMs);
        }
        if ((e.flags & kEntryBacklogged) && nowMs - e.windowStartMs >= drainMs) {
            if (e.windowTaken < minTaken) {
                CutOff(&e, plat::net::kErrTimedOut);
            } else {
                e.windowStartMs = nowMs; // it keeps reading: the next window
                e.windowTaken = 0;
            }
        }
        if ((e.flags & kEntryBacklogged) && !(e.flags & kEntryCutOff))
            Due(e.windowStartMs + drainMs);
        if (!(e.flags & kEntryCutOff))
            continue;
        const int socket = e.socket;
        const int error = e.closeError;
        CloseEntry(&e);
        Report(kServerClosed, {socket, nullptr, e.index, error}, &e);
        closed = true;
    }
    return closed;
}

void SocketServer::Shutdown() {
    if (listener_ >= 0) {
        plat::net::CloseSocket(listener_);
        listener_ = plat::net::kInvalidSocket;
    }
    for (ClientEntry& e : entries_)
        CloseEntry(&e);
    flags_ = 0;
    {
        std::lock_guard<std::mutex> hold(receivedLock_);
        received_.Clear();
    }
    flushList_.clear();
    live_.clear();
    bySocket_.clear();
    nextDueMs_ = INT64_MAX;
    name_.clear();
}

void SocketServer::WatchSockets(plat::net::SocketPoller* poller, int64_t nowMs, int* timeoutMs) {
    if (!(flags_ & kServerStarted))
        return;
    if (watchedBy_ != poller) {
        // A new poller knows none of the sockets yet.
        watchedBy_ = poller;
        listenerWatching_ = 0;
        for (int32_t i : live_)
            entries_[i].watching = 0;
    }
    const auto watch = [&](int socket, unsigned want, uint64_t tag, uint32_t* watching) {
        const uint32_t wanted = want | kWatchRegistered;
        if (*watching != wanted && poller->Watch(socket, want, tag) == 0)
            *watching = wanted;
    };
    unsigned listen = plat::net::kPollRead;
    if (nowMs < acceptPausedUntilMs_) {
        listen = 0;
        const int wait = static_cast<int>(acceptPausedUntilMs_ - nowMs);
        if (*timeoutMs < 0 || wait < *timeoutMs)
            *timeoutMs = wait;
    }
    watch(listener_, listen, MakeWatchTag(index_, 0), &listenerWatching_);
    if (nextDueMs_ != INT64_MAX) {
        const int64_t wait = std::max<int64_t>(0, nextDueMs_ - nowMs);
        if (*timeoutMs < 0 || wait < *timeoutMs)
            *timeoutMs = static_cast<int>(wait);
    }
    for (int32_t i : live_) {
        ClientEntry& e = entries_[i];
        unsigned want = plat::net::kPollRead;
        if (e.flags & kEntryPeerGone) {
            // Its close event is made by the next wait, whatever the socket reports.
            want = 0;
            *timeoutMs = 0;
        } else if (!(e.flags & kEntryWriteReported) || (e.flags & kEntrySendBlocked)) {
            want |= plat::net::kPollWrite;
        }
        watch(e.socket, want, MakeWatchTag(index_, i + 1), &e.watching);
    }
}

void SocketServer::MakeEvents(const plat::net::SocketPoller::Ready* ready, int count,
                              std::vector<PendingSocketEvent>* events) {
    if (!(flags_ & kServerStarted))
        return;
    for (int k = 0; k < count; ++k) {
        if (WatchTagServer(ready[k].tag) != index_)
            continue;
        const int entry = WatchTagEntry(ready[k].tag);
        if (entry == 0)
            listenerReady_ = ready[k].ready & plat::net::kPollRead;
        else if (entry <= kMaxClients && entries_[entry - 1].socket != -1)
            entries_[entry - 1].pollReady = ready[k].ready;
    }
    if (listenerReady_)
        events->push_back({index_, listener_, MakeEventWord(kEventAccept, 0)});
    listenerReady_ = false;
    for (int32_t k : live_) {
        ClientEntry& e = entries_[k];
        const unsigned r = e.pollReady;
        e.pollReady = 0;
        if (e.flags & kEntryPeerGone) {
            events->push_back({index_, e.socket, MakeEventWord(kEventClose, static_cast<uint32_t>(e.closeError))});
            continue;
        }
        if (r & plat::net::kPollWrite)
            events->push_back({index_, e.socket, MakeEventWord(kEventWrite, 0)});
        if (r & plat::net::kPollRead)
            events->push_back({index_, e.socket, MakeEventWord(kEventRead, 0)});
        else if (r & plat::net::kPollClosed)
            events->push_back({index_, e.socket, MakeEventWord(kEventClose, plat::net::kErrConnectionReset)});
    }
}
