// 2D sprite batch: Begin with alpha blending, textured quads placed by the sprite transform, drawn in call order
// (a state change between two draws flushes the batch first), every changed state restored at End.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>
#include <vector>

namespace plat::gfx {

class Device;
class GpuTexture;

class Sprite final : public PendingBatch {
public:
    enum BeginFlags : uint32_t { kAlphaBlend = 1 };

    explicit Sprite(Device& device) : device_(device) {}
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // False when already begun or the device cannot draw.
    bool Begin(uint32_t flags);
    void End();
    bool IsBegun() const { return begun_; }
    void SetTransform(const math::Matrix& m) { transform_ = m; }
    const math::Matrix& GetTransform() const { return transform_; }

    // The source rectangle of the texture (whole texture when null) with its centre point at the position,
    // both in pixels before the sprite transform; the colour multiplies the texels.
    void Draw(GpuTexture* texture, const Rect* source, const math::Vec3* centre, const math::Vec3* position,
              uint32_t argb);
    // One quad in pre-transform pixels with its texture coordinates (text glyphs).
    void AddQuad(GpuTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 uint32_t argb);
    void Flush() override;

    Device& GetDevice() { return device_; }

private:
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 28, "pre-transformed vertex with colour and one texture coordinate");

    Device& device_;
    math::Matrix transform_;
    bool begun_ = false;
    StateBlock saved_{};
    GpuTexture* batchTexture_ = nullptr;
    std::vector<Vertex> vertices_;
};

} // namespace plat::gfx
