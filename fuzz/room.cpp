// Arbitrary client messages, connects, closes and operator lines through the room: it must never crash, keep
// at most ten players, keep every game binding consistent, and send only well-formed server messages.
#include "server/server_messages.h"
#include "tests/room/fake_room.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// The size a server message must have (file relays: their header and announced length).
bool WellFormed(const std::vector<uint8_t>& m) {
    static const int kSizes[20] = {28, 44, 7, 7, 27, 5, 3, 7, 3, 20012, 169, 3, -1, 10, 6, 2, 454, 105, 0, 5};
    if (m.empty() || m[0] >= 20 || kSizes[m[0]] < 0)
        return false;
    if (m[0] != kMsgVoiceDataRelay && static_cast<int>(m.size()) != kSizes[m[0]])
        return false;
    // Fields every client indexes with: a team, a voice line, a chat text and its NUL.
    int32_t team = 0;
    switch (m[0]) {
    case kMsgPlayerInfo:
        std::memcpy(&team, m.data() + 31, 4);
        return (team >= 0 && team < 10) || team == 100;
    case kMsgVoicePlayRelay:
        return (m[3] | m[4] << 8) < 10;
    case kMsgChatRelay:
        return m[4] <= 99 && m[5 + m[4]] == 0;
    case kMsgVoiceDataRelay:
        break;
    default:
        return true;
    }
    int32_t length = 0;
    if (m.size() < 9)
        return false;
    std::memcpy(&length, m.data() + 5, 4);
    return length >= 0 && m.size() == 9u + static_cast<size_t>(length);
}

void CheckRoom(roomtest::FakeRoom& r) {
    Check(r.room.OccupiedCount() <= 10);
    for (int k = 0; k < kServerSlotCount; ++k) {
        const PlayerSlot& s = r.room.slots[k];
        Check(k < 10 || s.state == kSlotEmpty);
        if (s.gameConnection >= 0)
            Check(r.game.entries[s.gameConnection].playerId == k && s.state == kSlotHuman);
    }
    for (const auto& f : r.lobby.sent)
        Check(WellFormed(f.bytes));
    for (const auto& f : r.game.sent)
        Check(WellFormed(f.bytes));
    r.lobby.sent.clear();
    r.game.sent.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    roomtest::FakeRoom r;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at];
        const int entry = data[at + 1] % 16;
        at += 2;
        const size_t n = at < size ? std::min<size_t>(data[at], size - at - 1) : 0;
        const uint8_t* body = at + 1 <= size ? data + at + 1 : data + size;
        switch (op % 8) {
        // As the listeners do: an entry is accepted only when free, and closes are reported only for open ones.
        case 0:
            if (r.lobby.entries[entry].socket == -1)
                r.lobby.Accept(entry, 1 + op / 8 % 2);
            break;
        case 1:
            if (r.game.entries[entry].socket == -1)
                r.game.Accept(entry, 1 + op / 8 % 2);
            break;
        case 2:
            if (r.lobby.entries[entry].socket != -1)
                r.Leave(entry);
            break;
        case 3:
            if (r.game.entries[entry].socket != -1) {
                r.game.CloseEntry(r.game.Entry(entry));
                r.room.GameConnectionClosed(r.game.Entry(entry));
            }
            break;
        case 4:
            r.room.OperatorCommand(std::string(reinterpret_cast<const char*>(body), n).c_str());
            at += 1 + n;
            break;
        default:
            if (n >= 1) {
                const bool lobby = op % 8 != 7;
                const std::vector<uint8_t> bytes(body + 1, body + n);
                if (lobby)
                    r.Lobby(entry, body[0] % 20, bytes);
                else
                    r.Game(entry, body[0] % 20, bytes);
            }
            at += 1 + n;
            break;
        }
        CheckRoom(r);
    }
    return 0;
}
