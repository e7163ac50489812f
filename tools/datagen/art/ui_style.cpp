// Panels, backdrops and headings of the 2D pictures.
#include "tools/datagen/art/ui_style.h"

#include <cmath>

namespace art {

// Draws the shared building blocks of the 2D pictures straight onto a given canvas: cut-corner
// panels, a starry backdrop and underlined headings. Each call paints over what is already there,
// so the backdrop has to come before panels and text. Heading starts from LabelStyle and
// strengthens its weight and outline, so changes to the label style reach headings too. The
// backdrop depends just on the canvas size and the seed.
void Panel(Canvas& c, float x0, float y0, float x1, float y1, float cut, Rgba fill, Rgba border) {
    const std::vector<float> shape = {x0 + cut, y0, x1, y0, x1, y1 - cut, x1 - cut, y1, x0, y1, x0, y0 + cut};
    c.FillPolygon(shape, fill);
    for (size_t i = 0; i < shape.size(); i += 2) {
        // The modulo closes the outline: with 12 floats, i = 10 gives j = 0.
        const size_t j = (i + 2) % shape.size();
        c.Line(shape[i], shape[i + 1], shape[j], shape[j + 1], 1.5f, border);
    }
}

void StarryBackdrop(Canvas& c, uint32_t seed) {
    const int w = c.Width(), h = c.Height();
    // The nebula is smooth: noise on a grid of 8 pixels, blended between.
    constexpr int kGrid = 8;
    // Two spare columns and rows keep the ix + 1 and iy + 1 lookups inside the grid. For w = 801,
    // gw is 102, and the last pixel centre 800.5 gives ix = 100, so column 101 is still valid.
    const int gw = w / kGrid + 2, gh = h / kGrid + 2;
    std::vector<float> grid(size_t(gw) * size_t(gh));
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx)
            grid[size_t(gy) * size_t(gw) + size_t(gx)] =
                Fbm2(float(gx * kGrid) / 260.0f, float(gy * kGrid) / 260.0f, 4, seed);
    c.PaintAll([&](float x, float y) {
        const float fx = x / kGrid, fy = y / kGrid;
        const int ix = int(fx), iy = int(fy);
        const float tx = fx - float(ix), ty = fy - float(iy);
        auto at = [&](int gx, int gy) { return grid[size_t(gy) * size_t(gw) + size_t(gx)]; };
        const float n = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                        (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
        const Rgba top{0.01f, 0.02f, 0.07f, 1}, bottom{0.03f, 0.07f, 0.16f, 1};
        Rgba col = Mix(top, bottom, y / float(h));
        // Negative noise clamps to zero, which leaves plain gradient between the violet patches.
        col = Mix(col, Rgba{0.16f, 0.08f, 0.26f, 1}, Clamp01(n * 0.9f));
        return col;
    });
    Rng rng(seed);
    // The star count follows the area: 800 x 600 gives 266.
    const int stars = w * h / 1800;
    for (int i = 0; i < stars; ++i) {
        const float x = rng.Range(0, float(w)), y = rng.Range(0, float(h));
        // Cubing favours small values, so most stars are small and faint and a few stand out; 0.5
        // becomes 0.125.
        const float b = std::pow(rng.Next(), 3.0f);
        c.FillCircle(x, y, 0.6f + 1.1f * b, Rgba{0.85f, 0.9f, 1, 0.35f + 0.65f * b});
    }
}

void Heading(Canvas& c, const std::string& utf8, float x, float y, int size) {
    TextStyle s = LabelStyle(size);
    s.bold = size / 28.0f;
    s.outline = 2.5f;
    s.outlineColour = Rgba{0.0f, 0.05f, 0.15f, 1};
    // The measured width sets the underline, which reaches 20 pixels past the text on both sides.
    const int w = DrawText(c, utf8, x, y, s, Align::kCenter);
    const float lineY = y + float(size) * 1.25f;
    c.Line(x - float(w) / 2 - 20, lineY, x + float(w) / 2 + 20, lineY, 2, ui::kCyan);
}

TextStyle LabelStyle(int size, Rgba colour) {
    TextStyle s;
    s.size = size;
    s.colour = colour;
    s.outline = size >= 20 ? 2.0f : 1.2f;
    s.outlineColour = Rgba{0, 0, 0, 0.85f};
    return s;
}

} // namespace art
