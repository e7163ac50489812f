// Solids for the robot and battleship parts: lofts of a convex outline through rings (boxes, bevelled blocks,
// cylinders, cones, tapered armour), each face coloured by one palette slot, collected into one part mesh.
#pragma once

#include "platform/math/types.h"
#include "tools/datagen/x_writer.h"

#include <cstdint>
#include <vector>

namespace robots {

using plat::math::Matrix;
using plat::math::Vec2;
using plat::math::Vec3;

// Palette slots: the materials of the model's root mesh, which every part draws with.
enum Slot : uint32_t {
    kMain = 0,   // main armour
    kSecond = 1, // second armour colour
    kTrim = 2,   // trim and accents
    kFrame = 3,  // inner frame and joints
    kMetal = 4,  // weapons and bare metal
    kEye = 5,    // sensors, glowing
    kNozzle = 6, // thruster insides
    kBlade = 7,  // beam blades, glowing
    kDetail = 8, // vents and small marks
    kVisor = 9,  // dark glass
    kSlotCount = 10
};

// One ring of a loft: the outline scaled by (sx, sy), moved by (ox, oy) in its plane, at height z.
struct Ring {
    float z;
    float sx, sy;
    float ox = 0, oy = 0;
};

struct PartMesh {
    struct Vertex {
        Vec3 p, n;
        float u, v;
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> slots; // one per triangle

    bool Empty() const { return triangles.empty(); }
    void Append(const PartMesh& other, const Matrix& transform);
    // A planar polygon facing outward along n (vertices in any winding; they are ordered to face n).
    void AddPolygon(const std::vector<Vec3>& points, const Vec3& outward, uint32_t slot);
    // The X mesh with slotCount plain materials (parts draw with the palette's materials).
    datagen::XMesh ToX(uint32_t slotCount) const;
    // Lowest and highest corner of the vertices.
    void Bounds(Vec3* lo, Vec3* hi) const;
};

// Outlines in the xy plane, counter-clockwise.
std::vector<Vec2> RectOutline(float w, float h);
// A rectangle with its corners cut by c (an octagon).
std::vector<Vec2> ChamferOutline(float w, float h, float c);
std::vector<Vec2> CircleOutline(int sides, float radius);
// A trapezoid: bottom width wb at y -h/2, top width wt at y +h/2.
std::vector<Vec2> TrapezoidOutline(float wb, float wt, float h);
std::vector<Vec2> HexOutline(float w, float h);

// A loft along z through the rings (at least two), with closed end caps. Faceted normals unless smooth.
PartMesh Loft(const std::vector<Vec2>& outline, const std::vector<Ring>& rings, uint32_t sideSlot, uint32_t capSlot,
              bool smooth = false);

// Frames that place a loft: the loft's z axis is laid along the given axis, then moved to the centre.
Matrix AlongX(const Vec3& centre);
Matrix AlongY(const Vec3& centre);
Matrix AlongZ(const Vec3& centre);
// Pitch about x first, then roll about z, then yaw about y, then moved to the centre.
Matrix Place(const Vec3& centre, float pitchDeg, float yawDeg, float rollDeg);

// Common solids, placed with the given frame (the loft's own z runs from -len/2 to len/2).
PartMesh Box(float w, float h, float len, uint32_t slot, uint32_t capSlot);
// A block whose long edges are cut by c and whose two ends are bevelled inward by b.
PartMesh Block(float w, float h, float len, float c, float b, uint32_t slot, uint32_t capSlot);
PartMesh Cylinder(int sides, float r, float len, uint32_t slot, uint32_t capSlot, bool smooth = true);
// A cylinder narrowing from r0 at -len/2 to r1 at +len/2.
PartMesh Cone(int sides, float r0, float r1, float len, uint32_t slot, uint32_t capSlot, bool smooth = true);
// A block whose far end is scaled (tx, ty) and shifted (ox, oy): tapered armour.
PartMesh Taper(float w, float h, float len, float tx, float ty, float ox, float oy, float c, uint32_t slot,
               uint32_t capSlot);
// A low dome: rings of a circle outline following a quarter circle, base at z 0, top at z h.
PartMesh Dome(int sides, int bands, float r, float h, uint32_t slot, uint32_t capSlot);

} // namespace robots
