// Billboard quad vertices.
#include "client/engine/render/billboard_quad.h"

#include <gtest/gtest.h>

namespace {

// Checks the four vertices of a billboard quad, from the empty start through both ways of sizing
// it. Each test lists the corners it wants in vertex order, and one helper compares them exactly,
// together with z = 0 and one colour for the whole quad.
struct Corner {
    float x, y, u, v;
};

void ExpectQuad(const BillboardQuad& q, const Corner (&want)[4], uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q.vertices[i].x, want[i].x);
        EXPECT_EQ(q.vertices[i].y, want[i].y);
        EXPECT_EQ(q.vertices[i].z, 0.0f);
        EXPECT_EQ(q.vertices[i].u, want[i].u);
        EXPECT_EQ(q.vertices[i].v, want[i].v);
        EXPECT_EQ(q.vertices[i].colour, colour);
    }
}

} // namespace

TEST(BillboardQuad, StartsEmptyWithOneCellSheet) {
    const BillboardQuad q;
    EXPECT_EQ(q.columns, 1);
    EXPECT_EQ(q.rows, 1);
    EXPECT_EQ(q.frameCount, 0);
    EXPECT_EQ(q.frame, 0.0f);
    EXPECT_EQ(q.texture, nullptr);
    ExpectQuad(q, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0);
}

TEST(BillboardQuad, SetSquareCentresCornersInStripOrder) {
    BillboardQuad q;
    q.SetSquare(2, 0x80FF0000u);
    // A side of 2 gives corners at -1 and 1. The order is bottom left, top left, bottom right, top
    // right, with v = 0 at the top.
    ExpectQuad(q, {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}}, 0x80FF0000u);
}

TEST(BillboardQuad, SetRectSpansLeftRightTopBottom) {
    BillboardQuad q;
    q.SetRect(1, 2, 3, 4, 0xFFFFFFFFu);
    // Left and bottom are distances from the origin and get negated: x runs from -1 to 2 and y
    // from -4 to 3.
    ExpectQuad(q, {{-1, -4, 0, 1}, {-1, 3, 0, 0}, {2, -4, 1, 1}, {2, 3, 1, 0}}, 0xFFFFFFFFu);
}
