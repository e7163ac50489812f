#include "client/engine/assets/face_cull.h"

#include <cmath>

namespace {

struct ClipCorner {
    double x, y, w;
};

ClipCorner ToClip(const plat::math::Vec3& p, const plat::math::Matrix& m) {
    return {p.x * double(m.m[0][0]) + p.y * double(m.m[1][0]) + p.z * double(m.m[2][0]) + double(m.m[3][0]),
            p.x * double(m.m[0][1]) + p.y * double(m.m[1][1]) + p.z * double(m.m[2][1]) + double(m.m[3][1]),
            p.x * double(m.m[0][3]) + p.y * double(m.m[1][3]) + p.z * double(m.m[2][3]) + double(m.m[3][3])};
}

// Corners this close to the camera plane are left to the device: its clipping decides them.
constexpr double kMinW = 1e-3;
// The renderer snaps corners to a 256th of a pixel and computes them in single precision (a thousandth of a
// pixel across a 1024 view), so twice a face's area moves by no more than about its perimeter times a 160th of
// a pixel. The margin is ten times that, and a 16th of a square pixel more.
constexpr double kSnapPixels = 1.0 / 32.0;
constexpr double kMarginPixels = 1.0 / 16.0;

} // namespace

template <class Index>
void KeepFacesNotCulled(const std::vector<plat::xfile::Vertex>& vertices, const std::vector<Index>& indices,
                        const FaceCullView& view, std::vector<Index>* kept) {
    kept->clear();
    // Screen position of each corner in pixels (rows downward), or NaN behind the camera plane.
    static thread_local std::vector<double> sx, sy;
    sx.resize(vertices.size());
    sy.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ClipCorner c = ToClip(vertices[i].position, view.toClip);
        if (!(c.w > kMinW)) {
            sx[i] = sy[i] = std::nan("");
            continue;
        }
        sx[i] = c.x / c.w * view.halfWidth;
        sy[i] = -c.y / c.w * view.halfHeight;
    }
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const Index a = indices[f], b = indices[f + 1], c = indices[f + 2];
        bool keep = true;
        if (a < vertices.size() && b < vertices.size() && c < vertices.size()) {
            const double ux = sx[b] - sx[a], uy = sy[b] - sy[a];
            const double vx = sx[c] - sx[a], vy = sy[c] - sy[a];
            // Twice the area, positive when clockwise on screen; NaN (a corner behind the camera) keeps the face.
            const double area2 = ux * vy - uy * vx;
            // Each side's length is at most the sum of its two spans.
            const double perimeter = std::fabs(ux) + std::fabs(uy) + std::fabs(vx) + std::fabs(vy) +
                                     std::fabs(sx[c] - sx[b]) + std::fabs(sy[c] - sy[b]);
            const double margin = 2 * (perimeter * kSnapPixels + kMarginPixels);
            keep = !(area2 * view.frontSign < -margin);
        }
        if (keep) {
            kept->push_back(a);
            kept->push_back(b);
            kept->push_back(c);
        }
    }
}

template void KeepFacesNotCulled<uint16_t>(const std::vector<plat::xfile::Vertex>&, const std::vector<uint16_t>&,
                                           const FaceCullView&, std::vector<uint16_t>*);
template void KeepFacesNotCulled<uint32_t>(const std::vector<plat::xfile::Vertex>&, const std::vector<uint32_t>&,
                                           const FaceCullView&, std::vector<uint32_t>*);
