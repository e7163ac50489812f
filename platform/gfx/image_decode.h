// Decoding of picture files (PNG, BMP, JPG, TGA and DDS) into 32-bit pixels on the CPU, sized and with a mip
// chain as a texture needs them. Safe on any thread; pictures come from data folders and the network, so sizes
// are capped before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx {

enum class PixelFormat : uint32_t {
    kUnknown,
    kA8R8G8B8,
    kX8R8G8B8,
    kA8B8G8R8,
    kR8G8B8,
    kR5G6B5,
    kX1R5G5B5,
    kA1R5G5B5,
    kA4R4G4B4,
    kL8,
    kA8L8,
    kA8,
    kDXT1,
    kDXT3,
    kDXT5,
};

enum class ResourceType : uint32_t { kTexture, kCubeTexture };

enum class ImageFileFormat : uint32_t { kBmp, kJpg, kTga, kPng, kDds };

// What a picture file holds, before any resizing.
struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipLevels = 0;
    PixelFormat format = PixelFormat::kUnknown;
    ResourceType resourceType = ResourceType::kTexture;
    ImageFileFormat fileFormat = ImageFileFormat::kBmp;
};

// Pixels as 0xAARRGGBB, rows top-down.
struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

struct DecodedImage {
    ImageInfo info;
    uint32_t faceCount = 1;         // 6 for a cube map, faces in the order +x, -x, +y, -y, +z, -z
    uint32_t levelCount = 0;        // mip levels per face
    std::vector<ImageLevel> levels; // face-major: face f, level l at f * levelCount + l

    const ImageLevel& Level(uint32_t face, uint32_t level) const { return levels[face * levelCount + level]; }
};

struct ImageLimits {
    uint32_t maxSide = 8192;
    size_t maxBytes = size_t(256) << 20; // all faces and levels of the decoded result
};

struct DecodeOptions {
    uint32_t width = 0;     // 0: the picture's own width
    uint32_t height = 0;    // 0: the picture's own height
    uint32_t mipLevels = 0; // 0: the full chain down to 1 x 1
    uint32_t colourKey = 0; // 0xAARRGGBB that becomes transparent black; 0 for none
    ImageLimits limits;
};

// Number of levels of a full mip chain for the size.
uint32_t FullMipCount(uint32_t width, uint32_t height);

// Both return false with a reason in *error (when given) for unreadable, unsupported or oversized pictures.
bool ReadImageInfo(const void* data, size_t size, ImageInfo* info, std::string* error, const ImageLimits& limits = {});
bool DecodeImage(const void* data, size_t size, const DecodeOptions& options, DecodedImage* out, std::string* error);

} // namespace plat::gfx
