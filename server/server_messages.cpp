// Builders of the server's messages: each fills its packed record and queues it for one connection.
#include "server/server_messages.h"

#include "protocol/cp932_cut.h"
#include "server/room_listener.h"

#include <cstring>
#include <vector>

namespace {

// Last step of the fixed-size builders: it sends the record's own bytes, sizeof msg of them, so
// field order, packing and the machine's byte order are what the client receives. The record lives
// on the builder's stack, so the pointer is good only during the SendTo call.
template <class Msg> void Deliver(const Msg& msg, RoomListener& listener, ClientEntry* to) {
    listener.SendTo(to, &msg, static_cast<int>(sizeof msg));
}

// Copies text up to its NUL, at most maxBytes, into a zeroed field.
void CopyBounded(char* field, const char* text, int maxBytes) {
    // No NUL is written: the terminator comes from the zeroed field, and only if maxBytes is
    // smaller than the field. A null text leaves the field all zero.
    if (text)
        std::memcpy(field, text, strnlen(text, maxBytes));
}

// Shared by the relays that carry nothing but a slot; the type byte alone tells them apart. The
// slot travels as 16 bits, so -1 would arrive as 65535.
void SendSlotRelay(uint8_t type, int slot, RoomListener& listener, ClientEntry* to) {
    MsgSlotRelay msg = {type, static_cast<uint16_t>(slot)};
    Deliver(msg, listener, to);
}

} // namespace

void SendWelcome(const char* name, int slot, int gameMode, RoomListener& listener, ClientEntry* to) {
    MsgWelcome msg = {};
    msg.type = kMsgWelcome;
    // Copies kRelayNameSize bytes whatever the text length, so name must be non-null and point to
    // a buffer of at least that size; a short string literal would be read past its end.
    std::memcpy(msg.name, name, kRelayNameSize);
    msg.slot = static_cast<uint16_t>(slot);
    msg.gameMode = static_cast<uint8_t>(gameMode);
    Deliver(msg, listener, to);
}

void SendPlayerInfo(const char* name, int slot, int32_t robot, int32_t team, int32_t inBattle, int32_t state,
                    uint8_t ready, RoomListener& listener, ClientEntry* to) {
    MsgPlayerInfo msg = {};
    msg.type = kMsgPlayerInfo;
    // As in SendWelcome, the full name field is copied, including whatever follows the NUL, so the
    // caller's buffer must be kRelayNameSize bytes long.
    std::memcpy(msg.name, name, kRelayNameSize);
    msg.slot = static_cast<uint16_t>(slot);
    msg.robot = robot;
    msg.team = team;
    msg.inBattle = inBattle;
    msg.state = state;
    msg.ready = ready;
    Deliver(msg, listener, to);
}

void SendPlayerLeft(int slot, int32_t lastFrame, RoomListener& listener, ClientEntry* to) {
    // The braces fill the record in member order, here and in the other short builders; reordering
    // fields in the struct silently changes what each value means.
    MsgPlayerLeft msg = {kMsgPlayerLeft, static_cast<uint16_t>(slot), lastFrame};
    Deliver(msg, listener, to);
}

void SendLoginRefused(int connection, int32_t reason, RoomListener& listener, ClientEntry* to) {
    // The second value is a connection number, not a room slot as in most of the other builders.
    MsgLoginRefused msg = {kMsgLoginRefused, static_cast<uint16_t>(connection), reason};
    Deliver(msg, listener, to);
}

void SendRoomSettingsNotice(const RoomSettings& settings, RoomListener& listener, ClientEntry* to) {
    // The whole settings struct is embedded, so any change to RoomSettings also changes this
    // message's size and layout.
    MsgRoomSettingsNotice msg = {kMsgRoomSettingsNotice, settings};
    Deliver(msg, listener, to);
}

void SendBattleBegin(uint32_t seed, RoomListener& listener, ClientEntry* to) {
    MsgBattleBegin msg = {kMsgBattleBegin, seed};
    Deliver(msg, listener, to);
}

void SendBattleStartRelay(int slot, RoomListener& listener, ClientEntry* to) {
    SendSlotRelay(kMsgBattleStartRelay, slot, listener, to);
}

void SendGameEndRelay(int slot, int32_t lastFrame, RoomListener& listener, ClientEntry* to) {
    MsgGameEndRelay msg = {kMsgGameEndRelay, static_cast<uint16_t>(slot), lastFrame};
    Deliver(msg, listener, to);
}

void SendRobotSnapshotRelay(const uint8_t* block, RoomListener& listener, ClientEntry* to) {
    // The vector starts zeroed at the full record size. The type goes in byte 0 and the block from
    // byte 1 on, so the record must hold at least 1 + kSnapshotRelayBlockSize bytes.
    std::vector<uint8_t> msg(sizeof(MsgRobotSnapshotRelay));
    msg[0] = kMsgRobotSnapshotRelay;
    std::memcpy(msg.data() + 1, block, kSnapshotRelayBlockSize);
    listener.SendTo(to, msg.data(), static_cast<int>(msg.size()));
}

void SendHostSyncRelay(const uint8_t* block, RoomListener& listener, ClientEntry* to) {
    MsgHostSyncRelay msg = {};
    msg.type = kMsgHostSyncRelay;
    // The block is relayed unread; the caller must supply kHostSyncRelayBlockSize readable bytes.
    std::memcpy(msg.block, block, kHostSyncRelayBlockSize);
    Deliver(msg, listener, to);
}

void SendSyncEndRelay(int slot, RoomListener& listener, ClientEntry* to) {
    SendSlotRelay(kMsgSyncEndRelay, slot, listener, to);
}

void SendKeyDataRelay(int slot, int32_t frame, uint16_t bits, uint8_t sync, uint8_t count, RoomListener& listener,
                      ClientEntry* to) {
    // The slot is narrowed to one byte here, not the 16 bits used by the other relays, so it must
    // stay below 256.
    MsgKeyDataRelay msg = {kMsgKeyDataRelay, static_cast<uint8_t>(slot), frame, bits, sync, count};
    Deliver(msg, listener, to);
}

void SendFpsRelay(int slot, uint8_t rate, uint16_t roundTrip, RoomListener& listener, ClientEntry* to) {
    MsgFpsRelay msg = {kMsgFpsRelay, static_cast<uint16_t>(slot), rate, roundTrip};
    Deliver(msg, listener, to);
}

void SendPingReply(RoomListener& listener, ClientEntry* to) {
    MsgPingReply msg = {kMsgPingReply, 0};
    Deliver(msg, listener, to);
}

void SendRoomInfo(int roomNumber, int gameMode, int humans, const char* const* names, const char* message,
                  RoomListener& listener, ClientEntry* to) {
    MsgRoomInfo msg = {};
    msg.type = kMsgRoomInfo;
    msg.roomNumber = static_cast<uint8_t>(roomNumber);
    msg.gameMode = static_cast<uint8_t>(gameMode);
    msg.humans = static_cast<uint8_t>(humans);
    // Every slot is visited, so a non-null names must hold kRoomSlotCount pointers; single null
    // pointers, or a null names, leave those fields empty. The humans count is sent as given and
    // is not checked against the names.
    for (int i = 0; i < kRoomSlotCount; ++i)
        CopyBounded(msg.names[i], names ? names[i] : nullptr, kRelayNameSize);
    // One byte less than the field is allowed, so the last byte keeps its zero and the message is
    // terminated even when it was cut.
    CopyBounded(msg.message, message, kRoomInfoMessageField - 1);
    Deliver(msg, listener, to);
}

void SendChatRelay(int slot, uint8_t kind, const char* text, int length, RoomListener& listener, ClientEntry* to) {
    MsgChatRelay msg = {};
    msg.type = kMsgChatRelay;
    msg.slot = static_cast<uint16_t>(slot);
    msg.kind = kind;
    // Null text or a length of zero or less gives n = 0, and the message still goes out, empty.
    // With 150 one-byte characters n is 99; if the 99th byte were the first half of a two-byte
    // character, n would be 98.
    const int n = text && length > 0 ? Cp932FitLength(text, length, kMaxRelayChat) : 0;
    // The cut above keeps n within one byte. The full record is sent however short the text is,
    // with zeros after it.
    msg.length = static_cast<uint8_t>(n);
    if (n > 0)
        std::memcpy(msg.text, text, n);
    Deliver(msg, listener, to);
}

void SendVoiceDataRelay(int slot, int fileId, int32_t length, const uint8_t* bytes, RoomListener& listener,
                        ClientEntry* to) {
    // Must come before the size is computed: a negative length cast to size_t would become an
    // enormous allocation.
    if (length < 0)
        return;
    // The message has no fixed size: a clip of 1000 bytes makes kVoiceRelayHeaderSize + 1000, and
    // a length of 0 sends the header alone without touching bytes.
    std::vector<uint8_t> msg(kVoiceRelayHeaderSize + static_cast<size_t>(length));
    MsgVoiceDataRelayHeader header = {kMsgVoiceDataRelay, static_cast<uint16_t>(slot), static_cast<uint16_t>(fileId),
                                      length};
    // The header is copied by its sizeof but the clip starts at kVoiceRelayHeaderSize, so the two
    // sizes must stay equal.
    std::memcpy(msg.data(), &header, sizeof header);
    if (length > 0)
        std::memcpy(msg.data() + kVoiceRelayHeaderSize, bytes, length);
    listener.SendTo(to, msg.data(), static_cast<int>(msg.size()));
}

void SendVoicePlayRelay(int slot, int line, RoomListener& listener, ClientEntry* to) {
    MsgVoicePlayRelay msg = {kMsgVoicePlayRelay, static_cast<uint16_t>(slot), static_cast<uint16_t>(line)};
    Deliver(msg, listener, to);
}
