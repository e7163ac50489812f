// Frames per second, counted over one-second windows.
#pragma once

#include <cstdint>

// Counts one frame; returns the frame count of the last finished window (this call closes a window once a second
// has passed since it opened, and its frame counts in the closed window).
uint32_t CountFps();
