// Starting and stopping the listeners, and the two listeners' callbacks.
#include "server/server_app.h"

#include "protocol/client_messages.h"
#include "server/room_handler.h"
#include "protocol/room_names.h"
#include "server/server_window.h"
#include "server/settings_dialog.h"

#include <cstdio>

namespace {

// Runs the lobby and game listeners and carries their events to the attached room. Each callback
// finds the one ServerApp, which resets the player id on a connection, drains the queue on data
// and reports a close. StartServers sets the frame limits, then opens both ports. The room pointer
// may be null, and each use of it is guarded.
const char kLobbyName[] = "\x83"
                          "e\x83X\x83g\x8EI";       // test server
// Q is not a hex digit, so it ends the escape by itself; in kLobbyName the literal is split
// because the e would be read as part of \x83.
const char kGameName[] = "\x83Q\x81[\x83\x80\x8EI"; // game server
const char kStartLine[] = "\x81\x99\x81\x99\x81\x99\x81\x99\x81\x99 \x83Q\x81[\x83\x80\x8EI\x8AJ\x8En Ver %.3f "
                          "\x81\x99\x81\x99\x81\x99\x81\x99\x81\x99 \x95\x94\x89\xAE\x81u%s\x81v\r\n-%s- "
                          "\x83|\x81[\x83g\x94\xD4\x8D\x86:%d \r\n";
const char kGameStartLine[] =
    "\x81\x9B\x83Q\x81[\x83\x80\x8EI\x8AJ\x8En\x81\x9B \x83|\x81[\x83g\x94\xD4\x8D\x86:%d \r\n";
const char kStartFailedLine[] = "//////\x83Q\x81[\x83\x80\x8EI\x82\xA9\x82\xA2\x82\xB5\x82\xC5\x82\xAB\x82\xC8\x82\xA2"
                                "///////\r\n";

// Pops every received message of a listener and hands it on; dispatch may be null (no room attached).
template <class Dispatch> void DrainReceived(SocketServer& server, Dispatch dispatch) {
    // A popped message belongs to this loop, which deletes it whether or not it was dispatched.
    while (ReceivedMessage* m = server.PopReceived()) {
        ClientEntry* entry = server.EntryOf(m);
        // A message without a connection entry is dropped, and so is an empty payload, which has
        // no type byte to read.
        if (entry && m->payloadSize >= 1)
            dispatch(m->payload[0], m->payload + 1, m->payloadSize - 1, entry);
        delete m;
    }
}

// Before it holds a place in the room, a lobby connection sends only its login; a game connection only its
// hello or a room probe, though a hello may have the room scene's first messages right behind it, so every
// game message is let through.
constexpr int32_t kLobbyFrameBeforeLogin = kFrameHeaderSize + sizeof(MsgLogin);
constexpr int32_t kGameFrameBeforeHello = kFrameHeaderSize + sizeof(MsgChat);

} // namespace

ServerApp& GetServerApp() {
    // Built on first use, so the callbacks and the room share one instance.
    static ServerApp app;
    return app;
}

void LobbyEventCallback(int, int code, const ServerEventDetails* details, ClientEntry* entry) {
    GetServerApp().OnLobbyEvent(code, details, entry);
}

void GameEventCallback(int, int code, const ServerEventDetails* details, ClientEntry* entry) {
    GetServerApp().OnGameEvent(code, details, entry);
}

void ServerApp::StartServers() {
    ServerWindow& window = GetServerWindow();
    // Each room has its own pair of ports, offset from the two bases by the room number.
    const int lobbyPort = kLobbyPortBase + roomNumber;
    const int gamePort = kGamePortBase + roomNumber;
    // Set before the listeners open, so that the first connection already meets the limits.
    lobby.maxFrameBeforeIdentified = kLobbyFrameBeforeLogin;
    game.maxFrameBeforeIdentified = kGameFrameBeforeHello;
    const int lobbyResult = lobby.Init_Server(&window, 0, kLobbyName, lobbyPort, nullptr, LobbyEventCallback, 0);
    if (lobbyResult == kInitOk) {
        char line[512];
        std::snprintf(line, sizeof line, kStartLine, kServerVersion, RoomName(roomNumber), RuleName(gameMode),
                      lobbyPort);
        window.AppendLog(kLogView, line);
        window.SetTitle(line);
    }
    // Tried even when the lobby failed. One failure line covers either or both.
    const int gameResult = game.Init_Server(&window, 1, kGameName, gamePort, nullptr, GameEventCallback, 0);
    if (gameResult == kInitOk) {
        char line[128];
        std::snprintf(line, sizeof line, kGameStartLine, gamePort);
        window.AppendLog(kLogView, line);
        if (room)
            room->ShowMembers();
    }
    if (lobbyResult != kInitOk || gameResult != kInitOk)
        window.AppendLog(kLogView, kStartFailedLine);
}

void ServerApp::ShutdownServers() {
    lobby.Shutdown();
    game.Shutdown();
}

void ServerApp::OnLobbyEvent(int code, const ServerEventDetails* details, ClientEntry* entry) {
    if (code == kServerConnected && details->socket != -1 && entry) {
        // -1 means no slot. Without it a reused entry could carry the number of its previous
        // player.
        entry->playerId = -1;
    } else if (code == kServerClosed && entry) {
        if (room)
            room->HandleDisconnect(entry);
    } else if (code == kServerData) {
        // One data event may stand for several queued messages, so the queue is emptied. This
        // happens without a room too, otherwise messages would pile up.
        DrainReceived(lobby, [this](int type, const uint8_t* bytes, int n, ClientEntry* from) {
            if (room)
                room->DispatchLobby(type, bytes, n, from);
        });
    }
}

void ServerApp::OnGameEvent(int code, const ServerEventDetails* details, ClientEntry* entry) {
    if (code == kServerConnected && details->socket != -1 && entry) {
        // OnHello takes an id from 0 upwards as a possible binding, so a new connection must start
        // below that.
        entry->playerId = -1;
    } else if (code == kServerData) {
        DrainReceived(game, [this](int type, const uint8_t* bytes, int n, ClientEntry* from) {
            if (room)
                room->DispatchGame(type, bytes, n, from);
        });
    } else if (code == kServerClosed && entry) {
        if (room)
            room->GameConnectionClosed(entry);
    }
}

void ServerApp::OperatorCommand(const char* line) {
    if (room)
        room->OperatorCommand(line);
}

void ServerApp::SetRoomMessage(const std::string& cp932) {
    // Cut by whole characters first, leaving a byte for the NUL, so that the copy below does not
    // have to shorten it in mid-character.
    const std::string cut = CutCp932(cp932, kMaxRoomMessage - 1);
    std::snprintf(roomMessage, sizeof roomMessage, "%s", cut.c_str());
}
