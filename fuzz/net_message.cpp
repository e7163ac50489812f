// Random and truncated server messages of every type through the client's handler: it must never crash, never
// write outside its tables, and leave every value that indexes a table inside it.
#include "client/engine/app/app.h"
#include "client/frontend/online/net_message_handler.h"
#include "protocol/server_messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Message sizes after the type byte; file relays give their header.
constexpr int kLayout[20] = {27, 43, 6, 6, 26, 4, 2, 6, 2, 20011, 168, 2, 0, 9, 5, 1, 453, 104, 8, 4};

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool Terminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

void CheckApp() {
    const App& app = GetApp();
    Check(app.lobby.ownSlot >= 0 && app.lobby.ownSlot < 10);
    Check(app.lobby.roomRule <= 2);
    Check(app.syncLevel >= 1 && app.syncLevel <= 5);
    Check(app.inputDelay >= 1 && app.inputDelay <= 20);
    Check(app.stageIndex >= 0 && app.stageIndex < app.netStageFolders.count);
    Check(app.voiceMode <= 2 && app.chatEnabled <= 1);
    Check(app.hpRate >= 0.1f && app.hpRate <= 10.0f && app.generatorRate >= 0.1f && app.generatorRate <= 10.0f);
    Check(app.timeLimit >= 5 && app.timeLimit <= 60);
    for (const PlayerEntry& e : app.players) {
        Check(Terminated(e.name, sizeof e.name) && Terminated(e.lineText, sizeof e.lineText));
        Check(e.robot == 999 || (e.robot >= 0 && e.robot < app.robotFolders.count));
        Check(e.team == 100 || (e.team >= 0 && e.team < 10));
        Check(e.kind >= 0 && e.kind <= 2);
        Check(e.pendingPilotLine >= -1 && e.pendingPilotLine <= 9);
    }
    for (const RoomListRow& row : app.roomList) {
        for (const auto& name : row.names)
            Check(Terminated(name, sizeof name));
        Check(Terminated(row.message, sizeof row.message));
    }
    for (int s = 0; s < kPlayerSlotCount; ++s) {
        for (const auto& text : app.pilots.sets[s].texts)
            Check(Terminated(text, sizeof text));
    }
    Check(app.chatLog.Count() <= 100);
}

void ResetRoom() {
    App& app = GetApp();
    app.robotFolders.count = 14;
    app.netStageFolders.count = 4;
    app.lobby.ownSlot = 0;
    app.lobby.roomRule = 0;
    app.syncLevel = 1;
    app.inputDelay = 8;
    app.stageIndex = 0;
    app.voiceMode = 1;
    app.chatEnabled = 1;
    app.hpRate = app.generatorRate = 1.0f;
    app.timeLimit = 15;
    for (PlayerEntry& e : app.players)
        e.Reset();
    for (int s = 0; s < kPlayerSlotCount; ++s)
        app.pilots.sets[s].Reset();
}

} // namespace

// Each message: a type byte (0 to 23; its value / 24 picks the shape: a raw length of up to 255 bytes, the whole
// layout, or the layout cut short by the next byte), then for raw and cut messages one length byte, then the body
// from the input (zeros where the input runs out).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetRoom();
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        const uint8_t type = op % 24;
        const int layout = type < 20 ? kLayout[type] : 0;
        int n = layout;
        const int shape = op / 24 % 3;
        if (shape != 1 && at < size) {
            const int length = data[at++];
            n = shape == 0 ? length : std::max(0, layout - 1 - length % (layout + 1));
        }
        std::vector<uint8_t> body(static_cast<size_t>(n));
        const size_t take = std::min(body.size(), size - at);
        if (take > 0)
            std::memcpy(body.data(), data + at, take);
        at += take;
        OnNetMessage(type, body.data(), n);
        CheckApp();
    }
    return 0;
}
