// One connection's waiting frames against a real loopback socket: everything waiting leaves in one write, and
// a socket that takes only part of it gets the rest later with not a byte changed.
#include "protocol/frame_outbox.h"
#include "protocol/send_queue.h"
#include "socket_client.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

using namespace servertest;

// Queues frames in a FrameOutbox, flushes them into the accepted end of a loopback connection and
// compares what the other end reads with the same frames framed one by one. Flush returns the
// bytes the socket took, 0 when nothing waits and a negative number on failure, and bytes not
// taken stay pending. Pair owns both sockets, so a test that closes one itself must put
// kInvalidSocket in its place before the destructor runs.
struct Pair {
    nettest::Listener listener;
    plat::net::Socket client = plat::net::kInvalidSocket;
    plat::net::Socket server = plat::net::kInvalidSocket;
    // A small receive buffer on the reader's side, so a few hundred kilobytes fill the connection.
    explicit Pair(int receiveBuffer = 0) {
        // Connecting before accepting works on one thread, because the listening socket queues the
        // connection until Accept takes it.
        client = ConnectFrom(listener.port, 1, receiveBuffer);
        server = listener.Accept();
    }
    ~Pair() {
        plat::net::CloseSocket(client);
        plat::net::CloseSocket(server);
    }
};

// The expected bytes come from the test helper's framing and not from the outbox, so an error in
// the outbox's framing cannot hide.
std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t> all;
    for (const auto& f : frames) {
        const std::vector<uint8_t> framed = nettest::Frame(f);
        all.insert(all.end(), framed.begin(), framed.end());
    }
    return all;
}

TEST(FrameOutbox, EverythingWaitingLeavesInOneWriteAsTheFramesWouldOneByOne) {
    Pair pair;
    ASSERT_NE(pair.server, plat::net::kInvalidSocket);
    const std::vector<std::vector<uint8_t>> frames = {
        {13, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {15, 0}, nettest::Pattern(3000, 4), {2}};
    FrameOutbox outbox;
    for (const auto& f : frames)
        ASSERT_EQ(outbox.PushFrame(f.data(), int(f.size())), kPushQueued);
    const std::vector<uint8_t> expected = Concat(frames);
    // Pending counts framed bytes, so it is compared with the framed size and not with the 3013
    // payload bytes.
    EXPECT_EQ(outbox.Pending(), int64_t(expected.size()));
    int error = 0;
    EXPECT_EQ(outbox.Flush(pair.server, &error), int(expected.size()));
    EXPECT_TRUE(outbox.Empty());
    EXPECT_EQ(outbox.Flush(pair.server, &error), 0);
    std::vector<uint8_t> got(expected.size());
    ASSERT_TRUE(nettest::ReadExactly(pair.client, got.data(), int(got.size())));
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(OpenAndQuiet(pair.client));
}

TEST(FrameOutbox, AFullSocketTakesPartAndTheRestFollowsUnchanged) {
    Pair pair(4096);
    ASSERT_NE(pair.server, plat::net::kInvalidSocket);
    std::vector<std::vector<uint8_t>> frames;
    FrameOutbox outbox;
    std::vector<uint8_t> got;
    int partial = 0;
    // Frames keep coming while the reader is slow: the outbox grows, slides and drains in turn.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 10; ++i) {
            // Sizes run from 1 to at most 20000 bytes and wrap: frame 206 has 19983 bytes, frame
            // 207 has 80. The 400 payloads come to about 3.9 million bytes, while the reader takes
            // at most 8192 a round, or 327680 in all.
            frames.push_back(nettest::Pattern(1 + (round * 10 + i) * 97 % 20000, uint32_t(round * 10 + i)));
            ASSERT_EQ(outbox.PushFrame(frames.back().data(), int(frames.back().size())), kPushQueued);
        }
        const int64_t before = outbox.Pending();
        int error = 0;
        const int sent = outbox.Flush(pair.server, &error);
        // A full socket is no failure: Flush may take part or nothing, and the rest must still be
        // pending.
        ASSERT_GE(sent, 0);
        EXPECT_EQ(outbox.Pending(), before - sent);
        partial += sent < before;
        uint8_t buffer[8192];
        const int r = plat::net::Receive(pair.client, buffer, sizeof buffer, &error);
        if (r > 0)
            got.insert(got.end(), buffer, buffer + r);
    }
    EXPECT_GT(partial, 0) << "the socket never filled: the test shows nothing";
    const std::vector<uint8_t> expected = Concat(frames);
    bool failed = false;
    ASSERT_TRUE(nettest::WaitFor([&] {
        int error = 0;
        // The failure is remembered, so the wait ends at once and no later flush can cover it up.
        failed = failed || outbox.Flush(pair.server, &error) < 0;
        uint8_t buffer[65536];
        const int r = plat::net::Receive(pair.client, buffer, sizeof buffer, &error);
        if (r > 0)
            got.insert(got.end(), buffer, buffer + r);
        // Surplus bytes end the wait too, and the comparison below then reports them.
        return failed || got.size() >= expected.size();
    }));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(outbox.Empty());
    EXPECT_EQ(got, expected);
}

TEST(FrameOutbox, AFailedConnectionIsReportedAndClearDropsWhatWaits) {
    Pair pair;
    ASSERT_NE(pair.server, plat::net::kInvalidSocket);
    plat::net::CloseWithReset(pair.client);
    pair.client = plat::net::kInvalidSocket;
    FrameOutbox outbox;
    const std::vector<uint8_t> payload = nettest::Pattern(100, 1);
    int error = 0;
    // The reset may arrive after the first write has been taken.
    int sent = 0;
    ASSERT_TRUE(nettest::WaitFor([&] {
        // A fresh frame goes in on each try, since flushing an empty outbox returns 0 and would
        // not reveal the reset.
        outbox.PushFrame(payload.data(), int(payload.size()));
        sent = outbox.Flush(pair.server, &error);
        return sent < 0;
    }));
    EXPECT_EQ(error, plat::net::kErrConnectionReset);
    // A failed flush keeps the unsent bytes; dropping them is left to Clear.
    EXPECT_FALSE(outbox.Empty());
    outbox.Clear();
    EXPECT_TRUE(outbox.Empty());
    EXPECT_EQ(outbox.Pending(), 0);
    // A null pointer with a length and a negative length are both refused, and neither leaves
    // anything in the queue.
    EXPECT_EQ(outbox.PushFrame(nullptr, 5), kPushNoMemory);
    EXPECT_EQ(outbox.PushFrame(payload.data(), -1), kPushNoMemory);
    EXPECT_TRUE(outbox.Empty());
}

} // namespace
