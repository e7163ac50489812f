// Pictures for a person to look at: every generated picture on one sheet (battle_art.png), the cockpit display
// put together from its pictures at the places the HUD draws them (hud_1024x768.png and the same screen scaled
// to 800 x 600), and the full-screen pictures at 800 x 600 (screens_800x600.png).
#include "art_files.h"
#include "art_support.h"

#include "platform/gfx/text_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace battleart_test {

namespace {

// Returns an empty Picture of width 0 when decoding fails and drops the error text. Callers notice
// through the width: the tests assert on it, and Sprite draws nothing for such a source.
Picture Load(const ArtFile& f) {
    plat::gfx::DecodedImage image;
    std::string error;
    const bool opaque = f.format == plat::gfx::PixelFormat::kX8R8G8B8;
    if (!DecodeGameFile(std::string("Texture/") + f.name, true, f.colourKey, opaque, &image, &error))
        return {};
    return FromLevel(image.levels[0]);
}

// Source-over with straight alpha, rounded per channel. The result is always opaque and dst's own
// alpha is ignored. A channel of 255 at alpha 128 over 0 gives 128.
uint32_t Blend(uint32_t dst, uint32_t src, float extraAlpha = 1) {
    const float a = float(Alpha(src)) / 255.0f * extraAlpha;
    auto ch = [&](int s, int d) { return uint32_t(std::lround(float(s) * a + float(d) * (1 - a))); };
    return 0xFF000000u | ch(Red(src), Red(dst)) << 16 | ch(Green(src), Green(dst)) << 8 | ch(Blue(src), Blue(dst));
}

// Multiplies channel by channel and rounds down, so 200 by 200 gives 156 and a white colour
// changes nothing. A tint such as 0xC8FFFFFF therefore only lowers the alpha, to 200/255 of the
// texel's.
uint32_t Modulate(uint32_t texel, uint32_t colour) {
    auto m = [](int a, int b) { return uint32_t(a * b / 255); };
    return m(Alpha(texel), Alpha(colour)) << 24 | m(Red(texel), Red(colour)) << 16 |
           m(Green(texel), Green(colour)) << 8 | m(Blue(texel), Blue(colour));
}

// A sprite draw: the source rectangle scaled onto the screen, point sampled, tinted, source-over.
void Sprite(Picture& dst, const Picture& src, int sx, int sy, int sw, int sh, float x, float y, float scaleX,
            float scaleY, uint32_t colour = 0xFFFFFFFFu, bool additive = false) {
    if (src.width == 0 || sw <= 0 || sh <= 0)
        return;
    // The target box is widened to whole pixels with floor and ceil, as x, y and the scales may be
    // fractions. The loops clip it to dst, so a sprite may lie partly or wholly off the screen.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const int x1 = int(std::ceil(x + float(sw) * scaleX)), y1 = int(std::ceil(y + float(sh) * scaleY));
    for (int py = std::max(0, y0); py < std::min(dst.height, y1); ++py)
        for (int px = std::max(0, x0); px < std::min(dst.width, x1); ++px) {
            // Maps the pixel's centre back into the source. At scale 3 with x = 416, pixels 416 to
            // 418 give offsets 0.17, 0.5 and 0.83 and read texel 0, and pixel 419 gives 1.17 and
            // reads texel 1.
            const int tx = sx + int((float(px) + 0.5f - x) / scaleX), ty = sy + int((float(py) + 0.5f - y) / scaleY);
            // Drops pixels that the widened box added. A one-texel bar stretched to 12.5 from x =
            // 32 has pixel 44 in its box, but that centre maps to exactly 1, so 12 pixels are
            // drawn. It also guards against a source rectangle larger than the picture.
            if (tx < sx || ty < sy || tx >= sx + sw || ty >= sy + sh || tx >= src.width || ty >= src.height)
                continue;
            const uint32_t t = Modulate(src.At(tx, ty), colour);
            uint32_t& d = dst.argb[size_t(py) * size_t(dst.width) + size_t(px)];
            if (additive) {
                const float a = float(Alpha(t)) / 255.0f;
                // The cap at 255 keeps a bright sum such as 200 + 100 from carrying into the
                // neighbouring channel when it is shifted into place.
                auto add = [&](int s, int dd) { return uint32_t(std::min(255, dd + int(float(s) * a))); };
                d = 0xFF000000u | add(Red(t), Red(d)) << 16 | add(Green(t), Green(d)) << 8 | add(Blue(t), Blue(d));
            } else {
                d = Blend(d, t);
            }
        }
}

void Whole(Picture& dst, const Picture& src, float x, float y, float scale = 1, uint32_t colour = 0xFFFFFFFFu) {
    Sprite(dst, src, 0, 0, src.width, src.height, x, y, scale, scale, colour);
}

// Uses each value of the text bitmap as the alpha of the colour's low 24 bits, so the alpha byte
// of colour has no effect. If the text can't be rendered, the label is left out and no test fails.
void Label(Picture& dst, const std::string& text, int x, int y, uint32_t colour = 0xFFFFFFFFu, int size = 14) {
    plat::gfx::TextBitmapStyle style;
    style.pixelSize = size;
    plat::gfx::TextBitmap bm;
    if (!plat::gfx::RenderTextBitmap(text, style, &bm))
        return;
    for (int ty = 0; ty < bm.height; ++ty)
        for (int tx = 0; tx < bm.width; ++tx) {
            const int px = x + tx, py = y + ty;
            if (px >= 0 && py >= 0 && px < dst.width && py < dst.height && bm.At(tx, ty))
                dst.argb[size_t(py) * size_t(dst.width) + size_t(px)] =
                    Blend(dst.At(px, py), (uint32_t(bm.At(tx, ty)) << 24) | (colour & 0xFFFFFF));
        }
}

// Bilinear scaling, with alpha interpolated like the other channels. src must have at least one
// pixel, or the upper bounds of the clamps below would be negative.
Picture Resized(const Picture& src, int w, int h) {
    Picture out{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The half-pixel shifts line up the centres of both grids. From 1024 to 800, x = 0
            // reads at 0.14 and x = 799 at 1022.86. When enlarging, the ends would fall outside
            // the source, and the clamp holds them on the edge texels.
            const float fx = std::clamp((x + 0.5f) * float(src.width) / float(w) - 0.5f, 0.0f, float(src.width - 1));
            const float fy = std::clamp((y + 0.5f) * float(src.height) / float(h) - 0.5f, 0.0f, float(src.height - 1));
            const int ix = int(fx), iy = int(fy), jx = std::min(ix + 1, src.width - 1),
                      jy = std::min(iy + 1, src.height - 1);
            const float tx = fx - float(ix), ty = fy - float(iy);
            uint32_t result = 0;
            // Handles the four bytes of the pixel alike. A weighted mean of bytes can't exceed
            // 255, so the rounded value stays within its own byte.
            for (int shift = 0; shift < 32; shift += 8) {
                auto ch = [&](int px, int py) { return float((src.At(px, py) >> shift) & 0xFF); };
                const float v = (ch(ix, iy) * (1 - tx) + ch(jx, iy) * tx) * (1 - ty) +
                                (ch(ix, jy) * (1 - tx) + ch(jx, jy) * tx) * ty;
                result |= uint32_t(std::lround(v)) << shift;
            }
            out.argb[size_t(y) * size_t(w) + size_t(x)] = result;
        }
    return out;
}

TEST(BattleArtPictures, ContactSheetOfEveryPicture) {
    constexpr int kSheetWidth = 2048, kCell = 240, kLabel = 18, kGap = 10;
    struct Placed {
        Picture picture;
        const ArtFile* file;
        int w, h, x, y;
    };
    // Layout comes first and drawing second, because the sheet's height is known only after the
    // last row is filled.
    std::vector<Placed> placed;
    // x and y are the next free corner, and shelf is the height of the tallest picture in the
    // current row.
    int x = kGap, y = kGap, shelf = 0;
    for (const ArtFile& f : kArtFiles) {
        Picture p = Load(f);
        ASSERT_GT(p.width, 0) << f.name;
        // Each one unscrambled beside the sheet too, at its own size over a dark checkerboard.
        Picture shown = p;
        for (int py = 0; py < shown.height; ++py)
            for (int px = 0; px < shown.width; ++px) {
                uint32_t& c = shown.argb[size_t(py) * size_t(shown.width) + size_t(px)];
                c = Blend((px / 8 + py / 8) % 2 ? 0xFF404040u : 0xFF282828u, c);
            }
        SavePng(shown, std::string("art/") + f.name + ".png");
        // Pictures at least 512 wide get a box of 480, the others 240. They are shrunk to fit and
        // not enlarged: 1024 x 768 takes 480/1024 = 0.469 and becomes 480 x 360.
        const int maxSide = p.width >= 512 ? 2 * kCell : kCell;
        float scale = std::min({1.0f, float(maxSide) / float(p.width), float(maxSide) / float(p.height)});
        // Tiny pictures are the exception and are drawn at four times their size.
        if (p.width <= 32 && p.height <= 32)
            scale = 4;
        // The cell is at least 120 wide to leave room for the name below, so w may be more than
        // the picture's drawn width.
        const int w = std::max(int(float(p.width) * scale), 120), h = int(float(p.height) * scale);
        if (x + w + kGap > kSheetWidth) {
            x = kGap;
            y += shelf + kLabel + kGap;
            shelf = 0;
        }
        // p is moved from here, so its size must be read before this line. The file pointer refers
        // to the entry in kArtFiles itself.
        placed.push_back({std::move(p), &f, w, h, x, y});
        x += w + kGap;
        shelf = std::max(shelf, h);
    }
    const int height = y + shelf + kLabel + kGap;
    Picture sheet{kSheetWidth, height, std::vector<uint32_t>(size_t(kSheetWidth) * size_t(height), 0xFF303030u)};
    for (const Placed& p : placed) {
        // The scale is worked out again from the truncated height, and w can't serve as the drawn
        // width because of its minimum of 120.
        const float scale = float(p.h) / float(p.picture.height);
        const int drawnW = int(float(p.picture.width) * scale);
        // A checkerboard shows what is transparent; additive pictures sit on black as the battle shows them.
        const bool onBlack = p.file->format == plat::gfx::PixelFormat::kX8R8G8B8;
        for (int py = 0; py < p.h; ++py)
            for (int px = 0; px < drawnW; ++px)
                sheet.argb[size_t(p.y + py) * size_t(kSheetWidth) + size_t(p.x + px)] =
                    onBlack ? 0xFF000000u : ((px / 8 + py / 8) % 2 ? 0xFF9A9A9Au : 0xFF6A6A6Au);
        Whole(sheet, p.picture, float(p.x), float(p.y), scale);
        Label(sheet, p.file->name, p.x, p.y + p.h + 2);
    }
    EXPECT_TRUE(SavePng(sheet, "battle_art.png"));
}

// The number drawing of the battle: digit cells 46 wide, advancing by (46 + spacing) x scale.
void DigitText(Picture& screen, const Picture& font, const std::string& text, float x, float y, float scale,
               float spacing, uint32_t colour) {
    // Cells 0 to 9 hold the digits and cell 10 the minus sign, so text may contain nothing else.
    // With spacing -10 and scale 0.6 a digit is 27.6 wide but the next starts 21.6 further on, so
    // neighbouring cells overlap.
    for (char c : text) {
        const int cell = c == '-' ? 10 : c - '0';
        Sprite(screen, font, 46 * cell, 0, 46, 64, x, y, scale, scale, colour);
        x += (46 + spacing) * scale;
    }
}

TEST(BattleArtPictures, CockpitDisplayPutTogether) {
    // Looking up a name that isn't in the map adds an empty Picture, which draws nothing.
    std::map<std::string, Picture> t;
    for (const ArtFile& f : kArtFiles)
        t[f.name] = Load(f);
    Picture screen{1024, 768, std::vector<uint32_t>(1024 * 768)};
    for (int yy = 0; yy < 768; ++yy)
        for (int xx = 0; xx < 1024; ++xx) {
            // Sky brightens from 90 at the top to 142 at row 419. The ground below alternates
            // between 70 and 82 in squares of 64 pixels.
            const int sky = 90 + yy / 8, ground = 70 + (xx / 64 + yy / 64) % 2 * 12;
            screen.argb[size_t(yy) * 1024 + size_t(xx)] =
                yy < 420 ? 0xFF000000u | uint32_t(sky / 2) << 16 | uint32_t(sky * 3 / 4) << 8 | uint32_t(sky)
                         : 0xFF000000u | uint32_t(ground) << 16 | uint32_t(ground) << 8 | uint32_t(ground - 10);
        }
    // Lock-on marker over a target at the centre, settling (scale 0.6).
    Sprite(screen, t["Lock.png"], 0, 0, 64, 64, 512 - 32 * 0.6f, 384 - 32 * 0.6f, 0.6f, 0.6f, 0xFFFF0000u);
    // Taking off half the scaled size keeps the marker centred: 64 x 3 = 192 pixels, from 416 to
    // 608.
    Sprite(screen, t["Lock2.png"], 0, 0, 64, 64, 512 - 32 * 3, 384 - 32 * 3, 3, 3, 0xFFFF0000u);
    // Warning arrows: left slow yellow, front fast red.
    Whole(screen, t["allow_l.png"], 0, 256, 1, 0xC0FFFF00u);
    Whole(screen, t["allow_u.png"], 384, 0, 1, 0xC0FF0000u);
    Whole(screen, t["allow_r.png"], 960, 256, 1, 0x60FFFF00u);
    Whole(screen, t["allow_d.png"], 384, 704, 1, 0x60FF0000u);
    // Boost and energy columns, 30% and 60% spent.
    Whole(screen, t["gauge2.png"], 30, 100, 1, 0xC8FFFFFFu);
    // The 600-high column empties from the top. Skipping 180 source rows (30%) and starting 180
    // lower on the screen leaves the remaining part where it was in the full column.
    Sprite(screen, t["gauge1.png"], 0, 180, 28, 420, 32, 180 + 115, 1, 1, 0xC8FFFFFFu);
    Whole(screen, t["gauge2.png"], 70, 100, 1, 0xC8FFFFFFu);
    Sprite(screen, t["gauge3.png"], 0, 360, 28, 240, 72, 360 + 115, 1, 1, 0xC8FFFFFFu);
    // HP panel and number, special gauge 70% with a charge of 40%, reload bars.
    Sprite(screen, t["hp.png"], 0, 0, 313, 129, 8, 638, 1, 1);
    DigitText(screen, t["digifont.png"], "1850", 154, 650, 1, -10, 0xC8FF742Fu);
    Whole(screen, t["Ext_w.png"], 196, 742);
    const Picture& ext = t["Ext.png"];
    // The source is cut to 70% of its width rather than squeezed, so what remains keeps its
    // proportions. The reference ext stays valid although the next line may use the map again,
    // since std::map doesn't move its elements.
    Sprite(screen, ext, 0, 0, int(ext.width * 0.7f), ext.height, 196, 742, 1, 1);
    Sprite(screen, t["Ext2.png"], 0, 0, int(ext.width * 0.4f), ext.height, 196, 742, 1, 1, 0xC8FFFFFFu);
    const float bars[4][2] = {{32, 737}, {32, 759}, {119, 737}, {119, 759}};
    for (int i = 0; i < 4; ++i) {
        Sprite(screen, t["dot.png"], 0, 0, 1, 1, bars[i][0], bars[i][1], 50, 4, 0xFFFFFF00u);
        // The red widths are 12.5, 25, 37.5 and 50, so the bars run from a quarter to full, where
        // red covers the yellow completely.
        Sprite(screen, t["dot.png"], 0, 0, 1, 1, bars[i][0], bars[i][1], 12.5f * float(i + 1), 4, 0xFFFF0000u);
    }
    // Kills, score and the timer.
    Sprite(screen, t["window.png"], 0, 0, 256, 90, 10, 10, 1, 1);
    DigitText(screen, t["digifont.png"], "012", 18, 34, 0.6f, -10, 0xC8FFFFFFu);
    DigitText(screen, t["digifont.png"], "000123450", 90, 34, 0.5f, -10, 0xC8FFFFFFu);
    DigitText(screen, t["digifont.png"], "095", 270, 9, 0.5f, -10, 0xC8FFFFFFu);
    for (int i = 0; i < 3; ++i)
        Whole(screen, t["rest.png"], 100, 100 + 32.0f * float(i));
    // Radar with an ally (halo) and two enemies.
    Sprite(screen, t["l.png"], 0, 0, 200, 200, 808, 10, 1, 1);
    // Offsets from the radar's centre at (908, 110), then 1 for an ally. y points up and is
    // subtracted: the first blip lands at (928, 70).
    const float blips[3][3] = {{20, 40, 1}, {-60, -30, 0}, {70, 80, 0}};
    for (const auto& b : blips) {
        // The halo is the same 5 x 5 blip at double size, drawn first so that the dot lies on top
        // of it.
        if (b[2] > 0)
            Sprite(screen, t["l.png"], 201, 0, 5, 5, 908 + b[0] - 4, 110 - b[1] - 4, 2, 2, 0x80FFFFFFu);
        Sprite(screen, t["l.png"], 201, 0, 5, 5, 908 + b[0] - 2, 110 - b[1] - 2, 1, 1,
               b[2] > 0 ? 0xFF0000FFu : 0xFFFF0000u);
    }
    EXPECT_TRUE(SavePng(screen, "hud_1024x768.png"));
    EXPECT_TRUE(SavePng(Resized(screen, 800, 600), "hud_800x600.png"));
}

TEST(BattleArtPictures, FullScreenPicturesAt800x600) {
    const char* const names[] = {"result.png",   "ranking.png", "NetResult.png",
                                 "netLogin.png", "netRoom.png", "netRoomStart.png"};
    Picture sheet{1600, 1800, std::vector<uint32_t>(1600 * 1800, 0xFF203040u)};
    int i = 0;
    for (const char* name : names) {
        const ArtFile* file = nullptr;
        for (const ArtFile& f : kArtFiles)
            if (std::string(f.name) == name)
                file = &f;
        ASSERT_NE(file, nullptr);
        const Picture p = Load(*file);
        // Also stops on a failed load, whose width is 0, before Resized is given an empty picture.
        ASSERT_EQ(p.width, 1024) << name;
        // Two columns and three rows, filled row by row: i = 3 goes to (800, 600).
        Whole(sheet, Resized(p, 800, 600), float(i % 2 * 800), float(i / 2 * 600));
        ++i;
    }
    EXPECT_TRUE(SavePng(sheet, "screens_800x600.png"));
}

} // namespace

} // namespace battleart_test
