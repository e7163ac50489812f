// Quad set-up for billboards.
#include "client/engine/render/billboard_quad.h"

void BillboardQuad::SetSquare(float size, uint32_t colour) {
    const float s = size / 2;
    SetRect(s, s, s, s, colour);
}

void BillboardQuad::SetRect(float left, float right, float top, float bottom, uint32_t colour) {
    const BillboardVertex quad[kBillboardVertices] = {
        {-left, -bottom, 0, colour, 0, 1},
        {-left, top, 0, colour, 0, 0},
        {right, -bottom, 0, colour, 1, 1},
        {right, top, 0, colour, 1, 0},
    };
    for (int i = 0; i < kBillboardVertices; ++i)
        vertices[i] = quad[i];
}
