// Sky, water and boundary meshes.
#include "tools/datagen/stages/stage_common.h"

#include <cmath>

namespace datagen::stages {

// Builds the sky, water and collision meshes that stages hand to StageBuilder. Each function fills
// a local MeshBuilder whose material numbers index its own short list, then returns the finished
// mesh, so nothing is shared between calls. Water and ground quads span one cell from its corner,
// while the boundary is centred on the map.
XMesh SkyDome(const XMaterial& material) {
    MeshBuilder b({material});
    constexpr int kAround = 24, kRings = 10;
    constexpr float kPi = 3.14159265f;
    auto lat = [](int ring) { return (90.0f - 120.0f * float(ring) / kRings) * kPi / 180.0f; };
    auto point = [&](int i, int ring) {
        const float lon = 2 * kPi * float(i) / kAround, la = lat(ring);
        return V3{std::cos(la) * std::cos(lon), std::sin(la), std::cos(la) * std::sin(lon)};
    };
    for (int i = 0; i < kAround; ++i) {
        for (int r = 0; r < kRings; ++r) {
            const V3 a = point(i, r), c = point(i + 1, r), d = point(i + 1, r + 1), e = point(i, r + 1);
            const float u0 = 2.0f * float(i) / kAround, u1 = 2.0f * float(i + 1) / kAround;
            const float v0 = float(r) / kRings, v1 = float(r + 1) / kRings;
            const V3 in = (a + c + d + e) * -0.25f;
            // At the zenith a and c coincide, so the first ring takes a triangle with its top
            // texture coordinate midway between u0 and u1.
            if (r == 0)
                b.Tri(a, d, e, in, {(u0 + u1) / 2, v0}, {u1, v1}, {u0, v1}, 0);
            else
                b.Quad(a, c, d, e, in, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, 0);
        }
    }
    return b.Finish("Sky");
}

XMesh WaterSurface(const XMaterial& material) {
    MeshBuilder b({material});
    b.Floor(0, 0, kCell, kCell, 0, 10, 0);
    return b.Finish("Water");
}

XMesh BoundaryMesh(const XMaterial& material, float lo, float hi, float height, float floorY) {
    MeshBuilder b({material, XMaterial{0, 0, 0, 1, 0, {0, 0, 0}, {0, 0, 0}, ""}});
    const float c = kCell * kCells / 2;
    // World positions become offsets from the centre at 1500: 900 to 2100 gives -600 to 600.
    const float l = lo - c, h = hi - c;
    const float bottom = floorY;
    // Walls run from floorY up to y = height, so height counts from 0, not from the floor.
    b.Wall(l, l, l, h, bottom, height, {1, 0, 0}, 16, 16, 0);
    b.Wall(h, l, h, h, bottom, height, {-1, 0, 0}, 16, 16, 0);
    b.Wall(l, l, h, l, bottom, height, {0, 0, 1}, 16, 16, 0);
    b.Wall(l, h, h, h, bottom, height, {0, 0, -1}, 16, 16, 0);
    b.Floor(l, l, h, h, floorY, 64, 1);
    return b.Finish("Boundary");
}

XMesh GroundHit(float y) {
    MeshBuilder b({XMaterial{1, 1, 1, 1, 0, {0, 0, 0}, {0, 0, 0}, ""}});
    b.Floor(0, 0, kCell, kCell, y, kCell, 0);
    return b.Finish("Ground");
}

} // namespace datagen::stages
