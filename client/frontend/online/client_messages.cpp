// Builders of the client's messages: each fills its packed record and queues it on the connection.
#include "client/frontend/online/client_messages.h"

#include "client/engine/net/connection.h"
#include "protocol/input_bits.h"
#include "protocol/cp932_cut.h"

#include <cstring>
#include <vector>

namespace {

// Turns plain arguments into wire records and hands them to a Connection. Most builders fill a
// fixed-size record and pass it here, where its size in memory is the length sent, so the record
// types must match the wire layout exactly. Messages that carry only a type share SendTypeOnly.
// The robot snapshot and the voice data are put together in byte vectors instead, and only the
// voice message varies in length.
template <class Msg> void Deliver(const Msg& msg, Connection& connection) {
    connection.Send(&msg, static_cast<int>(sizeof msg));
}

// A name field: the text up to its NUL, at most 24 bytes, zero behind it.
void CopyName(char (&field)[kWireNameSize], const char* name) {
    std::memset(field, 0, sizeof field);
    // A name of 24 bytes or more fills the field with no NUL behind it, so a reader has to stop at
    // the field's size. A null name leaves the field all zero.
    if (name)
        std::memcpy(field, name, strnlen(name, sizeof field));
}

void SendTypeOnly(uint8_t type, Connection& connection) {
    MsgTypeOnly msg = {type, 0};
    Deliver(msg, connection);
}

} // namespace

void SendLogin(const char* name, int32_t robot, int32_t version, Connection& lobby) {
    MsgLogin msg = {};
    msg.type = kMsgLogin;
    CopyName(msg.name, name);
    msg.robot = robot;
    msg.version = version;
    Deliver(msg, lobby);
}

void SendLoginInfo(int slot, const char* name, int32_t robot, int32_t team, int32_t kind, Connection& lobby) {
    MsgLoginInfo msg = {};
    msg.type = kMsgLoginInfo;
    // The record has 16 bits for the slot, so only the low 16 bits of the int are sent.
    msg.slot = static_cast<uint16_t>(slot);
    CopyName(msg.name, name);
    msg.robot = robot;
    msg.team = team;
    msg.kind = kind;
    Deliver(msg, lobby);
}

void SendRoomSettings(int32_t syncLevel, int32_t inputDelay, uint8_t chat, int32_t stage, float hpRate,
                      float generatorRate, int32_t time, uint8_t voice, Connection& lobby) {
    MsgRoomSettings msg = {};
    msg.type = kMsgRoomSettings;
    msg.settings.syncLevel = syncLevel;
    msg.settings.inputDelay = inputDelay;
    msg.settings.chat = chat;
    msg.settings.stage = stage;
    msg.settings.hpRate = hpRate;
    msg.settings.generatorRate = generatorRate;
    msg.settings.time = time;
    msg.settings.voice = voice;
    Deliver(msg, lobby);
}

// The caller's block must hold kRobotSnapshotBlockSize bytes; neither its size nor a null pointer
// is checked here.
void SendRobotSnapshot(const uint8_t* block, Connection& lobby) {
    std::vector<uint8_t> msg(sizeof(MsgRobotSnapshot));
    msg[0] = kMsgRobotSnapshot;
    // The type takes the first byte, so the block starts at offset 1.
    std::memcpy(msg.data() + 1, block, kRobotSnapshotBlockSize);
    lobby.Send(msg.data(), static_cast<int>(msg.size()));
}

void SendHostSync(const uint8_t* block, Connection& lobby) {
    MsgHostSync msg = {};
    msg.type = kMsgHostSync;
    // Reads kHostSyncBlockSize bytes, whatever the caller passed, so the block must be at least
    // that long.
    std::memcpy(msg.block, block, kHostSyncBlockSize);
    Deliver(msg, lobby);
}

void SendSyncEnd(Connection& lobby) {
    SendTypeOnly(kMsgSyncEnd, lobby);
}

void SendGameStart(int32_t ready, Connection& lobby) {
    // Values are matched to the record's fields by position, here and in the other brace-filled
    // records, so a change to a record's field order must be repeated in its builder.
    MsgGameStart msg = {kMsgGameStart, ready};
    Deliver(msg, lobby);
}

void SendGameEnd(Connection& lobby) {
    SendTypeOnly(kMsgGameEnd, lobby);
}

void SendBattleStart(Connection& lobby) {
    SendTypeOnly(kMsgBattleStart, lobby);
}

void SendFps(uint8_t rate, uint16_t roundTrip, Connection& game) {
    MsgFps msg = {kMsgFps, rate, roundTrip};
    Deliver(msg, game);
}

void SendPing(Connection& game) {
    SendTypeOnly(kMsgPing, game);
}

void SendRoomInfoRequest(Connection& game) {
    SendTypeOnly(kMsgRoomInfoRequest, game);
}

void SendKeyData(const ControlInput& input, uint8_t sync, int32_t frame, uint8_t count, Connection& game) {
    // The record's order differs from the parameters': the frame comes first, then the input
    // packed into bits, then sync and count.
    MsgKeyData msg = {kMsgKeyData, frame, EncodeInputBits(input), sync, count};
    Deliver(msg, game);
}

void SendChat(int slot, uint8_t kind, const char* text, int length, Connection& game) {
    MsgChat msg = {};
    msg.type = kMsgChat;
    msg.slot = static_cast<uint16_t>(slot);
    // A null text or a length of zero or less still sends a message, with empty text. With a bound
    // of 99, a long text whose two-byte character starts at offset 98 is cut to 98 bytes.
    const int n = text && length > 0 ? Cp932FitLength(text, length, kMaxChatText) : 0;
    // The bound of 99 lets the length fit in one byte.
    msg.length = static_cast<uint8_t>(n);
    msg.kind = kind;
    if (n > 0)
        std::memcpy(msg.text, text, n);
    // The whole record is sent however short the text is; the bytes behind the text are zero from
    // the initialisation.
    Deliver(msg, game);
}

void SendVoiceData(int fileId, int32_t length, const uint8_t* bytes, int32_t limit, Connection& lobby) {
    // A null pointer is accepted only with length 0, which sends the header alone. A length equal
    // to the limit is already refused.
    if (length < 0 || length >= limit || (length > 0 && !bytes))
        return;
    // Sized to the header plus the actual data, so the receiver depends on the header's length to
    // find the end.
    std::vector<uint8_t> msg(kVoiceDataHeaderSize + static_cast<size_t>(length));
    MsgVoiceDataHeader header = {kMsgVoiceData, static_cast<uint16_t>(fileId), length};
    std::memcpy(msg.data(), &header, sizeof header);
    if (length > 0)
        std::memcpy(msg.data() + kVoiceDataHeaderSize, bytes, length);
    lobby.Send(msg.data(), static_cast<int>(msg.size()));
}

void SendVoicePlay(int line, uint8_t scope, Connection& lobby) {
    MsgVoicePlay msg = {kMsgVoicePlay, static_cast<uint16_t>(line), scope};
    Deliver(msg, lobby);
}

void SendHello(int slot, Connection& game) {
    MsgHello msg = {kMsgHello, static_cast<uint16_t>(slot)};
    Deliver(msg, game);
}

void SendCommand(const char* text, Connection& lobby) {
    // Zeroed first, so a null text goes out as an empty command. At most kCommandTextField - 1
    // bytes are copied over it, which leaves the last byte as the NUL.
    MsgCommand msg = {};
    msg.type = kMsgCommand;
    if (text) {
        const int n = Cp932FitLength(text, kCommandTextField - 1, kCommandTextField - 1);
        std::memcpy(msg.text, text, n);
    }
    Deliver(msg, lobby);
}
