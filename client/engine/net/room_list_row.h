// One row of the login scene's room list: what a room answered to a probe, as it came after the type byte.
#pragma once

#include <cstdint>

constexpr int kProbedRooms = 5;
constexpr int kRoomListNames = 10;
constexpr int kRoomListNameField = 25;
constexpr int kRoomListMessageField = 200;

// Probe states of a room.
constexpr uint8_t kProbeNotAnswered = 0;
constexpr uint8_t kProbeAsked = 1;
constexpr uint8_t kProbeAnswered = 2;

#pragma pack(push, 1)
struct RoomListRow {
    uint8_t room;
    uint8_t gameMode;
    uint8_t humans;
    char names[kRoomListNames][kRoomListNameField];
    char message[kRoomListMessageField];
};
#pragma pack(pop)
static_assert(sizeof(RoomListRow) == 453, "a room-info message holds 453 bytes after its type");
