// The platform's socket calls: resolving, SendAll's results, and the event order of the socket watch.
#include "net_test_util.h"
#include "platform/net/socket.h"
#include "platform/net/socket_watch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace plat::net;
using nettest::Listener;

// A connected pair over loopback: client made by StartConnect, server side accepted.
struct Pair {
    Listener listener;
    Socket client = kInvalidSocket;
    Socket server = kInvalidSocket;

    Pair() {
        client = CreateStreamSocket();
        StartConnect(client, LoopbackAddress(listener.port));
        server = listener.Accept();
        nettest::WaitFor([&] { return WaitWritable(client, 1) == 1; });
    }
    ~Pair() {
        CloseSocket(client);
        CloseSocket(server);
    }
};

// An IPv4 address in network order from its four parts.
uint32_t Dotted(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

TEST(Socket, ResolvesNamesAndDottedAddresses) {
    uint32_t a = 0;
    EXPECT_EQ(ResolveIPv4("127.0.0.1", &a), 0);
    EXPECT_EQ(a, Dotted(127, 0, 0, 1));
    EXPECT_EQ(ResolveIPv4("localhost", &a), 0);
    EXPECT_EQ(a & 0xff, 127u); // 127.x.x.x in network order
    EXPECT_EQ(ResolveIPv4("10.1.2.3", &a), 0);
    EXPECT_EQ(a, Dotted(10, 1, 2, 3));
    EXPECT_NE(ResolveIPv4(std::string(255, 'a').c_str(), &a), 0);
    EXPECT_NE(ResolveIPv4("", &a), 0);
    EXPECT_NE(ResolveIPv4(nullptr, &a), 0);
}

TEST(Socket, MapsErrnoToTheGameNumbers) {
    EXPECT_EQ(MapError(0), 0);
    EXPECT_EQ(MapError(ECONNREFUSED), kErrConnectionRefused);
    EXPECT_EQ(MapError(EAGAIN), kErrWouldBlock);
    EXPECT_EQ(MapError(ECONNRESET), kErrConnectionReset);
    EXPECT_EQ(MapError(EPIPE), kErrConnectionReset);
    EXPECT_EQ(MapError(123456), kErrUnknown);
}

TEST(Socket, ReceiveTellsWouldBlockFromClose) {
    Pair p;
    char b[8];
    int error = 0;
    EXPECT_EQ(Receive(p.client, b, 8, &error), -1);
    EXPECT_EQ(error, kErrWouldBlock);
    ASSERT_TRUE(nettest::WriteAll(p.server, "abc", 3));
    ASSERT_TRUE(nettest::ReadExactly(p.client, b, 3));
    CloseSocketGracefully(p.server);
    p.server = kInvalidSocket;
    EXPECT_TRUE(nettest::WaitFor([&] { return Receive(p.client, b, 8, &error) == 0; }));
}

// Fills the client's send path while the server reads nothing.
int FillUntilWouldBlock(Socket s) {
    std::vector<uint8_t> chunk(65536, 1);
    int total = 0;
    for (;;) {
        int error = 0;
        int r = SendSome(s, chunk.data(), int(chunk.size()), &error);
        if (r < 0)
            return error == kErrWouldBlock ? total : -1;
        total += r;
    }
}

TEST(Socket, SendAllWouldBlockBeforeFirstByteAndStallsAfterIt) {
    Pair p;
    ASSERT_GT(FillUntilWouldBlock(p.client), 0);
    std::vector<uint8_t> frame(1000, 2);
    // Wait until even a small buffer cannot start, then SendAll must give up at once with -2.
    ASSERT_TRUE(nettest::WaitFor([&] {
        int error = 0;
        return SendSome(p.client, frame.data(), 1, &error) < 0;
    }));
    EXPECT_EQ(SendAll(p.client, frame.data(), int(frame.size())), kSendAllWouldBlock);

    // Let a little room open so the buffer starts, then nothing more: the stall bound turns it into an error.
    int error = 0;
    std::vector<uint8_t> big(64 << 20, 3);
    std::vector<uint8_t> sink(256 << 10);
    Receive(p.server, sink.data(), int(sink.size()), &error);
    SendAllOptions options;
    options.stallMs = 200;
    EXPECT_EQ(SendAll(p.client, big.data(), int(big.size()), options), kSendAllError);
}

TEST(Socket, SendToAResetPeerFailsWithoutSigpipe) {
    std::signal(SIGPIPE, SIG_DFL); // a raised SIGPIPE would end the test program
    Pair p;
    CloseWithReset(p.server);
    p.server = kInvalidSocket;
    std::vector<uint8_t> frame(4096, 4);
    int result = 0;
    ASSERT_TRUE(nettest::WaitFor([&] {
        result = SendAll(p.client, frame.data(), int(frame.size()));
        return result == kSendAllError;
    }));
    EXPECT_EQ(SendAll(p.client, frame.data(), int(frame.size())), kSendAllError);
}

TEST(SocketWatch, RefusedConnectIsAConnectResultAndNeverAClose) {
    Socket s = CreateStreamSocket();
    SocketWatch watch;
    ASSERT_EQ(watch.Create(), 0);
    ASSERT_EQ(watch.Select(s), 0);
    int started = StartConnect(s, LoopbackAddress(nettest::UnusedPort()));
    ASSERT_TRUE(started == 0 || started == kErrWouldBlock || started == kErrConnectionRefused);
    NetworkEvents ev;
    ASSERT_TRUE(nettest::WaitFor([&] { return watch.Wait(100) == 1; }));
    ASSERT_EQ(watch.Enumerate(&ev), 0);
    EXPECT_EQ(ev.bits, kNetConnect);
    EXPECT_EQ(ev.connectError, kErrConnectionRefused);
    EXPECT_EQ(watch.Wait(50), 0); // nothing more is reported for the dead socket
    CloseSocket(s);
}

TEST(SocketWatch, ReportsConnectWriteOnceReadThenCloseAfterTheLastByte) {
    Listener l;
    Socket s = CreateStreamSocket();
    SocketWatch watch;
    ASSERT_EQ(watch.Create(), 0);
    ASSERT_EQ(watch.Select(s), 0);
    StartConnect(s, LoopbackAddress(l.port));
    Socket peer = l.Accept();
    NetworkEvents ev;
    ASSERT_TRUE(nettest::WaitFor([&] { return watch.Wait(100) == 1; }));
    watch.Enumerate(&ev);
    EXPECT_EQ(ev.bits, kNetConnect | kNetWrite);
    EXPECT_EQ(ev.connectError, 0);
    EXPECT_EQ(watch.Wait(50), 0); // write only once

    ASSERT_TRUE(nettest::WriteAll(peer, "hello", 5));
    CloseSocketGracefully(peer);
    ASSERT_EQ(watch.Wait(nettest::kLongWaitMs), 1);
    watch.Enumerate(&ev);
    EXPECT_EQ(ev.bits, kNetRead); // data first, although the peer has already closed
    char b[5];
    int error = 0;
    EXPECT_EQ(Receive(s, b, 5, &error), 5);
    ASSERT_EQ(watch.Wait(nettest::kLongWaitMs), 1);
    watch.Enumerate(&ev);
    EXPECT_EQ(ev.bits, kNetClose);
    EXPECT_EQ(ev.closeError, 0);
    CloseSocket(s);
}

TEST(SocketWatch, WakeEndsAWaitFromAnotherThread) {
    SocketWatch watch;
    ASSERT_EQ(watch.Create(), 0);
    std::thread t([&] { watch.Wake(); });
    EXPECT_EQ(watch.Wait(nettest::kLongWaitMs), 0);
    t.join();
}

} // namespace
