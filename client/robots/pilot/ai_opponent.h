// The computer opponents of the survival mode and of an online room: a display name and a level each.
#pragma once

#include <cstdint>

constexpr int kAIOpponentNameBytes = 100;
constexpr int kAIOpponentRows = 22;

struct AIOpponent {
    char name[kAIOpponentNameBytes] = {}; // CP932, NUL-terminated
    int32_t level = 0;
};

// Copies row i into out and returns it; an i outside the table gives row 0.
AIOpponent* GetAIOpponent(AIOpponent* out, int32_t i);
// A row drawn with RandomNext (one draw), copied into out.
AIOpponent* PickAIOpponent(AIOpponent* out);
