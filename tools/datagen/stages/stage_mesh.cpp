// Face winding, solids and heaps of the stage meshes.
#include "tools/datagen/stages/stage_mesh.h"

#include "tools/datagen/stages/stage_image.h"

#include <cmath>

namespace datagen::stages {

// Builds triangle meshes from simple shapes while keeping winding, normals, texture coordinates
// and materials consistent. Box is made of Wall and Floor, those go through Quad, and every shape
// ends in Tri, which appends to the mesh. Because Tri orders the corners by the facing it is
// given, callers need not care about direction, only about which side should be seen. Triangles
// share no vertices, so each one keeps its own flat normal. Finish hands out a copy of what has
// been collected.
V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector comes back unchanged instead of being divided by its length.
V3 Normalised(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1 / l) : a;
}

MeshBuilder::MeshBuilder(std::vector<XMaterial> materials) {
    mesh_.materials = std::move(materials);
}

// The facing does two jobs: its sign against the corner order picks the winding, and its
// normalised value is stored as the normal of all three vertices. It should therefore be the real
// face normal where lighting matters, not just a rough direction.
void MeshBuilder::Tri(V3 a, V3 b, V3 c, V3 facing, UV ua, UV ub, UV uc, int material) {
    // The normal of (b - a) x (c - a) marks the front side, whose corners run clockwise.
    if (Dot(Cross(b - a, c - a), facing) < 0) {
        // Texture coordinates move with their corners, or the picture would be mirrored. Corners
        // (0,0,0), (1,0,0), (0,0,1) have the cross product (0,-1,0), so an upward facing swaps the
        // last two.
        std::swap(b, c);
        std::swap(ub, uc);
    }
    const V3 n = Normalised(facing);
    const uint32_t base = uint32_t(mesh_.vertices.size());
    for (const auto& [p, t] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}})
        mesh_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, t.u, t.v});
    mesh_.triangles.insert(mesh_.triangles.end(), {base, base + 1, base + 2});
    // One material per triangle, kept in step with the index triples above.
    mesh_.faceMaterials.push_back(uint32_t(material));
}

// The quad is cut along the a-c diagonal, so the corners must follow the outline; a crossed order
// would give two overlapping triangles.
void MeshBuilder::Quad(V3 a, V3 b, V3 c, V3 d, V3 facing, UV ua, UV ub, UV uc, UV ud, int material) {
    Tri(a, b, c, facing, ua, ub, uc, material);
    Tri(a, c, d, facing, ua, uc, ud, material);
}

void MeshBuilder::Floor(float x0, float z0, float x1, float z1, float y, float size, int material, bool down) {
    const V3 facing{0, down ? -1.0f : 1.0f, 0};
    // Coordinates come from the position and not from the rectangle's corner, so adjoining floors
    // of equal size continue the pattern: with size 8, an edge at x = 12 has u = 1.5 on both
    // sides.
    auto uv = [&](float x, float z) { return UV{x / size, -z / size}; };
    Quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, facing, uv(x0, z0), uv(x1, z0), uv(x1, z1), uv(x0, z1),
         material);
}

void MeshBuilder::Wall(float x0, float z0, float x1, float z1, float y0, float y1, V3 facing, float uSize, float vSize,
                       int material) {
    // A wall 3 high with vSize 4 ends at v = 0.25 and shows the lower three quarters of the
    // texture; u starts at 0 at the first point.
    const float len = std::hypot(x1 - x0, z1 - z0);
    // The texture's bottom row sits on the wall's foot, however tall the wall.
    const float v0 = 1.0f, v1 = 1.0f - (y1 - y0) / vSize;
    Quad({x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}, facing, {0, v0}, {len / uSize, v0}, {len / uSize, v1},
         {0, v1}, material);
}

void MeshBuilder::Box(V3 lo, V3 hi, const BoxSkin& s) {
    Wall(lo.x, lo.z, hi.x, lo.z, lo.y, hi.y, {0, 0, -1}, s.uSize, s.vSize, s.side);
    Wall(hi.x, lo.z, hi.x, hi.z, lo.y, hi.y, {1, 0, 0}, s.uSize, s.vSize, s.side);
    Wall(hi.x, hi.z, lo.x, hi.z, lo.y, hi.y, {0, 0, 1}, s.uSize, s.vSize, s.side);
    Wall(lo.x, hi.z, lo.x, lo.z, lo.y, hi.y, {-1, 0, 0}, s.uSize, s.vSize, s.side);
    Floor(lo.x, lo.z, hi.x, hi.z, hi.y, s.topSize, s.top);
    // The underside reuses the top's material and scale, and is left out by default for boxes that
    // stand on the ground.
    if (s.bottom)
        Floor(lo.x, lo.z, hi.x, hi.z, lo.y, s.topSize, s.top, true);
}

void MeshBuilder::Cylinder(V3 base, float radius, float height, int sides, int material, int topMaterial, float uSize,
                           float vSize) {
    const float pi2 = 6.2831853f;
    const float circumference = pi2 * radius;
    for (int i = 0; i < sides; ++i) {
        const float a0 = pi2 * float(i) / float(sides), a1 = pi2 * float(i + 1) / float(sides);
        const V3 p0{base.x + radius * std::cos(a0), base.y, base.z + radius * std::sin(a0)};
        const V3 p1{base.x + radius * std::cos(a1), base.y, base.z + radius * std::sin(a1)};
        const float u0 = circumference * float(i) / float(sides) / uSize;
        const float u1 = circumference * float(i + 1) / float(sides) / uSize;
        const float v1 = 1.0f - height / vSize;
        // The direction halfway between the two edges is perpendicular to the flat side between
        // them.
        const V3 mid = Normalised({std::cos((a0 + a1) / 2), 0, std::sin((a0 + a1) / 2)});
        Quad(p0, p1, p1 + V3{0, height, 0}, p0 + V3{0, height, 0}, mid, {u0, 1}, {u1, 1}, {u1, v1}, {u0, v1}, material);
        const V3 top{base.x, base.y + height, base.z};
        // The cap is a fan around the centre that maps a disc of the texture once, whatever the
        // radius.
        Tri(top, p0 + V3{0, height, 0}, p1 + V3{0, height, 0}, {0, 1, 0}, {0.5f, 0.5f},
            {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)},
            {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)}, topMaterial);
    }
}

void MeshBuilder::Blob(V3 c, float rx, float ry, float rz, int material, uint32_t seed) {
    constexpr int kAround = 8, kUp = 4;
    const float pi = 3.14159265f;
    auto point = [&](int i, int j) {
        const float lon = 2 * pi * float(i) / kAround, lat = -pi / 2 + pi * float(j) / kUp;
        // A little unevenness so crowns differ; the poles stay put.
        const float k = (j == 0 || j == kUp) ? 1.0f : 0.85f + 0.3f * Hash(i % kAround, j, seed);
        // Taking i modulo kAround in the hash gives column 8 the unevenness of column 0, which
        // closes the seam.
        return V3{c.x + rx * k * std::cos(lat) * std::cos(lon), c.y + ry * std::sin(lat),
                  c.z + rz * k * std::cos(lat) * std::sin(lon)};
    };
    for (int i = 0; i < kAround; ++i) {
        for (int j = 0; j < kUp; ++j) {
            const V3 a = point(i, j), b = point(i + 1, j), d = point(i, j + 1), e = point(i + 1, j + 1);
            const V3 out = Normalised((a + b + d + e) * 0.25f - c);
            const UV ua{float(i) / 2, float(j) / 2}, ub{float(i + 1) / 2, float(j) / 2};
            const UV ud{float(i) / 2, float(j + 1) / 2}, ue{float(i + 1) / 2, float(j + 1) / 2};
            // At the bottom pole a and b coincide, and at the top d and e do, so those rings need
            // one triangle per column instead of a quad.
            if (j == 0)
                Tri(a, e, d, out, ua, ue, ud, material);
            else if (j == kUp - 1)
                Tri(a, b, d, out, ua, ub, ud, material);
            else
                Quad(a, b, e, d, out, ua, ub, ue, ud, material);
        }
    }
}

XMesh MeshBuilder::Finish(const std::string& frameName) const {
    XMesh out = mesh_;
    out.frameName = frameName;
    return out;
}

void RubbleHeap(MeshBuilder* b, float width, float depth, float height, int material, uint32_t seed) {
    constexpr int kN = 6;
    // Border points stay at 0 so the heap meets the ground. The centre point has the full falloff
    // of 1 and reaches 0.55 to 1 times the height.
    auto h = [&](int i, int j) {
        const float fx = float(i) / kN - 0.5f, fz = float(j) / kN - 0.5f;
        const float falloff = std::max(0.0f, 1.0f - 3.2f * (fx * fx + fz * fz));
        const bool edge = i == 0 || j == 0 || i == kN || j == kN;
        return edge ? 0.0f : height * falloff * (0.55f + 0.45f * Hash(i, j, seed));
    };
    auto p = [&](int i, int j) { return V3{(float(i) / kN - 0.5f) * width, h(i, j), (float(j) / kN - 0.5f) * depth}; };
    for (int i = 0; i < kN; ++i) {
        for (int j = 0; j < kN; ++j) {
            const V3 a = p(i, j), c = p(i + 1, j), d = p(i + 1, j + 1), e = p(i, j + 1);
            const UV ua{float(i) / 2, float(j) / 2}, uc{float(i + 1) / 2, float(j) / 2};
            const UV ud{float(i + 1) / 2, float(j + 1) / 2}, ue{float(i) / 2, float(j + 1) / 2};
            // The slope's true normal is computed here because Tri stores its facing as the
            // normal; flipping a negative y keeps it pointing up.
            const V3 n1 = Normalised(Cross(d - a, c - a));
            b->Tri(a, c, d, n1.y < 0 ? n1 * -1 : n1, ua, uc, ud, material);
            const V3 n2 = Normalised(Cross(e - a, d - a));
            b->Tri(a, d, e, n2.y < 0 ? n2 * -1 : n2, ua, ud, ue, material);
        }
    }
}

} // namespace datagen::stages
