// A fixed list of data folder paths relative to the start directory (robots, battleships, stages).
#pragma once

#include <cstdint>

constexpr int kNameListCapacity = 50;
constexpr int kNameListNameSize = 100;

struct NameList {
    int32_t count = 0;
    char name[kNameListCapacity][kNameListNameSize] = {};

    // Stores the name in slot index (cut to fit); the count is the caller's.
    void Set(int index, const char* text);
    // Fills the list with names, the first count of them counted.
    void Fill(const char* const* names, int total, int listed);
};
