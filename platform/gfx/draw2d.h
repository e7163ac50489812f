// Screen-space quads in pre-transformed pixel coordinates, the way pictures and rectangles are put on the screen.
#pragma once

#include "platform/gfx/device.h"

#include <cstdint>

namespace plat::gfx {

// The vertex of 2D drawing: pixel x, y, depth z, reciprocal w, ARGB colour, u, v (28 bytes).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "pre-transformed vertex layout");

constexpr uint32_t kScreenVertexFvf = kFvfXyzrhw | kFvfDiffuse | kFvfTex1;

// A quad from (x, y) to (x + width, y + height) with texture coordinates 0..1, the texture on stage 0
// (null leaves stage 0 as it is); render states are not changed.
void DrawScreenQuad(Device& device, GpuTexture* texture, float x, float y, float width, float height, uint32_t argb);

} // namespace plat::gfx
