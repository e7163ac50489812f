// PNG writing through stb.
#include "platform/gfx/image_save.h"

#include "platform/os/paths.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

namespace plat::gfx {

// Repacks each colour word as R, G and B bytes, dropping alpha, and lets stb encode the tightly
// packed rows; a null pointer or a non-positive size returns false before anything is allocated.
bool SavePng(const char* path, int width, int height, const uint32_t* argb) {
    if (!path || !argb || width <= 0 || height <= 0)
        return false;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        // 0xFF102030 becomes the bytes 0x10, 0x20, 0x30.
        rgb[i * 3] = uint8_t(argb[i] >> 16);
        rgb[i * 3 + 1] = uint8_t(argb[i] >> 8);
        rgb[i * 3 + 2] = uint8_t(argb[i]);
    }
    const std::string host = os::HostPath(path);
    return stbi_write_png(host.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

} // namespace plat::gfx
