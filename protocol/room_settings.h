// The room's rule and the 26-byte room settings record, the same in the client and the server.
#pragma once

#include <cstdint>

// The room's rule, chosen when the server starts; sent as the game mode of the welcome and the room info.
enum RoomRule : int32_t { kRuleLivesSurvival = 0, kRuleTimeSurvival = 1, kRuleInterception = 2 };

// Voice sending values of the settings.
constexpr uint8_t kVoiceSendNone = 0;
constexpr uint8_t kVoiceSendNumbered = 1; // only the files 0 to 9
constexpr uint8_t kVoiceSendAll = 2;

#pragma pack(push, 1)
struct RoomSettings {
    int32_t syncLevel = 1;  // frames one key-data message covers
    int32_t inputDelay = 8; // frames between a key press and its use
    uint8_t chat = 1;
    int32_t stage = 0; // index into the online stage list
    float hpRate = 1.0f;
    float generatorRate = 1.0f; // 10.0 means unlimited
    int32_t time = 15;          // minutes
    uint8_t voice = kVoiceSendNumbered;
};
#pragma pack(pop)
static_assert(sizeof(RoomSettings) == 26, "RoomSettings is sent as 26 packed bytes");
