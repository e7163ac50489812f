// The listener's table, its notifications as the worker sees them, receiving and the sender thread.
#include "server/socket_server.h"

#include "platform/net/listener.h"

#include <chrono>

namespace {

constexpr int kAcceptPauseMs = 100;
constexpr auto kSendRetryWait = std::chrono::milliseconds(1);
constexpr auto kSenderIdleWait = std::chrono::milliseconds(100);
constexpr int kFrameDone = 0;
constexpr int kFrameBlocked = 1;
constexpr int kQueueEmpty = 2;

bool SenderStopRequested(const void* context) {
    return static_cast<const std::atomic<int32_t>*>(context)->load() == 2;
}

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
    if (sender_.joinable())
        Shutdown(); // a second start must not leave the first sender thread running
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
    sendQueue_.Reset();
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
    senderState_ = 1;
    sender_ = std::thread(&SocketServer::SenderThread, this);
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
    if (result != plat::net::kAcceptOk || !e) {
        // A full table still takes the newcomer off the listener, so accepting goes on.
        plat::net::CloseSocket(s);
        Report(kServerConnected, {-1, nullptr, -1, 0}, nullptr);
        return;
    }
    e->index = static_cast<int32_t>(e - entries_.data());
    e->address = peer;
    e->queue.Reset();
    e->closeError = 0;
    e->reportsLogged = 0;
    // Writable from the start: a reply queued at once (even in the connect callback) must not be refused.
    e->flags = kEntryWritable;
    e->socket = s;
    ++e->serial;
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
    e->flags |= kEntryWritable | kEntryWriteReported;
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
    const int cut = e->queue.AppendAndCut(scratch_.data(), n, &received_, e);
    for (ReceivedMessage* m = last ? static_cast<ReceivedMessage*>(last->next) : received_.head; m;
         m = static_cast<ReceivedMessage*>(m->next))
        m->tagSerial = e->serial;
    return cut != 0 ? -3 : n;
}

ClientEntry* SocketServer::FindEntry(int socket) {
    if (socket < 0)
        return nullptr;
    for (ClientEntry& e : entries_) {
        if (e.socket == socket)
            return &e;
    }
    return nullptr;
}

ClientEntry* SocketServer::EntryOf(const ReceivedMessage* message) {
    if (!message)
        return nullptr;
    for (ClientEntry& e : entries_) {
        if (&e == message->tag)
            return e.serial == message->tagSerial ? &e : nullptr;
    }
    return nullptr;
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
    bool behind = false;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        const int64_t size = int64_t(kFrameHeaderSize) + (n > 0 ? n : 0);
        auto it = queuedBytes_.find(entry->socket);
        const int64_t queued = it == queuedBytes_.end() ? 0 : it->second;
        behind = queued + size > maxQueuedBytes.load();
        if (!behind && sendQueue_.PushFrame(entry->socket, payload, n) == kPushQueued)
            queuedBytes_[entry->socket] = queued + size;
    }
    if (behind) {
        // Its frames go nowhere from now on; the worker sees the connection end and closes it.
        entry->flags &= ~kEntryWritable;
        plat::net::ShutdownSocket(entry->socket, plat::net::kShutdownBoth);
        return 2;
    }
    sendWake_.notify_one();
    return 0;
}

void SocketServer::Unqueued(int socket, int size) {
    auto it = queuedBytes_.find(socket);
    if (it == queuedBytes_.end())
        return;
    it->second -= size;
    if (it->second <= 0)
        queuedBytes_.erase(it);
}

void SocketServer::CloseEntry(ClientEntry* entry) {
    if (!entry)
        return;
    entry->flags = 0;
    if (entry->socket == -1)
        return;
    const int s = entry->socket;
    // Frames still queued for this descriptor must never reach whoever gets the number next.
    DropFramesFor(s);
    plat::net::CloseSocketGracefully(s);
    entry->socket = -1;
    std::lock_guard<std::mutex> hold(entry->lock);
    entry->queue.DropBuffer();
    entry->queue.Clear();
    ++closeCount_;
}

void SocketServer::DropFramesFor(int socket) {
    bool inflight = false;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        inflight = inflightSocket_ == socket;
        if (inflight)
            inflightCancelled_ = true;
        std::vector<OutgoingFrame*> frames;
        while (OutgoingFrame* f = sendQueue_.PopFront())
            frames.push_back(f);
        for (size_t i = 0; i < frames.size(); ++i) {
            OutgoingFrame* f = frames[i];
            // The frame on its way stays at the front; the sender drops it when it sees the cancel.
            const bool keep = f->socket != socket || (i == 0 && inflightSocket_ >= 0);
            OutgoingFrame* copy = keep ? sendQueue_.PushNew() : nullptr;
            if (copy) {
                copy->socket = f->socket;
                copy->bytes = f->bytes;
                copy->size = f->size;
                delete f;
            } else {
                Unqueued(f->socket, f->size);
                FreeOutgoingFrame(f);
            }
        }
    }
    if (inflight) {
        // Makes the send on its way fail at once, then waits for the sender to let go of the descriptor.
        plat::net::ShutdownSocket(socket, plat::net::kShutdownBoth);
        std::lock_guard<std::mutex> wait(sendingLock_);
    }
}

void SocketServer::SenderThread() {
    int64_t stallSinceMs = 0;
    while (senderState_.load() != 2) {
        const int r = SendFront(&stallSinceMs);
        if (r == kFrameBlocked) {
            std::this_thread::sleep_for(kSendRetryWait);
        } else if (r == kQueueEmpty) {
            std::unique_lock<std::mutex> hold(sendLock_);
            sendWake_.wait_for(hold, kSenderIdleWait, [this] { return sendQueue_.count > 0 || senderState_ == 2; });
        }
    }
    senderState_ = 0;
}

int SocketServer::SendFront(int64_t* stallSinceMs) {
    std::lock_guard<std::mutex> sending(sendingLock_);
    plat::net::Socket socket;
    const uint8_t* bytes;
    int size;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        OutgoingFrame* f = sendQueue_.Front();
        if (!f)
            return kQueueEmpty;
        socket = f->socket;
        bytes = f->bytes;
        size = f->size;
        inflightSocket_ = socket;
        inflightCancelled_ = false;
    }
    // The queue lock is free meanwhile: the worker queues and closes without waiting for a slow client.
    plat::net::SendAllOptions options;
    options.stallMs = sendStallMs.load();
    options.stopRequested = SenderStopRequested;
    options.stopContext = &senderState_;
    const int r = plat::net::SendAll(socket, bytes, size, options);
    std::lock_guard<std::mutex> hold(sendLock_);
    inflightSocket_ = -1;
    if (!inflightCancelled_) {
        if (r == plat::net::kSendAllWouldBlock) {
            const int64_t now = MonotonicMs();
            if (*stallSinceMs == 0)
                *stallSinceMs = now;
            if (now - *stallSinceMs < options.stallMs)
                return kFrameBlocked; // the frame waits at the front for the next pass
        }
        // A client that took nothing for the whole bound, or a failed send that may have left half a frame:
        // the worker sees the connection end and closes it.
        if (r < 0)
            plat::net::ShutdownSocket(socket, plat::net::kShutdownBoth);
    }
    *stallSinceMs = 0;
    OutgoingFrame* done = sendQueue_.PopFront();
    if (done)
        Unqueued(done->socket, done->size);
    FreeOutgoingFrame(done);
    return kFrameDone;
}

void SocketServer::Shutdown() {
    if (listener_ >= 0) {
        plat::net::CloseSocket(listener_);
        listener_ = plat::net::kInvalidSocket;
    }
    if (sender_.joinable()) {
        {
            std::lock_guard<std::mutex> hold(sendLock_);
            senderState_ = 2;
        }
        sendWake_.notify_all();
        sender_.join();
    }
    for (ClientEntry& e : entries_)
        CloseEntry(&e);
    flags_ = 0;
    {
        std::lock_guard<std::mutex> hold(receivedLock_);
        received_.Clear();
    }
    std::lock_guard<std::mutex> hold(sendLock_);
    sendQueue_.Clear();
    queuedBytes_.clear();
    name_.clear();
}

void SocketServer::AddPollSlots(std::vector<plat::net::PollSlot>* slots, int64_t nowMs, int* timeoutMs) const {
    if (!(flags_ & kServerStarted))
        return;
    if (nowMs >= acceptPausedUntilMs_) {
        slots->push_back({listener_, plat::net::kPollRead, 0});
    } else {
        const int wait = static_cast<int>(acceptPausedUntilMs_ - nowMs);
        if (*timeoutMs < 0 || wait < *timeoutMs)
            *timeoutMs = wait;
    }
    for (const ClientEntry& e : entries_) {
        if (e.socket == -1)
            continue;
        if (e.flags & kEntryPeerGone) {
            slots->push_back({e.socket, 0, 0});
            *timeoutMs = 0;
            continue;
        }
        unsigned want = plat::net::kPollRead;
        if (!(e.flags & kEntryWriteReported))
            want |= plat::net::kPollWrite;
        slots->push_back({e.socket, want, 0});
    }
}

void SocketServer::MakeEvents(const plat::net::PollSlot* slots, int count,
                              std::vector<PendingSocketEvent>* events) const {
    if (!(flags_ & kServerStarted))
        return;
    int i = 0;
    if (i < count && slots[i].socket == listener_) {
        if (slots[i].ready & plat::net::kPollRead)
            events->push_back({index_, listener_, MakeEventWord(kEventAccept, 0)});
        ++i;
    }
    for (const ClientEntry& e : entries_) {
        if (e.socket == -1 || i >= count || slots[i].socket != e.socket)
            continue;
        const plat::net::PollSlot& slot = slots[i++];
        if (e.flags & kEntryPeerGone) {
            events->push_back({index_, e.socket, MakeEventWord(kEventClose, static_cast<uint32_t>(e.closeError))});
            continue;
        }
        if (slot.ready & plat::net::kPollWrite)
            events->push_back({index_, e.socket, MakeEventWord(kEventWrite, 0)});
        if (slot.ready & plat::net::kPollRead)
            events->push_back({index_, e.socket, MakeEventWord(kEventRead, 0)});
        else if (slot.ready & plat::net::kPollClosed)
            events->push_back({index_, e.socket, MakeEventWord(kEventClose, plat::net::kErrConnectionReset)});
    }
}
