// Decoding the server's messages from their packed layouts.
#include "tests/support/server_event.h"

#include "server/server_messages.h"

#include <cstring>

namespace bot {

namespace {

// Turns a raw payload into a ServerEvent. Decode stores the type and the bytes, then hands over to
// the decoder of the connection the message came from, as each connection has its own set of
// accepted types. Those copy the payload into the packed struct through Read, which refuses one
// that is too short but accepts extra bytes at the end, and then fill just the fields that message
// carries.
template <class Msg> bool Read(const uint8_t* payload, int n, Msg* msg) {
    if (n < static_cast<int>(sizeof(Msg)))
        return false;
    std::memcpy(msg, payload, sizeof(Msg));
    return true;
}

// A text that fills its whole field has no closing zero, so the search for one is bounded by the
// field size.
std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

bool DecodeLobby(const uint8_t* p, int n, ServerEvent* e) {
    switch (p[0]) {
    case kMsgWelcome: {
        MsgWelcome m;
        if (!Read(p, n, &m))
            return false;
        e->name = Text(m.name, sizeof m.name);
        e->slot = m.slot;
        e->gameMode = m.gameMode;
        return true;
    }
    case kMsgPlayerInfo: {
        MsgPlayerInfo m;
        if (!Read(p, n, &m))
            return false;
        e->name = Text(m.name, sizeof m.name);
        e->slot = m.slot;
        e->robot = m.robot;
        e->team = m.team;
        e->inBattle = m.inBattle;
        e->state = m.state;
        e->ready = m.ready;
        return true;
    }
    // Both types are read through the one layout; the event's type tells them apart.
    case kMsgPlayerLeft:
    case kMsgGameEndRelay: {
        MsgPlayerLeft m;
        if (!Read(p, n, &m))
            return false;
        e->slot = m.slot;
        e->lastFrame = m.lastFrame;
        return true;
    }
    case kMsgLoginRefused: {
        MsgLoginRefused m;
        if (!Read(p, n, &m))
            return false;
        e->connection = m.connection;
        e->reason = m.reason;
        return true;
    }
    case kMsgRoomSettingsNotice: {
        MsgRoomSettingsNotice m;
        if (!Read(p, n, &m))
            return false;
        e->settings = m.settings;
        return true;
    }
    case kMsgBattleBegin: {
        MsgBattleBegin m;
        if (!Read(p, n, &m))
            return false;
        e->seed = m.seed;
        return true;
    }
    case kMsgBattleStartRelay:
    case kMsgSyncEndRelay:
    case kMsgSyncError: {
        MsgSlotRelay m;
        if (!Read(p, n, &m))
            return false;
        e->slot = m.slot;
        return true;
    }
    // Only the size is checked for this type and the next; a test that needs the contents reads
    // them from raw.
    case kMsgRobotSnapshotRelay:
        return n >= static_cast<int>(sizeof(MsgRobotSnapshotRelay));
    case kMsgHostSyncRelay:
        return n >= static_cast<int>(sizeof(MsgHostSyncRelay));
    case kMsgVoiceDataRelay: {
        MsgVoiceDataRelayHeader m;
        // Read comes first because m holds nothing until it succeeds. The length must fit what
        // follows the header: with 10 bytes there, 10 passes, while 11 or a negative length is
        // refused.
        if (!Read(p, n, &m) || m.length < 0 || m.length > n - kVoiceRelayHeaderSize)
            return false;
        e->slot = m.slot;
        e->fileId = m.fileId;
        e->data.assign(p + kVoiceRelayHeaderSize, p + kVoiceRelayHeaderSize + m.length);
        return true;
    }
    case kMsgVoicePlayRelay: {
        MsgVoicePlayRelay m;
        if (!Read(p, n, &m))
            return false;
        e->slot = m.slot;
        e->line = m.line;
        return true;
    }
    default:
        return false;
    }
}

bool DecodeGame(const uint8_t* p, int n, ServerEvent* e) {
    switch (p[0]) {
    case kMsgKeyDataRelay: {
        MsgKeyDataRelay m;
        if (!Read(p, n, &m))
            return false;
        e->slot = m.slot;
        e->frame = m.frame;
        e->bits = m.bits;
        e->sync = m.sync;
        e->count = m.count;
        return true;
    }
    case kMsgFpsRelay: {
        MsgFpsRelay m;
        if (!Read(p, n, &m))
            return false;
        e->slot = m.slot;
        e->rate = m.rate;
        e->roundTrip = m.roundTrip;
        return true;
    }
    case kMsgPingReply:
        return n >= static_cast<int>(sizeof(MsgPingReply));
    case kMsgRoomInfo: {
        MsgRoomInfo m;
        if (!Read(p, n, &m))
            return false;
        e->roomNumber = m.roomNumber;
        e->gameMode = m.gameMode;
        e->humans = m.humans;
        // Each slot adds an entry, even when its name is empty, so the index in names is the slot
        // number.
        for (int i = 0; i < kRoomSlotCount; ++i)
            e->names.push_back(Text(m.names[i], kRoomInfoNameField));
        e->message = Text(m.message, sizeof m.message);
        return true;
    }
    case kMsgChatRelay: {
        MsgChatRelay m;
        if (!Read(p, n, &m))
            return false;
        e->slot = m.slot;
        e->kind = m.kind;
        e->text = Text(m.text, sizeof m.text);
        // The sent length must equal the text up to its first zero: "hello" passes with 5 and
        // fails with 6. The fields are filled in either case.
        return m.length == e->text.size();
    }
    default:
        return false;
    }
}

} // namespace

bool Decode(const uint8_t* payload, int n, bool fromGame, ServerEvent* out) {
    if (!payload || n < 1)
        return false;
    *out = ServerEvent();
    // Set before the contents are decoded, so after a failure the type and the bytes can still be
    // looked at, unless the payload was null or empty, which leaves out untouched.
    out->type = payload[0];
    out->fromGame = fromGame;
    out->raw.assign(payload, payload + n);
    return fromGame ? DecodeGame(payload, n, out) : DecodeLobby(payload, n, out);
}

} // namespace bot
