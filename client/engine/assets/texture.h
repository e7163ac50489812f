// One texture: a picture decoded on any thread and handed to the device on the main thread at first use.
// Standalone (owned by its holder) or shared through the TextureManager by file name with a reference count.
#pragma once

#include "platform/gfx/image_decode.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TextureManager;

// Size and level arguments that take their value from the picture (or the full mip chain).
constexpr uint32_t kTextureDefault = 0xFFFFFFFFu;

// Pools are kept in the description only: the device has one kind of memory.
enum TexturePool : uint32_t { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2 };

class Texture {
public:
    Texture() = default;
    explicit Texture(TextureManager* manager) : owner(manager) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int32_t Release();

    // format: PixelFormat::kUnknown takes the picture's; the device holds every picture as 32-bit ARGB.
    // filter, mipFilter and palette are accepted for the callers' sake: resizing always filters linearly.
    int32_t LoadFile(const char* file, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                     plat::gfx::PixelFormat format, uint32_t pool, uint32_t filter, uint32_t mipFilter,
                     uint32_t colourKey, void* palette);
    int32_t LoadScrambledFile(const char* file, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                              plat::gfx::PixelFormat format, uint32_t pool, uint32_t filter, uint32_t mipFilter,
                              uint32_t colourKey, void* palette, uint32_t key);
    int32_t LoadMemoryEx(const void* bytes, uint32_t size, uint32_t width, uint32_t height, uint32_t mipLevels,
                         uint32_t usage, plat::gfx::PixelFormat format, uint32_t pool, uint32_t filter,
                         uint32_t mipFilter, uint32_t colourKey, void* palette);
    int32_t LoadMemory(const void* bytes, uint32_t size);
    // levels 0 is the full chain; usage plat::gfx::kUsageRenderTarget makes a render target.
    int32_t CreateBlank(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                        plat::gfx::TextureFormat format, uint32_t pool);

    // Main thread only: the texture becomes render target 0 (nothing when it is empty).
    void SetAsRenderTarget();
    // Main thread only: a screen quad with this texture on stage 0 (none when empty); states are not changed.
    void Draw2D(float x, float y, float width, float height, float red, float green, float blue, float alpha);

    // Main thread only: the device texture, made from the decoded picture at the first call; null when empty.
    plat::gfx::GpuTexture* GetGpuTexture();
    // True when the texture holds a picture or a blank surface (made on the device or still waiting).
    bool HasImage() const;
    const char* Name() const { return hasName ? name.c_str() : nullptr; }

    // The device texture serves as its own level-0 surface.
    plat::gfx::ImageInfo info;
    plat::gfx::Rect rect;
    int32_t refCount = 0;
    TextureManager* owner = nullptr;
    std::string name;
    bool hasName = false;

private:
    struct Blank {
        uint32_t width, height, levels, usage;
        plat::gfx::TextureFormat format;
    };
    int32_t LoadDecoded(const void* bytes, size_t size, const plat::gfx::DecodeOptions& options, bool infoFromFile,
                        bool opaque);
    void DropImage();
    void BeginLoad();
    bool MakeOnDevice();

    // Guards the hand-over between a loading thread and the main thread.
    mutable std::mutex lock_;
    std::unique_ptr<plat::gfx::GpuTexture> gpu_;
    std::unique_ptr<plat::gfx::DecodedImage> pending_;
    std::unique_ptr<Blank> blank_;
};
