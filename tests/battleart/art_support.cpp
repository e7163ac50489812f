// Reading the generated files for the data tests.
#include "art_support.h"

#include "client/engine/files/file_buffer.h"
#include "client/engine/files/scramble.h"

#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace battleart_test {

// Finds the game and build folders through environment variables, turns a game file into ARGB
// texels and writes such texels back out as PNG. A decode goes from the file buffer through the
// optional unscrambling to the image decoder, and one of the resulting levels can then be copied
// into a Picture. Without the variables both folders are the current directory.
std::string GameDir() {
    const char* dir = std::getenv("GAME_DIR");
    return dir ? dir : ".";
}

std::string BuildDir() {
    const char* dir = std::getenv("BUILD_DIR");
    return dir ? dir : ".";
}

bool DecodeGameFile(const std::string& relativePath, bool scrambled, uint32_t colourKey, bool opaque,
                    plat::gfx::DecodedImage* out, std::string* error) {
    FileBuffer file;
    const std::string path = GameDir() + "/" + relativePath;
    if (!file.Load(path.c_str())) {
        *error = "cannot read " + path;
        return false;
    }
    if (scrambled)
        file.Unscramble(kDataFileKey);
    plat::gfx::DecodeOptions options;
    options.mipLevels = 1;
    options.colourKey = colourKey;
    if (!plat::gfx::DecodeImage(file.data.get(), size_t(file.size), options, out, error))
        return false;
    // Runs after the colour key, so texels the key had cleared turn opaque again.
    if (opaque)
        for (plat::gfx::ImageLevel& level : out->levels)
            for (uint32_t& p : level.pixels)
                p |= 0xFF000000u;
    return true;
}

Picture FromLevel(const plat::gfx::ImageLevel& level) {
    return Picture{int(level.width), int(level.height), level.pixels};
}

bool SavePng(const Picture& p, const std::string& name) {
    std::vector<uint8_t> rgba;
    rgba.reserve(p.argb.size() * 4);
    // PNG wants bytes in R, G, B, A order: 0xFF80FF80 becomes 80 FF 80 FF.
    for (uint32_t c : p.argb)
        rgba.insert(rgba.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
    const std::string path = BuildDir() + "/" + name;
    // Errors here are dropped; a folder that could not be made shows up as a failed write below.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return stbi_write_png(path.c_str(), p.width, p.height, 4, rgba.data(), p.width * 4) != 0;
}

} // namespace battleart_test
