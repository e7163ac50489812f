// Weapon meshes, each pointing along +z (the way it flies).
#include "tools/datagen/robots/robot_extras.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

namespace robots {

using namespace plat::math;

namespace {

// Builds the meshes that a robot launches or sheds. BuildExtra picks a shape by kind: either a few
// solids appended into one PartMesh, or the mesh of the robot's own joint for parts that are
// thrown. Coloured then turns that mesh into an XMesh whose materials come from the design's first
// colour set, so ColourSets must return at least one. Slot numbers given to the solids here end up
// as material indices.
constexpr float kPi = 3.14159265f;

Matrix At3(float x, float y, float z) {
    return MatrixTranslation(x, y, z);
}

PartMesh Missile(float length, float radius) {
    PartMesh m;
    m.Append(Cylinder(10, radius, length * 0.7f, kMain, kNozzle), AlongZ({0, 0, -length * 0.1f}));
    m.Append(Cone(10, radius, radius * 0.15f, length * 0.3f, kTrim, kTrim), AlongZ({0, 0, length * 0.4f}));
    // Two crossed fin plates make the four tail fins.
    for (int i = 0; i < 2; ++i)
        m.Append(Taper(0.01f, radius * 3.6f, length * 0.22f, 1, 0.5f, 0, 0, 0, kSecond, kSecond),
                 Place({0, 0, -length * 0.36f}, 0, 0, float(i) * 90));
    return m;
}

// Two domes share a rim of radius 0.15 at z 0. The second is yawed by 180 degrees, so the longer
// 0.22 half trails behind. The fuse starts at z 0.14, just inside the front dome's top at 0.15,
// which leaves no gap.
PartMesh Bomb() {
    PartMesh m;
    m.Append(Dome(12, 4, 0.15f, 0.15f, kMain, kMain), Place({0, 0, 0}, 0, 0, 0));
    m.Append(Dome(12, 4, 0.15f, 0.22f, kMain, kMain), Place({0, 0, 0}, 0, 180, 0));
    m.Append(Cylinder(8, 0.05f, 0.06f, kTrim, kNozzle), AlongZ({0, 0, 0.17f}));
    // Each fin is moved off the axis first and rotated about z second, which spreads the four
    // around the body. In the other order they would all stay at the same spot and only spin
    // there.
    for (int i = 0; i < 4; ++i)
        m.Append(Box(0.01f, 0.12f, 0.1f, kSecond, kSecond),
                 MatrixTranslation(0, 0.08f, -0.2f) * MatrixRotationZ(float(i) * kPi / 2));
    return m;
}

// The case spans z -0.12 to 0.04 and the tip 0.04 to 0.18, so the two meet at 0.04 with the same
// radius.
PartMesh Shell() {
    PartMesh m;
    m.Append(Cylinder(10, 0.07f, 0.16f, kMetal, kMetal), AlongZ({0, 0, -0.04f}));
    m.Append(Cone(10, 0.07f, 0.01f, 0.14f, kTrim, kTrim), AlongZ({0, 0, 0.11f}));
    return m;
}

PartMesh Drone(int kind) {
    PartMesh m;
    switch (kind) {
    case 0: // beam drone: a slim pod with an eye
        m.Append(Loft(CircleOutline(6, 1), {{-0.2f, 0.02f, 0.02f}, {-0.05f, 0.09f, 0.09f}, {0.2f, 0.03f, 0.03f}}, kMain,
                      kMain),
                 AlongZ({0, 0, 0}));
        m.Append(Box(0.05f, 0.05f, 0.05f, kEye, kEye), At3(0, 0.07f, 0.02f));
        break;
    case 1: // jitter drone: a four-point star
        // Each arm is 0.22 long and centred at x 0.11, so it starts at the axis and reaches 0.22
        // before being turned in quarter steps.
        for (int i = 0; i < 4; ++i)
            m.Append(Taper(0.06f, 0.03f, 0.22f, 0.1f, 0.4f, 0, 0, 0, kMain, kMain),
                     Place({0.11f, 0, 0}, 0, 90, 0) * MatrixRotationZ(float(i) * kPi / 2));
        m.Append(Cylinder(8, 0.05f, 0.05f, kEye, kEye), AlongZ({0, 0, 0}));
        break;
    case 2: // missile drone: a boxy launcher
        m.Append(Block(0.22f, 0.14f, 0.3f, 0.03f, 0.02f, kMain, kSecond), At3(0, 0, 0));
        // i % 2 picks the column and i / 2 the row: i = 2 gives x -0.05, y 0.03. The tubes are
        // centred on the front face at z 0.15, so half of their depth sticks out.
        for (int i = 0; i < 4; ++i)
            m.Append(Box(0.04f, 0.04f, 0.02f, kNozzle, kNozzle),
                     At3(-0.05f + 0.1f * float(i % 2), -0.03f + 0.06f * float(i / 2), 0.15f));
        break;
    case 3: // support drone: a ring around a core
        // The yaw keeps each box's width along the ring: at i = 2 the box sits on +z with yaw 0,
        // its width lying along x.
        for (int i = 0; i < 8; ++i)
            m.Append(Box(0.1f, 0.025f, 0.03f, kTrim, kTrim),
                     Place({0.16f * std::cos(float(i) * kPi / 4), 0, 0.16f * std::sin(float(i) * kPi / 4)}, 0,
                           -float(i) * 45 + 90, 0));
        m.Append(Dome(8, 3, 0.07f, 0.08f, kEye, kEye), AlongY({0, 0, 0}));
        break;
    default: // carrier: a flat mothership
        m.Append(Loft(HexOutline(0.5f, 0.12f), {{-0.35f, 0.8f, 1}, {0.2f, 1, 1}, {0.4f, 0.4f, 0.6f}}, kMain, kSecond),
                 AlongZ({0, 0, 0}));
        m.Append(Box(0.18f, 0.06f, 0.2f, kTrim, kTrim), At3(0, 0.08f, -0.1f));
        m.Append(Box(0.06f, 0.04f, 0.02f, kEye, kEye), At3(0, 0.08f, 0.01f));
        break;
    }
    return m;
}

// The node of a weapon point in its own axes (the way a part flies when it leaves).
PartMesh PartOf(const BuiltRobot& body, int point) {
    const NamedPoint* p = body.Point(point);
    const int n = p ? body.skeleton.Find(p->part) : -1;
    // Both an absent weapon point and a part name that is not in the skeleton end here, and the
    // extra still gets a mesh.
    if (n < 0)
        return Missile(0.4f, 0.05f);
    return NodeMesh(body.skeleton.Joints()[size_t(n)]);
}

} // namespace

datagen::XMesh Coloured(const PartMesh& mesh, const ColourSetDef& colours) {
    datagen::XMesh x = mesh.ToX(kSlotCount);
    // Face materials in the mesh are slot numbers, so material s has to hold the colour of slot s.
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        const Colour& c = colours.slot[s];
        datagen::XMaterial& m = x.materials[s];
        m.r = c.r;
        m.g = c.g;
        m.b = c.b;
        // Glowing slots emit 0.8 of their colour: a red of 0.5 emits 0.4. The other slots keep the
        // emission ToX gave them.
        if (s == kEye || s == kBlade || s == kNozzle) {
            m.emissive[0] = c.r * 0.8f;
            m.emissive[1] = c.g * 0.8f;
            m.emissive[2] = c.b * 0.8f;
        }
    }
    return x;
}

// The index is the extra's place in the design's list and goes into the file name, so two missiles
// at 0 and 3 become xMissile0.x and xMissile3.x instead of overwriting each other.
ExtraMesh BuildExtra(RobotDesign::Extra kind, const RobotDesign& design, const BuiltRobot& body, int index) {
    using Extra = RobotDesign::Extra;
    ExtraMesh out;
    PartMesh mesh;
    // The kMissile case relies on this starting value; the other cases replace it.
    const char* name = "xMissile";
    switch (kind) {
    case Extra::kMissile:
        mesh = Missile(0.45f, 0.05f);
        break;
    case Extra::kBigMissile:
        mesh = Missile(1.1f, 0.12f), name = "xBigMissile";
        break;
    case Extra::kBomb:
        mesh = Bomb(), name = "xBomb";
        break;
    case Extra::kRocket:
        mesh = Missile(0.6f, 0.07f), name = "xRocket";
        break;
    case Extra::kShell:
        mesh = Shell(), name = "xShell";
        break;
    case Extra::kShuriken:
        mesh = PartOf(body, kWpThrow), name = "xShuriken";
        break;
    case Extra::kArm:
        mesh = PartOf(body, kWpThrow), name = "xArmA";
        break;
    case Extra::kArm2:
        mesh = PartOf(body, kWpThrow2), name = "xArmB";
        break;
    case Extra::kSword:
        mesh = PartOf(body, kWpThrow), name = "xSword";
        break;
    case Extra::kDroneBeam:
        mesh = Drone(0), name = "xDroneBeam";
        break;
    case Extra::kDroneJitter:
        mesh = Drone(1), name = "xDroneJitter";
        break;
    case Extra::kDroneMissile:
        mesh = Drone(2), name = "xDroneMissile";
        break;
    case Extra::kDroneSupport:
        mesh = Drone(3), name = "xDroneSupport";
        break;
    case Extra::kDroneCarrier:
        mesh = Drone(4), name = "xDroneCarrier";
        out.renderMode = 1;
        break;
    }
    out.file = std::string(name) + std::to_string(index) + ".x";
    out.mesh = Coloured(mesh, ColourSets(design)[0]);
    return out;
}

} // namespace robots
