// Feeds arbitrary bytes to the picture decoder (PNG, BMP, JPG, TGA and our DDS reader) with small limits:
// it must refuse or decode, never crash or allocate past its caps.
#include "platform/gfx/image_decode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::gfx::DecodeOptions options;
    options.limits.maxSide = 1024;
    options.limits.maxBytes = size_t(16) << 20;
    options.width = size > 0 ? data[0] % 8 : 0; // sometimes a resize
    plat::gfx::DecodedImage image;
    std::string error;
    if (plat::gfx::DecodeImage(data, size, options, &image, &error)) {
        if (image.levels.size() != size_t(image.faceCount) * image.levelCount)
            __builtin_trap();
        for (const plat::gfx::ImageLevel& level : image.levels) {
            if (level.pixels.size() != size_t(level.width) * level.height)
                __builtin_trap();
        }
    }
    return 0;
}
