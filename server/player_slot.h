// One place of the room as the server keeps it: who holds it, its connections, its battle state and the
// pilot files its player uploaded.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kServerSlotCount = 20; // only the first ten are ever used
constexpr int kSlotNameSize = 25;    // 24 bytes and a NUL
constexpr int kSlotVoices = 50;
constexpr int kSlotPictures = 50;
constexpr int kSlotTexts = 10;
constexpr int kSlotTextSize = 100;
constexpr int kSlotAnimationTables = 10;

// File ids of the uploads.
constexpr int kVoiceIdFirst = 0;
constexpr int kPictureIdFirst = 100;
constexpr int kTextIdFirst = 200;
constexpr int kAnimationIdFirst = 300;

// Slot states.
constexpr int32_t kSlotEmpty = 0;
constexpr int32_t kSlotHuman = 1;
constexpr int32_t kSlotComputer = 2;

struct PlayerSlot {
    PlayerSlot() { Reset(); }
    // Empty: no connections, fields zero, every stored file freed.
    void Reset();

    int32_t lobbyConnection;
    int32_t gameConnection;
    char name[kSlotNameSize];
    int32_t state;
    int32_t online;
    int32_t inBattle;
    int32_t lastInputFrame;
    uint32_t lastInputTime; // ms; kept, not read
    int32_t robot;
    int32_t team;
    uint8_t ready;
    // A file's size is its vector's size.
    std::vector<uint8_t> pictures[kSlotPictures];
    std::vector<uint8_t> voices[kSlotVoices];
    char texts[kSlotTexts][kSlotTextSize];
    std::vector<uint8_t> animationTables[kSlotAnimationTables];
};
