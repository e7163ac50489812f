// One listening TCP server of the room: up to 1000 connections in a fixed table, their frames cut into one
// received queue, and a queue of frames for each connection, written out by the worker without ever waiting
// on a slow client.
#pragma once

#include "protocol/frame_outbox.h"
#include "protocol/receive_queue.h"
#include "protocol/send_queue.h"
#include "platform/net/listener.h"
#include "platform/net/poll.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ServerWindow;
struct ClientEntry;

constexpr int kMaxClients = 1000;
constexpr int kServerScratchSize = 40960;
constexpr int kSocketMessageBase = 2556;

// Limits on clients. A connection whose frames have not all left within this time, and whose client took
// less than the rate below meanwhile, is behind: its client reads a trickle or nothing, and it is cut off. A
// client on a slow line that keeps reading gets the battle start's files however long they take.
constexpr int kSendDrainLimitMs = 10000;
constexpr int64_t kMinDrainBytesPerSecond = 16 << 10;
// Frames waiting for a player's connection beyond this many bytes also mean it is behind; far above the
// files a battle start sends to one player.
constexpr int64_t kMaxQueuedBytesPerConnection = int64_t(128) << 20;
// A connection that holds no place in the room gets only short answers (refusals, room probes).
constexpr int64_t kMaxQueuedBytesNonPlayer = int64_t(64) << 10;
// The client says who it is at once (a login, a hello or a room probe); a connection that has not within
// this time is closed.
constexpr int kIdentifyLimitMs = 10000;
// Connections one address may hold on one listener: well above ten players behind one router, each with
// its lobby or game connection and its room probes.
constexpr int kMaxConnectionsPerAddress = 64;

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
    kEntryWriteReported = 1 << 2, // the socket's first write event has been reported
    kEntryPeerGone = 1 << 3,      // a read saw the end or an error: a close event is due
    kEntryIdentified = 1 << 4,    // the client has said who it is: no identification deadline
    kEntryPlayer = 1 << 5,        // bound to a room slot: every message and the full queue bound allowed
    kEntrySendBlocked = 1 << 6,   // the socket took less than was waiting: wait for it to be writable
    kEntryCutOff = 1 << 7,        // behind or broken: closed at the next service of the listener
    kEntryFlushListed = 1 << 8,   // has frames waiting and is in the listener's flush list
    kEntryBacklogged = 1 << 9,    // its socket was found full with frames still waiting: the drain clock runs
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
    // Frames waiting for this connection; once its socket is full, the bytes it has taken since windowStartMs.
    FrameOutbox outbox;
    int64_t windowStartMs = 0;
    int64_t windowTaken = 0;
    int64_t acceptedMs = 0;
    // What the worker's poller watches the socket for (kWatchRegistered set once it does), and what the last
    // wait found ready.
    uint32_t watching = 0;
    uint32_t pollReady = 0;
};

constexpr uint32_t kWatchRegistered = 1u << 31;

// The room has learnt who a connection is (a room probe, or a player's login or hello).
inline void MarkIdentified(ClientEntry* entry, bool player) {
    if (entry)
        entry->flags |= kEntryIdentified | (player ? kEntryPlayer : 0);
}

// What the worker's poller reports with a socket of listener serverIndex: entry 0 is the listening socket,
// entry k + 1 the connection in table entry k. Tag 0 is left for the worker's own waker.
constexpr uint64_t MakeWatchTag(int serverIndex, int entry) {
    return (uint64_t(uint32_t(serverIndex) + 1) << 32) | uint32_t(entry);
}
constexpr int WatchTagServer(uint64_t tag) {
    return int(tag >> 32) - 1;
}
constexpr int WatchTagEntry(uint64_t tag) {
    return int(tag & 0xFFFFFFFFu);
}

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
    // 1 no socket, 2 not writable (or just cut off for falling behind), 0 queued. On the worker thread.
    int SendTo(ClientEntry* entry, const void* payload, int n);
    // The oldest received message (its tag is the entry index), or null; the caller deletes it.
    ReceivedMessage* PopReceived();
    ClientEntry* FindEntry(int socket);
    // The entry a received message came from, or null when its tag is out of range.
    ClientEntry* EntryOf(const ReceivedMessage* message);
    void CloseEntry(ClientEntry* entry);
    void Shutdown();

    // The worker's side of the notifications: keeps the poller watching each socket for what it waits for
    // (and lowers *timeoutMs to the next deadline), then makes the events of one wait from the records of its
    // own sockets, in table order.
    void WatchSockets(plat::net::SocketPoller* poller, int64_t nowMs, int* timeoutMs);
    void MakeEvents(const plat::net::SocketPoller::Ready* ready, int count, std::vector<PendingSocketEvent>* events);
    // After each round of events: writes out what waits for every connection whose socket can take it, and
    // closes, through the normal close path, the connections that fell behind, broke, or did not say who they
    // are in time.
    void Service(int64_t nowMs);
    // Counts CloseEntry calls, so the worker knows when a descriptor number may have been freed for reuse.
    uint64_t CloseCount() const { return closeCount_; }

    int Flags() const { return flags_; }
    int Index() const { return index_; }
    const std::string& Name() const { return name_; }
    // The bound port (useful with port 0), or -1.
    int Port() const;
    ClientEntry& Entry(int i) { return entries_[i]; }

    // The limits on clients; the server sets the frame bound per listener, tests shorten the times.
    std::atomic<int> drainLimitMs{kSendDrainLimitMs};
    std::atomic<int64_t> minDrainBytesPerSecond{kMinDrainBytesPerSecond};
    std::atomic<int64_t> maxQueuedBytes{kMaxQueuedBytesPerConnection};
    std::atomic<int64_t> maxQueuedBytesNonPlayer{kMaxQueuedBytesNonPlayer};
    std::atomic<int> identifyLimitMs{kIdentifyLimitMs};
    std::atomic<int> maxPerAddress{kMaxConnectionsPerAddress};
    // The largest frame a connection not bound to a room slot may send; a longer one closes it.
    std::atomic<int32_t> maxFrameBeforeIdentified{kMaxFrameLength};

private:
    void HandleAccept();
    void HandleRead(int socket);
    void HandleWrite(int socket);
    void HandleClose(int socket, int error);
    int Receive(ClientEntry* entry);
    ClientEntry* FreeEntry();
    int ConnectionsFrom(const plat::net::SocketAddress& peer) const;
    // Keeps the list of connections and the index by descriptor in step with the table.
    void Track(ClientEntry* entry);
    void Untrack(ClientEntry* entry);
    void Report(int code, const ServerEventDetails& details, ClientEntry* entry);
    // Marks a connection to be closed at the next service; error is what its close reports.
    void CutOff(ClientEntry* entry, int error);
    void FlushWaiting(int64_t nowMs);
    // Closes what is due; true when it closed any connection.
    bool CloseOverdue(int64_t nowMs);
    void Due(int64_t atMs);

    int32_t flags_ = 0;
    std::string name_;
    int32_t index_ = 0;
    int listener_ = -1;
    ServerEventCallback callback_ = nullptr;
    std::vector<uint8_t> scratch_;
    ReceiveQueue received_;
    std::mutex receivedLock_;
    ServerWindow* window_ = nullptr;
    int32_t userData_ = 0;
    std::vector<ClientEntry> entries_;

    // Indexes of the entries that hold a connection, in table order; the entry of each descriptor, or -1.
    std::vector<int32_t> live_;
    std::vector<int32_t> bySocket_;
    // Entries with frames waiting, in the order they first had some.
    std::vector<ClientEntry*> flushList_;
    // The earliest time a deadline may fall due (0: at the next service).
    int64_t nextDueMs_ = INT64_MAX;
    int64_t acceptPausedUntilMs_ = 0;
    uint64_t closeCount_ = 0;
    // The poller the sockets are registered with, and what it watches the listening socket for.
    const plat::net::SocketPoller* watchedBy_ = nullptr;
    uint32_t listenerWatching_ = 0;
    bool listenerReady_ = false;
};

int64_t MonotonicMs();
