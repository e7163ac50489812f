// The lobby connection: a Connection plus what the room told this player and the login form's fields.
#pragma once

#include "client/engine/net/connection.h"

#include <cstdint>

// Join results.
constexpr int32_t kJoinWaiting = 0;
constexpr int32_t kJoinWelcomed = 1;
constexpr int32_t kJoinRoomFull = 2;
constexpr int32_t kJoinBattleRunning = 3;
constexpr int32_t kJoinVersionDiffers = 4;

constexpr int kSessionTextSize = 256;

class SessionConnection : public Connection {
public:
    SessionConnection() = default;
    ~SessionConnection() override = default;

    int32_t ownSlot = 0;
    uint8_t roomRule = 0;
    int32_t joinResult = kJoinWaiting;
    uint8_t battleBegun = 0;
    char playerName[kSessionTextSize] = {}; // Config.ini "DefaultName"
    char serverIp[kSessionTextSize] = {};   // Config.ini "DefaultIP"
    int32_t inputDelay = 0;                 // frames, from the room settings
};
