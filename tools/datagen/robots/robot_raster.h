// A small software renderer for the selection pictures: lit, depth-tested triangles with dark outlines, drawn at
// twice the size and filtered down.
#pragma once

#include "tools/datagen/robots/robot_palette.h"

#include <cstdint>
#include <vector>

namespace robots {

class Canvas {
public:
    Canvas(int width, int height);

    // A vertical gradient with faint diagonal stripes.
    void Background(const Colour& top, const Colour& bottom);
    void SetCamera(const Matrix& view, const Matrix& projection);
    void SetLight(const Vec3& towardLight) { light_ = towardLight; }
    // The mesh placed by the world matrix, coloured by slot.
    void Draw(const PartMesh& mesh, const Matrix& world, const ColourSetDef& colours);
    // Darkens pixels where the depth jumps (silhouettes and creases).
    void Outline();
    // Pixels 0xAARRGGBB at the requested size.
    std::vector<uint32_t> Pixels() const;
    // A rectangle in final-picture pixels, blended with the given opacity.
    void Band(int x0, int y0, int x1, int y1, const Colour& c, float alpha);

private:
    int w_, h_; // the supersampled size
    int outW_, outH_;
    std::vector<float> colour_; // r, g, b per pixel
    std::vector<float> depth_;
    Matrix viewProj_;
    Vec3 light_ = {-0.4f, 0.7f, -0.6f};
};

} // namespace robots
