// A decoded server message as a test bot sees it: the type, the connection it came on, and the fields of
// its layout (those the type does not have stay at their defaults).
#pragma once

#include "protocol/room_settings.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bot {

struct ServerEvent {
    int type = -1;
    bool fromGame = false;
    std::vector<uint8_t> raw; // the message as it came, type byte first
    std::chrono::steady_clock::time_point received;

    int slot = -1;
    std::string name;
    int32_t robot = 0;
    int32_t team = 0;
    int32_t inBattle = 0;
    int32_t state = 0;
    int ready = 0;
    int32_t lastFrame = 0;
    int connection = 0;
    int32_t reason = 0;
    int gameMode = 0;
    RoomSettings settings;
    uint32_t seed = 0;
    int32_t frame = 0;
    uint16_t bits = 0;
    int sync = 0;
    int count = 0;
    int rate = 0;
    int roundTrip = 0;
    int roomNumber = 0;
    int humans = 0;
    std::vector<std::string> names; // room info: the ten slots
    std::string message;            // room info
    int kind = 0;
    std::string text; // chat
    int fileId = 0;
    std::vector<uint8_t> data; // uploaded file
    int line = 0;
};

// Reads one server message; false for an unknown type or bytes that do not fit its layout.
bool Decode(const uint8_t* payload, int n, bool fromGame, ServerEvent* out);

} // namespace bot
