// Golden bytes of every client and server message: sizes, offsets and little-endian fields as sent.
#include "client/engine/net/connection.h"
#include "client/frontend/online/client_messages.h"
#include "protocol/cp932_cut.h"
#include "fake_room.h"
#include "net/net_test_util.h"
#include "server/server_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// "0C e8 03" -> bytes.
Bytes Hex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string byte;
    // Tokens split at whitespace only and each becomes one byte, so the spaces in the golden
    // strings matter: "e7 03" gives two bytes, while "e703" would be cut to the single byte 03.
    // Upper and lower case digits read alike, and a token that is not hex makes stoul throw.
    while (in >> byte)
        out.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
    return out;
}

// A text field: the text, then zeros up to size.
Bytes Field(const std::string& text, size_t size) {
    Bytes out(text.begin(), text.end());
    // Resizing also shortens: a text longer than the size loses its tail, and one of exactly that
    // size gets no zero after it. An empty text gives a plain run of zeros, which the room info
    // row uses to stand for several empty names at once.
    out.resize(size, 0);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

ControlInput Input(uint8_t direction, std::initializer_list<int> buttons) {
    ControlInput in;
    in.direction = direction;
    // Buttons are numbered from 1 here but indexed from 0 in the input, so button 9 sets element
    // 8. A 0 in the list would write before the array.
    for (int b : buttons)
        in.buttons[b - 1] = 1;
    return in;
}

// A client connection linked to a raw loopback peer that reads what the builders send.
class ClientLink : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body, but gtest still runs TearDown, which is
        // why the peer socket has a defined initial value.
        ASSERT_EQ(connection.StartConnect(0, "127.0.0.1", listener.port, 1000, IgnoreConnectEvent, 0), 1);
        // StartConnect returning 1 does not yet mean the link is up, so the state is awaited
        // before the peer is accepted and any builder sends.
        ASSERT_TRUE(nettest::WaitFor([&] { return connection.connectState.load() == kConnectConnected; }));
        peer = listener.Accept();
        ASSERT_NE(peer, plat::net::kInvalidSocket);
    }
    void TearDown() override {
        connection.Disconnect();
        plat::net::CloseSocket(peer);
    }
    // Reads one frame and strips its length word, so the golden rows hold only the type byte and
    // what follows. A failed read gives an empty vector, which then fails the comparison in the
    // test instead of handing it stale bytes.
    Bytes NextFrame() {
        uint8_t word[4];
        if (!nettest::ReadExactly(peer, word, 4))
            return {};
        // The length is little-endian and counts its own four bytes: a Hello of 3 bytes arrives
        // with the length 7, and 7 - 4 leaves the 3 to read. The top byte is widened to unsigned
        // first because shifting it by 24 as an int could reach the sign bit.
        const int32_t length = int32_t(word[0] | word[1] << 8 | word[2] << 16 | uint32_t(word[3]) << 24);
        Bytes payload(length - 4);
        if (!nettest::ReadExactly(peer, payload.data(), int(payload.size())))
            return {};
        return payload;
    }

    nettest::Listener listener;
    Connection connection;
    plat::net::Socket peer = plat::net::kInvalidSocket;
};

TEST_F(ClientLink, EveryClientMessageHasItsGoldenBytes) {
    const Bytes snapshot = nettest::Pattern(kRobotSnapshotBlockSize, 3);
    const Bytes hostSync = nettest::Pattern(kHostSyncBlockSize, 4);
    // Both long texts exceed the 100-byte text field of chat and command. Unlike the 24-byte name,
    // that field keeps a closing NUL, so 99 characters survive and the chat's length byte reads
    // 0x63, the cut length and not the 150 passed in.
    const std::string longChat(150, 'c');
    const std::string longCommand(150, 'k');
    // A name that fills the field goes out whole, with no NUL of its own; one byte more is cut off.
    const std::string name24(24, 'n');
    const std::string name25 = name24 + 'x';
    const uint8_t voice[] = {'a', 'b', 'c'};
    struct Row {
        const char* name;
        std::function<void(Connection&)> send;
        Bytes expected;
    };
    // Numbers are chosen so that a swapped byte order shows: 999 is 0x03E7 and goes out as e7 03
    // 00 00, and 1.5f is 0x3FC00000 and goes out as 00 00 c0 3f. In the key data rows direction 7
    // with button 1 packs to 0x8003, direction 3 with button 9 to 0x008C, and direction 5 without
    // buttons to 0; frame -1 goes out as four ff bytes.
    const Row rows[] = {
        {"Login", [](Connection& c) { SendLogin("pilot", 999, 1028, c); },
         Cat({Hex("00"), Field("pilot", 24), Hex("e7 03 00 00 04 04 00 00")})},
        {"Login name of 24 bytes", [&](Connection& c) { SendLogin(name24.c_str(), 1, 1028, c); },
         Cat({Hex("00"), Field(name24, 24), Hex("01 00 00 00 04 04 00 00")})},
        {"Login name of 25 bytes", [&](Connection& c) { SendLogin(name25.c_str(), 1, 1028, c); },
         Cat({Hex("00"), Field(name24, 24), Hex("01 00 00 00 04 04 00 00")})},
        {"LoginInfo", [](Connection& c) { SendLoginInfo(3, "cpu", 5, 100, 2, c); },
         Cat({Hex("01 03 00"), Field("cpu", 24), Hex("05 00 00 00 64 00 00 00 02 00 00 00")})},
        {"LoginInfo name of 24 bytes", [&](Connection& c) { SendLoginInfo(0, name24.c_str(), 1, 0, 1, c); },
         Cat({Hex("01 00 00"), Field(name24, 24), Hex("01 00 00 00 00 00 00 00 01 00 00 00")})},
        {"LoginInfo name of 25 bytes", [&](Connection& c) { SendLoginInfo(0, name25.c_str(), 1, 0, 1, c); },
         Cat({Hex("01 00 00"), Field(name24, 24), Hex("01 00 00 00 00 00 00 00 01 00 00 00")})},
        {"RoomSettings", [](Connection& c) { SendRoomSettings(2, 8, 1, 3, 1.5f, 10.0f, 15, 2, c); },
         Hex("02 02 00 00 00 08 00 00 00 01 03 00 00 00 00 00 c0 3f 00 00 20 41 0f 00 00 00 02")},
        {"RobotSnapshot", [&](Connection& c) { SendRobotSnapshot(snapshot.data(), c); }, Cat({Hex("03"), snapshot})},
        {"HostSync", [&](Connection& c) { SendHostSync(hostSync.data(), c); }, Cat({Hex("04"), hostSync})},
        {"SyncEnd", [](Connection& c) { SendSyncEnd(c); }, Hex("05 00")},
        {"GameStart", [](Connection& c) { SendGameStart(1, c); }, Hex("06 01 00 00 00")},
        {"GameEnd", [](Connection& c) { SendGameEnd(c); }, Hex("07 00")},
        {"BattleStart", [](Connection& c) { SendBattleStart(c); }, Hex("08 00")},
        {"Fps", [](Connection& c) { SendFps(60, 300, c); }, Hex("09 3c 2c 01")},
        {"Ping", [](Connection& c) { SendPing(c); }, Hex("0a 00")},
        {"RoomInfoRequest", [](Connection& c) { SendRoomInfoRequest(c); }, Hex("0b 00")},
        {"KeyData neutral", [](Connection& c) { SendKeyData(Input(5, {}), 0, 1, 1, c); },
         Hex("0c 01 00 00 00 00 00 00 01")},
        {"KeyData up-left button 1", [](Connection& c) { SendKeyData(Input(7, {1}), 5, 1000, 2, c); },
         Hex("0c e8 03 00 00 03 80 05 02")},
        {"KeyData down-right button 9", [](Connection& c) { SendKeyData(Input(3, {9}), 0, -1, 5, c); },
         Hex("0c ff ff ff ff 8c 00 00 05")},
        {"Chat of 150 bytes", [&](Connection& c) { SendChat(2, 1, longChat.c_str(), 150, c); },
         Cat({Hex("0d 02 00 63 01"), Field(std::string(99, 'c'), 100)})},
        {"VoiceData", [&](Connection& c) { SendVoiceData(105, 3, voice, 100, c); },
         Hex("0e 69 00 03 00 00 00 61 62 63")},
        {"VoicePlay", [](Connection& c) { SendVoicePlay(4, 1, c); }, Hex("0f 04 00 01")},
        {"Hello", [](Connection& c) { SendHello(7, c); }, Hex("10 07 00")},
        {"Command", [](Connection& c) { SendCommand("TimeOutChara 3", c); },
         Cat({Hex("11 00 00"), Field("TimeOutChara 3", 100)})},
        {"Command of 150 bytes", [&](Connection& c) { SendCommand(longCommand.c_str(), c); },
         Cat({Hex("11 00 00"), Field(std::string(99, 'k'), 100)})},
    };
    // All rows share one connection and are read back in order, so each builder must send exactly
    // one frame. A builder that sent two would shift the comparison of every row after it.
    for (const Row& row : rows) {
        row.send(connection);
        EXPECT_EQ(NextFrame(), row.expected) << row.name;
    }
}

TEST_F(ClientLink, VoiceAtTheLimitIsNotSent) {
    const Bytes big(50000, 1);
    // The limit itself is excluded and a negative length is refused as well. No waiting is needed
    // to show that nothing went out: frames arrive in order, so if either of these calls had sent
    // something, the next frame read would carry id 1 instead of 2.
    SendVoiceData(1, 50000, big.data(), 50000, connection);
    SendVoiceData(1, -1, big.data(), 50000, connection);
    SendVoiceData(2, 49999, big.data(), 50000, connection);
    const Bytes frame = NextFrame();
    // The header is 7 bytes: type, two bytes of id and four of length, where 49999 is 0xC34F. The
    // size is asserted first because the next check takes iterators 7 bytes into the frame.
    ASSERT_EQ(frame.size(), 7u + 49999u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 7), Hex("0e 02 00 4f c3 00 00"));
}

TEST(Cp932Cut, KeepsWholeCharactersUpToTheBoundAndStopsAtTheFirstNul) {
    struct Case {
        // A std::string with an explicit count, where needed, keeps the bytes after an embedded
        // NUL; built from a bare literal the text would already end there and the case would test
        // nothing.
        std::string text;
        int n;
        // The bound counts bytes, not characters. With two 2-byte characters and a bound of 3, the
        // first ends at 2 and the second would end at 4, so 2 bytes are kept.
        int maxBytes;
        int kept;
    } cases[] = {
        {"abc", 3, 10, 3},
        {std::string("ab\0cd", 5), 5, 10, 2}, // a NUL ends the text
        {"abcdef", 4, 10, 4},                 // never past n
        {"a\x82\xA0", 3, 2, 1},               // the character crossing the bound is left out whole
        {"a\x82\xA0", 3, 3, 3},
        {"\x82\xA0\x82\xA0", 4, 3, 2},
        {"ab\x82", 3, 10, 3}, // a lead byte with nothing after it counts as one byte
        {"ab\x82", 3, 2, 2},
        {std::string("a\x82\0b", 4), 4, 10, 2}, // a lead byte before the NUL keeps to the NUL
        {"\x5C\x82\x5C", 3, 10, 3},             // a trail byte that looks like ASCII stays with its lead
        {"abc", 0, 10, 0},
        {"abc", 3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp932FitLength(c.text.data(), c.n, c.maxBytes), c.kept) << c.text << " n=" << c.n;
    // A null text yields 0 even when the count claims there are bytes to read.
    EXPECT_EQ(Cp932FitLength(nullptr, 5, 5), 0);
}

TEST(ClientChat, CutsBeforeATwoByteCharacterThatWouldCrossTheBound) {
    std::string text(98, 'a');
    text += "\x82\xA0"; // one two-byte character at bytes 98 and 99
    nettest::Listener listener;
    Connection c;
    ASSERT_EQ(c.StartConnect(0, "127.0.0.1", listener.port, 1000, IgnoreConnectEvent, 0), 1);
    ASSERT_TRUE(nettest::WaitFor([&] { return c.connectState.load() == kConnectConnected; }));
    plat::net::Socket peer = listener.Accept();
    // The text is 100 bytes long and the field has room for 99 and a NUL. A plain byte cut would
    // keep 99 and leave half a character at the end, so the cut has to fall back to 98.
    SendChat(0, 0, text.c_str(), int(text.size()), c);
    // Four bytes of length word, then 105 of message: type, two bytes of slot, length, kind and
    // the 100-byte text field, which is sent whole however short the text is.
    uint8_t frame[4 + 105];
    ASSERT_TRUE(nettest::ReadExactly(peer, frame, sizeof frame));
    EXPECT_EQ(frame[4 + 3], 98);
    // This is text byte 98, where the lead byte 0x82 would remain if the character had been split.
    EXPECT_EQ(frame[4 + 5 + 98], 0);
    c.Disconnect();
    plat::net::CloseSocket(peer);
}

TEST(ServerMessages, EveryServerMessageHasItsGoldenBytes) {
    roomtest::FakeListener listener;
    // The fake listener drops frames to an entry whose socket is -1, so the entry has to be
    // accepted before anything is recorded for it.
    ClientEntry* to = listener.Accept(0);
    const Bytes snapshot = nettest::Pattern(kSnapshotRelayBlockSize, 5);
    const Bytes hostSync = nettest::Pattern(kHostSyncRelayBlockSize, 6);
    const std::string longChat(120, 'c');
    // The null entry must come out as 25 zeros, just like an empty name.
    const char* names[10] = {"zero", "", "", "three", nullptr, "", "", "", "", ""};
    const uint8_t file[] = {'x', 'y', 'z'};
    char name24[24];
    std::memset(name24, 'n', sizeof name24); // a full name field has no NUL of its own
    struct Row {
        const char* name;
        std::function<void(RoomListener&, ClientEntry*)> send;
        Bytes expected;
    };
    // Type bytes are numbered separately for each direction: 0x10 is the hello from a client but
    // the room info from the server. The settings row sends a default RoomSettings, so changing a
    // default changes its bytes. The key data relay carries its slot in one byte, where the other
    // relays with a slot use two.
    const Row rows[] = {
        {"Welcome", [&](RoomListener& l, ClientEntry* e) { SendWelcome(name24, 4, 2, l, e); },
         Cat({Hex("00"), Field(std::string(24, 'n'), 24), Hex("04 00 02")})},
        {"PlayerInfo",
         [](RoomListener& l, ClientEntry* e) {
             // The array is larger than the 24-byte field and zero after the text, so even a
             // builder that copies the full field width reads defined bytes.
             const char name[25] = "pilot";
             SendPlayerInfo(name, 5, 999, 100, 1, 2, 1, l, e);
         },
         Cat({Hex("01"), Field("pilot", 24), Hex("05 00 e7 03 00 00 64 00 00 00 01 00 00 00 02 00 00 00 01")})},
        {"PlayerLeft", [](RoomListener& l, ClientEntry* e) { SendPlayerLeft(3, 600, l, e); },
         Hex("02 03 00 58 02 00 00")},
        {"LoginRefused", [](RoomListener& l, ClientEntry* e) { SendLoginRefused(17, 2, l, e); },
         Hex("03 11 00 02 00 00 00")},
        {"RoomSettingsNotice", [](RoomListener& l, ClientEntry* e) { SendRoomSettingsNotice(RoomSettings{}, l, e); },
         Hex("04 01 00 00 00 08 00 00 00 01 00 00 00 00 00 00 80 3f 00 00 80 3f 0f 00 00 00 01")},
        {"BattleBegin", [](RoomListener& l, ClientEntry* e) { SendBattleBegin(0x01020304u, l, e); },
         Hex("05 04 03 02 01")},
        {"BattleStartRelay", [](RoomListener& l, ClientEntry* e) { SendBattleStartRelay(6, l, e); }, Hex("06 06 00")},
        {"GameEndRelay", [](RoomListener& l, ClientEntry* e) { SendGameEndRelay(1, 77, l, e); },
         Hex("07 01 00 4d 00 00 00")},
        {"RobotSnapshotRelay", [&](RoomListener& l, ClientEntry* e) { SendRobotSnapshotRelay(snapshot.data(), l, e); },
         Cat({Hex("09"), snapshot})},
        {"HostSyncRelay", [&](RoomListener& l, ClientEntry* e) { SendHostSyncRelay(hostSync.data(), l, e); },
         Cat({Hex("0a"), hostSync})},
        {"SyncEndRelay", [](RoomListener& l, ClientEntry* e) { SendSyncEndRelay(2, l, e); }, Hex("0b 02 00")},
        {"KeyDataRelay", [](RoomListener& l, ClientEntry* e) { SendKeyDataRelay(9, 1000, 0x8003, 5, 2, l, e); },
         Hex("0d 09 e8 03 00 00 03 80 05 02")},
        {"FpsRelay", [](RoomListener& l, ClientEntry* e) { SendFpsRelay(3, 60, 250, l, e); }, Hex("0e 03 00 3c fa 00")},
        {"PingReply", [](RoomListener& l, ClientEntry* e) { SendPingReply(l, e); }, Hex("0f 00")},
        {"RoomInfo", [&](RoomListener& l, ClientEntry* e) { SendRoomInfo(2, 1, 2, names, "hello room", l, e); },
         Cat({Hex("10 02 01 02"), Field("zero", 25), Field("", 50), Field("three", 25), Field("", 150),
              Field("hello room", 200)})},
        {"ChatRelay of 120 bytes",
         [&](RoomListener& l, ClientEntry* e) { SendChatRelay(0xFFFF, 10, longChat.c_str(), 120, l, e); },
         Cat({Hex("11 ff ff 0a 63"), Field(std::string(99, 'c'), 100)})},
        {"VoiceDataRelay", [&](RoomListener& l, ClientEntry* e) { SendVoiceDataRelay(4, 300, 3, file, l, e); },
         Hex("12 04 00 2c 01 03 00 00 00 78 79 7a")},
        {"VoiceDataRelay empty", [](RoomListener& l, ClientEntry* e) { SendVoiceDataRelay(0, 100, 0, nullptr, l, e); },
         Hex("12 00 00 64 00 00 00 00 00")},
        {"VoicePlayRelay", [](RoomListener& l, ClientEntry* e) { SendVoicePlayRelay(2, 9, l, e); },
         Hex("13 02 00 09 00")},
    };
    for (const Row& row : rows) {
        // The listener keeps every frame it was given, so the log is emptied for each row; the
        // count of 1 then also catches a builder that sends twice. Recorded frames have no length
        // word in front.
        listener.sent.clear();
        row.send(listener, to);
        ASSERT_EQ(listener.sent.size(), 1u) << row.name;
        EXPECT_EQ(listener.sent[0].bytes, row.expected) << row.name;
    }
}

TEST(ServerMessages, RoomInfoNamesSitAtFourAndSeventyNine) {
    roomtest::FakeListener listener;
    const char* names[10] = {"zero", "", "", "three", "", "", "", "", "", ""};
    SendRoomInfo(0, 0, 2, names, "", listener, listener.Accept(0));
    const Bytes& b = listener.sent.at(0).bytes;
    // Four header bytes, ten names of 25 and a message of 200 make 454. Name 3 therefore starts at
    // 4 + 3 * 25 = 79 and the message at 4 + 10 * 25 = 254.
    ASSERT_EQ(b.size(), 454u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "zero");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[79])), "three");
    EXPECT_EQ(b[254], 0);
}

TEST(ServerMessages, RoomInfoTextsKeepTheirTerminatingNulAtEveryLength) {
    struct Case {
        size_t name;
        size_t message;
        size_t nameKept;
        size_t messageKept;
    };
    // The lengths sit just below, at and above what fits: 24 characters and a NUL in a name field,
    // 199 and a NUL in the message. The last row goes far past both.
    const Case cases[] = {
        {23, 198, 23, 198},
        {24, 199, 24, 199},
        {25, 200, 24, 199},
        {40, 300, 24, 199},
    };
    for (const Case& c : cases) {
        roomtest::FakeListener listener;
        const std::string name(c.name, 'n');
        const std::string message(c.message, 'm');
        // The long name fills the first and the last entry. The last one borders on the message,
        // so without its NUL the text read back would run on into the message's letters.
        const char* names[10] = {name.c_str(), "", "", "", "", "", "", "", "", name.c_str()};
        SendRoomInfo(0, 0, 2, names, message.c_str(), listener, listener.Accept(0));
        const Bytes& b = listener.sent.at(0).bytes;
        ASSERT_EQ(b.size(), 454u);
        for (size_t field : {size_t(4), size_t(4 + 9 * 25)}) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[field])), name.substr(0, c.nameKept)) << c.name;
            // The last byte of the 25-byte field stays zero whether the name was shorter, fitted
            // exactly or was cut.
            EXPECT_EQ(b[field + 24], 0) << c.name;
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[254])), message.substr(0, c.messageKept)) << c.message;
        EXPECT_EQ(b[453], 0) << c.message;
    }
}

} // namespace
