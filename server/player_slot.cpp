// Emptying a room slot.
#include "server/player_slot.h"

#include <cstring>

namespace {

// Empties a slot, swapping each stored file with an empty temporary vector so that its memory is
// released at once, whereas clear() would keep the capacity.
template <size_t N> void FreeAll(std::vector<uint8_t> (&blocks)[N]) {
    for (std::vector<uint8_t>& b : blocks)
        std::vector<uint8_t>().swap(b);
}

} // namespace

void PlayerSlot::Reset() {
    // -1 means no connection, since 0 is a valid entry index.
    lobbyConnection = -1;
    gameConnection = -1;
    std::memset(name, 0, sizeof name);
    state = kSlotEmpty;
    online = 0;
    inBattle = 0;
    lastInputFrame = 0;
    lastInputTime = 0;
    robot = 0;
    team = 0;
    ready = 0;
    FreeAll(pictures);
    FreeAll(voices);
    std::memset(texts, 0, sizeof texts);
    FreeAll(animationTables);
}
