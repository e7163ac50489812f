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
enum BillboardCorner : int { kCornerLeftBottom = 0, kCornerLeftTop = 1, kCornerRightBottom = 2, kCornerRightTop = 3 };

class BillboardQuad : public Transform {
public:
    // A size x size square centred on the origin, texture and colour set.
    void SetSquare(float size, uint32_t colour);
    // x from -left to right, y from -bottom to top, texture and colour set.
    void SetRect(float left, float right, float top, float bottom, uint32_t colour);
    // Positions only: a size x size square centred on the origin; colours and texture coordinates stay.
    void SetSize(float size);
    // Positions only: x from -left to right, y from -bottom to top.
    void SetExtents(float left, float right, float top, float bottom);
    // Left and right edges move apart by the amount each (together when negative); an edge never crosses the
    // centre line.
    void GrowX(float amount);
    // The same for the bottom and top edges.
    void GrowY(float amount);
    // The alpha byte of every corner = the value's low 8 bits.
    void SetAlpha(int32_t value);
    // Alpha byte of the first corner: the quad's alpha.
    int32_t Alpha() const { return int32_t(vertices[0].colour >> 24); }
    // Cell n of the columns x rows sheet (n clamped to the frame count) into the texture coordinates.
    void SetFrame(int32_t n);
    // The strip with the texture in stage 0; the caller set the world transform and the blending.
    void Draw();

    float Width() const { return vertices[kCornerRightBottom].x - vertices[kCornerLeftBottom].x; }

    int32_t columns = 1;
    int32_t rows = 1;
    int32_t frameCount = 0;
    float frame = 0;
    // Strip order: left-bottom, left-top, right-bottom, right-top.
    BillboardVertex vertices[kBillboardVertices];
    Texture* texture = nullptr;
};
