// The kinds of battle App::gameMode chooses.
#pragma once

#include <cstdint>

enum GameMode : int32_t {
    kGameSurvival = 0,
    kGamePractice = 1,
    kGameTeamBattle = 2,
    kGameBlitzTactics = 3,
    kGameOnline = 4,
};
