// The application's listener callbacks and the seam to the room: frames, closes and operator lines reach
// the room on the worker thread, and an entry keeps its player id until it is reused.
#include "server/room_handler.h"
#include "server/server_app.h"
#include "server/server_window.h"
#include "socket_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using namespace servertest;
using plat::net::Socket;

// Runs the application's lobby and game listeners on loopback with a recording room plugged in,
// and drives them through client sockets. A frame sent by a client passes through the listener
// callback to the room on the worker thread, which stores a Call; the test thread waits for the
// count to rise and then reads the calls under the room's lock. A Call copies the entry's index
// and player id, because the entry itself changes when it is bound or reused.
struct Call {
    std::string what;
    int type;
    std::vector<uint8_t> bytes;
    int entryIndex;
    int playerId;
};

// Records what the room is handed; a lobby message of type 0 binds the entry to the slot in its first byte.
class RecordingRoom : public RoomHandler {
public:
    void DispatchLobby(int type, const uint8_t* bytes, int n, ClientEntry* entry) override {
        // Recording comes before the binding, so a binding message still shows the old id: {0, 5,
        // 6} is stored with -1, and 5 appears from the next call on.
        Record("lobby", type, bytes, n, entry);
        if (type == 0 && n > 0)
            entry->playerId = bytes[0];
    }
    void DispatchGame(int type, const uint8_t* bytes, int n, ClientEntry* entry) override {
        Record("game", type, bytes, n, entry);
    }
    void HandleDisconnect(ClientEntry* entry) override { Record("disconnect", -1, nullptr, 0, entry); }
    void GameConnectionClosed(ClientEntry* entry) override { Record("game closed", -1, nullptr, 0, entry); }
    void OperatorCommand(const char* line) override {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
        // One call on another thread turns the flag false for good; TearDown checks it for the
        // whole test.
        onWorker = onWorker && GetServerWindow().Worker().OnWorkerThread();
    }
    void ShowMembers() override {}

    void Record(const char* what, int type, const uint8_t* bytes, int n, ClientEntry* entry) {
        std::lock_guard<std::mutex> hold(lock);
        // Closes pass a null pointer with n 0, which gives an empty byte list.
        calls.push_back({what, type, std::vector<uint8_t>(bytes, bytes + n), entry->index, entry->playerId});
        onWorker = onWorker && GetServerWindow().Worker().OnWorkerThread();
    }
    // The mutex is not recursive, so a test must not call this while it holds the lock itself.
    size_t CallCount() {
        std::lock_guard<std::mutex> hold(lock);
        return calls.size();
    }

    std::mutex lock;
    std::vector<Call> calls;
    std::vector<std::string> lines;
    bool onWorker = true;
};

class ServerAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerApp& app = GetServerApp();
        // The room is set before the listeners open and the worker starts last, so the first
        // callback already finds everything in place.
        app.room = &room_;
        ASSERT_EQ(app.lobby.Init_Server(&GetServerWindow(), 0, "lobby", 0, "127.0.0.1", LobbyEventCallback, 0),
                  kInitOk);
        ASSERT_EQ(app.game.Init_Server(&GetServerWindow(), 1, "game", 0, "127.0.0.1", GameEventCallback, 0), kInitOk);
        GetServerWindow().StartWorker();
    }
    void TearDown() override {
        // The worker stops first, so no call can reach the room while the servers shut down and
        // the pointer is cleared.
        GetServerWindow().Worker().Stop();
        GetServerApp().ShutdownServers();
        GetServerApp().room = nullptr;
        EXPECT_TRUE(room_.onWorker);
    }

    RecordingRoom room_;
    Clients clients_;
};

TEST_F(ServerAppTest, ClosedLobbyEntryKeepsItsPlayerIdAndTheReusedEntryStartsUnbound) {
    const Socket first = clients_.Add(Connect(GetServerApp().lobby.Port()));
    ASSERT_TRUE(SendFrame(first, {0, 5, 6}));
    ASSERT_TRUE(WaitFor([&] { return room_.CallCount() == 1; }));
    plat::net::CloseSocket(first);
    // The socket is already closed, so its handle must not stay in the list.
    clients_.sockets.clear();
    // The close has to reach the room before the next client connects, or the old entry would
    // still be taken and the new client would get another one.
    ASSERT_TRUE(WaitFor([&] { return room_.CallCount() == 2; }));
    const Socket second = clients_.Add(Connect(GetServerApp().lobby.Port()));
    // A lone type byte, so the room gets an empty payload; type 3 does not bind, which leaves the
    // id at -1.
    ASSERT_TRUE(SendFrame(second, {3}));
    ASSERT_TRUE(WaitFor([&] { return room_.CallCount() == 3; }));

    std::lock_guard<std::mutex> hold(room_.lock);
    EXPECT_EQ(room_.calls[0].what, "lobby");
    EXPECT_EQ(room_.calls[0].type, 0);
    EXPECT_EQ(room_.calls[0].bytes, (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(room_.calls[0].playerId, -1);
    EXPECT_EQ(room_.calls[1].what, "disconnect");
    EXPECT_EQ(room_.calls[1].playerId, 5);
    EXPECT_EQ(room_.calls[2].what, "lobby");
    EXPECT_EQ(room_.calls[2].entryIndex, room_.calls[0].entryIndex);
    EXPECT_EQ(room_.calls[2].playerId, -1);
    EXPECT_TRUE(room_.calls[2].bytes.empty());
}

TEST_F(ServerAppTest, GameFramesAndGameCloseReachTheRoomButNoDisconnect) {
    const Socket c = clients_.Add(Connect(GetServerApp().game.Port()));
    ASSERT_TRUE(SendFrame(c, {11}));
    ASSERT_TRUE(SendFrame(c, {12, 1, 2}));
    ASSERT_TRUE(WaitFor([&] { return room_.CallCount() == 2; }));
    plat::net::CloseSocket(c);
    clients_.sockets.clear();
    // A disconnect reported ahead of the game close would take the third place in the calls and
    // fail the last check.
    ASSERT_TRUE(WaitFor([&] { return room_.CallCount() == 3; }));
    std::lock_guard<std::mutex> hold(room_.lock);
    EXPECT_EQ(room_.calls[0].what, "game");
    EXPECT_EQ(room_.calls[0].type, 11);
    EXPECT_EQ(room_.calls[1].type, 12);
    EXPECT_EQ(room_.calls[1].bytes, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(room_.calls[2].what, "game closed");
}

TEST_F(ServerAppTest, OperatorLinesReachTheRoomOnTheWorkerCutTo255Bytes) {
    ServerWindow& window = GetServerWindow();
    // The empty line goes first: if it were passed on, it would be lines[0] in place of the kick.
    window.SendOperatorLine("");
    window.SendOperatorLine("/kick 3");
    window.SendOperatorLine(std::string(300, 'a'));
    // Operator lines are not in the call count, so the wait looks at the lines themselves, under
    // the lock because the worker fills them.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> hold(room_.lock);
        return room_.lines.size() == 2;
    }));
    std::lock_guard<std::mutex> hold(room_.lock);
    EXPECT_EQ(room_.lines[0], "/kick 3");
    EXPECT_EQ(room_.lines[1], std::string(255, 'a'));
}

} // namespace
