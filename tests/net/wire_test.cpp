// Message queues, frame cutting and frame building.
#include "protocol/receive_queue.h"
#include "protocol/send_queue.h"
#include "net_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using nettest::Frame;
using nettest::LengthWord;
using nettest::Pattern;

// Feeds byte streams to the queues and checks which messages come out and what stays held. Every
// frame is a four-byte little-endian length word, counting itself, followed by the payload. Append
// collects bytes in the receive queue's buffer, ExtractFrame cuts one frame off the front into a
// message node, and AppendAndCut does both until no whole frame is left. With a null target the
// nodes land in the receiving queue itself. SendQueue builds the same frame format, so the last
// test feeds its output straight back into a ReceiveQueue.
std::vector<uint8_t> Payload(const ReceivedMessage* m) {
    return {m->payload, m->payload + m->payloadSize};
}

TEST(MessageQueue, KeepsFifoOrderAndTailThroughPushAndPop) {
    GenericQueue q;
    EXPECT_EQ(q.PopFront(), nullptr);
    EXPECT_EQ(q.Front(), nullptr);
    EXPECT_EQ(q.count, 0);
    q.Clear();
    EXPECT_EQ(q.count, 0);

    GenericNode* a = q.PushNew();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(q.head, a);
    EXPECT_EQ(q.tail, a);
    GenericNode* b = q.PushNew();
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(q.tail, b);
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(q.Front(), a);

    // PopFront unlinks the node and hands it to the caller, so the test deletes it.
    GenericNode* first = q.PopFront();
    EXPECT_EQ(first, a);
    EXPECT_EQ(first->next, nullptr);
    delete first;
    GenericNode* last = q.PopFront();
    EXPECT_EQ(last, b);
    // Taking the last node has to clear the tail as well as the head, or the next push would link
    // onto a deleted node.
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    EXPECT_EQ(q.count, 0);
    delete last;

    q.PushNew();
    q.PushNew();
    q.Reset(); // the generic queue's Reset clears
    EXPECT_EQ(q.count, 0);
    EXPECT_EQ(q.head, nullptr);
}

// Result of one ExtractFrame on a buffer holding one frame whose length word is the given value.
struct LengthCase {
    // Counts its own four bytes, so a word of 10 announces 6 payload bytes.
    int32_t lengthWord;
    int held; // bytes held in total, length word included
    int result;
};

TEST(ReceiveQueue, ExtractFrameResultsByLengthWord) {
    // Words from 5 to 131072 are accepted. A word of 200000 with 16 bytes held is refused at once
    // instead of waiting for the rest, while 10 with 6 held is merely incomplete. With 12 held,
    // the same 10 is cut and 2 bytes stay.
    const LengthCase cases[] = {
        {0, 8, kExtractBadLength},         {4, 8, kExtractBadLength},           {5, 5, kExtractEmptied},
        {131072, 131072, kExtractEmptied}, {131073, 131073, kExtractBadLength}, {200000, 16, kExtractBadLength},
        {-1, 8, kExtractBadLength},        {10, 6, kExtractIncomplete},         {10, 12, kExtractMore},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.lengthWord);
        std::vector<uint8_t> bytes = LengthWord(c.lengthWord);
        bytes.resize(c.held, 0x5a);
        ReceiveQueue q;
        ASSERT_EQ(q.Append(bytes.data(), int(bytes.size())), kAppendDone);
        // Null target and null tag: the message goes into q's own list.
        EXPECT_EQ(q.ExtractFrame(nullptr, nullptr), c.result);
        bool cut = c.result == kExtractEmptied || c.result == kExtractMore;
        EXPECT_EQ(q.count, cut ? 1 : 0);
        EXPECT_EQ(q.length, cut ? c.held - c.lengthWord : c.held); // nothing cut means nothing dropped
        if (cut) {
            EXPECT_EQ(q.head->payloadSize, c.lengthWord - 4);
        }
    }
}

TEST(ReceiveQueue, ExtractFrameOnNothingAndOnShortPrefix) {
    ReceiveQueue q;
    EXPECT_EQ(q.ExtractFrame(nullptr, nullptr), kExtractNoBuffer);
    EXPECT_EQ(q.length, 0);
    // Three bytes cannot hold a length word, so the answer is incomplete and the 9 is not judged
    // yet.
    const uint8_t three[] = {9, 0, 0};
    EXPECT_EQ(q.Append(three, 3), kAppendDone);
    EXPECT_EQ(q.ExtractFrame(nullptr, nullptr), kExtractIncomplete);
    // Null data or a size of zero adds nothing and leaves the three held bytes alone.
    EXPECT_EQ(q.Append(nullptr, 4), kAppendNothing);
    EXPECT_EQ(q.Append(three, 0), kAppendNothing);
    EXPECT_EQ(q.length, 3);
}

TEST(ReceiveQueue, FiveByteFrameGivesTypeByteOnly) {
    ReceiveQueue q;
    std::vector<uint8_t> f = Frame({42});
    q.Append(f.data(), int(f.size()));
    EXPECT_EQ(q.ExtractFrame(nullptr, nullptr), kExtractEmptied);
    ASSERT_EQ(q.count, 1);
    EXPECT_EQ(Payload(q.head), std::vector<uint8_t>{42});
    // The buffer is given up as soon as its last byte has been cut.
    EXPECT_EQ(q.buffer, nullptr);
}

TEST(ReceiveQueue, TwoFramesInOneReadAndOneFrameInThreeReads) {
    ReceiveQueue q;
    std::vector<uint8_t> a = Frame({1, 2, 3}), b = Frame({4, 5});
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    // Seven and six bytes arrive as one block of 13, and a single call cuts both frames.
    EXPECT_EQ(q.AppendAndCut(both.data(), int(both.size()), nullptr, nullptr), 0);
    ASSERT_EQ(q.count, 2);
    EXPECT_EQ(Payload(q.head), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Payload(q.tail), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(q.length, 0);
    EXPECT_EQ(q.buffer, nullptr);
    q.Clear();

    std::vector<uint8_t> c = Frame(Pattern(6, 3)); // 10 bytes
    // The first piece ends inside the length word. The second completes it and adds one payload
    // byte, which makes the 5 held bytes below.
    EXPECT_EQ(q.AppendAndCut(c.data(), 2, nullptr, nullptr), 0);
    EXPECT_EQ(q.AppendAndCut(c.data() + 2, 3, nullptr, nullptr), 0);
    EXPECT_EQ(q.count, 0);
    EXPECT_EQ(q.length, 5);
    EXPECT_EQ(q.ExtractFrame(nullptr, nullptr), kExtractIncomplete); // 10 announced, 5 held
    EXPECT_EQ(q.AppendAndCut(c.data() + 5, 5, nullptr, nullptr), 0);
    ASSERT_EQ(q.count, 1);
    EXPECT_EQ(Payload(q.head), Pattern(6, 3));
}

TEST(ReceiveQueue, CutsIntoTargetQueueWithTag) {
    ReceiveQueue entry, shared;
    int owner = 0;
    std::vector<uint8_t> f = Frame({7, 8});
    EXPECT_EQ(entry.AppendAndCut(f.data(), int(f.size()), &shared, &owner), 0);
    EXPECT_EQ(entry.count, 0);
    ASSERT_EQ(shared.count, 1);
    // The tag is kept as a pointer, so the message can be traced to its source by address.
    EXPECT_EQ(shared.head->tag, &owner);
}

// A queue that cannot allocate nodes, to show that a frame that cannot be cut is never lost silently.
class NoNodeQueue : public ReceiveQueue {
public:
    // Cutting obtains its nodes through this virtual call, so a null here stands for failed
    // allocation.
    ReceivedMessage* PushNew() override { return nullptr; }
};

TEST(ReceiveQueue, FrameThatCannotBeCutIsAStreamError) {
    NoNodeQueue q;
    std::vector<uint8_t> f = Frame({1, 2});
    ASSERT_EQ(q.Append(f.data(), int(f.size())), kAppendDone);
    EXPECT_EQ(q.ExtractFrame(nullptr, nullptr), kExtractNoNode);
    EXPECT_EQ(q.length, int(f.size())); // left in place
    // Empties the buffer, so that the next call starts with just this one frame.
    q.DropBuffer();
    EXPECT_EQ(q.AppendAndCut(f.data(), int(f.size()), nullptr, nullptr), kExtractNoNode);
    EXPECT_EQ(q.buffer, nullptr); // the holder closes: nothing behind the stuck frame could be framed
}

TEST(ReceiveQueue, BadLengthDropsHeldBytes) {
    for (int32_t word : {0, 4, 200000}) {
        ReceiveQueue q;
        // A good five-byte frame comes first and twelve bytes with the bad word follow in the same
        // block.
        std::vector<uint8_t> good = Frame({1}), bad = LengthWord(word);
        bad.resize(12, 0);
        good.insert(good.end(), bad.begin(), bad.end());
        EXPECT_EQ(q.AppendAndCut(good.data(), int(good.size()), nullptr, nullptr), kExtractBadLength);
        EXPECT_EQ(q.count, 1); // the frame before the bad one was delivered
        EXPECT_EQ(q.length, 0);
        EXPECT_EQ(q.buffer, nullptr);
    }
}

TEST(ReceiveQueue, AppendRefusesAGrowthBeyondItsLength) {
    ReceiveQueue q;
    const uint8_t b[4] = {};
    q.Append(b, 4);
    // 4 + 0x7fffffff does not fit in an int. The refusal has to come before any copying, since b
    // holds just four bytes.
    EXPECT_EQ(q.Append(b, 0x7fffffff), kAppendNoMemory);
    EXPECT_EQ(q.length, 4);
}

// Random frames cut at random points come out whole, in order, and nothing is left behind.
TEST(ReceiveQueue, RandomCutsReproduceEveryFrame) {
    // The fixed seed repeats the same sizes and cuts on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 4; ++round) {
        std::vector<std::vector<uint8_t>> payloads;
        std::vector<uint8_t> stream;
        // The largest frame is 100008 + 4 = 100012 bytes, below the limit of 131072.
        std::uniform_int_distribution<int> size(1, 100008);
        std::uniform_int_distribution<int> small(1, 40);
        for (int i = 0; i < 60; ++i) {
            // Every third payload is small, so several frames can share one piece.
            int n = (i % 3 == 0) ? small(rng) : size(rng);
            payloads.push_back(Pattern(n, uint32_t(round * 1000 + i)));
            std::vector<uint8_t> f = Frame(payloads.back());
            stream.insert(stream.end(), f.begin(), f.end());
        }
        ReceiveQueue q;
        std::uniform_int_distribution<int> piece(1, 50000);
        size_t at = 0;
        while (at < stream.size()) {
            // About a quarter of the pieces are at most 40 bytes, which can split even a length
            // word. The last piece is capped at what is left.
            int n = int(std::min<size_t>(size_t(rng() % 4 == 0 ? small(rng) : piece(rng)), stream.size() - at));
            ASSERT_EQ(q.AppendAndCut(stream.data() + at, n, nullptr, nullptr), 0);
            at += size_t(n);
        }
        ASSERT_EQ(q.count, int(payloads.size()));
        for (const std::vector<uint8_t>& p : payloads) {
            ReceivedMessage* m = q.PopFront();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(Payload(m), p);
            delete m;
        }
        EXPECT_EQ(q.length, 0);
        EXPECT_EQ(q.buffer, nullptr);
    }
}

TEST(SendQueue, PushFrameBuildsLengthPrefixedFrame) {
    SendQueue q;
    const uint8_t payload[] = {12, 1, 2, 3};
    EXPECT_EQ(q.PushFrame(77, payload, 4), kPushQueued);
    ASSERT_EQ(q.count, 1);
    OutgoingFrame* f = q.Front();
    // The number is merely recorded with the frame; no socket needs to be open.
    EXPECT_EQ(f->socket, 77);
    // Four length bytes plus four payload bytes.
    EXPECT_EQ(f->size, 8);
    EXPECT_EQ(std::vector<uint8_t>(f->bytes, f->bytes + 8), (std::vector<uint8_t>{8, 0, 0, 0, 12, 1, 2, 3}));
    // A null payload with a positive size and a negative size give the same result as failed
    // allocation, and neither queues a frame.
    EXPECT_EQ(q.PushFrame(77, nullptr, 3), kPushNoMemory);
    EXPECT_EQ(q.PushFrame(77, payload, -1), kPushNoMemory);
    EXPECT_EQ(q.count, 1);
    // Clear drops the frame and its bytes (checked for leaks by the sanitizer builds).
    q.Clear();
    EXPECT_EQ(q.count, 0);
}

TEST(SendQueue, FrameOfOneQueueCutsBackToItsPayload) {
    SendQueue out;
    std::vector<uint8_t> payload = Pattern(40960, 9);
    out.PushFrame(1, payload.data(), int(payload.size()));
    ReceiveQueue in;
    EXPECT_EQ(in.AppendAndCut(out.head->bytes, out.head->size, nullptr, nullptr), 0);
    ASSERT_EQ(in.count, 1);
    EXPECT_EQ(Payload(in.head), payload);
}

} // namespace
