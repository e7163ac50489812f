// The real server binary with its prompt answered through a pipe: start-up, the room message file, the
// connection table, broken frames and the close signals.
#include "own_network.h"
#include "platform/net/listener.h"
#include "platform/os/text.h"
#include "server/socket_client.h"
#include "tests/support/server_process.h"

#include <fstream>
#include <iterator>

namespace {

using bot::ServerProcess;
using plat::net::Socket;
using namespace servertest;

// A room's ports are these bases plus its number, so room 3 listens on 2126 for the lobby and 3126
// for the game.
constexpr int kLobbyBase = 2123;
constexpr int kGameBase = 3123;

class ServerE2eTest : public ::testing::Test {
protected:
    // The connection table test holds more than 1000 sockets open in this process at once, and a
    // child process inherits its parent's limit.
    void SetUp() override { plat::net::RaiseOpenFileLimit(4096); }

    // Starts a server for room with the rule and message answers, and waits until both listeners run.
    void StartRoom(int room, const std::string& answers) {
        ASSERT_TRUE(server_.Launch(answers));
        // The room argument does not choose the room, it only says which game port to wait for, so
        // it has to agree with the first answer. The lobby port is not waited for, which lets the
        // test with a busy lobby port use this helper too.
        ASSERT_TRUE(server_.WaitOutput("ポート番号:" + std::to_string(kGameBase + room))) << server_.Output();
    }

    std::string ReadFile(const char* name) {
        std::ifstream in(server_.Folder() + "/" + name, std::ios::binary);
        // A missing file reads as an empty string, so a comparison with the expected text fails
        // instead of throwing.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a server is launched.
        std::ofstream(server_.Folder() + "/" + name, std::ios::binary) << bytes;
    }

    ServerProcess server_;
    Clients clients_;
};

TEST_F(ServerE2eTest, StartsWithItsLogLineAndTitleOnBothPortsAndSurvivesTheEndOfInput) {
    RUN_IN_OWN_NETWORK();
    // The four answers are the room, here by name, the rule, the room message and the
    // confirmation.
    StartRoom(3, "ジュピター\n2\nhello room\ny\n");
    const std::string out = server_.Output();
    EXPECT_NE(out.find("☆☆☆☆☆ ゲーム鯖開始 Ver 1.028 ☆☆☆☆☆ 部屋「ジュピター」\n-迎撃戦- ポート番号:2126 \n"),
              std::string::npos)
        << out;
    // The same text again, joined into one line and put in brackets. On a terminal the title goes
    // out in an escape sequence instead.
    EXPECT_NE(out.find("[☆☆☆☆☆ ゲーム鯖開始 Ver 1.028 ☆☆☆☆☆ 部屋「ジュピター」 -迎撃戦- ポート番号:2126]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("○ゲーム鯖開始○ ポート番号:3126 \n"), std::string::npos) << out;
    EXPECT_EQ(out.find("かいしできない"), std::string::npos);
    EXPECT_EQ(ReadFile("Room03_msg.txt"), "hello room");

    // Operator lines and the end of input leave the server running.
    server_.Write("/unknown command\nchat line\n");
    server_.CloseInput();
    // Gives the server time to act on the end of its input, so that the connections below would
    // fail if it had quit.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int port : {kLobbyBase + 3, kGameBase + 3})
        EXPECT_NE(clients_.Add(Connect(port)), plat::net::kInvalidSocket) << port;
    EXPECT_TRUE(server_.Alive());
    server_.Signal(SIGTERM);
    EXPECT_EQ(server_.WaitExit(), 0);
}

TEST_F(ServerE2eTest, LobbyPortInUseIsLoggedAndTheServerKeepsRunning) {
    RUN_IN_OWN_NETWORK();
    Socket busy = plat::net::kInvalidSocket;
    // This process takes port 2123 before the launch, so room 0 finds its lobby port in use while
    // its game port 3123 is still free.
    ASSERT_EQ(plat::net::StartListening(nullptr, kLobbyBase, &busy), plat::net::kListenOk);
    StartRoom(0, "\n\n\n\n");
    EXPECT_TRUE(server_.WaitOutput("//////ゲーム鯖かいしできない///////\n")) << server_.Output();
    EXPECT_EQ(server_.Output().find("☆☆☆☆☆"), std::string::npos);
    EXPECT_NE(clients_.Add(Connect(kGameBase)), plat::net::kInvalidSocket);
    EXPECT_TRUE(server_.Alive());
    plat::net::CloseSocket(busy);
    server_.Signal(SIGTERM);
    EXPECT_EQ(server_.WaitExit(), 0);
}

TEST_F(ServerE2eTest, RoomMessageFileIsReadAndWrittenBackByteForByte) {
    RUN_IN_OWN_NETWORK();
    // The message file holds CP932 while the server's output is compared as UTF-8, so the same
    // text is needed in both encodings.
    const std::string firstLine = plat::os::Utf8ToCp932("ようこそ！初心者歓迎の部屋です");
    WriteFile("Room01_msg.txt", firstLine + "\r\nsecond line\r\n");
    StartRoom(1, "1\n\n\n\n");
    EXPECT_NE(server_.Output().find("ようこそ！初心者歓迎の部屋です"), std::string::npos);
    // The empty message answer keeps the line read from the file. Just the first line comes back,
    // with its CR LF; the second is dropped.
    EXPECT_EQ(ReadFile("Room01_msg.txt"), firstLine + "\r\n");
    server_.Signal(SIGINT);
    EXPECT_EQ(server_.WaitExit(), 0);
}

TEST_F(ServerE2eTest, CancelOrEndOfInputInThePromptEndsWithExitZero) {
    RUN_IN_OWN_NETWORK();
    // The prompt is refused at the confirmation, cut off after the rule, and cut off before the
    // first answer.
    const std::string answers[] = {"0\n0\nnew\nn\n", "0\n1\n", ""};
    for (const std::string& a : answers) {
        ServerProcess server;
        const std::string file = server.Folder() + "/Room00_msg.txt";
        // The first case types a new message before refusing, so finding "old" afterwards shows
        // that nothing is saved without the confirmation.
        std::ofstream(file, std::ios::binary) << "old";
        ASSERT_TRUE(server.Launch(a));
        server.CloseInput();
        EXPECT_EQ(server.WaitExit(), 0) << a;
        EXPECT_EQ(server.Output().find("ポート番号"), std::string::npos) << a;
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << a;
    }
}

TEST_F(ServerE2eTest, ThousandAndFirstConnectionIsClosedAndANewOneIsAcceptedAfterALeave) {
    RUN_IN_OWN_NETWORK();
    StartRoom(0, "\n\n\n\n");
    // From many loopback addresses, each well within its own share of the table.
    std::vector<Socket> table;
    for (int i = 0; i < 1000; ++i) {
        // Gives 25 connections to each of the hosts 1 to 40: i = 0 to 24 use host 1, and i = 975
        // to 999 use host 40.
        table.push_back(clients_.Add(ConnectFrom(kLobbyBase, 1 + i / 25)));
        ASSERT_NE(table.back(), plat::net::kInvalidSocket) << i;
    }
    // Connections are accepted in order, so once the 1001st is closed the first 1000 hold the table.
    const Socket extra = clients_.Add(ConnectFrom(kLobbyBase, 100));
    // Host 100 has no other connection at this point, so the close comes from the full table and
    // not from a share per address.
    EXPECT_TRUE(WaitClosed(extra));
    for (Socket s : table)
        ASSERT_TRUE(OpenAndQuiet(s));

    plat::net::CloseSocket(table[0]);
    // The system may give the closed descriptor's number to the next socket, so the old entry must
    // not stay in the list. The local table still holds it and is not walked again.
    clients_.sockets.erase(clients_.sockets.begin());
    // The newcomer may arrive before the leave is handled and be closed: try until one stays.
    Socket taken = plat::net::kInvalidSocket;
    ASSERT_TRUE(bot::WaitUntil(
        [&] {
            const Socket s = clients_.Add(ConnectFrom(kLobbyBase, 100));
            // A connection is accepted by the system before the server decides on it. Without the
            // pause, one about to be closed would still look open.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!OpenAndQuiet(s))
                return false;
            taken = s;
            return true;
        },
        bot::kServerExitTimeoutMs));
    // The table is full again: the next one is closed at once.
    const Socket another = clients_.Add(ConnectFrom(kLobbyBase, 100));
    EXPECT_TRUE(WaitClosed(another));
    EXPECT_TRUE(OpenAndQuiet(taken));
    server_.Signal(SIGTERM);
    EXPECT_EQ(server_.WaitExit(), 0);
}

TEST_F(ServerE2eTest, FramesWithBadLengthsCloseOnlyTheirOwnConnection) {
    RUN_IN_OWN_NETWORK();
    StartRoom(0, "\n\n\n\n");
    for (int port : {kLobbyBase, kGameBase}) {
        const Socket good = clients_.Add(Connect(port));
        for (int32_t length : {0, 4, 200000}) {
            const Socket bad = clients_.Add(Connect(port));
            std::vector<uint8_t> bytes = nettest::LengthWord(length);
            // The length word is padded with zeros to 16 bytes. For 200000 that is far less than
            // announced, so the server has to close on the length alone, without waiting for the
            // rest.
            bytes.resize(16, 0);
            ASSERT_TRUE(nettest::WriteAll(bad, bytes.data(), int(bytes.size())));
            EXPECT_TRUE(WaitClosed(bad)) << port << " " << length;
            EXPECT_TRUE(OpenAndQuiet(good)) << port << " " << length;
        }
    }
    server_.Signal(SIGTERM);
    EXPECT_EQ(server_.WaitExit(), 0);
}

TEST_F(ServerE2eTest, OnATerminalShowsPanesWithTheTitleAndRestoresTheTerminalOnClose) {
    RUN_IN_OWN_NETWORK();
    ASSERT_TRUE(server_.Launch("4\n0\n\ny\n", true));
    // The terminal's title, then the log pane's text.
    ASSERT_TRUE(server_.WaitOutput(
        "\033]0;☆☆☆☆☆ ゲーム鯖開始 Ver 1.028 ☆☆☆☆☆ 部屋「サターン」 -残機サバイバル- ポート番号:2127\a"))
        << server_.Output();
    ASSERT_TRUE(server_.WaitOutput("○ゲーム鯖開始○ ポート番号:3127")) << server_.Output();
    EXPECT_NE(clients_.Add(Connect(kGameBase + 4)), plat::net::kInvalidSocket);
    // Enter arrives from a terminal as a carriage return, so the line ends with \r here and not
    // with \n as on the pipe.
    server_.Write("typed line\r");
    server_.Signal(SIGHUP);
    EXPECT_EQ(server_.WaitExit(), 0);
    // Leaving the alternate screen: the terminal is handed back as it was.
    EXPECT_TRUE(server_.WaitOutput("\033[?1049l")) << server_.Output();
}

TEST_F(ServerE2eTest, EachCloseSignalEndsWithExitZeroAndClientsSeeTheClose) {
    RUN_IN_OWN_NETWORK();
    // The three runs use the same room and ports one after the other, each with a new process.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        ServerProcess server;
        ASSERT_TRUE(server.Launch("2\n0\n\n\n"));
        ASSERT_TRUE(server.WaitOutput("ポート番号:3125")) << server.Output();
        // The previous run's closed connections linger on these ports: only address reuse lets it start.
        ASSERT_EQ(server.Output().find("かいしできない"), std::string::npos) << sig;
        std::vector<Socket> attached;
        for (int i = 0; i < 4; ++i) {
            // Even i goes to the lobby port 2125 and odd i to the game port 3125, so both
            // listeners have two clients when the signal comes.
            attached.push_back(clients_.Add(Connect(i % 2 ? kGameBase + 2 : kLobbyBase + 2)));
            ASSERT_NE(attached.back(), plat::net::kInvalidSocket);
            ASSERT_TRUE(SendFrame(attached.back(), {11}));
        }
        server.Signal(sig);
        EXPECT_EQ(server.WaitExit(), 0) << sig;
        for (Socket s : attached)
            EXPECT_TRUE(WaitClosed(s)) << sig;
    }
}

} // namespace
