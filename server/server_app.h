// The room server's application object: its settings, the lobby and game listeners, and the hand-over of
// their events to the room.
#pragma once

#include "protocol/version.h"
#include "protocol/room_settings.h"
#include "server/socket_server.h"

#include <cstdint>
#include <string>

class RoomHandler;

constexpr int kLobbyPortBase = 2123;
constexpr int kGamePortBase = 3123;
constexpr int kMaxRoomMessage = 200;
constexpr double kServerVersion = kClientVersion / 1000.0;

class ServerApp {
public:
    // Both listeners, their log lines and the window title; a failure is logged and the server stays up.
    void StartServers();
    void ShutdownServers();

    void OnLobbyEvent(int code, const ServerEventDetails* details, ClientEntry* entry);
    void OnGameEvent(int code, const ServerEventDetails* details, ClientEntry* entry);
    // On the worker thread.
    void OperatorCommand(const char* line);
    // The room message, cut to 199 bytes.
    void SetRoomMessage(const std::string& cp932);

    RoomSettings roomSettings;
    SocketServer lobby;
    SocketServer game;
    int32_t battleRunning = 0;
    int32_t gameMode = 0;
    int32_t roomNumber = 0;
    char roomMessage[kMaxRoomMessage] = {};
    // The room logic; null until it attaches itself.
    RoomHandler* room = nullptr;
};

ServerApp& GetServerApp();

void LobbyEventCallback(int userData, int code, const ServerEventDetails* details, ClientEntry* entry);
void GameEventCallback(int userData, int code, const ServerEventDetails* details, ClientEntry* entry);
