// One listening TCP server of the room: up to 1000 connections in a fixed table, their frames cut into one
// received queue, and one sender thread for every frame queued to them.
#pragma once

#include "protocol/receive_queue.h"
#include "protocol/send_queue.h"
#include "platform/net/listener.h"
#include "platform/net/poll.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class ServerWindow;
struct ClientEntry;

constexpr int kMaxClients = 1000;
constexpr int kServerScratchSize = 40960;
constexpr int kSocketMessageBase = 2556;
// A front frame that cannot start for this long counts as a failed send: its client stopped reading.
constexpr int kSendStallLimitMs = 10000;
// Frames waiting for one connection beyond this many bytes mean its client does not keep up: it is cut off
// rather than let the queue grow without bound. Far above the files a battle start sends to one player.
constexpr int64_t kMaxQueuedBytesPerConnection = int64_t(128) << 20;

// Network events, as the low 16 bits of an event word.
enum SocketEventKind : uint32_t { kEventRead = 0x01, kEventWrite = 0x02, kEventAccept = 0x08, kEventClose = 0x20 };
constexpr uint32_t MakeEventWord(uint32_t event, uint32_t error) {
    return (error << 16) | (event & 0xFFFF);
}

// Event codes given to the callback.
enum ServerEventCode { kServerConnected = 1, kServerClosed = 3, kServerData = 4, kServerWritable = 5 };

enum InitServerResult {
    kInitOk = 0,
    kInitNoSocketLibrary = 1,
    kInitNoSocket = 2,
    kInitBindFailed = 3,
    kInitListenFailed = 4
};

enum ServerFlags { kServerStarted = 1 << 0, kServerSelecting = 1 << 1 };
enum EntryFlags {
    kEntryWritable = 1 << 1,
    kEntryWriteReported = 1 << 2, // the socket's one write event has been made
    kEntryPeerGone = 1 << 3,      // a read saw the end or an error: a close event is due
};

struct ServerEventDetails {
    int socket;                           // connected: the accepted socket or -1
    const plat::net::SocketAddress* peer; // connected: the peer's address or null
    int entryIndex;                       // connected: the entry or -1
    int error;
};

using ServerEventCallback = void (*)(int userData, int code, const ServerEventDetails* details, ClientEntry* entry);

struct ClientEntry {
    int32_t index = 0;
    int32_t playerId = -1;
    int32_t flags = 0;
    ReceiveQueue queue; // only its reassembly buffer is used
    int socket = -1;
    plat::net::SocketAddress address = {};
    std::mutex lock;
    int32_t closeError = 0;
    // Counts the connections this entry has held; received messages carry it so that frames of a closed
    // connection are never taken for those of the next one in the same entry.
    uint32_t serial = 0;
    // Diagnostic lines (bad ids, ignored hellos) this connection has caused; they are bounded per connection.
    int32_t reportsLogged = 0;
};

// A socket notification as the worker makes it from one wait on the sockets.
struct PendingSocketEvent {
    int serverIndex;
    int socket;
    uint32_t eventWord;
};

class SocketServer {
public:
    SocketServer();
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    int Init_Server(ServerWindow* window, int index, const char* name, int port, const char* address,
                    ServerEventCallback callback, int userData);
    int OnSocketEvent(ServerWindow* window, int message, int socket, uint32_t eventWord);
    // 1 no socket, 2 not writable yet, 0 queued.
    int SendTo(ClientEntry* entry, const void* payload, int n);
    // The oldest received message (its tag is the entry index), or null; the caller deletes it.
    ReceivedMessage* PopReceived();
    ClientEntry* FindEntry(int socket);
    // The entry a received message came from, or null when its tag is out of range.
    ClientEntry* EntryOf(const ReceivedMessage* message);
    void CloseEntry(ClientEntry* entry);
    void Shutdown();

    // The worker's side of the notifications: which sockets to watch, and the events one wait gave.
    void AddPollSlots(std::vector<plat::net::PollSlot>* slots, int64_t nowMs, int* timeoutMs) const;
    void MakeEvents(const plat::net::PollSlot* slots, int count, std::vector<PendingSocketEvent>* events) const;
    // Counts CloseEntry calls, so the worker knows when a descriptor number may have been freed for reuse.
    uint64_t CloseCount() const { return closeCount_; }

    int Flags() const { return flags_; }
    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    // The bound port (useful with port 0), or -1.
    int Port() const;
    ClientEntry& Entry(int i) { return entries_[i]; }

    // No progress on the front frame for this long cuts its client off; tests shorten it.
    std::atomic<int> sendStallMs{kSendStallLimitMs};
    // Bytes that may wait in the queue for one connection; tests lower it.
    std::atomic<int64_t> maxQueuedBytes{kMaxQueuedBytesPerConnection};

private:
    void HandleAccept();
    void HandleRead(int socket);
    void HandleWrite(int socket);
    void HandleClose(int socket, int error);
    int Receive(ClientEntry* entry);
    ClientEntry* FreeEntry();
    void Report(int code, const ServerEventDetails& details, ClientEntry* entry);
    void DropFramesFor(int socket);
    // A frame of size bytes for socket left the queue (sent or dropped); under the send lock.
    void Unqueued(int socket, int size);

    void SenderThread();
    int SendFront(int64_t* stallSinceMs);

    int32_t flags_ = 0;
    std::string name_;
    int32_t index_ = 0;
    int listener_ = -1;
    std::atomic<int32_t> senderState_{0};
    ServerEventCallback callback_ = nullptr;
    std::vector<uint8_t> scratch_;
    ReceiveQueue received_;
    SendQueue sendQueue_;
    std::mutex sendLock_;
    std::mutex receivedLock_;
    ServerWindow* window_ = nullptr;
    int32_t userData_ = 0;
    std::vector<ClientEntry> entries_;

    std::thread sender_;
    std::condition_variable sendWake_;
    // Held by the sender while one frame is on its way, so CloseEntry never closes a socket under it.
    std::mutex sendingLock_;
    int inflightSocket_ = -1;        // guarded by sendLock_
    bool inflightCancelled_ = false; // guarded by sendLock_
    int64_t acceptPausedUntilMs_ = 0;
    uint64_t closeCount_ = 0;
    std::unordered_map<int, int64_t> queuedBytes_; // by socket; guarded by sendLock_
};

int64_t MonotonicMs();
