// Lofted solids for the robot parts.
#include "tools/datagen/robots/robot_geometry.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

namespace robots {

using namespace plat::math;

namespace {

// Makes closed solids by sweeping a flat outline through a row of rings along z. Box, Block,
// Cylinder, Cone, Taper and Dome choose an outline and rings and hand them to Loft, which adds
// side quads through AddQuad and end caps through AddPolygon. Append gathers finished solids into
// one mesh under a transform, and ToX converts the result for writing. Throughout, triangles wind
// so that their cross product points outward, and slots holds one entry per triangle.
constexpr float kPi = 3.14159265f;

// Determinant of the rotation and scale part. A negative value means the transform mirrors, which
// Append needs to know for the winding.
float Det3(const Matrix& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

// Appends a quad (a, b, c, d in order around it) facing outward, with its own flat normal or given ones.
void AddQuad(PartMesh* mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& outward, uint32_t slot, const Vec3* normals) {
    // When a ring has shrunk to a point, a and b coincide and this product is zero. The corner at
    // b is tried next, and a quad with no area at all takes the outward direction.
    Vec3 n = Cross(b - a, d - a);
    if (LengthSq(n) < 1e-12f)
        n = Cross(c - b, d - b);
    if (LengthSq(n) < 1e-12f)
        n = outward;
    n = Normalize(n);
    // The callers' corner order may face inward. Swapping b and d reverses the winding while a and
    // c stay. Given normals move with their corners, whereas the computed flat normal has to be
    // negated.
    bool flip = Dot(n, outward) < 0;
    Vec3 na[4] = {n, n, n, n};
    if (normals) {
        for (int i = 0; i < 4; ++i)
            na[i] = normals[i];
    }
    if (flip) {
        std::swap(b, d);
        std::swap(na[1], na[3]);
        if (!normals) {
            for (Vec3& v : na)
                v = -v;
        }
    }
    const uint32_t base = uint32_t(mesh->vertices.size());
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const Vec3 corners[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        mesh->vertices.push_back({corners[i], na[i], uv[i][0], uv[i][1]});
    // Outward cross products make front faces here (the X writer's convention).
    mesh->triangles.insert(mesh->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    mesh->slots.insert(mesh->slots.end(), {slot, slot});
}

// The offset is added after scaling: x 1 with sx 0.5 and ox 0.2 lands at 0.7.
Vec3 RingPoint(const Vec2& p, const Ring& r) {
    return {r.ox + r.sx * p.x, r.oy + r.sy * p.y, r.z};
}

} // namespace

// The other mesh's indices start at 0, so they are shifted by the vertex count held before
// appending. Normals go through the same matrix and are made unit length again, which suits
// rotations, mirrors and even scaling. The other mesh must not be this one, because vertices grows
// while it is read.
void PartMesh::Append(const PartMesh& other, const Matrix& transform) {
    const uint32_t base = uint32_t(vertices.size());
    for (const Vertex& v : other.vertices)
        vertices.push_back({TransformCoord(v.p, transform), Normalize(TransformNormal(v.n, transform)), v.u, v.v});
    // A mirror turns the winding inside out, so two corners of each triangle are exchanged to keep
    // it facing outward.
    const bool mirrored = Det3(transform) < 0;
    for (size_t t = 0; t + 2 < other.triangles.size(); t += 3) {
        const uint32_t a = other.triangles[t], b = other.triangles[t + 1], c = other.triangles[t + 2];
        if (mirrored)
            triangles.insert(triangles.end(), {base + a, base + c, base + b});
        else
            triangles.insert(triangles.end(), {base + a, base + b, base + c});
    }
    slots.insert(slots.end(), other.slots.begin(), other.slots.end());
}

// Triangles fan out from the first point, so the polygon should be convex. Fewer than three points
// add nothing.
void PartMesh::AddPolygon(const std::vector<Vec3>& points, const Vec3& outward, uint32_t slot) {
    if (points.size() < 3)
        return;
    const Vec3 n = Normalize(outward);
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& p : points) {
        lo = Minimize(lo, p);
        hi = Maximize(hi, p);
    }
    // Planar texture coordinates over the two widest axes of the polygon.
    const Vec3 size = hi - lo;
    // The axis nearest the normal is dropped, because the polygon is thinnest along it: a cap
    // facing z maps x and y, one facing x maps z and y, one facing y maps x and z.
    int ua = 0, va = 1;
    if (std::fabs(n.x) >= std::fabs(n.y) && std::fabs(n.x) >= std::fabs(n.z))
        ua = 2, va = 1;
    else if (std::fabs(n.y) >= std::fabs(n.z))
        ua = 0, va = 2;
    auto axis = [](const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
    // A polygon with no extent along an axis divides by 1 instead of 0.
    const float su = axis(size, ua) > 1e-6f ? axis(size, ua) : 1, sv = axis(size, va) > 1e-6f ? axis(size, va) : 1;
    const uint32_t base = uint32_t(vertices.size());
    for (const Vec3& p : points)
        vertices.push_back({p, n, (axis(p, ua) - axis(lo, ua)) / su, 1 - (axis(p, va) - axis(lo, va)) / sv});
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        // Slivers from repeated or collinear points are skipped together with their slot entry,
        // which keeps slots in step with triangles.
        const Vec3 c = Cross(points[i] - points[0], points[i + 1] - points[0]);
        if (LengthSq(c) < 1e-14f)
            continue;
        if (Dot(c, n) > 0)
            triangles.insert(triangles.end(), {base, base + uint32_t(i), base + uint32_t(i + 1)});
        else
            triangles.insert(triangles.end(), {base, base + uint32_t(i + 1), base + uint32_t(i)});
        slots.push_back(slot);
    }
}

// Slots become material indices, so slotCount must exceed the highest slot used. The hit meshes
// can pass 1 because they use only kMain, which is 0.
datagen::XMesh PartMesh::ToX(uint32_t slotCount) const {
    datagen::XMesh x;
    for (const Vertex& v : vertices)
        x.vertices.push_back({v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z, v.u, v.v});
    x.triangles = triangles;
    x.faceMaterials = slots;
    for (uint32_t i = 0; i < slotCount; ++i)
        x.materials.push_back({1, 1, 1, 1, 10, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, ""});
    return x;
}

// An empty mesh reports both corners as zero.
void PartMesh::Bounds(Vec3* lo, Vec3* hi) const {
    if (vertices.empty()) {
        *lo = *hi = {};
        return;
    }
    *lo = *hi = vertices[0].p;
    for (const Vertex& v : vertices) {
        *lo = Minimize(*lo, v.p);
        *hi = Maximize(*hi, v.p);
    }
}

std::vector<Vec2> RectOutline(float w, float h) {
    return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

std::vector<Vec2> ChamferOutline(float w, float h, float c) {
    const float x = w / 2, y = h / 2;
    // The cut stays below half of the shorter side, so no edge vanishes or crosses: for 0.2 by 0.1
    // a cut of 0.08 becomes 0.045, leaving 0.01 of the short side.
    c = std::fmin(c, std::fmin(x, y) * 0.9f);
    return {{-x + c, -y}, {x - c, -y}, {x, -y + c}, {x, y - c}, {x - c, y}, {-x + c, y}, {-x, y - c}, {-x, -y + c}};
}

std::vector<Vec2> CircleOutline(int sides, float radius) {
    std::vector<Vec2> out;
    for (int i = 0; i < sides; ++i) {
        // The half step turns the outline so that flat sides face the axes where the count allows
        // it: four sides put corners at 45, 135, 225 and 315 degrees. The radius reaches the
        // corners, not the flats.
        const float a = 2 * kPi * (float(i) + 0.5f) / float(sides);
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

std::vector<Vec2> TrapezoidOutline(float wb, float wt, float h) {
    return {{-wb / 2, -h / 2}, {wb / 2, -h / 2}, {wt / 2, h / 2}, {-wt / 2, h / 2}};
}

std::vector<Vec2> HexOutline(float w, float h) {
    return {{-w / 4, -h / 2}, {w / 4, -h / 2}, {w / 2, 0}, {w / 4, h / 2}, {-w / 4, h / 2}, {-w / 2, 0}};
}

// Rings should run in rising z, because the first cap faces -z and the last +z. The outline should
// surround its origin, since outward is judged from there. Too few points or rings give an empty
// mesh.
PartMesh Loft(const std::vector<Vec2>& outline, const std::vector<Ring>& rings, uint32_t sideSlot, uint32_t capSlot,
              bool smooth) {
    PartMesh mesh;
    const size_t k = outline.size();
    if (k < 3 || rings.size() < 2)
        return mesh;
    // Outward direction of each outline edge and each outline point, in the outline's plane.
    std::vector<Vec2> edgeOut(k), pointOut(k);
    for (size_t i = 0; i < k; ++i) {
        const Vec2 a = outline[i], b = outline[(i + 1) % k];
        // The edge turned a quarter clockwise, which points out of a counter-clockwise outline: a
        // bottom edge running (1, 0) gives (0, -1).
        Vec2 n = {b.y - a.y, -(b.x - a.x)};
        const float len = std::sqrt(n.x * n.x + n.y * n.y);
        edgeOut[i] = len > 0 ? Vec2{n.x / len, n.y / len} : Vec2{0, 0};
    }
    for (size_t i = 0; i < k; ++i) {
        // A point's direction is the middle of its two edges' directions. If those cancel out, the
        // edge's own direction is used.
        Vec2 n = edgeOut[i] + edgeOut[(i + k - 1) % k];
        const float len = std::sqrt(n.x * n.x + n.y * n.y);
        pointOut[i] = len > 0 ? Vec2{n.x / len, n.y / len} : edgeOut[i];
    }
    for (size_t j = 0; j + 1 < rings.size(); ++j) {
        const Ring& r0 = rings[j];
        const Ring& r1 = rings[j + 1];
        // The midpoint between the two ring centres. Measuring from here keeps outward right even
        // when the rings are shifted sideways.
        const Vec3 axis = {(r0.ox + r1.ox) / 2, (r0.oy + r1.oy) / 2, (r0.z + r1.z) / 2};
        for (size_t i = 0; i < k; ++i) {
            const size_t i1 = (i + 1) % k;
            const Vec3 a = RingPoint(outline[i], r0), b = RingPoint(outline[i1], r0);
            const Vec3 c = RingPoint(outline[i1], r1), d = RingPoint(outline[i], r1);
            const Vec3 centre = (a + b + c + d) * 0.25f;
            Vec3 outward = centre - axis;
            if (LengthSq(outward) < 1e-12f)
                outward = {edgeOut[i].x, edgeOut[i].y, 0};
            if (smooth) {
                // The outline's point directions, tilted by the slope between the rings.
                const float dz = r1.z - r0.z;
                // Half the change of sx plus sy stands for the change in radius, which fits
                // outlines of radius 1. A cone going from 0.1 to 0.05 over 0.5 has dr -0.05 and
                // tilt 0.1, so its normals lean towards the narrow end.
                const float dr = (std::fabs(r1.sx) + std::fabs(r1.sy) - std::fabs(r0.sx) - std::fabs(r0.sy)) * 0.5f;
                const float tilt = dz != 0 ? -dr / dz : 0;
                Vec3 normals[4];
                const Vec2 pa = pointOut[i], pb = pointOut[i1];
                normals[0] = Normalize(Vec3{pa.x, pa.y, tilt});
                normals[1] = Normalize(Vec3{pb.x, pb.y, tilt});
                // Corners follow a, b, c, d: b and c share one outline point, a and d the other.
                normals[2] = normals[1];
                normals[3] = normals[0];
                AddQuad(&mesh, a, b, c, d, outward, sideSlot, normals);
            } else {
                AddQuad(&mesh, a, b, c, d, outward, sideSlot, nullptr);
            }
        }
    }
    for (int end = 0; end < 2; ++end) {
        const Ring& r = end == 0 ? rings.front() : rings.back();
        // A ring shrunk to a point or line has no area to close, as at the top of a dome.
        if (std::fabs(r.sx) < 1e-5f || std::fabs(r.sy) < 1e-5f)
            continue;
        std::vector<Vec3> cap;
        for (const Vec2& p : outline)
            cap.push_back(RingPoint(p, r));
        mesh.AddPolygon(cap, {0, 0, end == 0 ? -1.0f : 1.0f}, capSlot);
    }
    return mesh;
}

// The turn comes before the move, so c is given in the target axes and is not rotated itself.
Matrix AlongX(const Vec3& c) {
    return MatrixRotationY(kPi / 2) * MatrixTranslation(c.x, c.y, c.z);
}

Matrix AlongY(const Vec3& c) {
    return MatrixRotationX(-kPi / 2) * MatrixTranslation(c.x, c.y, c.z);
}

Matrix AlongZ(const Vec3& c) {
    return MatrixTranslation(c.x, c.y, c.z);
}

Matrix Place(const Vec3& c, float pitchDeg, float yawDeg, float rollDeg) {
    return MatrixRotationX(ToRadians(pitchDeg)) * MatrixRotationZ(ToRadians(rollDeg)) *
           MatrixRotationY(ToRadians(yawDeg)) * MatrixTranslation(c.x, c.y, c.z);
}

PartMesh Box(float w, float h, float len, uint32_t slot, uint32_t capSlot) {
    return Loft(RectOutline(w, h), {{-len / 2, 1, 1}, {len / 2, 1, 1}}, slot, capSlot);
}

PartMesh Block(float w, float h, float len, float c, float b, uint32_t slot, uint32_t capSlot) {
    // Limiting the bevel keeps the four rings in order: with len 0.1 a bevel of 0.08 becomes
    // 0.045, and the middle rings sit at -0.005 and 0.005.
    b = std::fmin(b, len * 0.45f);
    // The scale that pulls each side in by b: w 0.22 and b 0.02 give about 0.818, an end 0.18
    // wide. A zero size skips the division.
    const float bx = w > 0 ? 1 - 2 * b / w : 1, by = h > 0 ? 1 - 2 * b / h : 1;
    return Loft(ChamferOutline(w, h, c),
                {{-len / 2, bx, by}, {-len / 2 + b, 1, 1}, {len / 2 - b, 1, 1}, {len / 2, bx, by}}, slot, capSlot);
}

PartMesh Cylinder(int sides, float r, float len, uint32_t slot, uint32_t capSlot, bool smooth) {
    return Loft(CircleOutline(sides, r), {{-len / 2, 1, 1}, {len / 2, 1, 1}}, slot, capSlot, smooth);
}

PartMesh Cone(int sides, float r0, float r1, float len, uint32_t slot, uint32_t capSlot, bool smooth) {
    // The circle has radius 1, so the ring scales are the radii themselves.
    return Loft(CircleOutline(sides, 1), {{-len / 2, r0, r0}, {len / 2, r1, r1}}, slot, capSlot, smooth);
}

PartMesh Taper(float w, float h, float len, float tx, float ty, float ox, float oy, float c, uint32_t slot,
               uint32_t capSlot) {
    // Without a cut the plain rectangle is used, since a chamfer of 0 would double every corner.
    const std::vector<Vec2> outline = c > 0 ? ChamferOutline(w, h, c) : RectOutline(w, h);
    return Loft(outline, {{-len / 2, 1, 1}, {len / 2, tx, ty, ox, oy}}, slot, capSlot);
}

// Equal angle steps place the rings: three bands give radii of r, 0.866r, 0.5r and 0 at heights 0,
// 0.5h, 0.866h and h. At least one band is needed, or Loft has too few rings.
PartMesh Dome(int sides, int bands, float r, float h, uint32_t slot, uint32_t capSlot) {
    std::vector<Ring> rings;
    for (int i = 0; i <= bands; ++i) {
        const float a = (kPi / 2) * float(i) / float(bands);
        const float s = std::cos(a) * r;
        rings.push_back({std::sin(a) * h, s, s});
    }
    return Loft(CircleOutline(sides, 1), rings, slot, capSlot, true);
}

} // namespace robots
