// One room at a time on the game connection: connect, ask for the room's info, take its answer.
#include "client/frontend/online/room_probe.h"

#include "client/engine/app/app.h"
#include "client/frontend/online/client_messages.h"
#include "platform/os/clock.h"

#include <cstring>

namespace {

// Hands every message waiting on the connection to the handler of the moment.
void DeliverReceived(Connection& game) {
    App& app = GetApp();
    while (ReceivedMessage* m = game.PopMessage()) {
        if (app.messageHandler && m->payloadSize > 0)
            app.messageHandler(m->payload[0], m->payload + 1, m->payloadSize - 1);
        delete m;
    }
}

void ProbeRoom(const char* address, int room) {
    App& app = GetApp();
    Connection& game = app.game;
    if (!game.StartConnect(0, address, kGamePortBase + room, kProbeConnectAttempts, IgnoreConnectEvent, 0))
        return;
    uint8_t& state = app.roomProbeState[room];
    state = kProbeNotAnswered;
    int waited = 0;
    for (;;) {
        DeliverReceived(game);
        const int32_t connect = game.connectState;
        if (connect == kConnectFailed || state == kProbeAnswered)
            break;
        if (connect == kConnectConnected && state == kProbeNotAnswered) {
            state = kProbeAsked;
            SendRoomInfoRequest(game);
        }
        if (state == kProbeAsked && ++waited > kProbeAnswerSteps)
            break;
        plat::os::SleepMs(kProbeStepMs);
    }
    game.Disconnect();
}

} // namespace

void ProbeRooms(const char* address) {
    App& app = GetApp();
    std::memset(app.roomList, 0, sizeof app.roomList);
    std::memset(app.roomProbeState, 0, sizeof app.roomProbeState);
    for (int room = 0; room < kProbedRooms; ++room)
        ProbeRoom(address, room);
}
