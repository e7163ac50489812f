// The textured quad that effects and field objects draw: four strip vertices and a picture sheet.
#pragma once

#include "client/engine/render/transform.h"

#include <cstdint>

class Texture;

struct BillboardVertex {
    float x = 0, y = 0, z = 0;
    uint32_t colour = 0; // ARGB
    float u = 0, v = 0;
};
static_assert(sizeof(BillboardVertex) == 24, "uploaded as position, colour, texture coordinate");

constexpr int kBillboardVertices = 4;

class BillboardQuad : public Transform {
public:
    // A size x size square centred on the origin, texture and colour set.
    void SetSquare(float size, uint32_t colour);
    // x from -left to right, y from -bottom to top, texture and colour set.
    void SetRect(float left, float right, float top, float bottom, uint32_t colour);

    int32_t columns = 1;
    int32_t rows = 1;
    int32_t frameCount = 0;
    float frame = 0;
    // Strip order: left-bottom, left-top, right-bottom, right-top.
    BillboardVertex vertices[kBillboardVertices];
    Texture* texture = nullptr;
};
