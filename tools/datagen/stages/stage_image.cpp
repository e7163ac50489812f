// Canvas, noise and drawing of the stage pictures.
#include "tools/datagen/stages/stage_image.h"

#include <algorithm>
#include <cmath>

namespace datagen::stages {

// Draws textures in floating-point colour and packs them into 32-bit pixels at the end. Shapes
// reduce to Blend, which reads and writes through Get and Set, and those wrap coordinates so that
// the picture tiles. Noise builds up from Hash through TileNoise and Fbm to Grain, and depends
// only on coordinates and seed. Colours may leave the 0 to 1 range on the way, since Argb does the
// clamping. Opacity is kept apart from colour and is set for the whole picture at once.
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, float s) {
    return {c.r * s, c.g * s, c.b * s};
}

Rgb Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f};
}

// Unsigned arithmetic wraps, so negative coordinates hash too. Only 24 bits are kept because a
// float holds them exactly, and the result therefore never rounds up to 1.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

namespace {
float Smooth(float t) {
    return t * t * (3 - 2 * t);
}
// The % operator keeps the sign of v, so -1 with period 256 gives -1 and needs the added period to
// become 255.
int Wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}
} // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    // Wrapping the corners makes the noise repeat: with period 4, x = 3.5 blends corners 3 and 0.
    auto at = [&](int dx, int dy) { return Hash(Wrap(ix + dx, period), Wrap(iy + dy, period), seed); };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

// Each octave doubles the period and halves the amplitude. Dividing by the summed weight, 1.75 for
// three octaves, keeps the result in TileNoise's range, so octaves must be at least 1.
float Fbm(int px, int py, int size, int cells, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    int period = cells;
    for (int o = 0; o < octaves; ++o) {
        const float scale = float(period) / float(size);
        sum += amplitude * TileNoise(float(px) * scale, float(py) * scale, period, seed + uint32_t(o) * 101u);
        weight += amplitude;
        amplitude *= 0.5f;
        period *= 2;
    }
    return sum / weight;
}

Image::Image(int w, int h, Rgb fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill), alpha_(size_t(w) * h, 1) {}

Rgb Image::Get(int x, int y) const {
    return px_[size_t(Wrap(y, h_)) * size_t(w_) + size_t(Wrap(x, w_))];
}

void Image::Set(int x, int y, const Rgb& c) {
    px_[size_t(Wrap(y, h_)) * size_t(w_) + size_t(Wrap(x, w_))] = c;
}

void Image::Blend(int x, int y, const Rgb& c, float alpha) {
    Set(x, y, Mix(Get(x, y), c, std::clamp(alpha, 0.0f, 1.0f)));
}

void Image::FillRect(int x0, int y0, int x1, int y1, const Rgb& c, float alpha) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            Blend(x, y, c, alpha);
    }
}

void Image::FillCircle(float cx, float cy, float radius, const Rgb& c, float alpha) {
    for (int y = int(std::floor(cy - radius)); y <= int(std::ceil(cy + radius)); ++y) {
        for (int x = int(std::floor(cx - radius)); x <= int(std::ceil(cx + radius)); ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Coverage fades over one pixel at the rim: with radius 3, a pixel centre at distance
            // 2.5 counts fully, at 3 by half and at 3.5 not at all.
            Blend(x, y, c, alpha * std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void Image::Line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float alpha) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    // Two stamps per pixel of length leave no gaps, and the minimum of 1 avoids dividing by zero
    // when both ends coincide.
    const int steps = std::max(1, int(len * 2));
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        FillCircle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c, alpha);
    }
}

void Image::Grain(int cells, int octaves, float amount, uint32_t seed) {
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const float n = Fbm(x, y, std::max(w_, h_), cells, octaves, seed);
            Set(x, y, Scale(Get(x, y), 1 + amount * (n - 0.5f)));
        }
    }
}

void Image::SetAlpha(float alpha) {
    std::fill(alpha_.begin(), alpha_.end(), alpha);
}

std::vector<uint32_t> Image::Argb() const {
    std::vector<uint32_t> out(px_.size());
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < px_.size(); ++i)
        out[i] = byte(alpha_[i]) << 24 | byte(px_[i].r) << 16 | byte(px_[i].g) << 8 | byte(px_[i].b);
    return out;
}

} // namespace datagen::stages
