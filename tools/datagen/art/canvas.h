// A float RGBA picture that the generator paints with shapes, gradients, noise and text before it is written.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// A straight (not premultiplied) colour, each channel 0-1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Hex(uint32_t argb);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, float a);
Rgba Scale(Rgba c, float k); // colour times k, alpha kept

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Anti-aliased coverage of a shape from its signed distance (negative inside), in pixels.
inline float Coverage(float d) {
    return Clamp01(0.5f - d);
}

float SdCircle(float x, float y, float cx, float cy, float r);
float SdRoundBox(float x, float y, float x0, float y0, float x1, float y1, float radius);
float SdSegment(float x, float y, float ax, float ay, float bx, float by);
// Convex or not: inside by the winding rule, distance to the nearest edge.
float SdPolygon(float x, float y, const std::vector<float>& xy);

class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {});

    int Width() const { return w_; }
    int Height() const { return h_; }

    Rgba Get(int x, int y) const;
    void Set(int x, int y, Rgba c);
    // Source-over with the colour's alpha times k.
    void Over(int x, int y, Rgba c, float k = 1);
    // Adds light: colour x alpha x k onto the colour, alpha raised toward 1 as much (glows, flames).
    void Add(int x, int y, Rgba c, float k = 1);

    // Paints the box [x0, x1) x [y0, y1) with f(px, py), px and py the pixel centre; the colour's alpha is its
    // coverage there.
    template <class F> void Paint(int x0, int y0, int x1, int y1, F f) {
        Clip(&x0, &y0, &x1, &y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Over(x, y, f(x + 0.5f, y + 0.5f));
    }
    template <class F> void PaintAdd(int x0, int y0, int x1, int y1, F f) {
        Clip(&x0, &y0, &x1, &y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Add(x, y, f(x + 0.5f, y + 0.5f));
    }
    template <class F> void PaintAll(F f) { Paint(0, 0, w_, h_, f); }

    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width, Rgba c);
    void FillCircle(float cx, float cy, float r, Rgba c);
    void StrokeCircle(float cx, float cy, float r, float width, Rgba c);
    void Line(float ax, float ay, float bx, float by, float width, Rgba c);
    void FillPolygon(const std::vector<float>& xy, Rgba c);
    // Vertical gradient of a rectangle, top colour to bottom colour.
    void VerticalGradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom);

    void Blit(const Canvas& src, int x, int y);
    // The picture resampled (bilinear) to another size.
    Canvas Resized(int width, int height) const;

    // 0xAARRGGBB, rows top-down; with a colour key every pixel that is fully transparent takes the key.
    std::vector<uint32_t> Argb(uint32_t colourKey = 0) const;
    // Alpha dropped: the colour as it would show over black (pictures drawn additively, X8R8G8B8).
    std::vector<uint32_t> OpaqueOnBlack() const;

private:
    void Clip(int* x0, int* y0, int* x1, int* y1) const;
    int w_, h_;
    std::vector<Rgba> px_; // premultiplied
};

// ---- noise (deterministic, independent of the C library) ----

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
float ValueNoise2(float x, float y, uint32_t seed);
float ValueNoise3(float x, float y, float z, uint32_t seed);
// Sum of octaves in about -1..1.
float Fbm2(float x, float y, int octaves, uint32_t seed);
float Fbm3(float x, float y, float z, int octaves, uint32_t seed);
// Fbm2 that repeats every `period` units in both axes (seamless tiles).
float TiledFbm2(float x, float y, int period, int octaves, uint32_t seed);

struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t NextU32() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Next() { return float(NextU32() >> 8) / float(1u << 24); } // 0..1
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// ---- text ----

enum class Align { kLeft, kCenter, kRight };

struct TextStyle {
    int size = 24;
    float bold = 0; // extra stroke width in pixels
    Rgba colour{1, 1, 1, 1};
    float outline = 0; // outline width in pixels, 0 none
    Rgba outlineColour{0, 0, 0, 1};
    float shadow = 0; // drop shadow offset in pixels (right and down), 0 none
    Rgba shadowColour{0, 0, 0, 0.7f};
    std::string face = "IPAPGothic";
};

// Draws one line with its top-left (kLeft), top-centre or top-right at (x, y); returns its width in pixels,
// or -1 when no font could be found (also remembered for TextFailed).
int DrawText(Canvas& c, const std::string& utf8, float x, float y, const TextStyle& style, Align align = Align::kLeft);
int TextWidth(const std::string& utf8, const TextStyle& style);
// The largest size at most `size` at which the text fits into maxWidth pixels.
TextStyle FitText(const std::string& utf8, TextStyle style, int maxWidth);
bool TextFailed();

} // namespace art
