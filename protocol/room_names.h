// The room and rule names the server shows and offers (CP932); the client keeps the same tables.
#pragma once

constexpr int kRoomNameCount = 8;
constexpr int kOfferedRooms = 5;
constexpr int kRuleCount = 3;

extern const char* const kRoomNames[kRoomNameCount];
extern const char* const kRuleNames[kRuleCount];

// The name of a room or rule, or "" for a number outside its table.
const char* RoomName(int room);
const char* RuleName(int rule);
