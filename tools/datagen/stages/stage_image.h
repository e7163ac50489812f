// Pictures drawn by code for the stages: an ARGB canvas with tileable noise and the drawing the textures need.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen::stages {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t);
Rgb Scale(const Rgb& c, float s);
Rgb Hex(uint32_t rgb);

// Deterministic hash of integer coordinates to [0, 1).
float Hash(int x, int y, uint32_t seed);
// Smooth value noise in [0, 1) that repeats every `period` lattice cells.
float TileNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves of TileNoise at size x size pixels, tileable; `cells` lattice cells across the first octave.
float Fbm(int px, int py, int size, int cells, int octaves, uint32_t seed);

class Image {
public:
    Image(int w, int h, Rgb fill = {});

    int width() const { return w_; }
    int height() const { return h_; }
    Rgb Get(int x, int y) const;
    void Set(int x, int y, const Rgb& c);
    // Pixel coordinates wrap, so shapes drawn across an edge continue on the other side.
    void Blend(int x, int y, const Rgb& c, float alpha);
    void FillRect(int x0, int y0, int x1, int y1, const Rgb& c, float alpha = 1);
    void FillCircle(float cx, float cy, float radius, const Rgb& c, float alpha = 1);
    void Line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float alpha = 1);
    // Multiplies every pixel by 1 + amount x (noise - 0.5).
    void Grain(int cells, int octaves, float amount, uint32_t seed);
    void SetAlpha(float alpha);
    // Pixels as 0xAARRGGBB rows, top first.
    std::vector<uint32_t> Argb() const;

private:
    int w_, h_;
    std::vector<Rgb> px_;
    std::vector<float> alpha_;
};

} // namespace datagen::stages
