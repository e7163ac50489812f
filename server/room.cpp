// The room's dispatch, its senders, the leave of a player and the shared helpers of the handlers.
#include "server/room.h"

#include "protocol/client_messages.h"
#include "server/room_listener.h"
#include "server/room_texts.h"
#include "server/server_app.h"
#include "server/server_messages.h"
#include "server/socket_server.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Routes each client message to its handler by connection and type, removes players who leave, and
// holds the lookups and logging that handlers share. An entry names its slot in playerId and the
// slot names the entry's index in return; the checks here accept the pair only when both agree,
// because a slot can pass to another connection. A leave tells the others, closes the game
// connection, empties the slot and ends the battle once no human is left in it.
constexpr int kLogLineSize = 1024;
// However often clients reconnect, the room log file takes a bounded number of entries in one run.
constexpr int kRoomLogEntriesPerRun = 10000;

bool IsRoomSlot(int k) {
    return k >= 0 && k < kRoomSlotCount;
}

} // namespace

Room::Room(ServerApp& app, RoomListener& lobby, RoomListener& game, RoomOutput& output)
    : app_(app), lobby_(lobby), game_(game), output_(output) {}

void Room::DispatchLobby(int type, const uint8_t* bytes, int n, ClientEntry* entry) {
    // Messages still queued from a connection the room has closed meanwhile are dropped.
    if (!entry || entry->socket == -1)
        return;
    switch (type) {
    case kMsgLogin:
        OnLogin(bytes, n, entry);
        break;
    case kMsgLoginInfo:
        OnLoginInfo(bytes, n, entry);
        break;
    case kMsgRoomSettings:
        OnRoomSettings(bytes, n, entry);
        break;
    case kMsgRobotSnapshot:
        OnRobotSnapshot(bytes, n, entry);
        break;
    case kMsgHostSync:
        OnHostSync(bytes, n, entry);
        break;
    case kMsgSyncEnd:
        OnSyncEnd(entry);
        break;
    case kMsgGameStart:
        OnGameStart(bytes, n, entry);
        break;
    case kMsgGameEnd:
        OnGameEnd(entry);
        break;
    case kMsgBattleStart:
        OnBattleStart(entry);
        break;
    case kMsgVoiceData:
        OnVoiceData(bytes, n, entry);
        break;
    case kMsgVoicePlay:
        OnVoicePlay(bytes, n, entry);
        break;
    case kMsgCommand:
        OnCommand(bytes, n, entry);
        break;
    default:
        break;
    }
}

void Room::DispatchGame(int type, const uint8_t* bytes, int n, ClientEntry* entry) {
    if (!entry || entry->socket == -1)
        return;
    switch (type) {
    case kMsgFps:
        OnFps(bytes, n, entry);
        break;
    case kMsgPing:
        // Answered without a slot check, so a game connection not yet bound to a player can ping
        // too.
        SendPingReply(game_, entry);
        break;
    case kMsgRoomInfoRequest:
        OnRoomInfoRequest(entry);
        break;
    case kMsgKeyData:
        OnKeyData(bytes, n, entry);
        break;
    case kMsgChat:
        OnChat(bytes, n, entry);
        break;
    case kMsgHello:
        OnHello(bytes, n, entry);
        break;
    default:
        break;
    }
}

void Room::HandleDisconnect(ClientEntry* entry) {
    if (!entry)
        return;
    const int k = entry->playerId;
    // -1 is the normal value of a connection without a slot and gets the non-member line below;
    // other values outside 0 to 9 are reported as bad.
    if (k != -1 && !IsRoomSlot(k)) {
        ReportBadId(entry, "Disconnect");
        return;
    }
    // A stale binding (the slot went to another connection meanwhile) must not remove its new holder.
    if (k == -1 || !slots[k].online || slots[k].lobbyConnection != entry->index) {
        Log(RoomText(kTextNonMemberLeft), entry->index);
        return;
    }
    PlayerSlot& leaver = slots[k];
    Log(RoomText(kTextMemberLeft), leaver.name);
    // The notice carries lastInputFrame, which Reset zeroes, so it is sent first.
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (i != k && slots[i].online)
            SendPlayerLeft(k, leaver.lastInputFrame, lobby_, LobbyEntry(i));
    }
    // Has to come before Reset, which sets gameConnection to -1 and would leave the connection
    // open with no slot pointing to it.
    CloseGameConnection(k);
    leaver.Reset();
    entry->playerId = -1;
    // Tested after the reset so that the leaver no longer counts. With two humans in battle the
    // first leave keeps it running and the second ends it; computer players do not keep it alive.
    if (app_.battleRunning && !AnyHumanInBattle()) {
        Log(RoomText(kTextBattleEndByLeave));
        app_.battleRunning = 0;
    }
    ShowMembers();
}

// Losing the game connection only unbinds it; the player keeps the slot, which hangs on the lobby
// connection. A slot that already has a newer game connection is left as it is.
void Room::GameConnectionClosed(ClientEntry* entry) {
    if (!entry)
        return;
    const int k = entry->playerId;
    if (IsRoomSlot(k) && slots[k].gameConnection == entry->index)
        slots[k].gameConnection = -1;
    entry->playerId = -1;
}

void Room::DisconnectSlot(int k) {
    ClientEntry* entry = LobbyEntry(k);
    if (!entry)
        return;
    lobby_.CloseEntry(entry);
    // The leave clears playerId, so a second HandleDisconnect for the same entry finds no slot and
    // removes nobody.
    HandleDisconnect(entry);
}

void Room::CloseGameConnection(int k) {
    // Looked up first, because GameEntry reads the index that the next line clears.
    ClientEntry* entry = GameEntry(k);
    slots[k].gameConnection = -1;
    if (!entry)
        return;
    game_.CloseEntry(entry);
    entry->playerId = -1;
}

// Only a number outside 0 to 9 is reported. A stale binding, or a slot not held by a human, gives
// -1 silently, whereas GameSender reports a stale binding as well.
int Room::LobbySender(ClientEntry* entry, const char* handler) {
    const int k = entry->playerId;
    if (!IsRoomSlot(k)) {
        ReportBadId(entry, handler);
        return -1;
    }
    return slots[k].lobbyConnection == entry->index && slots[k].state == kSlotHuman ? k : -1;
}

int Room::GameSender(ClientEntry* entry, const char* handler) {
    const int k = entry->playerId;
    if (!IsRoomSlot(k) || slots[k].gameConnection != entry->index) {
        ReportBadId(entry, handler);
        return -1;
    }
    return k;
}

int Room::LoggedInSlot(const ClientEntry* entry) const {
    const int k = entry->playerId;
    if (!IsRoomSlot(k) || slots[k].state != kSlotHuman || !slots[k].online)
        return -1;
    return slots[k].lobbyConnection == entry->index ? k : -1;
}

// Two limits apply. A connection's ninth report leaves nothing at all, while after 10000 file
// entries in a run the log view still gets its line and only the file is skipped.
void Room::ReportBadId(ClientEntry* entry, const char* handler) {
    if (!MayReport(entry))
        return;
    Log(RoomText(kTextBadId));
    if (roomLogEntries_ >= kRoomLogEntriesPerRun)
        return;
    // Counted before the write, so an entry that fails to be written uses up the allowance too.
    ++roomLogEntries_;
    output_.WriteRoomLog(std::string(RoomText(kTextBadIdRoomLog)) + handler);
}

// Each true result spends one of the connection's reports, so call it only when a line is about to
// be logged.
bool Room::MayReport(ClientEntry* entry) {
    if (!entry || entry->reportsLogged >= kReportsPerConnection)
        return false;
    ++entry->reportsLogged;
    return true;
}

bool Room::AnyHumanInBattle() const {
    for (const PlayerSlot& s : slots) {
        if (s.state == kSlotHuman && s.inBattle)
            return true;
    }
    return false;
}

// Computer players count as well: three humans and two computers give 5, where HumanCount gives 3.
int Room::OccupiedCount() const {
    int count = 0;
    for (const PlayerSlot& s : slots)
        count += s.state != kSlotEmpty;
    return count;
}

int Room::HumanCount() const {
    int count = 0;
    for (const PlayerSlot& s : slots)
        count += s.state == kSlotHuman;
    return count;
}

int Room::ComputerCount() const {
    int count = 0;
    for (const PlayerSlot& s : slots)
        count += s.state == kSlotComputer;
    return count;
}

// Null when the slot has no lobby connection. k itself is not checked, so callers must pass a
// valid slot index.
ClientEntry* Room::LobbyEntry(int k) {
    return slots[k].lobbyConnection >= 0 ? lobby_.Entry(slots[k].lobbyConnection) : nullptr;
}

ClientEntry* Room::GameEntry(int k) {
    return slots[k].gameConnection >= 0 ? game_.Entry(slots[k].gameConnection) : nullptr;
}

void Room::SendPlayerInfoOf(int k, ClientEntry* to) {
    const PlayerSlot& s = slots[k];
    SendPlayerInfo(s.name, k, s.robot, s.team, s.inBattle, s.state, s.ready, lobby_, to);
}

// Slot k's own player is included if online, unlike the notice of a leave, which skips the leaver.
void Room::PlayerInfoToOnline(int k) {
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online)
            SendPlayerInfoOf(k, LobbyEntry(i));
    }
}

void Room::Log(const char* format, ...) {
    char line[kLogLineSize];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 bytes and a NUL. The line break is added afterwards, so a cut
    // line still ends properly. Player text belongs in the arguments, not in format, where a %
    // would be read as a directive.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    output_.AppendLog(std::string(line) + "\r\n");
}
