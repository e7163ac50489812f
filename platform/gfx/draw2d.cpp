// Screen-space quads for pictures and rectangles.
#include "platform/gfx/draw2d.h"

namespace plat::gfx {

// Draws a one-coloured, optionally textured rectangle as a two-triangle strip, its corners running
// top left, top right, bottom left, bottom right. The vertex layout is set before the draw that
// reads them.
void DrawScreenQuad(Device& device, GpuTexture* texture, float x, float y, float width, float height, uint32_t argb) {
    const ScreenVertex v[4] = {
        {x, y, 0, 1, argb, 0, 0},
        {x + width, y, 0, 1, argb, 1, 0},
        {x, y + height, 0, 1, argb, 0, 1},
        {x + width, y + height, 0, 1, argb, 1, 1},
    };
    if (texture)
        device.SetTexture(0, texture);
    device.SetFvf(kScreenVertexFvf);
    device.DrawUp(PrimitiveType::kTriangleStrip, 2, v, sizeof(ScreenVertex));
}

} // namespace plat::gfx
