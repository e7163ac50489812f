// Text rendered on the CPU into a coverage bitmap, for pictures made ahead of time (the data generator) and for
// tests that compare drawn text; the screen fonts draw through the glyph atlas of font.h instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx {

// One line of text: coverage 0-255, rows top-down; the baseline lies `baseline` rows below the top.
struct TextBitmap {
    int width = 0;
    int height = 0;
    int baseline = 0;
    std::vector<uint8_t> coverage;

    uint8_t At(int x, int y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

struct TextBitmapStyle {
    std::string face = "IPAPGothic"; // a family name, or a Windows face the screen fonts map (CP932)
    int pixelSize = 24;              // the em size in pixels
    float embolden = 0;              // extra stroke width in pixels (0: the face's own weight)
};

// Renders UTF-8 text on one line (line feeds are not broken); false when no font file stands in for the face.
bool RenderTextBitmap(const std::string& utf8, const TextBitmapStyle& style, TextBitmap* out);

} // namespace plat::gfx
