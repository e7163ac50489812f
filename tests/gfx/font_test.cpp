// Fonts: the face mapping, Japanese text that covers pixels at several heights, measuring, alignment,
// word breaking and clipping, checked on a render target.
#include "gfx_fixture.h"

#include "platform/gfx/font.h"
#include "platform/os/text.h"

#include <vector>

namespace {

using namespace plat::gfx;
using gfxtest::DeviceTest;
using plat::os::Utf8ToCp932;

constexpr int kTargetW = 512, kTargetH = 160;

// The box is inclusive on all sides and starts inside out, so the first pixel found sets all four
// edges. With no ink, count is 0 and right and bottom stay -1.
struct Ink {
    int count = 0, left = kTargetW, right = -1, top = kTargetH, bottom = -1;
};

class FontTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        target = device->CreateTexture(kTargetW, kTargetH, 1, TextureFormat::kA8R8G8B8, kUsageRenderTarget);
        ASSERT_TRUE(target);
        device->SetRenderTarget(target.get());
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        sprite = std::make_unique<Sprite>(*device);
    }
    // The target member is destroyed after TearDown, so the shared device is first pointed back at
    // its own buffer.
    void TearDown() override { device->SetRenderTarget(device->BackBuffer()); }
    std::unique_ptr<Font> Make(const char* faceUtf8, int height) {
        return Font::Create(*device, FontDesc{Utf8ToCp932(faceUtf8), height});
    }
    // Text is drawn white on black, so the blue channel alone shows coverage. The threshold 0x40
    // leaves out faint edge pixels, which would otherwise widen the box.
    Ink Read() {
        std::vector<uint32_t> px(static_cast<size_t>(kTargetW) * kTargetH);
        EXPECT_TRUE(target->Read(px.data()));
        Ink ink;
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x)
                if ((px[static_cast<size_t>(y) * kTargetW + x] & 0xFF) > 0x40) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        return ink;
    }
    // The rectangle is a copy, so anything DrawText writes into it does not reach the caller. The
    // returned height is what the tests compare with the line height.
    int Draw(Font& f, const std::string& text, Rect r, uint32_t format) {
        EXPECT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
        const int h = f.DrawText(sprite.get(), text.c_str(), -1, &r, format, 0xFFFFFFFF);
        sprite->End();
        return h;
    }

    std::unique_ptr<GpuTexture> target;
    std::unique_ptr<Sprite> sprite;
};

TEST(FontFaceTest, WindowsFacesMapToIpaFonts) {
    // The first two names differ only in the width of the space after ＭＳ and must give the same
    // file. The third lacks the Ｐ and must give a different one.
    const std::string proportional = FontFileForFace(Utf8ToCp932("ＭＳ Ｐゴシック"));
    const std::string fullWidthSpace = FontFileForFace(Utf8ToCp932("ＭＳ　Ｐゴシック"));
    const std::string fixed = FontFileForFace(Utf8ToCp932("ＭＳ ゴシック"));
    EXPECT_NE(proportional.find("ipagp"), std::string::npos) << proportional;
    EXPECT_EQ(fullWidthSpace, proportional);
    EXPECT_FALSE(fixed.empty());
    EXPECT_NE(fixed, proportional);
}

TEST_F(FontTest, JapaneseTextCoversPixelsAndMeasuresWiderThanAsciiTwin) {
    const std::string japanese = Utf8ToCp932("日本語の文字");
    const std::string ascii = "abcdef";
    for (int height : {12, 24, 64}) {
        device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
        auto font = Make("ＭＳ Ｐゴシック", height);
        ASSERT_TRUE(font);
        EXPECT_EQ(Draw(*font, japanese, Rect{4, 4, kTargetW, kTargetH}, kTextLeft), height);
        const Ink ink = Read();
        EXPECT_GT(ink.count, height) << "height " << height;
        EXPECT_LE(ink.bottom - ink.top + 1, height) << "height " << height;
        EXPECT_GE(ink.bottom - ink.top + 1, height / 2) << "height " << height;
        EXPECT_GE(ink.top, 4);
        int jw = 0, jh = 0, aw = 0, ah = 0;
        font->Measure(japanese.c_str(), -1, &jw, &jh);
        font->Measure(ascii.c_str(), -1, &aw, &ah);
        EXPECT_GT(jw, aw) << "height " << height;
        EXPECT_EQ(jh, height);
        // The measured width includes the blank space around glyphs, so ink may differ by a margin
        // that grows with the size: 5 pixels at height 12, 18 at height 64.
        EXPECT_NEAR(ink.right + 1 - ink.left, jw, height / 4 + 2);
    }
}

TEST_F(FontTest, MeasureCountsOnlyTheFirstBytes) {
    auto font = Make("ＭＳ Ｐゴシック", 24);
    ASSERT_TRUE(font);
    const std::string text = Utf8ToCp932("あいう");
    // The width starts at -1, so the later check for 0 proves that an empty range really writes
    // its result.
    int w0 = -1, w1 = 0, w2 = 0, w3 = 0, h = 0;
    font->Measure(text.c_str(), 0, &w0, &h);
    // Lengths count bytes, and each of these characters takes two in code page 932. So 2 and 4
    // measure one and two characters, and 99, past the six bytes present, stops at the end of the
    // string.
    font->Measure(text.c_str(), 2, &w1, &h);
    font->Measure(text.c_str(), 4, &w2, &h);
    font->Measure(text.c_str(), 99, &w3, &h);
    EXPECT_EQ(w0, 0);
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1);
    EXPECT_GT(w3, w2);
    int twoLines = 0;
    font->Measure("ab\ncd", -1, nullptr, &twoLines);
    // Two lines of 24 make 48, and the width pointer may be null.
    EXPECT_EQ(twoLines, 48);
}

TEST_F(FontTest, CentredAndRightAlignedText) {
    auto font = Make("ＭＳ Ｐゴシック", 24);
    ASSERT_TRUE(font);
    int w = 0;
    font->Measure("Centre", -1, &w, nullptr);
    Draw(*font, "Centre", Rect{0, 0, 400, 100}, kTextCenter | kTextVCenter);
    Ink ink = Read();
    EXPECT_NEAR((ink.left + ink.right) / 2, 200, 4);
    // The vertical tolerance is larger because the line box is centred, and the ink does not fill
    // it evenly.
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 50, 6);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Draw(*font, "Right", Rect{0, 0, 300, 100}, kTextRight);
    ink = Read();
    // The right edge of the rectangle is exclusive, so the last column available is 299.
    EXPECT_NEAR(ink.right, 299, 3);
}

TEST_F(FontTest, WordBreakWrapsAndClipKeepsInkInsideRectangle) {
    auto font = Make("ＭＳ Ｐゴシック", 12);
    ASSERT_TRUE(font);
    const std::string words = "one two three four five six seven";
    EXPECT_GT(Draw(*font, words, Rect{0, 0, 60, 160}, kTextWordBreak), 12);
    Ink ink = Read();
    EXPECT_LT(ink.right, 60);
    // The bottom starts at 0, so the height found afterwards comes from the calculation. Nothing
    // is drawn, which is why no sprite is needed, and 36 stands for at least three lines of 12.
    Rect calc{0, 0, 60, 0};
    font->DrawText(nullptr, words.c_str(), -1, &calc, kTextWordBreak | kTextCalcRect, 0xFFFFFFFF);
    EXPECT_GE(calc.bottom, 36);
    EXPECT_LE(calc.right, 60);

    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    // The rectangle is 6 rows high for a 12-pixel font and too narrow for the text, so clipping is
    // needed both below and on the right.
    Draw(*font, Utf8ToCp932("切り取られる長い文字列です"), Rect{10, 10, 50, 16}, kTextLeft);
    ink = Read();
    EXPECT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, 50);
    EXPECT_LT(ink.bottom, 16);
}

TEST_F(FontTest, TextColourComesFromTheCall) {
    auto font = Make("ＭＳ ゴシック", 24);
    ASSERT_TRUE(font);
    EXPECT_TRUE(sprite->Begin(Sprite::kAlphaBlend));
    Rect r{0, 0, kTargetW, kTargetH};
    font->DrawText(sprite.get(), "IIII", -1, &r, kTextLeft, 0xFFFF0000);
    sprite->End();
    std::vector<uint32_t> px(static_cast<size_t>(kTargetW) * kTargetH);
    ASSERT_TRUE(target->Read(px.data()));
    int red = 0, other = 0;
    // Blending red over black gives darker reds at glyph edges but never green or blue, so a pixel
    // with either of those means the colour was not taken from the call.
    for (uint32_t p : px) {
        if ((p & 0xFFFFFF) == 0)
            continue;
        ((p & 0x00FFFF) == 0 ? red : other)++;
    }
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
}

} // namespace
