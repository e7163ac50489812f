// The game modes' names as the title menu shows them.
#pragma once

#include "client/engine/app/game_mode.h"

#include <cstdint>

// The mode's name (CP932); an empty text for a value that is no mode.
const char* GameModeName(int32_t mode);
