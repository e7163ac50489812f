// Helpers of the data tests: the game folder, scrambled pictures decoded the way the texture loader decodes
// them, and PNG output into the build folder.
#pragma once

#include "platform/gfx/image_decode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace battleart_test {

std::string GameDir();
std::string BuildDir();

// Unscrambles the file with the data-file key and decodes its top level (every face for a cube map); false with
// a reason when it cannot be read or decoded.
bool DecodeGameFile(const std::string& relativePath, bool scrambled, uint32_t colourKey, bool opaque,
                    plat::gfx::DecodedImage* out, std::string* error);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top-down
    uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture FromLevel(const plat::gfx::ImageLevel& level);
bool SavePng(const Picture& p, const std::string& name); // into the build folder

inline int Alpha(uint32_t argb) {
    return int(argb >> 24);
}
inline int Red(uint32_t argb) {
    return int((argb >> 16) & 0xFF);
}
inline int Green(uint32_t argb) {
    return int((argb >> 8) & 0xFF);
}
inline int Blue(uint32_t argb) {
    return int(argb & 0xFF);
}

} // namespace battleart_test
