// Billboard quad vertices.
#include "client/engine/render/billboard_quad.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Checks the corner positions, texture coordinates, colour and sheet cell of a four-vertex quad.
// Each test calls the setters, then mostly hands the quad to ExpectQuad with one row per vertex,
// in the order bottom left, top left, bottom right, top right. Positive y is up, while v is 0 at
// the top edge and 1 at the bottom, so a low corner pairs a negative y with the larger v.
struct Corner {
    float x, y, u, v;
};

// Floats are compared exactly. This works because the expected values are whole numbers, halves
// and eighths, which binary floats hold without rounding.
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
    ExpectQuad(q, {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}}, 0x80FF0000u);
}

TEST(BillboardQuad, SetRectSpansLeftRightTopBottom) {
    BillboardQuad q;
    // The arguments are distances from the origin, not coordinates: left 1 becomes x -1 and bottom
    // 4 becomes y -4.
    q.SetRect(1, 2, 3, 4, 0xFFFFFFFFu);
    ExpectQuad(q, {{-1, -4, 0, 1}, {-1, 3, 0, 0}, {2, -4, 1, 1}, {2, 3, 1, 0}}, 0xFFFFFFFFu);
}

TEST(BillboardQuad, SetSizeAndSetExtentsMovePositionsOnly) {
    BillboardQuad q;
    q.SetSquare(2, 0x80FF0000u);
    q.SetFrame(0); // coordinates of a 1 x 1 sheet, to show they stay
    q.SetSize(4);
    ExpectQuad(q, {{-2, -2, 0, 1}, {-2, 2, 0, 0}, {2, -2, 1, 1}, {2, 2, 1, 0}}, 0x80FF0000u);
    q.SetExtents(1, 2, 3, 4);
    ExpectQuad(q, {{-1, -4, 0, 1}, {-1, 3, 0, 0}, {2, -4, 1, 1}, {2, 3, 1, 0}}, 0x80FF0000u);
}

// Growth moves each edge outward by the amount; shrinking stops every edge at its centre line, exactly at the
// amount that reaches it and one past it.
TEST(BillboardQuad, GrowMovesEdgesApartAndClampsThemAtTheCentreLines) {
    struct Case {
        float amount;
        Corner want[4]; // after GrowX and GrowY of a quad from x -1 to 2, y -3 to 4
    };
    const Case cases[] = {
        {0.5f, {{-1.5f, -3.5f, 0, 1}, {-1.5f, 4.5f, 0, 0}, {2.5f, -3.5f, 1, 1}, {2.5f, 4.5f, 1, 0}}},
        {-1, {{0, -2, 0, 1}, {0, 3, 0, 0}, {1, -2, 1, 1}, {1, 3, 1, 0}}},
        {-1.5f, {{0, -1.5f, 0, 1}, {0, 2.5f, 0, 0}, {0.5f, -1.5f, 1, 1}, {0.5f, 2.5f, 1, 0}}},
        {-2, {{0, -1, 0, 1}, {0, 2, 0, 0}, {0, -1, 1, 1}, {0, 2, 1, 0}}},
        {-2.5f, {{0, -0.5f, 0, 1}, {0, 1.5f, 0, 0}, {0, -0.5f, 1, 1}, {0, 1.5f, 1, 0}}},
        {-3, {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 0}}},
        {-4, {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}}},
        {-5, {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        BillboardQuad q;
        // Four different extents make each edge reach its centre line at its own amount: left at
        // -1, right at -2, bottom at -3, top at -4. At -2 the quad has no width but still spans y
        // -1 to 2.
        q.SetRect(1, 2, 4, 3, 0xFFFFFFFFu);
        q.GrowX(c.amount);
        q.GrowY(c.amount);
        ExpectQuad(q, c.want, 0xFFFFFFFFu);
    }
}

TEST(BillboardQuad, SetAlphaKeepsTheLowByteOnEveryCornerAndLeavesTheColour) {
    BillboardQuad q;
    q.SetSquare(1, 0x80123456u);
    // Only value & 0xFF counts: 271 is 256 + 15 and gives 15, and -1 has every bit set and gives
    // 255.
    for (const auto& [value, alpha] : {std::pair{0, 0u}, {255, 255u}, {256, 0u}, {271, 15u}, {-1, 255u}}) {
        q.SetAlpha(value);
        for (const BillboardVertex& v : q.vertices)
            EXPECT_EQ(v.colour, alpha << 24 | 0x123456u) << value;
        // The byte must come back unsigned: 255 reads as 255, not -1.
        EXPECT_EQ(q.Alpha(), int32_t(alpha));
    }
}

// Cells of an 8 x 8 sheet: row-major from the top left, n clamped to the last frame.
TEST(BillboardQuad, SetFramePicksTheSheetCellAndClampsToTheLastFrame) {
    struct Case {
        int32_t n, shown;
        float left, right, top, bottom;
    };
    const Case cases[] = {
        {0, 0, 0, 0.125f, 0, 0.125f},         {7, 7, 0.875f, 1, 0, 0.125f},   {8, 8, 0, 0.125f, 0.125f, 0.25f},
        {27, 27, 0.375f, 0.5f, 0.375f, 0.5f}, {63, 63, 0.875f, 1, 0.875f, 1}, {64, 63, 0.875f, 1, 0.875f, 1},
        {500, 63, 0.875f, 1, 0.875f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        BillboardQuad q;
        q.SetSquare(2, 0xFFFFFFFFu);
        // The sheet has to be described before SetFrame, which works out the coordinates during
        // the call. Frame 27 is 3 * 8 + 3, so row 3 and column 3, and both u and v run from 3/8 to
        // 4/8.
        q.columns = 8;
        q.rows = 8;
        q.frameCount = 64;
        q.SetFrame(c.n);
        EXPECT_EQ(q.frame, float(c.shown));
        ExpectQuad(
            q, {{-1, -1, c.left, c.bottom}, {-1, 1, c.left, c.top}, {1, -1, c.right, c.bottom}, {1, 1, c.right, c.top}},
            0xFFFFFFFFu);
    }
    // A sheet that is not square: 4 columns of 2 rows.
    BillboardQuad q;
    q.columns = 4;
    q.rows = 2;
    q.frameCount = 8;
    // 6 / 4 gives row 1 and 6 % 4 gives column 2, so u runs from 2/4 to 3/4 and v from 1/2 to 1.
    // Swapping columns and rows would go unnoticed on the square sheet but fails here.
    q.SetFrame(6);
    EXPECT_EQ(q.vertices[0].u, 0.5f);
    EXPECT_EQ(q.vertices[3].u, 0.75f);
    EXPECT_EQ(q.vertices[1].v, 0.5f);
    EXPECT_EQ(q.vertices[0].v, 1.0f);
}
