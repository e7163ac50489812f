// The drawing device: an OpenGL 4.5 core context shaped like the device the game draws through.
// Depth runs 0..1 and the back buffer has 24-bit depth and 8-bit stencil. All calls on the main thread.
#pragma once

#include "platform/math/types.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::window {
class Window;
}

namespace plat::gfx {

enum ClearFlags : uint32_t {
    kClearTarget = 1,
    kClearZBuffer = 2,
    kClearStencil = 4,
};

enum class PresentResult {
    kOk,
    kDeviceLost, // the device must be reset before drawing again
};

enum class TransformType {
    kWorld,
    kView,
    kProjection,
};

class Device {
public:
    // Creates the context on the window; null when OpenGL 4.5 is not available.
    static std::unique_ptr<Device> Create(window::Window& window, bool fullScreen);
    ~Device();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool BeginScene();
    void EndScene();
    void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    // Shows the back buffer in the device's window, or in another window of the same size.
    PresentResult Present(window::Window* target = nullptr);

    void SetTransform(TransformType type, const math::Matrix& m);
    const math::Matrix& GetTransform(TransformType type) const;

    int BackBufferWidth() const;
    int BackBufferHeight() const;
    // Back buffer as top-down rows of 0xAARRGGBB.
    std::vector<uint32_t> ReadBackBuffer() const;

private:
    Device() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// 2D sprite batch; Begin with alpha blending, draws in call order, restores state at End.
class Sprite {
public:
    enum BeginFlags : uint32_t { kAlphaBlend = 1 };
    explicit Sprite(Device& device) : device_(device) {}
    bool Begin(uint32_t flags);
    void End();
    void SetTransform(const math::Matrix& m) { transform_ = m; }
    const math::Matrix& GetTransform() const { return transform_; }

private:
    [[maybe_unused]] Device& device_;
    math::Matrix transform_;
    bool begun_ = false;
};

} // namespace plat::gfx
