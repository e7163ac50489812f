// The 26-byte room settings record both programs exchange, with the server's defaults.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct RoomSettings {
    int32_t syncLevel = 1;
    int32_t inputDelay = 8;
    uint8_t chat = 1;
    int32_t stage = 0;
    float hpRate = 1.0f;
    float generatorRate = 1.0f;
    int32_t time = 15;
    uint8_t voice = 1;
};
#pragma pack(pop)
static_assert(sizeof(RoomSettings) == 26, "RoomSettings is sent as 26 packed bytes");
