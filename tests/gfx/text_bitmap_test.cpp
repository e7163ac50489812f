// Text rendered on the CPU: ink where the glyphs are, a width that grows with the text, heavier strokes when
// thickened, Japanese glyphs from the installed face, and nothing drawn for an empty text.
#include "platform/gfx/text_bitmap.h"

#include <gtest/gtest.h>

namespace {

int Ink(const plat::gfx::TextBitmap& bm) {
    int n = 0;
    for (uint8_t c : bm.coverage)
        n += c > 128;
    return n;
}

TEST(TextBitmap, GlyphsLandOnOneBaselineAndThickeningAddsInk) {
    plat::gfx::TextBitmapStyle style;
    style.pixelSize = 32;
    plat::gfx::TextBitmap one, three, bold, japanese, empty;
    ASSERT_TRUE(plat::gfx::RenderTextBitmap("H", style, &one));
    ASSERT_TRUE(plat::gfx::RenderTextBitmap("HHH", style, &three));
    ASSERT_TRUE(plat::gfx::RenderTextBitmap("任務", style, &japanese));
    ASSERT_TRUE(plat::gfx::RenderTextBitmap("", style, &empty));
    style.embolden = 2;
    ASSERT_TRUE(plat::gfx::RenderTextBitmap("H", style, &bold));

    EXPECT_EQ(one.coverage.size(), size_t(one.width) * size_t(one.height));
    EXPECT_GT(one.baseline, 20);
    EXPECT_LT(one.baseline, one.height);
    // The capital stands on the baseline: ink in the row above it, none in the rows below it.
    int above = 0, below = 0;
    for (int x = 0; x < one.width; ++x) {
        above += one.At(x, one.baseline - 2) > 128;
        below += one.At(x, one.baseline + 2) > 128;
    }
    EXPECT_GT(above, 0);
    EXPECT_EQ(below, 0);
    EXPECT_GT(three.width, one.width * 2);
    EXPECT_NEAR(Ink(three), 3 * Ink(one), Ink(one) / 4);
    EXPECT_GT(Ink(bold), Ink(one) * 5 / 4);
    EXPECT_GT(Ink(japanese), Ink(one));
    EXPECT_EQ(Ink(empty), 0);
}

} // namespace
