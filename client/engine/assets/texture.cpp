// Texture loading (decoded on the calling thread), the hand-over to the device, render targets and 2D drawing.
#include "client/engine/assets/texture.h"

#include "client/engine/render/device_thread.h"
#include "client/engine/files/file_buffer.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/assets/texture_manager.h"
#include "platform/gfx/draw2d.h"

using plat::gfx::DecodedImage;
using plat::gfx::DecodeOptions;
using plat::gfx::PixelFormat;

namespace {

uint32_t SizeArg(uint32_t v) {
    // kTextureDefault and a plain 0 reach the decoder as the same value.
    return v == kTextureDefault ? 0 : v;
}

DecodeOptions MakeOptions(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t colourKey) {
    DecodeOptions o;
    o.width = SizeArg(width);
    o.height = SizeArg(height);
    o.mipLevels = SizeArg(mipLevels);
    o.colourKey = colourKey;
    return o;
}

// Formats without alpha read their alpha as 1, as the device would for them.
bool FormatHasNoAlpha(PixelFormat f) {
    return f == PixelFormat::kX8R8G8B8 || f == PixelFormat::kR8G8B8 || f == PixelFormat::kR5G6B5 ||
           f == PixelFormat::kX1R5G5B5 || f == PixelFormat::kL8;
}

// Formats not listed are reported as kA8R8G8B8.
PixelFormat DescribeFormat(plat::gfx::TextureFormat f) {
    switch (f) {
    case plat::gfx::TextureFormat::kX8R8G8B8:
        return PixelFormat::kX8R8G8B8;
    case plat::gfx::TextureFormat::kA8:
        return PixelFormat::kA8;
    case plat::gfx::TextureFormat::kDxt1:
        return PixelFormat::kDXT1;
    case plat::gfx::TextureFormat::kDxt3:
        return PixelFormat::kDXT3;
    case plat::gfx::TextureFormat::kDxt5:
        return PixelFormat::kDXT5;
    case plat::gfx::TextureFormat::kR32F:
        return PixelFormat::kUnknown;
    default:
        return PixelFormat::kA8R8G8B8;
    }
}

} // namespace

Texture::~Texture() {
    // Goes through DropImage so that the GPU texture is handed to the device thread instead of
    // being destroyed on whichever thread ends this object.
    DropImage();
}

void Texture::DropImage() {
    std::unique_ptr<plat::gfx::GpuTexture> gpu;
    {
        // Only the pointers change hands under the lock. The GPU texture is given away after the
        // block, so the lock is not held during that call.
        std::lock_guard<std::mutex> hold(lock_);
        gpu = std::move(gpu_);
        pending_.reset();
        blank_.reset();
    }
    ReleaseOnDeviceThread(std::move(gpu));
}

// A standalone texture drops its previous image and name before every load; a shared one keeps its entry's.
void Texture::BeginLoad() {
    if (owner)
        return;
    DropImage();
    name.clear();
    hasName = false;
}

bool Texture::HasImage() const {
    std::lock_guard<std::mutex> hold(lock_);
    // True as soon as an image is decoded or a blank one described, even if no GPU texture has
    // been made yet.
    return gpu_ || pending_ || blank_;
}

int32_t Texture::Release() {
    // A shared texture leaves the decision to its owner and returns the owner's result; a
    // standalone one empties itself and returns 0.
    if (owner)
        return owner->ReleaseShared(this);
    DropImage();
    name.clear();
    hasName = false;
    return 0;
}

int32_t Texture::LoadDecoded(const void* bytes, size_t size, const DecodeOptions& options, bool infoFromFile,
                             bool opaque) {
    // Decoding goes into a local image, so a failure here changes no member. A standalone texture
    // was already emptied by BeginLoad, while a shared one keeps what it had.
    auto image = std::make_unique<DecodedImage>();
    if (!bytes || !plat::gfx::DecodeImage(bytes, size, options, image.get(), nullptr))
        return 0;
    // Forces full alpha in every pixel of every level: 0x00204060 becomes 0xFF204060.
    if (opaque) {
        for (plat::gfx::ImageLevel& level : image->levels) {
            for (uint32_t& p : level.pixels)
                p |= 0xFF000000u;
        }
    }
    const plat::gfx::ImageLevel& top = image->levels[0];
    // Either the decoder's own description is taken as it is, or one is built from the top level
    // actually decoded. The rectangle below follows that choice, so it need not match the decoded
    // size when the caller asked for another one.
    if (infoFromFile) {
        info = image->info;
    } else {
        info.width = top.width;
        info.height = top.height;
        info.depth = 1;
        info.mipLevels = image->levelCount;
        info.format = PixelFormat::kA8R8G8B8;
        info.resourceType = image->info.resourceType;
        info.fileFormat = image->info.fileFormat;
    }
    rect = {0, 0, static_cast<int>(info.width), static_cast<int>(info.height)};
    std::unique_ptr<plat::gfx::GpuTexture> old;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The old GPU texture has to go, because GetGpuTexture makes a new one only when there is
        // none; otherwise the old picture would stay. Each load leaves at most one of the GPU
        // texture, pending image and blank description set.
        old = std::move(gpu_);
        blank_.reset();
        pending_ = std::move(image);
    }
    ReleaseOnDeviceThread(std::move(old));
    return 1;
}

int32_t Texture::LoadFile(const char* file, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                          PixelFormat format, uint32_t pool, uint32_t filter, uint32_t mipFilter, uint32_t colourKey,
                          void* palette) {
    return LoadScrambledFile(file, width, height, mipLevels, usage, format, pool, filter, mipFilter, colourKey, palette,
                             0);
}

int32_t Texture::LoadScrambledFile(const char* file, uint32_t width, uint32_t height, uint32_t mipLevels,
                                   uint32_t usage, PixelFormat format, uint32_t pool, uint32_t filter,
                                   uint32_t mipFilter, uint32_t colourKey, void* palette, uint32_t key) {
    BeginLoad();
    FileBuffer buffer;
    if (!file || !buffer.Load(file))
        return 0;
    buffer.Unscramble(key);
    if (!LoadMemoryEx(buffer.data.get(), static_cast<uint32_t>(buffer.size), width, height, mipLevels, usage, format,
                      pool, filter, mipFilter, colourKey, palette))
        return 0;
    // Set only after a successful load, since LoadMemoryEx runs BeginLoad again and would clear a
    // standalone texture's name.
    name = file;
    hasName = true;
    return 1;
}

// Usage, pool, filters and palette have no effect. The format decides only whether alpha is forced
// to full; it does not change how pixels are stored.
int32_t Texture::LoadMemoryEx(const void* bytes, uint32_t size, uint32_t width, uint32_t height, uint32_t mipLevels,
                              uint32_t /*usage*/, PixelFormat format, uint32_t /*pool*/, uint32_t /*filter*/,
                              uint32_t /*mipFilter*/, uint32_t colourKey, void* /*palette*/) {
    BeginLoad();
    return LoadDecoded(bytes, size, MakeOptions(width, height, mipLevels, colourKey), true, FormatHasNoAlpha(format));
}

int32_t Texture::LoadMemory(const void* bytes, uint32_t size) {
    BeginLoad();
    return LoadDecoded(bytes, size, DecodeOptions{}, false, false);
}

int32_t Texture::CreateBlank(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             plat::gfx::TextureFormat format, uint32_t /*pool*/) {
    // Runs before the size check, so a refused size still leaves a standalone texture empty.
    BeginLoad();
    const plat::gfx::ImageLimits limits;
    if (width == 0 || height == 0 || width > limits.maxSide || height > limits.maxSide)
        return 0;
    const uint32_t full = plat::gfx::FullMipCount(width, height);
    // Zero or too many levels mean the full chain: for 256 x 64 that is 9, so 0 and 12 both give
    // 9, while 4 stays 4.
    const uint32_t count = levels == 0 || levels > full ? full : levels;
    info = {};
    info.width = width;
    info.height = height;
    info.depth = 1;
    info.mipLevels = count;
    info.format = DescribeFormat(format);
    rect = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    std::unique_ptr<plat::gfx::GpuTexture> old;
    {
        std::lock_guard<std::mutex> hold(lock_);
        old = std::move(gpu_);
        pending_.reset();
        // Only the description is stored, so this needs no device; the texture is created on first
        // use.
        blank_ = std::make_unique<Blank>(Blank{width, height, count, usage, format});
    }
    ReleaseOnDeviceThread(std::move(old));
    return 1;
}

// GetGpuTexture calls this with lock_ held and either pending_ or blank_ set. Without a device it
// returns before using them up, so a later call can try again.
bool Texture::MakeOnDevice() {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (!device)
        return false;
    MarkDeviceThread();
    if (blank_) {
        const Blank b = *blank_;
        // Used up before creation, so a failed creation is not repeated on every draw; the texture
        // stays empty until the next load.
        blank_.reset();
        gpu_ = device->CreateTexture(int(b.width), int(b.height), int(b.levels), b.format, b.usage);
        return gpu_ != nullptr;
    }
    // Moving the image out frees its pixels on return, and a failure from here on leaves nothing
    // to retry.
    std::unique_ptr<DecodedImage> image = std::move(pending_);
    const plat::gfx::ImageLevel& top = image->levels[0];
    // Six faces mean a cube map, whose single side length needs square faces.
    const bool cube = image->faceCount == 6;
    if (cube && top.width != top.height)
        return false;
    gpu_ = cube ? device->CreateCubeTexture(int(top.width), int(image->levelCount), plat::gfx::TextureFormat::kA8R8G8B8)
                : device->CreateTexture(int(top.width), int(top.height), int(image->levelCount),
                                        plat::gfx::TextureFormat::kA8R8G8B8);
    if (!gpu_)
        return false;
    for (uint32_t f = 0; f < image->faceCount; ++f) {
        for (uint32_t l = 0; l < image->levelCount; ++l) {
            const plat::gfx::ImageLevel& level = image->Level(f, l);
            if (!gpu_->Upload(int(l), int(f), level.pixels.data(), level.pixels.size() * sizeof(uint32_t))) {
                // Drops the half-filled texture, so callers get null rather than an image with
                // missing levels or faces.
                gpu_.reset();
                return false;
            }
        }
    }
    return true;
}

// Creates the GPU texture on first use, so it belongs on the device thread. The pointer stays
// owned by this object and is good only until the next load or release.
plat::gfx::GpuTexture* Texture::GetGpuTexture() {
    FlushDeferredReleases();
    std::lock_guard<std::mutex> hold(lock_);
    if (!gpu_ && (pending_ || blank_))
        MakeOnDevice();
    return gpu_.get();
}

void Texture::SetAsRenderTarget() {
    plat::gfx::GpuTexture* gpu = GetGpuTexture();
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    // A texture not made as a render target leaves the current target in place, without an error.
    if (gpu && device && gpu->IsRenderTarget())
        device->SetRenderTarget(gpu);
}

void Texture::Draw2D(float x, float y, float width, float height, float red, float green, float blue, float alpha) {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (!device)
        return;
    plat::gfx::GpuTexture* gpu = GetGpuTexture();
    // The result may be null when there is no image; stage 0 is then set to null instead of
    // keeping the previous texture.
    device->SetTexture(0, gpu);
    plat::gfx::DrawScreenQuad(*device, gpu, x, y, width, height, plat::gfx::ArgbFromFloats(red, green, blue, alpha));
}
