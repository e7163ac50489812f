// The operator's line: chat to every player or a command (room message, kick all, kick one), and the
// member view.
#include "server/room.h"

#include "protocol/cp932_cut.h"
#include "server/room_listener.h"
#include "server/room_texts.h"
#include "server/server_app.h"
#include "server/server_messages.h"
#include "server/socket_server.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Takes the operator's line apart and acts on the slots. A line without a leading slash is chat
// for all online players; otherwise the first word picks the command, and unknown or incomplete
// ones are answered in the log. Kicks empty a computer's slot directly but go through
// DisconnectSlot for a connected player.
constexpr int kOperatorLineSize = 255;
// Holds the 255 characters the scan format allows and a NUL.
constexpr int kWordSize = 256;
constexpr int kOperatorChatSize = 512;

// The number a whole word spells, or false (missing, other characters, out of int range).
bool ParseNumber(const char* word, int* value) {
    if (!word[0])
        return false;
    // strtol sets errno only on failure, so an older ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word, &end, 10);
    // "12a" fails because end stops at the a. The explicit limits matter where long is wider than
    // int.
    if (*end != '\0' || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

void Room::OperatorCommand(const char* line) {
    if (!line)
        return;
    char text[kOperatorLineSize + 1] = {};
    std::memcpy(text, line, strnlen(line, kOperatorLineSize));
    if (text[0] != '/') {
        OperatorChat(text);
        return;
    }
    char words[4][kWordSize] = {};
    // Words not present stay empty, so "/roommsg" alone ends as a bad command. Words split at
    // spaces: "/roommsg hello all" sets just "hello".
    std::sscanf(text, "/%255s %255s %255s %255s", words[0], words[1], words[2], words[3]);
    int n = 0;
    if (std::strcmp(words[0], "roommsg") == 0 && words[1][0]) {
        // One byte is kept back for the NUL, and a double-byte character is not split.
        const int keep = Cp932FitLength(words[1], kWordSize, kMaxRoomMessage - 1);
        std::memset(app_.roomMessage, 0, sizeof app_.roomMessage);
        std::memcpy(app_.roomMessage, words[1], keep);
        Log(RoomText(kTextRoomMessageChanged));
    } else if (std::strcmp(words[0], "kickall") == 0) {
        KickAll();
        Log(RoomText(kTextKickedAll));
    } else if (std::strcmp(words[0], "kick") == 0 && ParseNumber(words[1], &n)) {
        Kick(n);
        Log(RoomText(kTextKicked), n);
    } else {
        Log(RoomText(kTextBadCommand));
    }
}

// A computer has no connection to close; changing the state and telling the players is enough.
void Room::EmptyComputer(int k) {
    slots[k].state = kSlotEmpty;
    PlayerInfoToOnline(k);
}

void Room::KickAll() {
    for (int k = 0; k < kRoomSlotCount; ++k) {
        if (slots[k].state == kSlotComputer)
            EmptyComputer(k);
        else if (slots[k].lobbyConnection >= 0)
            DisconnectSlot(k);
    }
    // One redraw after the loop covers all the emptied computer slots.
    ShowMembers();
}

void Room::Kick(int k) {
    if (k < 0 || k >= kRoomSlotCount)
        return;
    if (slots[k].state == kSlotComputer) {
        EmptyComputer(k);
        ShowMembers();
    } else if (slots[k].lobbyConnection >= 0) {
        DisconnectSlot(k);
    }
}

void Room::OperatorChat(const char* text) {
    char said[kOperatorChatSize];
    std::snprintf(said, sizeof said, RoomText(kTextOperatorChat), text);
    // The name decoration counts towards the relay's limit, so the cut is made after formatting.
    const int length = Cp932FitLength(said, static_cast<int>(std::strlen(said)), kMaxRelayChat);
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online)
            SendChatRelay(kOperatorSlot, kChatOperator, said, length, game_, GameEntry(i));
    }
    Log(RoomText(kTextOperatorChatLog), text);
}

void Room::ShowMembers() {
    char line[256];
    std::snprintf(line, sizeof line, RoomText(kTextMembersHeader), HumanCount(), ComputerCount());
    std::string view = std::string(line) + "\r\n";
    for (int k = 0; k < kRoomSlotCount; ++k) {
        if (slots[k].state != kSlotEmpty)
            std::snprintf(line, sizeof line, RoomText(kTextMemberSeat), k, slots[k].name);
        else
            std::snprintf(line, sizeof line, RoomText(kTextEmptySeat), k);
        view += std::string(line) + "\r\n";
    }
    output_.SetMemberView(view);
}
