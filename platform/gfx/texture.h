// Device-side pictures and buffers: 2D and cube textures with mip chains, render-target textures,
// depth-stencil surfaces, and vertex and index buffers. Made by the Device, used on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::gfx {

class Device;

enum class TextureFormat {
    kA8R8G8B8, // bytes B, G, R, A per texel, as the game stores ARGB words
    kX8R8G8B8, // as A8R8G8B8 with the alpha read as 1
    kA8B8G8R8, // bytes R, G, B, A per texel, as image decoders give them
    kR32F,     // one float per texel; reads as (r, 1, 1, 1)
    kA8,       // alpha only; reads as (0, 0, 0, a)
    kDxt1,
    kDxt3,
    kDxt5,
};

enum class TextureKind { k2D, kCube };

enum TextureUsage : uint32_t {
    kUsageRenderTarget = 1,
    kUsageOwnDepth = 2, // a render target with its own D24S8 depth surface of the same size
};

// Bytes of one level of a face; rows are tightly packed (compressed formats in 4 x 4 blocks).
size_t TextureLevelBytes(TextureFormat format, int width, int height);

class DepthSurface {
public:
    ~DepthSurface();
    DepthSurface(const DepthSurface&) = delete;
    DepthSurface& operator=(const DepthSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    friend class Device;
    DepthSurface() = default;
    Device* device_ = nullptr;
    unsigned name_ = 0;
    int width_ = 0, height_ = 0;
};

class GpuTexture {
public:
    ~GpuTexture();
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;

    TextureKind Kind() const { return kind_; }
    TextureFormat Format() const { return format_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Levels() const { return levels_; }
    bool IsRenderTarget() const { return (usage_ & kUsageRenderTarget) != 0; }
    DepthSurface* OwnDepth() const { return ownDepth_.get(); }

    // Replaces one level of one face (0 for 2D; +X, -X, +Y, -Y, +Z, -Z for cubes) with top-down rows.
    // False when the level, face or byte count does not fit the texture.
    bool Upload(int level, int face, const void* pixels, size_t bytes);
    // Replaces a rectangle of one level of a 2D uncompressed texture. Unlike Upload it does not flush a pending
    // sprite batch: only for regions that batch does not draw from (the glyph atlas).
    bool UploadRegion(int level, int x, int y, int width, int height, const void* pixels);
    // Fills levels 1.. from level 0 (not for compressed formats).
    void GenerateMips();
    // Level 0 of a 2D texture as top-down 0xAARRGGBB words (render targets and uncompressed formats).
    bool Read(uint32_t* out) const;

private:
    friend class Device;
    GpuTexture() = default;
    Device* device_ = nullptr;
    unsigned name_ = 0;
    TextureKind kind_ = TextureKind::k2D;
    TextureFormat format_ = TextureFormat::kA8R8G8B8;
    int width_ = 0, height_ = 0, levels_ = 1;
    uint32_t usage_ = 0;
    std::unique_ptr<DepthSurface> ownDepth_;
};

class VertexBuffer {
public:
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    size_t Size() const { return size_; }
    // False when the range lies outside the buffer.
    bool Update(size_t offset, const void* data, size_t bytes);

private:
    friend class Device;
    VertexBuffer() = default;
    Device* device_ = nullptr;
    unsigned name_ = 0;
    size_t size_ = 0;
};

class IndexBuffer {
public:
    ~IndexBuffer();
    IndexBuffer(const IndexBuffer&) = delete;
    IndexBuffer& operator=(const IndexBuffer&) = delete;

    size_t Size() const { return size_; }
    bool Is32Bit() const { return wide_; }
    bool Update(size_t offset, const void* data, size_t bytes);

private:
    friend class Device;
    IndexBuffer() = default;
    Device* device_ = nullptr;
    unsigned name_ = 0;
    size_t size_ = 0;
    bool wide_ = false;
};

} // namespace plat::gfx
