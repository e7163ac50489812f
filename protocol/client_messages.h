// The messages the client sends to the room server, laid out byte for byte. Each message travels as one frame;
// the server reads the same layouts.
#pragma once

#include "protocol/version.h"

#include "protocol/control_input.h"
#include "protocol/room_settings.h"

#include <cstdint>

// Gives each message a number and a fixed layout, so that one leading byte tells a reader which
// fields follow. Every struct starts with that type byte and is packed, so its bytes can serve
// unchanged as a frame's payload behind the length word. The asserts at the end stop the build
// when a size changes. The numbers are wire format: renumbering one breaks a peer built with the
// old value.
enum ClientMessageType : uint8_t {
    kMsgLogin = 0,
    kMsgLoginInfo = 1,
    kMsgRoomSettings = 2,
    kMsgRobotSnapshot = 3,
    kMsgHostSync = 4,
    kMsgSyncEnd = 5,
    kMsgGameStart = 6,
    kMsgGameEnd = 7,
    kMsgBattleStart = 8,
    kMsgFps = 9,
    kMsgPing = 10,
    kMsgRoomInfoRequest = 11,
    kMsgKeyData = 12,
    kMsgChat = 13,
    kMsgVoiceData = 14,
    kMsgVoicePlay = 15,
    kMsgHello = 16,
    kMsgCommand = 17,
};

constexpr int32_t kRandomRobot = 999;
constexpr int32_t kSpectatorTeam = 100;
constexpr int kWireNameSize = 24;
constexpr int kRobotSnapshotBlockSize = 20011;
constexpr int kHostSyncBlockSize = 168;
constexpr int kMaxChatText = 99;
// One byte more than kMaxChatText, so the longest text still leaves a byte free for a terminating
// zero.
constexpr int kChatTextField = 100;
constexpr int kCommandTextField = 100;
constexpr int kVoiceDataHeaderSize = 7;

// Chat kinds.
constexpr uint8_t kChatAll = 0;
constexpr uint8_t kChatTeam = 1;

#pragma pack(push, 1)
struct MsgLogin {
    uint8_t type;
    char name[kWireNameSize];
    int32_t robot;
    int32_t version;
};
struct MsgLoginInfo {
    uint8_t type;
    uint16_t slot;
    char name[kWireNameSize];
    int32_t robot;
    int32_t team;
    int32_t kind; // 0 empty, 1 human, 2 computer
};
struct MsgRoomSettings {
    uint8_t type;
    RoomSettings settings;
};
struct MsgRobotSnapshot {
    uint8_t type;
    uint8_t block[kRobotSnapshotBlockSize];
};
struct MsgHostSync {
    uint8_t type;
    uint8_t block[kHostSyncBlockSize];
};
// MsgSyncEnd, MsgGameEnd, MsgBattleStart, MsgPing and MsgRoomInfoRequest: the type and a zero byte.
struct MsgTypeOnly {
    uint8_t type;
    uint8_t zero;
};
struct MsgGameStart {
    uint8_t type;
    int32_t ready;
};
struct MsgFps {
    uint8_t type;
    uint8_t rate;
    uint16_t roundTrip; // ms
};
// Packing puts frame at offset 1 and bits at offset 5, so copy them by value: an ordinary pointer
// to either could be misaligned.
struct MsgKeyData {
    uint8_t type;
    int32_t frame;
    uint16_t bits;
    uint8_t sync;
    uint8_t count;
};
struct MsgChat {
    uint8_t type;
    uint16_t slot;
    uint8_t length;
    uint8_t kind;
    char text[kChatTextField];
};
// Followed by length bytes of the file.
struct MsgVoiceDataHeader {
    uint8_t type;
    uint16_t fileId;
    // ReceiveQueue refuses frames above 131,072 bytes, so at most 131,061 file bytes fit behind
    // the 4-byte length word and this 7-byte header.
    int32_t length;
};
struct MsgVoicePlay {
    uint8_t type;
    uint16_t line;
    uint8_t scope;
};
struct MsgHello {
    uint8_t type;
    uint16_t slot;
};
struct MsgCommand {
    uint8_t type;
    uint16_t zero;
    char text[kCommandTextField];
};
#pragma pack(pop)

// 1 + 24 + 4 + 4 = 33; without packing, robot would move from offset 25 to 28 and the size would
// be 36.
static_assert(sizeof(MsgLogin) == 33);
static_assert(sizeof(MsgLoginInfo) == 39);
// Holds only while RoomSettings is 26 bytes, so a field added there fails here.
static_assert(sizeof(MsgRoomSettings) == 27);
static_assert(sizeof(MsgRobotSnapshot) == 20012);
static_assert(sizeof(MsgHostSync) == 169);
static_assert(sizeof(MsgTypeOnly) == 2);
static_assert(sizeof(MsgGameStart) == 5);
static_assert(sizeof(MsgFps) == 4);
static_assert(sizeof(MsgKeyData) == 9);
static_assert(sizeof(MsgChat) == 105);
static_assert(sizeof(MsgVoiceDataHeader) == kVoiceDataHeaderSize);
static_assert(sizeof(MsgVoicePlay) == 4);
static_assert(sizeof(MsgHello) == 3);
static_assert(sizeof(MsgCommand) == 103);
