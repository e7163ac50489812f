// The listener's table, its notifications as the worker sees them, receiving and the sender thread.
#include "server/socket_server.h"

#include "client/engine/wire/send_all.h"

#include <chrono>
#include <cstring>

namespace {

constexpr int kAcceptPauseMs = 100;
constexpr int kSenderPassMs = 1;
constexpr uint32_t kConnectionReset = 10054;

void FreeFrame(OutgoingFrame* frame) {
    delete[] frame->frame;
    frame->frame = nullptr;
    delete frame;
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
    switch (plat::net::OpenListener(address, port, &listener_)) {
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
    if (event == kNetAccept)
        HandleAccept();
    else if (event == kNetRead)
        HandleRead(socket);
    else if (event == kNetWrite)
        HandleWrite(socket);
    else if (event == kNetClose)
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
    plat::net::PeerAddress peer = {};
    const int s = plat::net::AcceptConnection(listener_, &peer);
    if (s == plat::net::kAcceptNone)
        return;
    if (s == plat::net::kAcceptOutOfFiles)
        acceptPausedUntilMs_ = MonotonicMs() + kAcceptPauseMs;
    if (s < 0 || !e) {
        // A full table still takes the newcomer off the listener, so accepting goes on.
        plat::net::CloseSocket(s);
        Report(kServerConnected, {-1, nullptr, -1, 0}, nullptr);
        return;
    }
    e->index = static_cast<int32_t>(e - entries_.data());
    e->address = peer;
    e->queue.Reset();
    e->closeError = 0;
    // Writable from the start: a reply queued at once (even in the connect callback) must not be refused.
    e->flags = kEntryWritable;
    e->socket = s;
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
    const int n = plat::net::ReadSome(e->socket, scratch_.data(), kServerScratchSize, &error);
    if (n == plat::net::kReadWouldBlock)
        return 0;
    if (n < 0) {
        e->closeError = n == plat::net::kReadError ? static_cast<int32_t>(kConnectionReset) : 0;
        return n == plat::net::kReadError ? -1 : -2;
    }
    std::lock_guard<std::mutex> entryHold(e->lock);
    std::lock_guard<std::mutex> queueHold(receivedLock_);
    if (e->queue.Append(scratch_.data(), n) != 0)
        return -3;
    int cut;
    while ((cut = e->queue.ExtractFrame(&received_, e->index)) == 0) {
    }
    // Anything but "incomplete" or "cut, nothing left" broke the stream (bad length or lost bytes).
    if (cut != 3 && cut != 5 && cut != 2)
        return -3;
    return n;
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
    if (!message || message->tag < 0 || message->tag >= kMaxClients)
        return nullptr;
    return &entries_[message->tag];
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
    std::lock_guard<std::mutex> hold(sendLock_);
    sendQueue_.PushFrame(entry->socket, payload, n);
    return 0;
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
    CloseSocketGracefully(s);
    entry->socket = -1;
    std::lock_guard<std::mutex> hold(entry->lock);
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
                copy->frame = f->frame;
                copy->frameSize = f->frameSize;
                delete f;
            } else {
                FreeFrame(f);
            }
        }
    }
    if (inflight) {
        // Makes the send on its way fail at once, then waits for the sender to let go of the descriptor.
        plat::net::ShutdownSocket(socket);
        std::lock_guard<std::mutex> wait(sendingLock_);
    }
}

void SocketServer::SenderThread() {
    int64_t stallSinceMs = 0;
    while (senderState_.load() != 2) {
        while (senderState_.load() != 2 && SendFront(&stallSinceMs)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSenderPassMs));
    }
    senderState_ = 0;
}

bool SocketServer::SendFront(int64_t* stallSinceMs) {
    std::lock_guard<std::mutex> sending(sendingLock_);
    int socket;
    const uint8_t* bytes;
    int size;
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        OutgoingFrame* f = sendQueue_.Front();
        if (!f)
            return false;
        socket = f->socket;
        bytes = f->frame;
        size = f->frameSize;
        inflightSocket_ = socket;
        inflightCancelled_ = false;
    }
    // The queue lock is free meanwhile: the worker queues and closes without waiting for a slow client.
    const int r = SendAll(socket, bytes, size);
    std::lock_guard<std::mutex> hold(sendLock_);
    inflightSocket_ = -1;
    if (!inflightCancelled_) {
        if (r == -2) {
            const int64_t now = MonotonicMs();
            if (*stallSinceMs == 0)
                *stallSinceMs = now;
            if (now - *stallSinceMs < kSendStallLimitMs)
                return false; // the frame waits at the front for the next pass
        }
        // A client that stopped reading, or a failed send that may have left half a frame: the worker
        // sees the connection end and closes it.
        if (r < 0)
            plat::net::ShutdownSocket(socket);
    }
    *stallSinceMs = 0;
    FreeFrame(sendQueue_.PopFront());
    return true;
}

void SocketServer::Shutdown() {
    if (listener_ >= 0) {
        plat::net::CloseSocket(listener_);
        listener_ = -1;
    }
    if (sender_.joinable()) {
        senderState_ = 2;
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
    while (OutgoingFrame* f = sendQueue_.PopFront())
        FreeFrame(f);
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
            events->push_back({index_, listener_, MakeEventWord(kNetAccept, 0)});
        ++i;
    }
    for (const ClientEntry& e : entries_) {
        if (e.socket == -1 || i >= count || slots[i].socket != e.socket)
            continue;
        const plat::net::PollSlot& slot = slots[i++];
        if (e.flags & kEntryPeerGone) {
            events->push_back({index_, e.socket, MakeEventWord(kNetClose, static_cast<uint32_t>(e.closeError))});
            continue;
        }
        if (slot.ready & plat::net::kPollWrite)
            events->push_back({index_, e.socket, MakeEventWord(kNetWrite, 0)});
        if (slot.ready & plat::net::kPollRead)
            events->push_back({index_, e.socket, MakeEventWord(kNetRead, 0)});
        else if (slot.ready & plat::net::kPollClosed)
            events->push_back({index_, e.socket, MakeEventWord(kNetClose, kConnectionReset)});
    }
}
