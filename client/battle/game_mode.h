// The game modes App::gameMode names, and their names as the title menu shows them.
#pragma once

#include <cstdint>

constexpr int32_t kGameModeSurvival = 0;
constexpr int32_t kGameModePractice = 1;
constexpr int32_t kGameModeTeamBattle = 2;
constexpr int32_t kGameModeBlitzTactics = 3;
constexpr int32_t kGameModeOnline = 4;
constexpr int32_t kGameModeCount = 5;

// The mode's name (CP932); an empty text for a value that is no mode.
const char* GameModeName(int32_t mode);
