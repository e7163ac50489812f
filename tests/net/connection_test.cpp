// The client connection against an in-test peer on an ephemeral loopback port.
#include "client/engine/net/connection.h"
#include "net_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

using nettest::Frame;
using nettest::Listener;
using nettest::Pattern;
using nettest::WaitFor;
using plat::net::Socket;

// Drives a real Connection over loopback while the test plays the peer with raw sockets. Most
// tests build a Linked pair, wait for the writable bit, then exchange length-prefixed frames whose
// Pattern bytes reveal loss or reordering. The connection works on threads of its own, so results
// are polled with WaitFor instead of being read at once. Two values are watched throughout:
// stateBits falls to 0 when a connection is down, while connectState keeps the outcome of the last
// attempt. Tests that close the peer themselves reset link.peer so that it is not closed twice.
constexpr int kManyAttempts = 1000000; // about 17 minutes of polls: only a refusal or an answer ends them

// True means the attempt has ended, not that it succeeded: kConnectFailed ends the wait as well,
// so callers look at connectState afterwards. False means the start was refused or the wait ran
// out.
bool Connect(Connection& c, int port, int attempts = kManyAttempts) {
    if (c.StartConnect(0, "127.0.0.1", port, attempts, IgnoreConnectEvent, 0) != 1)
        return false;
    return WaitFor([&] { return c.connectState.load() != kConnectRequested && c.connectState.load() != kConnectIdle; });
}

// A connection and the peer socket the listener accepted for it.
struct Linked {
    Listener listener;
    Connection connection;
    Socket peer = plat::net::kInvalidSocket;

    Linked() {
        if (Connect(connection, listener.port) && connection.connectState == kConnectConnected)
            peer = listener.Accept();
    }
    ~Linked() {
        // The connection goes down while the peer is still open, so this teardown is a local
        // disconnect and not a reaction to a peer close.
        connection.Disconnect();
        plat::net::CloseSocket(peer);
    }
};

// A listener whose accept queue is full, so a connect to it stays in progress and never becomes writable.
struct Unanswering {
    // The smallest backlog, and nothing here calls Accept, so a few connects are enough to fill
    // the queue.
    Listener listener{0};
    std::vector<Socket> fillers;

    Unanswering() {
        for (int i = 0; i < 4; ++i) {
            Socket s = plat::net::CreateStreamSocket();
            plat::net::StartConnect(s, plat::net::LoopbackAddress(listener.port));
            // Kept open until the destructor, because they are what occupies the queue.
            fillers.push_back(s);
        }
        // The first connections complete into the accept queue; later ones hang like ours will.
        WaitFor([&] { return plat::net::WaitWritable(fillers[0], 1) == 1; });
    }
    ~Unanswering() {
        for (Socket s : fillers)
            plat::net::CloseSocket(s);
    }
};

// Reads one frame on the peer side and returns its payload. The length word is little-endian and
// counts itself: 09 00 00 00 means 9, so 5 payload bytes follow. A timeout or a closed socket
// gives an empty vector.
std::vector<uint8_t> ReadFrame(Socket s) {
    uint8_t word[4];
    if (!nettest::ReadExactly(s, word, 4))
        return {};
    // The top byte is widened to unsigned before the shift, since a byte of 128 or more shifted by
    // 24 would not fit a signed int.
    int32_t length = int32_t(word[0] | word[1] << 8 | word[2] << 16 | uint32_t(word[3]) << 24);
    std::vector<uint8_t> payload(length - 4);
    if (!nettest::ReadExactly(s, payload.data(), int(payload.size())))
        return {};
    return payload;
}

// Null after the full wait. Otherwise the message belongs to the caller, who must delete it.
ReceivedMessage* WaitMessage(Connection& c) {
    ReceivedMessage* m = nullptr;
    WaitFor([&] { return (m = c.PopMessage()) != nullptr; });
    return m;
}

TEST(Connection, NeverStartedConnectionDisconnectsAndRefusesSends) {
    Connection c;
    c.Disconnect();
    EXPECT_EQ(c.stateBits.load(), 0);
    EXPECT_EQ(c.connectState.load(), kConnectIdle);
    EXPECT_EQ(c.socket.load(), plat::net::kInvalidSocket);
    EXPECT_EQ(c.sender.state.load(), kThreadStopped);
    EXPECT_EQ(c.eventThreadState.load(), kThreadStopped);
    // Send answers 1 when no connection is up, 2 when one has started but is not writable, and 0
    // when it takes the frame.
    EXPECT_EQ(c.Send("x", 1), 1);
    EXPECT_EQ(c.PopMessage(), nullptr);
}

TEST(Connection, RefusedPortFailsAtTheRefusalNotAtTheEndOfThePolls) {
    Connection c;
    // With about 17 minutes of polls and a WaitFor limit of 60 seconds, the failure can be seen in
    // time only if the refusal itself ends the attempt.
    ASSERT_EQ(c.StartConnect(0, "127.0.0.1", nettest::UnusedPort(), kManyAttempts, IgnoreConnectEvent, 0), 1);
    ASSERT_TRUE(WaitFor([&] { return c.connectState.load() == kConnectFailed; }));
    c.Disconnect();
    EXPECT_EQ(c.stateBits.load(), 0);
    EXPECT_EQ(c.connectState.load(), kConnectFailed); // kept for the caller
}

TEST(Connection, UnansweredConnectFailsWhenThePollsRunOutAndSendIsRefusedMeanwhile) {
    Unanswering server;
    Connection c;
    ASSERT_EQ(c.StartConnect(0, "127.0.0.1", server.listener.port, 300, IgnoreConnectEvent, 0), 1);
    // A second start while the first is still pending is turned down with 0 and must not disturb
    // it.
    EXPECT_EQ(c.StartConnect(0, "127.0.0.1", server.listener.port, 300, IgnoreConnectEvent, 0), 0);
    // Without this wait, Send could run before the started bit is set and answer 1 instead of 2.
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionStarted) != 0; }));
    EXPECT_EQ(c.Send("x", 1), 2); // started, not writable
    // A refused frame must leave nothing behind that would go out later.
    EXPECT_EQ(c.sendQueue.count, 0);
    // 300 polls at about a millisecond each end in well under a second, far inside the wait limit.
    ASSERT_TRUE(WaitFor([&] { return c.connectState.load() == kConnectFailed; }));
    EXPECT_EQ(c.stateBits.load() & kConnectionWritable, 0);
    c.Disconnect();
    EXPECT_EQ(c.stateBits.load(), 0);
}

TEST(Connection, UnresolvableHostFails) {
    Connection c;
    // One label of 300 characters is longer than the 63 that DNS allows, so no resolver can answer
    // it.
    std::string host(300, 'a');
    ASSERT_EQ(c.StartConnect(0, host.c_str(), nettest::UnusedPort(), 10, IgnoreConnectEvent, 0), 1);
    // The stored host is cut to 255 characters and still ends in a terminator, so an overlong name
    // cannot run past its field.
    EXPECT_EQ(std::string(c.host).size(), 255u);
    ASSERT_TRUE(WaitFor([&] { return c.connectState.load() == kConnectFailed; }));
    // Read straight after the failure shows, with no Disconnect in between: the bits must already
    // be clear when kConnectFailed becomes visible.
    EXPECT_EQ(c.stateBits.load(), 0);
}

TEST(Connection, FramesOfEverySizeTravelInOrderBothWays) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    // Being connected is not enough for Send, which answers 2 until the writable bit is set, so
    // this wait comes before the first frame.
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    const int sizes[] = {1, 40960, 100008};
    // The Pattern temporary dies with the statement, so the comparison below also relies on Send
    // not using the pointer after it returns.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Send(Pattern(sizes[i], i).data(), sizes[i]), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFrame(link.peer), Pattern(sizes[i], i)) << sizes[i];

    std::vector<uint8_t> stream;
    for (int i = 0; i < 3; ++i) {
        // Seeds 10 to 12 differ from the outgoing 0 to 2, so a frame from the wrong direction
        // would not match.
        std::vector<uint8_t> f = Frame(Pattern(sizes[i], 10 + i));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // All three frames go out as one run of 140981 bytes, 12 of them length words, so the receiver
    // has to find the frame borders itself.
    ASSERT_TRUE(nettest::WriteAll(link.peer, stream.data(), int(stream.size())));
    for (int i = 0; i < 3; ++i) {
        ReceivedMessage* m = WaitMessage(c);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(m->payload, m->payload + m->payloadSize), Pattern(sizes[i], 10 + i));
        EXPECT_EQ(m->tag, nullptr);
        delete m;
    }
}

TEST(Connection, BackPressureKeepsFramesWholeAndInOrder) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    // Far more than the socket buffers take while the peer is not reading yet: the sender meets would-block
    // both before a frame starts and in the middle of one.
    constexpr int kFrames = 240;
    for (int i = 0; i < kFrames; ++i) {
        // Spreads the sizes over 1 to 100008 without a table: i = 12 gives 95029 and i = 13 wraps
        // round to 2940. The reading loop repeats the formula and must stay the same.
        int n = 1 + (i * 7919) % 100008;
        ASSERT_EQ(c.Send(Pattern(n, i).data(), n), 0);
    }
    // Gives the sender time to run into the full socket before the first read makes room.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < kFrames; ++i) {
        int n = 1 + (i * 7919) % 100008;
        // Fatal, because one lost or torn frame would make the later comparisons meaningless.
        ASSERT_EQ(ReadFrame(link.peer), Pattern(n, i)) << "frame " << i;
    }
}

TEST(Connection, FrameMeetingAFullSocketBeforeItsFirstByteIsRetriedNotDropped) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    // Fill the socket behind the sender's back until it takes nothing more: the next frame cannot even start.
    const std::vector<uint8_t> filler(65536, 0xAB);
    size_t filled = 0;
    for (;;) {
        int error = 0;
        // Writes past the send queue, straight to the socket. No frame is queued yet, so these
        // bytes cannot land in the middle of one.
        const int r = plat::net::SendSome(c.socket.load(), filler.data(), int(filler.size()), &error);
        if (r <= 0) {
            // A full socket is the one accepted reason to stop; another error would mean the
            // connection broke during setup.
            ASSERT_EQ(error, plat::net::kErrWouldBlock);
            break;
        }
        // The exact total is needed later, to strip the filler from the stream before the first
        // length word.
        filled += size_t(r);
    }
    ASSERT_EQ(c.Send(Pattern(100, 1).data(), 100), 0);
    ASSERT_EQ(c.Send(Pattern(200, 2).data(), 200), 0);
    // The sender meets the full socket again and again, far less long than its stall bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Still writable: a full socket counts as a delay and not as a failure.
    EXPECT_EQ(c.stateBits.load() & kConnectionWritable, kConnectionWritable);
    // Reading exactly this many bytes makes room for the sender and leaves the peer at the start
    // of the first frame.
    std::vector<uint8_t> drained(filled);
    ASSERT_TRUE(nettest::ReadExactly(link.peer, drained.data(), int(drained.size())));
    EXPECT_EQ(ReadFrame(link.peer), Pattern(100, 1));
    EXPECT_EQ(ReadFrame(link.peer), Pattern(200, 2));
    EXPECT_EQ(c.stateBits.load() & kConnectionWritable, kConnectionWritable);
}

TEST(Connection, FramesQueuedJustBeforeADisconnectStillLeave) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    constexpr int kFrames = 40;
    std::vector<std::vector<uint8_t>> received;
    // The peer has to read while the frames are sent: 40 frames of 100004 bytes are about 4 MB,
    // which the socket buffers may not hold, and Disconnect needs room to get the rest out.
    std::thread reader([&] {
        for (int i = 0; i < kFrames; ++i) {
            std::vector<uint8_t> frame = ReadFrame(link.peer);
            // No frame here is empty, so an empty result means the stream ended early. The thread
            // then returns and the size check below reports the loss.
            if (frame.empty())
                return;
            received.push_back(std::move(frame));
        }
    });
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(c.Send(Pattern(100000, i).data(), 100000), 0);
    c.Disconnect();
    // The reader fills received without a lock, so it must have ended before the vector is looked
    // at.
    reader.join();
    ASSERT_EQ(received.size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(received[i], Pattern(100000, i)) << "frame " << i;
}

TEST(Connection, DisconnectDropsMessagesNotYetPopped) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> f = Frame({5, 6});
    ASSERT_TRUE(nettest::WriteAll(link.peer, f.data(), int(f.size())));
    ASSERT_TRUE(WaitFor([&] {
        // Looks at the queue under its lock instead of popping, so that the message is still there
        // when Disconnect runs.
        std::lock_guard<std::mutex> guard(c.receiveLock);
        return c.receiveQueue.count == 1;
    }));
    c.Disconnect();
    EXPECT_EQ(c.PopMessage(), nullptr);
    EXPECT_EQ(c.receiveQueue.count, 0);
    EXPECT_EQ(c.stateBits.load(), 0);
    // Disconnect clears the state bits but not the outcome of the connect, so connectState cannot
    // tell whether the connection is still up.
    EXPECT_EQ(c.connectState.load(), kConnectConnected);
}

TEST(Connection, CallbackMayDisconnectFromTheEventThread) {
    Listener listener;
    // Static so that the callback can reach the connection without a capture. It is set before
    // StartConnect because events may come from another thread as soon as that runs.
    static Connection* target = nullptr;
    Connection c;
    target = &c;
    auto dropOnData = [](int32_t, int event, const ConnectionEventDetails*) {
        if (event == kConnectionEventData)
            target->Disconnect();
    };
    ASSERT_EQ(c.StartConnect(0, "127.0.0.1", listener.port, kManyAttempts, dropOnData, 0), 1);
    Socket peer = listener.Accept();
    ASSERT_TRUE(WaitFor([&] { return c.connectState.load() == kConnectConnected; }));
    std::vector<uint8_t> f = Frame({1});
    nettest::WriteAll(peer, f.data(), int(f.size()));
    // Disconnect is running on the event thread here and so cannot wait for that thread to end,
    // yet the bits must still reach 0.
    EXPECT_TRUE(WaitFor([&] { return c.stateBits.load() == 0; }));
    // This attempt passes IgnoreConnectEvent, so the callback that disconnects is no longer in
    // play.
    ASSERT_TRUE(Connect(c, listener.port)); // the connection is still usable afterwards
    EXPECT_EQ(c.connectState.load(), kConnectConnected);
    plat::net::CloseSocket(peer);
    // Takes the second connection out of the accept queue just to close its peer end.
    plat::net::CloseSocket(listener.Accept());
}

TEST(Connection, PeerCloseDisconnectsAndAFreshConnectWorks) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> f = Frame({1, 2, 3});
    ASSERT_TRUE(nettest::WriteAll(link.peer, f.data(), int(f.size())));
    plat::net::CloseSocketGracefully(link.peer);
    // Keeps the destructor from closing the same socket value again, which could by then belong to
    // another socket.
    link.peer = plat::net::kInvalidSocket;
    ASSERT_TRUE(WaitFor([&] { return c.stateBits.load() == 0; }));
    // The frame sent before the close was never popped, and it is gone: a peer close drops waiting
    // messages just as a local Disconnect does.
    EXPECT_EQ(c.PopMessage(), nullptr);
    EXPECT_EQ(c.Send("x", 1), 1);
    EXPECT_EQ(c.connectState.load(), kConnectConnected);

    // Uses the same Connection object and listener again, so nothing left over from the first
    // connection may get in the way.
    ASSERT_TRUE(Connect(c, link.listener.port));
    EXPECT_EQ(c.connectState.load(), kConnectConnected);
    link.peer = link.listener.Accept();
    EXPECT_EQ(c.Send("y", 1), 0);
    EXPECT_EQ(ReadFrame(link.peer), std::vector<uint8_t>{'y'});
}

TEST(Connection, FrameBreakingTheLengthRuleClosesTheConnection) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> bad = nettest::LengthWord(200000);
    // Just 60 of the announced bytes follow, so the connection must close on the length word alone
    // and not wait for the rest. The test does not pop, which leaves the reading to the event
    // thread.
    bad.resize(64, 0);
    ASSERT_TRUE(nettest::WriteAll(link.peer, bad.data(), int(bad.size())));
    EXPECT_TRUE(WaitFor([&] { return c.stateBits.load() == 0; }));
}

TEST(Connection, FramesCutInPiecesArriveWholeAndInOrderWhileTheCallerAndTheEventThreadBothRead) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    constexpr int kFrames = 2000;
    std::vector<uint8_t> stream;
    for (int i = 0; i < kFrames; ++i) {
        std::vector<uint8_t> f = Frame(Pattern(1 + i % 37, i));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    std::thread writer([&] {
        // Piece sizes run from 1 to 23 and start over, out of step with the frames. The first
        // frame is 5 bytes: pieces of 1 and 2 bytes split its length word, and the third piece
        // ends it and also carries the first byte of the next frame. The offset moves on by the
        // old piece before the size changes.
        for (size_t at = 0, piece = 1; at < stream.size(); at += piece, piece = piece % 23 + 1) {
            nettest::WriteAll(link.peer, stream.data() + at, int(std::min(piece, stream.size() - at)));
            // Gives up the processor now and then, so that the reads fall at varying points of the
            // stream.
            if (at % 7 == 0)
                std::this_thread::yield();
        }
    });
    for (int i = 0; i < kFrames; ++i) {
        // PopMessage may read the socket itself while the event thread does the same, so both can
        // be handling parts of one frame.
        ReceivedMessage* m = WaitMessage(c);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(std::vector<uint8_t>(m->payload, m->payload + m->payloadSize), Pattern(1 + i % 37, i)) << i;
        delete m;
    }
    writer.join();
}

TEST(Connection, FrameBreakingTheLengthRuleReadByTheCallerClosesTheConnection) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> bad = nettest::LengthWord(200000);
    bad.resize(64, 0);
    ASSERT_TRUE(nettest::WriteAll(link.peer, bad.data(), int(bad.size())));
    EXPECT_TRUE(WaitFor([&] {
        // Popping makes this thread a reader too, so the bad length may be met here instead of on
        // the event thread. Deleting a null result does nothing.
        delete c.PopMessage();
        return c.stateBits.load() == 0;
    }));
}

TEST(Connection, StalledReaderIsCutOffAfterTheBound) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    // Shortens the bound before the first frame is queued, so the test need not sit through the
    // usual one.
    c.sender.stallMs = 300;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> payload = Pattern(100008, 5);
    // Far more than the socket buffers hold; the peer reads nothing.
    for (int i = 0; i < 400 && c.Send(payload.data(), int(payload.size())) == 0; ++i) {
    }
    // The peer stays open and silent, so the stall bound is what must bring the connection down.
    EXPECT_TRUE(WaitFor([&] { return c.stateBits.load() == 0; }));
    EXPECT_EQ(c.Send("x", 1), 1);
}

TEST(Connection, BlockedSenderLeavesTheSendLockFree) {
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    c.sender.stallMs = 600000; // the peer stays silent for the whole test; the connection must not be cut
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> payload = Pattern(100008, 8);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(c.Send(payload.data(), int(payload.size())), 0);
    // Wait until the sender is stuck: frames stop leaving the queue (a lock held by the sender counts as
    // not yet, so a sender that keeps it fails here instead of hanging the test).
    int before = -1;
    ASSERT_TRUE(WaitFor([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::unique_lock<std::mutex> guard(c.sendLock, std::try_to_lock);
        if (!guard.owns_lock())
            return false;
        bool still = c.sendQueue.count == before;
        before = c.sendQueue.count;
        // An empty queue stands still as well, so the count must also be above 0 to show a stuck
        // sender.
        return still && before > 0;
    }));
    // The sender retries without the lock, so the main thread's Send never waits behind a stuck frame.
    int free = 0;
    for (int i = 0; i < 200; ++i) {
        // Tried without blocking and released at once, so that the probe does not hold up the
        // sender it measures.
        if (c.sendLock.try_lock()) {
            c.sendLock.unlock();
            ++free;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // More than half of the 200 tries must succeed. That leaves room for the sender taking the
    // lock briefly, but not for holding it across its retries.
    EXPECT_GT(free, 100);
    EXPECT_EQ(c.stateBits.load() & kConnectionWritable, kConnectionWritable);
}

TEST(Connection, ResetPeerRaisesNoSigpipe) {
    // Restores the default action in case it was changed earlier in the process, so surviving to
    // the end is itself the check.
    std::signal(SIGPIPE, SIG_DFL); // a raised SIGPIPE would end the test program
    Linked link;
    ASSERT_NE(link.peer, plat::net::kInvalidSocket);
    Connection& c = link.connection;
    ASSERT_TRUE(WaitFor([&] { return (c.stateBits.load() & kConnectionWritable) != 0; }));
    std::vector<uint8_t> payload = Pattern(4096, 6);
    plat::net::CloseWithReset(link.peer);
    link.peer = plat::net::kInvalidSocket;
    // The first send after a reset can still seem to succeed, so the test keeps sending until the
    // connection notices. Send's result is ignored because it turns to a refusal once that
    // happens.
    EXPECT_TRUE(WaitFor([&] {
        c.Send(payload.data(), int(payload.size()));
        return c.stateBits.load() == 0;
    }));
}

TEST(Connection, DisconnectRacingThePeerCloseNeitherHangsNorLeaks) {
    Listener listener;
    for (int round = 0; round < 8; ++round) {
        Connection c;
        ASSERT_TRUE(Connect(c, listener.port));
        Socket peer = listener.Accept();
        ASSERT_NE(peer, plat::net::kInvalidSocket);
        c.Send("a", 1);
        std::thread closer([&] {
            // Even rounds close in the normal way and odd rounds reset, so both endings race with
            // Disconnect.
            if (round % 2)
                plat::net::CloseWithReset(peer);
            else
                plat::net::CloseSocketGracefully(peer);
        });
        c.Disconnect();
        closer.join();
        // Both must be clear as soon as Disconnect has returned, whichever side closed first.
        EXPECT_EQ(c.stateBits.load(), 0);
        EXPECT_EQ(c.socket.load(), plat::net::kInvalidSocket);
    }
}

TEST(Connection, EventsReachTheCallback) {
    static std::atomic<int> seen{0};
    // The static outlives one run of the test, so a repeated run would otherwise start with the
    // old bits.
    seen = 0;
    Listener listener;
    Connection c;
    auto record = [](int32_t data, int event, const ConnectionEventDetails*) {
        // Checking for 42 shows that the last argument of StartConnect reaches the callback.
        // Events are gathered as bits, which records that each happened but not in what order or
        // how often.
        if (data == 42)
            seen |= 1 << event;
    };
    ASSERT_EQ(c.StartConnect(7, "127.0.0.1", listener.port, kManyAttempts, record, 42), 1);
    // The first argument is kept on the connection, apart from the 42 given to the callback.
    EXPECT_EQ(c.userArgument, 7);
    Socket peer = listener.Accept();
    ASSERT_TRUE(WaitFor([&] { return c.connectState.load() == kConnectConnected; }));
    std::vector<uint8_t> f = Frame({9});
    nettest::WriteAll(peer, f.data(), int(f.size()));
    // Left unpopped until the event thread has read it: a caller that pops first reads it itself, unannounced.
    EXPECT_TRUE(WaitFor([&] { return seen.load() & (1 << 4); }));
    delete WaitMessage(c);
    plat::net::CloseSocketGracefully(peer);
    // Compared for equality with 4 + 8 + 16 + 32 = 60, so an event outside these four fails the
    // test as well.
    EXPECT_TRUE(WaitFor([&] { return seen.load() == ((1 << 2) | (1 << 3) | (1 << 4) | (1 << 5)); }));
}

} // namespace
