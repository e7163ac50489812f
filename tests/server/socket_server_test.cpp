// Two listeners and the worker in process, on ports the system picks, driven by real loopback clients.
#include "server/socket_event_pump.h"
#include "server/socket_server.h"
#include "socket_client.h"

#include "platform/net/listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sys/resource.h>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace servertest;
using plat::net::Socket;

// Drives two SocketServer listeners and one SocketEventPump inside the test process, with plain
// loopback sockets as clients. The pump's worker thread runs the servers' callbacks, which record
// events and received frames under one mutex, and the test thread polls those records with
// WaitFor. Work on a server's entries and queues while the pump runs goes through OnWorker, which
// passes a closure to the worker by way of an operator line and waits for it. The servers are set
// up before the pump starts, and the pump is stopped before they shut down.
struct RecordedEvent {
    int server;
    int code;
    int socket;
    int entryIndex;
    int error;
};

// The payload is a copy without the length word, because the message it came from is deleted at
// once. entryIndex is -1 when the connection that sent it no longer holds its entry.
struct RecordedFrame {
    int server;
    int entryIndex;
    std::vector<uint8_t> payload;
};

class SocketServerTest;
// Callback is a static function without a fixture argument, so it finds the running test here. Set
// before the servers start and cleared after they have shut down.
SocketServerTest* g_test = nullptr;

class SocketServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both ends of a connection live in this process, so each client costs two descriptors.
        // Four per table place cover both listeners full, and 256 are left for the rest.
        plat::net::RaiseOpenFileLimit(4 * kMaxClients + 256);
        g_test = this;
        for (int i = 0; i < kServerCount; ++i) {
            servers_[i] = std::make_unique<SocketServer>();
            // Port 0 lets the system pick a free port, so test runs do not collide; Port() then
            // tells the clients where to connect.
            ASSERT_EQ(servers_[i]->Init_Server(nullptr, i, "test", 0, "127.0.0.1", Callback, i), kInitOk);
            ports_[i] = servers_[i]->Port();
        }
        // The text of an operator line is ignored here: a line only makes the worker run the
        // closure waiting in work_.
        pump_.Start(nullptr, servers_[0].get(), servers_[1].get(), [this](const std::string&) { RunWork(); });
    }
    void TearDown() override {
        // The worker ends first, so that nothing else uses the servers while they shut down.
        pump_.Stop();
        for (auto& s : servers_)
            s->Shutdown();
        g_test = nullptr;
    }

    static void Callback(int server, int code, const ServerEventDetails* d, ClientEntry* e) {
        g_test->OnEvent(server, code, d, e);
    }

    // On the worker thread, as the room's callbacks run.
    void OnEvent(int server, int code, const ServerEventDetails* d, ClientEntry* e) {
        // Held for the whole callback, so a test sees an event only together with its effects. The
        // mutex is not recursive: a callback that led straight back into OnEvent would block on
        // itself.
        std::lock_guard<std::mutex> hold(lock_);
        // A refused newcomer has no entry, so a connected event takes its socket and index from
        // the details, where the index is then -1. Other events take them from the entry.
        events_.push_back({server, code, code == kServerConnected ? d->socket : (e ? e->socket : -1),
                           code == kServerConnected ? d->entryIndex : (e ? e->index : -1), d->error});
        if (code == kServerConnected && e && replyOnAccept_)
            sendResults_.push_back(servers_[server]->SendTo(e, reply_.data(), int(reply_.size())));
        if (code == kServerData && drainOnData_) {
            // One data event can stand for several frames, so the queue is emptied. A popped
            // message belongs to the caller, who deletes it after copying the payload.
            while (ReceivedMessage* m = servers_[server]->PopReceived()) {
                ClientEntry* from = servers_[server]->EntryOf(m);
                frames_.push_back(
                    {server, from ? from->index : -1, std::vector<uint8_t>(m->payload, m->payload + m->payloadSize)});
                delete m;
            }
        }
    }

    // Runs work on the worker thread (through an operator line) and waits for it.
    void OnWorker(std::function<void()> work) {
        std::atomic<bool> done{false};
        {
            // There is a single slot for work, so calls to OnWorker must not overlap.
            std::lock_guard<std::mutex> hold(lock_);
            work_ = [&] {
                work();
                done = true;
            };
        }
        // Queued after work_ is filled, or the worker could wake to an empty slot. Since done is
        // set after the work, what the work wrote can be read without a lock once the wait
        // succeeds.
        pump_.QueueOperatorLine("work");
        ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    }
    void RunWork() {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Swapping empties the slot, so each closure runs once. It runs after the lock is
            // released, because the work may cause events and OnEvent takes the same lock.
            work.swap(work_);
        }
        if (work)
            work();
    }

    // The wildcard is -2 because -1 is a real index, that of a refused newcomer. Without an index,
    // a count of connected events therefore includes the refused ones.
    int Count(int server, int code, int entryIndex = -2) {
        std::lock_guard<std::mutex> hold(lock_);
        int n = 0;
        for (const RecordedEvent& e : events_)
            n += e.server == server && e.code == code && (entryIndex == -2 || e.entryIndex == entryIndex);
        return n;
    }
    size_t FrameCount() {
        std::lock_guard<std::mutex> hold(lock_);
        return frames_.size();
    }
    // Returns a copy, since the worker may grow the vector as soon as the lock is released. An
    // index past the end throws.
    RecordedFrame FrameAt(size_t i) {
        std::lock_guard<std::mutex> hold(lock_);
        return frames_.at(i);
    }
    // The entry a client got: its connected event, matched by order of connection.
    int LastConnectedIndex(int server) {
        // Searches from the newest event back, so it names a given client only if no other has
        // connected to that server since. Gives -1 if the newest was refused and -2 if there was
        // none.
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (it->server == server && it->code == kServerConnected)
                return it->entryIndex;
        }
        return -2;
    }
    // The error the last close event of an entry reported, or -1.
    int CloseError(int server, int entryIndex) {
        // Entries are reused, so one index can have several close events; the newest counts.
        // Callers wait for the event first, or they would get -1 or an older error.
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
            if (it->server == server && it->code == kServerClosed && it->entryIndex == entryIndex)
                return it->error;
        }
        return -1;
    }
    // Connects (from 127.0.0.host) and waits until the server has accepted the connection into an entry.
    Socket ConnectAccepted(int server, int host = 1, int receiveBuffer = 0) {
        // Counted before connecting, because the server may accept before ConnectFrom returns. A
        // refusal satisfies the wait too, so tests that care check for index -1.
        const int before = Count(server, kServerConnected);
        const Socket s = ConnectFrom(ports_[server], host, receiveBuffer);
        EXPECT_NE(s, plat::net::kInvalidSocket);
        EXPECT_TRUE(WaitFor([&] { return Count(server, kServerConnected) > before; }));
        return s;
    }

    std::unique_ptr<SocketServer> servers_[kServerCount];
    int ports_[kServerCount] = {};
    SocketEventPump pump_;
    // Guards events_, frames_, sendResults_ and work_, which the worker and the test thread share.
    std::mutex lock_;
    std::vector<RecordedEvent> events_;
    std::vector<RecordedFrame> frames_;
    std::vector<int> sendResults_;
    bool replyOnAccept_ = false;
    // When false, frames stay in the server's received queue until the test pops them itself.
    bool drainOnData_ = true;
    std::vector<uint8_t> reply_ = {42, 'h', 'i'};
    std::function<void()> work_;
    // Destroyed with the fixture, after TearDown, so the servers shut down while the clients are
    // still connected.
    Clients clients_;
};

TEST_F(SocketServerTest, InitServerReportsBindFailureForAPortInUse) {
    SocketServer other;
    EXPECT_EQ(other.Init_Server(nullptr, 0, "other", ports_[0], nullptr, Callback, 0), kInitBindFailed);
    // A failed start leaves an object that can still be queried and shut down: no flags set and
    // nothing received. The running server with the same number keeps its flags and name.
    EXPECT_EQ(other.Flags(), 0);
    EXPECT_EQ(other.PopReceived(), nullptr);
    other.Shutdown();
    EXPECT_EQ(servers_[0]->Flags(), kServerStarted | kServerSelecting);
    EXPECT_EQ(servers_[0]->Name(), "test");
}

TEST_F(SocketServerTest, FrameSentRightAfterConnectIsReadAndReplyQueuedAtAcceptArrives) {
    replyOnAccept_ = true;
    for (int server = 0; server < kServerCount; ++server) {
        // Uses Connect, which does not wait for the accept, so the frame may already be there when
        // the server takes the connection. It must still be read, without a further write to
        // announce it.
        const Socket c = clients_.Add(Connect(ports_[server]));
        ASSERT_TRUE(SendFrame(c, {7, 1, 2, 3}));
        EXPECT_EQ(ReadFrame(c), reply_);
        // frames_ collects from both servers, so the total is 1 after the first round and 2 after
        // the second. Each server has its own table, hence entry 0 both times.
        ASSERT_TRUE(WaitFor([&] { return FrameCount() == size_t(server + 1); }));
        const RecordedFrame f = FrameAt(server);
        EXPECT_EQ(f.server, server);
        EXPECT_EQ(f.entryIndex, 0);
        EXPECT_EQ(f.payload, (std::vector<uint8_t>{7, 1, 2, 3}));
    }
    std::lock_guard<std::mutex> hold(lock_);
    EXPECT_EQ(sendResults_, (std::vector<int>{0, 0}));
}

TEST_F(SocketServerTest, FrameSentOneByteAtATimeArrivesOnce) {
    const Socket c = clients_.Add(ConnectAccepted(0));
    const std::vector<uint8_t> payload = nettest::Pattern(300, 5);
    const std::vector<uint8_t> frame = nettest::Frame(payload);
    // The pauses make the server meet the frame in many pieces, with the length word itself split
    // as well.
    for (uint8_t b : frame) {
        ASSERT_TRUE(nettest::WriteAll(c, &b, 1));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A second, tiny frame shows that the first ended where it should: a stray or missing byte
    // would spoil it.
    ASSERT_TRUE(SendFrame(c, {9}));
    ASSERT_TRUE(WaitFor([&] { return FrameCount() == 2; }));
    EXPECT_EQ(FrameAt(0).payload, payload);
    EXPECT_EQ(FrameAt(1).payload, (std::vector<uint8_t>{9}));
}

TEST_F(SocketServerTest, BadLengthsCloseOnlyTheirOwnConnection) {
    // The length counts its own four bytes, so 4 means an empty payload and is refused like 0 and
    // -5; the shortest good frame has length 5. 200000 is more than this connection may send.
    const int32_t lengths[] = {0, 4, 200000, -5};
    const Socket good = clients_.Add(ConnectAccepted(1));
    size_t frames = 0;
    for (int32_t length : lengths) {
        const Socket bad = clients_.Add(ConnectAccepted(1));
        const int badIndex = LastConnectedIndex(1);
        // Each bad client leaves its entry free for the next, so closes of that index are compared
        // with the count so far.
        const int closedBefore = Count(1, kServerClosed, badIndex);
        std::vector<uint8_t> bytes = nettest::LengthWord(length);
        bytes.resize(64, 0x11);
        ASSERT_TRUE(nettest::WriteAll(bad, bytes.data(), int(bytes.size())));
        EXPECT_TRUE(WaitClosed(bad)) << length;
        EXPECT_TRUE(WaitFor([&] { return Count(1, kServerClosed, badIndex) == closedBefore + 1; })) << length;
        // After each bad client a numbered frame on the good connection proves that the same
        // listener still reads and delivers.
        ASSERT_TRUE(SendFrame(good, {1, uint8_t(frames)}));
        ASSERT_TRUE(WaitFor([&] { return FrameCount() == frames + 1; }));
        EXPECT_EQ(FrameAt(frames).payload, (std::vector<uint8_t>{1, uint8_t(frames)}));
        ++frames;
        EXPECT_TRUE(OpenAndQuiet(good));
    }
}

TEST_F(SocketServerTest, FramesOfAClosedConnectionAreNeverTakenForTheNextOneInItsEntry) {
    {
        // The worker reads the flag under this lock.
        std::lock_guard<std::mutex> hold(lock_);
        drainOnData_ = false;
    }
    // A good frame and a broken one in one write: the good one is cut, then the connection is closed.
    const Socket first = clients_.Add(ConnectAccepted(1));
    const int entry = LastConnectedIndex(1);
    // The word 7 and the bytes 9, 1, 2 form a whole frame of seven bytes. The word 4 after it is
    // too short and closes the connection.
    std::vector<uint8_t> bytes = nettest::LengthWord(7);
    bytes.insert(bytes.end(), {9, 1, 2});
    const std::vector<uint8_t> broken = nettest::LengthWord(4);
    bytes.insert(bytes.end(), broken.begin(), broken.end());
    ASSERT_TRUE(nettest::WriteAll(first, bytes.data(), int(bytes.size())));
    EXPECT_TRUE(WaitClosed(first));
    ASSERT_TRUE(WaitFor([&] { return Count(1, kServerClosed, entry) == 1; }));
    // The newcomer gets the same entry while the old frame still waits in the received queue.
    const Socket second = clients_.Add(ConnectAccepted(1));
    ASSERT_EQ(LastConnectedIndex(1), entry);
    ASSERT_TRUE(SendFrame(second, {8, 5}));
    std::vector<std::pair<int, std::vector<uint8_t>>> drained;
    // The second frame may not have arrived at the first try, so draining is repeated and the
    // results add up.
    ASSERT_TRUE(WaitFor([&] {
        OnWorker([&] {
            while (ReceivedMessage* m = servers_[1]->PopReceived()) {
                ClientEntry* from = servers_[1]->EntryOf(m);
                drained.push_back({from ? from->index : -1, {m->payload, m->payload + m->payloadSize}});
                delete m;
            }
        });
        return drained.size() == 2;
    }));
    // The old frame names no entry, although its former entry is in use again. An index alone
    // would have credited it to the newcomer.
    EXPECT_EQ(drained[0].first, -1);
    EXPECT_EQ(drained[0].second, (std::vector<uint8_t>{9, 1, 2}));
    EXPECT_EQ(drained[1].first, entry);
    EXPECT_EQ(drained[1].second, (std::vector<uint8_t>{8, 5}));
}

TEST_F(SocketServerTest, FullTableClosesTheNewcomerAndAcceptsAgainAfterALeave) {
    // From many addresses, each well within its own share of the table.
    constexpr int kPerHost = kMaxConnectionsPerAddress / 2;
    std::vector<Socket> table;
    for (int i = 0; i < kMaxClients; ++i) {
        // With half the share per address, the refusal below can come only from the full table,
        // not from the limit on one address.
        table.push_back(clients_.Add(ConnectFrom(ports_[0], 1 + i / kPerHost)));
        ASSERT_NE(table.back(), plat::net::kInvalidSocket) << i;
    }
    // The system completes a connect before the server accepts it, so the table is full only when
    // all the events are in.
    ASSERT_TRUE(WaitFor([&] { return Count(0, kServerConnected) == kMaxClients; }));
    EXPECT_EQ(LastConnectedIndex(0), kMaxClients - 1);

    const Socket extra = clients_.Add(ConnectFrom(ports_[0], 200));
    // The newcomer is accepted and closed at once, then reported as a connected event with index
    // -1.
    EXPECT_TRUE(WaitClosed(extra));
    EXPECT_TRUE(WaitFor([&] { return Count(0, kServerConnected, -1) == 1; }));

    // The first client had entry 0; once it leaves, the next newcomer takes entry 0.
    plat::net::CloseSocket(table[0]);
    // The socket is closed already; left in the list, its number would be closed again at the end,
    // when it may belong to another socket.
    clients_.sockets.erase(clients_.sockets.begin());
    ASSERT_TRUE(WaitFor([&] { return Count(0, kServerClosed, 0) == 1; }));
    const Socket next = clients_.Add(ConnectFrom(ports_[0], 200));
    // The full table, the refused client and this one make kMaxClients + 2 connected events.
    ASSERT_TRUE(WaitFor([&] { return Count(0, kServerConnected) == kMaxClients + 2; }));
    EXPECT_EQ(LastConnectedIndex(0), 0);
    EXPECT_TRUE(OpenAndQuiet(next));
    EXPECT_TRUE(OpenAndQuiet(table[1]));
}

TEST_F(SocketServerTest, RunningOutOfDescriptorsClosesNewcomersWithoutSpinning) {
    constexpr int kClients = 20;
    std::vector<Socket> pending;
    // The clients' sockets are made before the limit drops, since they need descriptors from the
    // same process.
    for (int i = 0; i < kClients; ++i)
        pending.push_back(clients_.Add(plat::net::CreateStreamSocket()));
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    int open = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    // Room for a few accepted connections at most (the limit counts descriptor numbers, not descriptors).
    rlimit tight = saved;
    // The count includes the descriptor the directory listing itself used, free again by now. If
    // 50 were counted and the numbers have no gaps, 49 are in use and the limit of 52 leaves three
    // for accepted connections.
    tight.rlim_cur = static_cast<rlim_t>(open + 2);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (Socket& s : pending)
        ASSERT_NE(ConnectSocket(s, ports_[0]), plat::net::kInvalidSocket);
    // The outcomes are only stored here and judged after the old limit is back, as a failed ASSERT
    // would return and leave the tight limit to later tests.
    const bool allHandled = WaitFor([&] { return Count(0, kServerConnected) == kClients; });
    const int dropped = Count(0, kServerConnected, -1);
    const bool droppedClosed = WaitFor([&] {
        int closed = 0;
        for (Socket s : pending)
            closed += !OpenAndQuiet(s);
        return closed == dropped;
    });
    // A listener with a waiting connection stays readable, so a worker unable to take it would
    // loop without rest. Fewer than 50 passes in 500 ms means it sleeps instead.
    const uint64_t before = pump_.Passes();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint64_t idlePasses = pump_.Passes() - before;
    setrlimit(RLIMIT_NOFILE, &saved);

    ASSERT_TRUE(allHandled);
    EXPECT_GT(dropped, kClients / 2);
    EXPECT_TRUE(droppedClosed);
    EXPECT_LT(idlePasses, 50u) << "the worker spins on a listener it cannot accept from";
    // With descriptors available again, the same listener must give a newcomer a real entry.
    const Socket later = clients_.Add(ConnectAccepted(0));
    EXPECT_NE(LastConnectedIndex(0), -1);
    EXPECT_TRUE(OpenAndQuiet(later));
}

TEST_F(SocketServerTest, ReadersThatStopOrTrickleAreCutOffWhileSteadyAndFastOnesAreServed) {
    // Lowered before anyone connects, so that the test takes seconds: 1000 ms to drain, at no less
    // than 16384 bytes a second.
    servers_[0]->drainLimitMs = 1000;
    servers_[0]->minDrainBytesPerSecond = 16 << 10;
    const Socket stalled = clients_.Add(ConnectAccepted(0, 1, 4096));
    const int stalledIndex = LastConnectedIndex(0);
    const Socket trickler = clients_.Add(ConnectAccepted(0, 1, 4096));
    const int tricklerIndex = LastConnectedIndex(0);
    const Socket steady = clients_.Add(ConnectAccepted(0, 1, 4096));
    const int steadyIndex = LastConnectedIndex(0);
    const Socket other = clients_.Add(ConnectAccepted(0));
    const int otherIndex = LastConnectedIndex(0);
    std::vector<std::vector<uint8_t>> frames;
    // Forty frames of 100000 bytes put about 4 MB in the queue of each slow client, far beyond
    // what the small socket buffers hold.
    for (int i = 0; i < 40; ++i)
        frames.push_back(nettest::Pattern(100000, uint32_t(i)));
    OnWorker([&] {
        for (int index : {stalledIndex, tricklerIndex, steadyIndex}) {
            // Small buffers on the server's side too: what a slow client reads shows at once as room to send.
            const int small = 4096;
            setsockopt(servers_[0]->Entry(index).socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            // As players they fall under maxQueuedBytes instead of the bound for others, and are
            // not cut off for failing to identify themselves. Only their reading speed can close
            // them.
            MarkIdentified(&servers_[0]->Entry(index), true);
            for (const std::vector<uint8_t>& f : frames)
                EXPECT_EQ(servers_[0]->SendTo(&servers_[0]->Entry(index), f.data(), int(f.size())), 0);
        }
    });
    // Megabytes wait for the three slow ones; the others never wait behind them.
    for (int i = 0; i < 3; ++i) {
        OnWorker([&] { servers_[0]->SendTo(&servers_[0]->Entry(otherIndex), reply_.data(), int(reply_.size())); });
        EXPECT_EQ(ReadFrame(other, 1000), reply_) << i;
    }
    // The trickler takes 512 bytes every 50 ms, 10 KB a second: enough to make room at the server now and then,
    // too little to count. The steady reader takes all it can, which still takes more than one bound to drain.
    std::vector<uint8_t> steadyBytes;
    const size_t steadyExpected = frames.size() * (frames[0].size() + kFrameHeaderSize);
    int trickled = 0;
    int pass = 0;
    ASSERT_TRUE(WaitFor([&] {
        uint8_t buffer[65536];
        int error = 0;
        if (++pass % 10 == 0) {
            const int r = plat::net::Receive(trickler, buffer, 512, &error);
            trickled += r > 0 ? r : 0;
        }
        // Reads until nothing more is there. The bytes are kept raw, since a read may end in the
        // middle of a frame.
        for (int r; (r = plat::net::Receive(steady, buffer, sizeof buffer, &error)) > 0;)
            steadyBytes.insert(steadyBytes.end(), buffer, buffer + r);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return steadyBytes.size() >= steadyExpected && Count(0, kServerClosed, tricklerIndex) == 1 &&
               Count(0, kServerClosed, stalledIndex) == 1;
    }));
    EXPECT_GT(trickled, 0);
    EXPECT_EQ(CloseError(0, stalledIndex), plat::net::kErrTimedOut);
    EXPECT_EQ(CloseError(0, tricklerIndex), plat::net::kErrTimedOut);
    EXPECT_TRUE(WaitClosed(stalled));
    EXPECT_TRUE(WaitClosed(trickler));
    EXPECT_EQ(Count(0, kServerClosed, steadyIndex), 0);
    // Walks through the stream frame by frame. That at ends on the total size shows that nothing
    // was added after the last frame.
    size_t at = 0;
    for (const std::vector<uint8_t>& f : frames) {
        const std::vector<uint8_t> framed = nettest::Frame(f);
        ASSERT_TRUE(std::equal(framed.begin(), framed.end(), steadyBytes.begin() + long(at)));
        at += framed.size();
    }
    EXPECT_EQ(at, steadyBytes.size());
    EXPECT_TRUE(OpenAndQuiet(steady));
    EXPECT_TRUE(OpenAndQuiet(other));
}

TEST_F(SocketServerTest, QueuedBytesUpToTheBoundAreKeptAndOneMoreCutsTheClientOff) {
    servers_[0]->drainLimitMs = 600000; // only the queued bytes may cut a client off here
    servers_[0]->maxQueuedBytes = 20000;
    struct Case {
        bool player;
        int64_t bound;
        int64_t queued;
    };
    // Each bound is tried at its exact value and one byte above it, for a player and for a
    // connection that has not identified itself.
    const Case cases[] = {
        {true, 20000, 20000},
        {true, 20000, 20001},
        {false, kMaxQueuedBytesNonPlayer, kMaxQueuedBytesNonPlayer},
        {false, kMaxQueuedBytesNonPlayer, kMaxQueuedBytesNonPlayer + 1},
    };
    for (const Case& c : cases) {
        // A receive buffer that holds a frame or two: the rest waits in the server's queue.
        const Socket client = clients_.Add(ConnectAccepted(0, 1, 4096));
        const int index = LastConnectedIndex(0);
        const int closedBefore = Count(0, kServerClosed, index);
        // Frames of 1000 bytes (length word included), the last one taking the rest as well.
        std::vector<std::vector<uint8_t>> frames;
        const int64_t count = c.queued / 1000;
        for (int64_t i = 0; i < count; ++i) {
            // For 20001 queued bytes there are 20 frames, 19 of 1000 and a last one of 1001. Only
            // that last frame can cross the bound.
            const int64_t size = i + 1 < count ? 1000 : 1000 + c.queued % 1000;
            frames.push_back(nettest::Pattern(int(size) - kFrameHeaderSize, uint32_t(i)));
        }
        std::vector<int> results;
        // All frames are queued in one piece of work, so the pump cannot send some in between and
        // the total reaches c.queued exactly.
        OnWorker([&] {
            ClientEntry* e = &servers_[0]->Entry(index);
            if (c.player)
                MarkIdentified(e, true);
            for (const std::vector<uint8_t>& f : frames)
                results.push_back(servers_[0]->SendTo(e, f.data(), int(f.size())));
        });
        const bool over = c.queued > c.bound;
        // SendTo gives 0 for a queued frame and 2 for the one that overran the bound. The earlier
        // frames had all been taken.
        EXPECT_EQ(results.back(), over ? 2 : 0) << c.player << " " << c.queued;
        EXPECT_EQ(std::count(results.begin(), results.end(), 0), int(frames.size()) - (over ? 1 : 0));
        if (over) {
            EXPECT_TRUE(WaitFor([&] { return Count(0, kServerClosed, index) == closedBefore + 1; })) << c.queued;
            // This error tells an overfull queue from a client that was too slow, which is closed
            // with kErrTimedOut.
            EXPECT_EQ(CloseError(0, index), plat::net::kErrNoBuffers);
            EXPECT_TRUE(WaitClosed(client));
            continue;
        }
        // Kept whole and in order.
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(ReadFrame(client), frames[i]) << c.queued << " " << i;
        EXPECT_EQ(Count(0, kServerClosed, index), closedBefore);
        EXPECT_TRUE(OpenAndQuiet(client));
    }
}

TEST_F(SocketServerTest, FramesQueuedForAClosedConnectionNeverReachTheNextOneWithItsDescriptor) {
    const Socket first = clients_.Add(ConnectAccepted(0));
    const int index = LastConnectedIndex(0);
    // Made now, so that the server's next accept, not this socket, gets the number about to be freed.
    const Socket nextSocket = clients_.Add(plat::net::CreateStreamSocket());
    int oldSocket = -1;
    OnWorker([&] {
        ClientEntry* e = &servers_[0]->Entry(index);
        oldSocket = e->socket;
        for (int i = 0; i < 10; ++i)
            servers_[0]->SendTo(e, reply_.data(), int(reply_.size()));
        // Closing in the same work that queued the ten frames leaves them waiting for a connection
        // that is gone. SendTo on the closed entry then gives 1.
        servers_[0]->CloseEntry(e);
        EXPECT_EQ(e->socket, -1);
        EXPECT_EQ(servers_[0]->SendTo(e, reply_.data(), int(reply_.size())), 1);
        // A close event for the socket already closed is ignored.
        servers_[0]->OnSocketEvent(nullptr, kSocketMessageBase, oldSocket, MakeEventWord(kEventClose, 0));
    });
    EXPECT_TRUE(WaitClosed(first));
    // CloseEntry called by the server's own side raises no closed event, and neither did the late
    // one for the old socket.
    EXPECT_EQ(Count(0, kServerClosed), 0);

    const Socket next = ConnectSocket(nextSocket, ports_[0]);
    ASSERT_NE(next, plat::net::kInvalidSocket);
    ASSERT_TRUE(WaitFor([&] { return Count(0, kServerConnected) == 2; }));
    // Gives misdirected frames time to show up before the silence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(OpenAndQuiet(next)) << "frames meant for the closed connection reached the new one";
    OnWorker([&] {
        // Finding an entry under the old number proves that the descriptor was reused; without
        // that the silence above would show nothing.
        ClientEntry* e = servers_[0]->FindEntry(oldSocket);
        ASSERT_NE(e, nullptr) << "the descriptor number is normally reused at once";
        servers_[0]->SendTo(e, reply_.data(), int(reply_.size()));
    });
    EXPECT_EQ(ReadFrame(next), reply_);
}

TEST_F(SocketServerTest, CloseEventsReportTheErrorFromTheHighBitsOfTheEventWord) {
    const Socket orderly = clients_.Add(ConnectAccepted(1));
    const int orderlyIndex = LastConnectedIndex(1);
    const Socket reset = clients_.Add(ConnectAccepted(1));
    const int resetIndex = LastConnectedIndex(1);
    const Socket told = clients_.Add(ConnectAccepted(1));
    const int toldIndex = LastConnectedIndex(1);
    // Ending only the sending side gives the server an orderly end of stream, reported as error 0.
    // The reset next to it gives kErrConnectionReset.
    plat::net::ShutdownSocket(orderly, plat::net::kShutdownSend);
    plat::net::CloseWithReset(reset);
    // CloseWithReset has given up the socket, so Clients must not close that number again.
    clients_.sockets.erase(std::find(clients_.sockets.begin(), clients_.sockets.end(), reset));
    OnWorker([&] {
        const int socket = servers_[1]->Entry(toldIndex).socket;
        // This event is made by hand, as nothing happened on the socket itself. The second
        // server's messages are numbered one above the first's.
        servers_[1]->OnSocketEvent(nullptr, kSocketMessageBase + 1, socket,
                                   MakeEventWord(kEventClose, plat::net::kErrConnectionAborted));
    });
    // The three closes may come in any order, so the errors are looked up by entry.
    ASSERT_TRUE(WaitFor([&] { return Count(1, kServerClosed) == 3; }));
    EXPECT_EQ(CloseError(1, orderlyIndex), 0);
    EXPECT_EQ(CloseError(1, resetIndex), plat::net::kErrConnectionReset);
    EXPECT_EQ(CloseError(1, toldIndex), plat::net::kErrConnectionAborted);
    EXPECT_TRUE(WaitClosed(told));
}

TEST_F(SocketServerTest, OneAddressHoldsAtMostItsShareOfTheTable) {
    std::vector<Socket> held;
    for (int i = 0; i < kMaxConnectionsPerAddress; ++i)
        held.push_back(clients_.Add(ConnectFrom(ports_[0], 7)));
    ASSERT_TRUE(WaitFor([&] { return Count(0, kServerConnected) == kMaxConnectionsPerAddress; }));
    EXPECT_EQ(Count(0, kServerConnected, -1), 0);
    const Socket past = clients_.Add(ConnectFrom(ports_[0], 7));
    EXPECT_TRUE(WaitClosed(past));
    // The newcomer may see its close before the server has written its report.
    EXPECT_TRUE(WaitFor([&] { return Count(0, kServerConnected, -1) == 1; }));
    EXPECT_EQ(Count(0, kServerConnected, -1), 1);
    // Another address, and the other listener, are not held back by it.
    const Socket elsewhere = clients_.Add(ConnectAccepted(0, 8));
    EXPECT_NE(LastConnectedIndex(0), -1);
    // The share is counted for each listener by itself: address 7 has used up its places on the
    // first but not on the second.
    const Socket otherPort = clients_.Add(ConnectAccepted(1, 7));
    EXPECT_NE(LastConnectedIndex(1), -1);
    // A place comes free when one leaves.
    plat::net::CloseSocket(held[0]);
    clients_.sockets.erase(std::find(clients_.sockets.begin(), clients_.sockets.end(), held[0]));
    // Without this wait the next connect could arrive while the place still counts as taken.
    ASSERT_TRUE(WaitFor([&] { return Count(0, kServerClosed) == 1; }));
    const Socket again = clients_.Add(ConnectAccepted(0, 7));
    EXPECT_NE(LastConnectedIndex(0), -1);
    for (Socket s : {held[1], elsewhere, otherPort, again})
        EXPECT_TRUE(OpenAndQuiet(s));
}

TEST_F(SocketServerTest, ConnectionsThatDoNotSayWhoTheyAreInTimeAreClosed) {
    for (auto& server : servers_)
        server->identifyLimitMs = 400;
    const Socket silent = clients_.Add(ConnectAccepted(0));
    const int silentIndex = LastConnectedIndex(0);
    const Socket probe = clients_.Add(ConnectAccepted(1));
    const int probeIndex = LastConnectedIndex(1);
    const Socket player = clients_.Add(ConnectAccepted(1));
    const int playerIndex = LastConnectedIndex(1);
    // A byte now and then is not saying who it is.
    const Socket dribbler = clients_.Add(ConnectAccepted(0));
    const int dribblerIndex = LastConnectedIndex(0);
    OnWorker([&] {
        // False marks a probe and true a player; having said either is enough to be spared the
        // time limit.
        MarkIdentified(&servers_[1]->Entry(probeIndex), false);
        MarkIdentified(&servers_[1]->Entry(playerIndex), true);
    });
    const uint8_t byte = 0;
    ASSERT_TRUE(WaitFor([&] {
        // The result is ignored, since the dribbler may be closed while the silent client is still
        // waited for.
        nettest::WriteAll(dribbler, &byte, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Count(0, kServerClosed, silentIndex) == 1 && Count(0, kServerClosed, dribblerIndex) == 1;
    }));
    EXPECT_EQ(CloseError(0, silentIndex), plat::net::kErrTimedOut);
    EXPECT_TRUE(WaitClosed(silent));
    EXPECT_TRUE(WaitClosed(dribbler));
    EXPECT_EQ(Count(1, kServerClosed), 0);
    EXPECT_TRUE(OpenAndQuiet(probe));
    EXPECT_TRUE(OpenAndQuiet(player));
}

TEST_F(SocketServerTest, BeforeItHoldsAPlaceAConnectionMaySendOnlyFramesUpToItsBound) {
    // The bound counts the length word, so 37 allows a payload of 33 bytes.
    constexpr int32_t kBound = 37;
    servers_[0]->maxFrameBeforeIdentified = kBound;
    struct Case {
        int32_t length;
        int identify; // 0 not at all, 1 a probe, 2 a player
        bool kept;
    };
    // A probe gets no more room than an unidentified connection: 38 bytes close both. A player may
    // go up to kMaxFrameLength, and one byte more closes it too.
    const Case cases[] = {
        {kBound, 0, true},          {kBound + 1, 0, false},          {kBound + 1, 1, false},
        {kMaxFrameLength, 2, true}, {kMaxFrameLength + 1, 2, false},
    };
    for (const Case& c : cases) {
        const Socket client = clients_.Add(ConnectAccepted(0));
        const int index = LastConnectedIndex(0);
        const int closedBefore = Count(0, kServerClosed, index);
        // Done before the first byte is sent, or the frame could be judged by the bound for
        // unidentified connections.
        if (c.identify)
            OnWorker([&] { MarkIdentified(&servers_[0]->Entry(index), c.identify == 2); });
        const size_t before = FrameCount();
        const std::vector<uint8_t> payload = nettest::Pattern(c.length - kFrameHeaderSize, uint32_t(c.length));
        // The frame all but its last byte first: the length word alone decides.
        const std::vector<uint8_t> frame = nettest::Frame(payload);
        ASSERT_TRUE(nettest::WriteAll(client, frame.data(), int(frame.size()) - 1));
        if (!c.kept) {
            EXPECT_TRUE(WaitClosed(client)) << c.length;
            EXPECT_TRUE(WaitFor([&] { return Count(0, kServerClosed, index) == closedBefore + 1; })) << c.length;
            continue;
        }
        // The last byte completes the frame, which must come out once and whole.
        ASSERT_TRUE(nettest::WriteAll(client, frame.data() + frame.size() - 1, 1));
        ASSERT_TRUE(WaitFor([&] { return FrameCount() == before + 1; })) << c.length;
        EXPECT_EQ(FrameAt(before).payload, payload);
        EXPECT_TRUE(OpenAndQuiet(client));
    }
}

TEST_F(SocketServerTest, OperatorLinesRunOnTheWorkerInOrder) {
    std::vector<std::string> seen;
    std::thread::id workerId;
    OnWorker([&] { workerId = std::this_thread::get_id(); });
    EXPECT_NE(workerId, std::this_thread::get_id());
    for (int i = 0; i < 3; ++i)
        OnWorker([&, i] {
            EXPECT_TRUE(pump_.OnWorkerThread());
            seen.push_back(std::to_string(i));
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(SocketServerTest, ShutdownClosesEveryClientOfBothListeners) {
    std::vector<Socket> attached;
    for (int i = 0; i < 6; ++i)
        attached.push_back(clients_.Add(ConnectAccepted(i % 2)));
    // A reply still queued at the stop must not keep its connection open; WaitClosed below
    // discards it if it was sent.
    OnWorker([&] { servers_[0]->SendTo(&servers_[0]->Entry(0), reply_.data(), int(reply_.size())); });
    pump_.Stop();
    EXPECT_EQ(pump_.State(), kWorkerEnded);
    // TearDown stops the pump and shuts the servers down once more, so both calls must bear being
    // repeated.
    for (auto& s : servers_)
        s->Shutdown();
    for (Socket c : attached)
        EXPECT_TRUE(WaitClosed(c));
    // Asked straight from the test thread, which is possible because the worker has ended.
    EXPECT_EQ(servers_[0]->Flags(), 0);
    EXPECT_EQ(servers_[0]->PopReceived(), nullptr);
}

} // namespace
