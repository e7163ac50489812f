// The seam between the listeners and the room: what the room logic does with each received message, each
// closed connection and each operator line. The room attaches its handler to the ServerApp at start-up;
// without one, messages are taken off the queues and dropped.
#pragma once

#include <cstdint>

struct ClientEntry;

class RoomHandler {
public:
    virtual ~RoomHandler() = default;
    // type is the payload's first byte, bytes the n bytes after it; entry is the sender's connection.
    virtual void DispatchLobby(int type, const uint8_t* bytes, int n, ClientEntry* entry) = 0;
    virtual void DispatchGame(int type, const uint8_t* bytes, int n, ClientEntry* entry) = 0;
    // A lobby connection closed or was dropped.
    virtual void HandleDisconnect(ClientEntry* entry) = 0;
    // A game connection closed: a slot bound to it loses its game connection.
    virtual void GameConnectionClosed(ClientEntry* entry) = 0;
    // An operator line (CP932, at most 255 bytes).
    virtual void OperatorCommand(const char* line) = 0;
    // Redraws the member view.
    virtual void ShowMembers() = 0;
};
