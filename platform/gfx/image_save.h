// Pictures written to files: what screenshots and test pictures are saved with.
#pragma once

#include <cstdint>

namespace plat::gfx {

// Top-down rows of 0xAARRGGBB written as a 24-bit PNG under a game path; false when it cannot be written.
bool SavePng(const char* path, int width, int height, const uint32_t* argb);

} // namespace plat::gfx
