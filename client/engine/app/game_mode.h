// The kinds of battle App::gameMode chooses.
#pragma once

#include <cstdint>

constexpr int32_t kGameModeSurvival = 0;
constexpr int32_t kGameModePractice = 1;
constexpr int32_t kGameModeTeamBattle = 2;
constexpr int32_t kGameModeBlitzTactics = 3;
constexpr int32_t kGameModeOnline = 4;
constexpr int32_t kGameModeCount = 5;
