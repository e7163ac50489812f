// Quad set-up, growth, sheet frames and drawing of billboards.
#include "client/engine/render/billboard_quad.h"

#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"

#include <algorithm>

// Keeps the corners of a flat quad and draws them as a two-triangle strip. SetSquare and SetRect
// write whole vertices, while the other setters change only positions, alpha or texture
// coordinates of a quad already set up. SetFrame has to follow SetRect, which puts the full
// picture back.
void BillboardQuad::SetSquare(float size, uint32_t colour) {
    const float s = size / 2;
    SetRect(s, s, s, s, colour);
}

void BillboardQuad::SetRect(float left, float right, float top, float bottom, uint32_t colour) {
    // v runs downward, so the top corners get 0 and the bottom corners 1.
    const BillboardVertex quad[kBillboardVertices] = {
        {-left, -bottom, 0, colour, 0, 1},
        {-left, top, 0, colour, 0, 0},
        {right, -bottom, 0, colour, 1, 1},
        {right, top, 0, colour, 1, 0},
    };
    for (int i = 0; i < kBillboardVertices; ++i)
        vertices[i] = quad[i];
}

void BillboardQuad::SetSize(float size) {
    const float s = size / 2;
    SetExtents(s, s, s, s);
}

void BillboardQuad::SetExtents(float left, float right, float top, float bottom) {
    const float corners[kBillboardVertices][2] = {{-left, -bottom}, {-left, top}, {right, -bottom}, {right, top}};
    for (int i = 0; i < kBillboardVertices; ++i) {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
        vertices[i].z = 0;
    }
}

void BillboardQuad::GrowX(float amount) {
    for (int i : {kCornerLeftBottom, kCornerLeftTop}) {
        vertices[i].x -= amount;
        // With edges at -3 and 3, an amount of -5 would swap them to 2 and -2; both stop at 0,
        // giving width 0 instead of a mirrored quad.
        if (vertices[i].x > 0)
            vertices[i].x = 0;
    }
    for (int i : {kCornerRightBottom, kCornerRightTop}) {
        vertices[i].x += amount;
        if (vertices[i].x < 0)
            vertices[i].x = 0;
    }
}

void BillboardQuad::GrowY(float amount) {
    for (int i : {kCornerLeftBottom, kCornerRightBottom}) {
        vertices[i].y -= amount;
        if (vertices[i].y > 0)
            vertices[i].y = 0;
    }
    for (int i : {kCornerLeftTop, kCornerRightTop}) {
        vertices[i].y += amount;
        if (vertices[i].y < 0)
            vertices[i].y = 0;
    }
}

void BillboardQuad::SetAlpha(int32_t value) {
    // The mask wraps instead of saturating: 256 gives alpha 0 and -1 gives 255.
    const uint32_t alpha = (uint32_t(value) & 0xFFu) << 24;
    for (BillboardVertex& v : vertices)
        v.colour = (v.colour & 0x00FFFFFFu) | alpha;
}

void BillboardQuad::SetFrame(int32_t n) {
    // The lower bound comes last, so a frameCount of 0, whose upper bound is -1, still gives cell
    // 0.
    n = std::max(std::min(n, frameCount - 1), 0);
    const int32_t c = std::max(columns, 1), r = std::max(rows, 1);
    // Cells count along the rows: in a 4 x 2 sheet cell 5 is column 1, row 1, so u runs 0.25 to
    // 0.5 and v 0.5 to 1.
    const float left = float(n % c) / float(c), right = float(n % c + 1) / float(c);
    const float top = float(n / c) / float(r), bottom = float(n / c + 1) / float(r);
    const float uv[kBillboardVertices][2] = {{left, bottom}, {left, top}, {right, bottom}, {right, top}};
    for (int i = 0; i < kBillboardVertices; ++i) {
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
    }
    frame = float(n);
}

void BillboardQuad::Draw() {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (!device)
        return;
    device->SetFvf(plat::gfx::kFvfXyz | plat::gfx::kFvfDiffuse | plat::gfx::kFvfTex1);
    device->SetTexture(0, texture ? texture->GetGpuTexture() : nullptr);
    device->DrawUp(plat::gfx::PrimitiveType::kTriangleStrip, 2, vertices, sizeof(BillboardVertex));
}
