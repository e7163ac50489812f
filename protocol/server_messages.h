// The messages the room server sends to its clients, laid out byte for byte. Each message travels as one
// frame; the client reads the same layouts.
#pragma once

#include "protocol/room_settings.h"

#include <cstdint>

// Gives each message a packed struct whose first byte holds one of these type values, which tells
// the reader which layout follows. Packing removes the padding, so a struct's memory is exactly
// its wire form, and the asserts at the end stop the build when a field change alters a size. Two
// messages share one slot-only struct, and voice data is a fixed header with the file bytes behind
// it. The values are part of the protocol, so renumbering one breaks the other side; 12 is not
// assigned here.
enum ServerMessageType : uint8_t {
    kMsgWelcome = 0,
    kMsgPlayerInfo = 1,
    kMsgPlayerLeft = 2,
    kMsgLoginRefused = 3,
    kMsgRoomSettingsNotice = 4,
    kMsgBattleBegin = 5,
    kMsgBattleStartRelay = 6,
    kMsgGameEndRelay = 7,
    kMsgSyncError = 8,
    kMsgRobotSnapshotRelay = 9,
    kMsgHostSyncRelay = 10,
    kMsgSyncEndRelay = 11,
    kMsgKeyDataRelay = 13,
    kMsgFpsRelay = 14,
    kMsgPingReply = 15,
    kMsgRoomInfo = 16,
    kMsgChatRelay = 17,
    kMsgVoiceDataRelay = 18,
    kMsgVoicePlayRelay = 19,
};

// Refusal reasons.
constexpr int32_t kRefusedRoomFull = 0;
constexpr int32_t kRefusedBattleRunning = 1;
constexpr int32_t kRefusedVersion = 2;

// Lies outside the ten slots 0 to 9, so a 16-bit slot field can carry it without clashing with a
// player.
constexpr uint16_t kOperatorSlot = 0xFFFF;
constexpr uint8_t kChatOperator = 10;
constexpr int kRoomSlotCount = 10;
// Holds the 24 name bytes but not the NUL that a slot's 25-byte name has room for, so a reader
// must stop at the field's end.
constexpr int kRelayNameSize = 24;
constexpr int kRoomInfoNameField = 25;
constexpr int kRoomInfoMessageField = 200;
constexpr int kRelayChatField = 100;
// One less than the text field, which leaves a byte for a NUL.
constexpr int kMaxRelayChat = 99;
constexpr int kVoiceRelayHeaderSize = 9;
constexpr int kSnapshotRelayBlockSize = 20011;
constexpr int kHostSyncRelayBlockSize = 168;

#pragma pack(push, 1)
struct MsgWelcome {
    uint8_t type;
    char name[kRelayNameSize];
    uint16_t slot;
    uint8_t gameMode;
};
struct MsgPlayerInfo {
    uint8_t type;
    char name[kRelayNameSize];
    uint16_t slot;
    int32_t robot;
    int32_t team;
    int32_t inBattle;
    int32_t state;
    uint8_t ready;
};
struct MsgPlayerLeft {
    uint8_t type;
    uint16_t slot;
    int32_t lastFrame;
};
struct MsgLoginRefused {
    uint8_t type;
    uint16_t connection;
    int32_t reason;
};
struct MsgRoomSettingsNotice {
    uint8_t type;
    RoomSettings settings;
};
struct MsgBattleBegin {
    uint8_t type;
    uint32_t seed; // the server's millisecond clock at the start
};
// MsgBattleStartRelay and MsgSyncEndRelay: the type and a slot.
struct MsgSlotRelay {
    uint8_t type;
    uint16_t slot;
};
struct MsgGameEndRelay {
    uint8_t type;
    uint16_t slot;
    int32_t lastFrame;
};
struct MsgSyncError {
    uint8_t type;
    uint16_t value;
};
struct MsgRobotSnapshotRelay {
    uint8_t type;
    uint8_t block[kSnapshotRelayBlockSize];
};
struct MsgHostSyncRelay {
    uint8_t type;
    uint8_t block[kHostSyncRelayBlockSize];
};
// The slot takes one byte here, not the two of the other relays: 1 + 1 + 4 + 2 + 1 + 1 = 10 bytes.
struct MsgKeyDataRelay {
    uint8_t type;
    uint8_t slot;
    int32_t frame;
    uint16_t bits;
    uint8_t sync;
    uint8_t count;
};
struct MsgFpsRelay {
    uint8_t type;
    uint16_t slot;
    uint8_t rate;
    uint16_t roundTrip;
};
struct MsgPingReply {
    uint8_t type;
    uint8_t zero;
};
// 4 leading bytes, ten names of 25 and a 200-byte message make 454.
struct MsgRoomInfo {
    uint8_t type;
    uint8_t roomNumber;
    uint8_t gameMode;
    uint8_t humans;
    char names[kRoomSlotCount][kRoomInfoNameField];
    char message[kRoomInfoMessageField];
};
struct MsgChatRelay {
    uint8_t type;
    uint16_t slot;
    uint8_t kind;
    uint8_t length;
    char text[kRelayChatField];
};
// Followed by length bytes of the file.
struct MsgVoiceDataRelayHeader {
    uint8_t type;
    uint16_t slot;
    uint16_t fileId;
    int32_t length;
};
struct MsgVoicePlayRelay {
    uint8_t type;
    uint16_t slot;
    uint16_t line;
};
#pragma pack(pop)

// 1 + 24 + 2 + 1 = 28. Packing matters most where an int32_t follows smaller fields: MsgPlayerLeft
// is 7 bytes packed and would normally be 8.
static_assert(sizeof(MsgWelcome) == 28);
static_assert(sizeof(MsgPlayerInfo) == 44);
static_assert(sizeof(MsgPlayerLeft) == 7);
static_assert(sizeof(MsgLoginRefused) == 7);
static_assert(sizeof(MsgRoomSettingsNotice) == 27);
static_assert(sizeof(MsgBattleBegin) == 5);
static_assert(sizeof(MsgSlotRelay) == 3);
static_assert(sizeof(MsgGameEndRelay) == 7);
static_assert(sizeof(MsgSyncError) == 3);
static_assert(sizeof(MsgRobotSnapshotRelay) == 20012);
static_assert(sizeof(MsgHostSyncRelay) == 169);
static_assert(sizeof(MsgKeyDataRelay) == 10);
static_assert(sizeof(MsgFpsRelay) == 6);
static_assert(sizeof(MsgPingReply) == 2);
static_assert(sizeof(MsgRoomInfo) == 454);
static_assert(sizeof(MsgChatRelay) == 105);
static_assert(sizeof(MsgVoiceDataRelayHeader) == kVoiceRelayHeaderSize);
static_assert(sizeof(MsgVoicePlayRelay) == 5);
