// Writing the generator's pictures in the file formats the loaders read, scrambled where the game reads them so,
// and running independent pieces of work side by side.
#pragma once

#include "tools/datagen/art/canvas.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace art {

enum class FileKind {
    kPng,       // with alpha
    kPngKeyed,  // with alpha; fully transparent pixels hold the colour key 0xFFC800C8 (opaque magenta)
    kPngOpaque, // alpha dropped, colour over black
    kBmp,       // 24-bit, colour over black
    kJpg,       // colour over black
    kDxt5,      // DDS, block-compressed with alpha (large pictures that would be slow to write as PNG)
};

constexpr uint32_t kColourKey = 0xFFC800C8u;

std::vector<uint8_t> Encode(const Canvas& c, FileKind kind);
// Writes the picture at path (below the game folder), scrambled with the client's data-file key when asked.
bool WritePicture(const std::string& path, const Canvas& c, FileKind kind, bool scrambled);

// A cube map as DDS (uncompressed 32-bit, faces +x, -x, +y, -y, +z, -z, one level each).
std::vector<uint8_t> CubeDds(const std::array<Canvas, 6>& faces);

// Runs the jobs on a few threads; true when every job returned true.
bool RunAll(const std::vector<std::function<bool()>>& jobs);

// A picture painted on a canvas of its size; paint returns false when a font it needs is missing.
struct TexturePicture {
    const char* file;
    int width, height;
    bool (*paint)(Canvas*);
    FileKind kind = FileKind::kPng;
};

// Paints the pictures side by side and writes each scrambled in the game's Texture folder.
bool WriteTexturePictures(const std::string& gameDir, std::span<const TexturePicture> pictures);

} // namespace art
