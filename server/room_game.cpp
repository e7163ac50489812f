// The game connection's messages: frame rates, pings, room probes, key data, chat and the hello that binds
// a game connection to its player.
#include "server/room.h"

#include "protocol/client_messages.h"
#include "protocol/cp932_cut.h"
#include "server/message_reader.h"
#include "server/room_listener.h"
#include "server/room_texts.h"
#include "server/server_app.h"
#include "server/server_messages.h"
#include "server/socket_server.h"

#include <cstring>

namespace {

bool SameHost(const plat::net::SocketAddress& a, const plat::net::SocketAddress& b) {
    return a.family == b.family && a.address == b.address;
}

} // namespace

void Room::OnFps(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgFps msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    const int sender = GameSender(entry, "FPS");
    if (sender < 0)
        return;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online)
            SendFpsRelay(sender, msg.rate, msg.roundTrip, game_, GameEntry(i));
    }
}

void Room::OnRoomInfoRequest(ClientEntry* entry) {
    MarkIdentified(entry, false);
    const char* names[kRoomSlotCount];
    for (int i = 0; i < kRoomSlotCount; ++i)
        names[i] = slots[i].state != kSlotEmpty ? slots[i].name : "";
    SendRoomInfo(app_.roomNumber, app_.gameMode, HumanCount(), names, app_.roomMessage, game_, entry);
}

void Room::OnKeyData(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgKeyData msg;
    if (!app_.battleRunning || !ReadMessage(bytes, n, &msg))
        return;
    const int sender = GameSender(entry, "KeyData");
    if (sender < 0)
        return;
    slots[sender].lastInputFrame = msg.frame;
    slots[sender].lastInputTime = output_.NowMs();
    // The others wait on this input to step their frame; the sender's own copy goes out after theirs, so that the
    // wake-up its socket costs the room is not spent ahead of them.
    for (int k = 1; k <= kRoomSlotCount; ++k) {
        const int i = (sender + k) % kRoomSlotCount;
        if (slots[i].online && slots[i].inBattle)
            SendKeyDataRelay(sender, msg.frame, msg.bits, msg.sync, msg.count, game_, GameEntry(i));
    }
}

void Room::OnChat(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgChat msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    if (msg.slot >= kRoomSlotCount) {
        ReportBadId(entry, "Chat");
        return;
    }
    const int k = msg.slot;
    if (entry->playerId != k || slots[k].gameConnection != entry->index || msg.kind > kChatTeam)
        return;
    // The text as far as its field and its first NUL go, cut whole-character to what a relay carries.
    char text[kChatTextField + 1] = {};
    std::memcpy(text, msg.text, Cp932FitLength(msg.text, kChatTextField, kMaxRelayChat));
    const int length = static_cast<int>(std::strlen(text));
    const PlayerSlot& speaker = slots[k];
    Log(RoomText(msg.kind == kChatAll ? kTextChat : kTextTeamChat), speaker.name, text);
    for (int i = 0; i < kRoomSlotCount; ++i) {
        const PlayerSlot& s = slots[i];
        if (!s.online)
            continue;
        if (msg.kind == kChatTeam && (!s.inBattle || s.team != speaker.team))
            continue;
        SendChatRelay(k, msg.kind, text, length, game_, GameEntry(i));
    }
}

void Room::OnHello(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgHello msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    const int k = msg.slot;
    const bool bound = entry->playerId >= 0 && entry->playerId < kRoomSlotCount &&
                       slots[entry->playerId].gameConnection == entry->index;
    // Only a human's own machine may claim its game connection, and only while it has none.
    ClientEntry* lobbyEntry = k < kRoomSlotCount && slots[k].state == kSlotHuman ? LobbyEntry(k) : nullptr;
    if (bound || !lobbyEntry || slots[k].gameConnection != -1 || !SameHost(lobbyEntry->address, entry->address)) {
        if (MayReport(entry))
            Log(RoomText(kTextHelloIgnored), k, entry->index);
        return;
    }
    entry->playerId = k;
    slots[k].gameConnection = entry->index;
    MarkIdentified(entry, true);
}
