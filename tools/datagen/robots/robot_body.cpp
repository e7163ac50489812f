// The robot's parts: each a few solids in robot axes around its joint, chosen by the design's part styles.
#include "tools/datagen/robots/robot_body.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

namespace robots {

using namespace plat::math;

namespace {

constexpr float kPi = 3.14159265f;

void Put(PartMesh* m, const PartMesh& shape, const Matrix& at) {
    m->Append(shape, at);
}

Matrix At(float x, float y, float z) {
    return MatrixTranslation(x, y, z);
}

// A frame whose z axis is dir (and whose y axis leans toward up), moved to c.
Matrix Toward(const Vec3& dir, const Vec3& c, Vec3 up = {0, 1, 0}) {
    const Vec3 z = Normalize(dir);
    // When dir is nearly parallel to up, within about 11 degrees (cos 11.5 = 0.98), their cross
    // product shrinks toward zero and x would be meaningless, so z serves as up instead. A caller
    // that passes z as up itself must keep dir away from z.
    if (std::fabs(Dot(z, up)) > 0.98f)
        up = {0, 0, 1};
    // Crossing up with z and then z with x gives a right-angled frame without mirroring: for dir
    // {0, 0, 1} and up {0, 1, 0} it is the identity. y needs no Normalize, as z and x are unit
    // length and at right angles.
    const Vec3 x = Normalize(Cross(up, z));
    const Vec3 y = Cross(z, x);
    Matrix m;
    // Points are row vectors here, so the rows say where the shape's x, y and z axes end up, and
    // the last row moves it.
    SetRowVec3(m, 0, x);
    SetRowVec3(m, 1, y);
    SetRowVec3(m, 2, z);
    SetRowVec3(m, 3, c);
    return m;
}

// The frame without its move: a pure rotation, so its transpose undoes it, which NodeMesh relies
// on.
Matrix Orient(const Vec3& dir, Vec3 up = {0, 1, 0}) {
    return Toward(dir, {0, 0, 0}, up);
}

const Matrix kMirror = MatrixScaling(-1, 1, 1);

// Flips x, so a part built for the right side, with +x outward, becomes the left one.
PartMesh Mirrored(const PartMesh& m) {
    PartMesh out;
    out.Append(m, kMirror);
    return out;
}

// A thruster bell pointing along dir from the joint.
PartMesh Nozzle(float size, const Vec3& dir) {
    PartMesh m;
    // The bell is 0.7 sizes long and centred 0.35 sizes along dir, so its narrow end sits on the
    // joint and the wide rim 0.7 sizes out: 0.175 for a size of 0.25.
    Put(&m, Cone(8, size * 0.35f, size * 0.55f, size * 0.7f, kFrame, kNozzle), Toward(dir, dir * (size * 0.35f)));
    Put(&m, Cylinder(8, size * 0.4f, size * 0.2f, kMetal, kFrame), Toward(dir, {0, 0, 0}));
    return m;
}

// Turns a RobotDesign into the nodes of a robot. The Mesh methods change no member and return
// shapes in robot axes around their joint; Arms, Back and Legs place them as nodes in the skeleton
// and record, by node name, which ones serve as weapon points, burners, gun and sword parts. Since
// those lists hold names and not indices, a renamed node must be renamed there too.
class Builder {
public:
    // s_ refers to the skeleton inside *out, so out and the design must outlive the builder.
    Builder(const RobotDesign& d, BuiltRobot* out) : d_(d), out_(out), s_(out->skeleton) {}

    // Parents must exist before their children: the waist, chest and head indices are stored
    // first, and Arms, Back and Legs hang their nodes from these. Arms also goes before Back, so
    // its weapon points come first in the list, which decides the winner when both add the same
    // index.
    void Build() {
        Joint palette;
        palette.name = "palette.x";
        palette.role = Role::kPalette;
        s_.Add(palette);
        waist_ = Add("Body_d.x", 0, {0, HipHeight(), 0}, Role::kWaist, WaistMesh());
        chest_ = Add("Body.x", waist_, {0, d_.waistH, 0}, Role::kChest, ChestMesh());
        head_ = Add("Head.x", chest_, {0, d_.torsoH + d_.neck, 0}, Role::kHead, HeadMesh());
        Arms();
        Back();
        Legs();
        Points();
    }

private:
    // The height at which the soles just touch y 0: the hip drop of 0.07 used in Legs, both leg
    // bones and the ankle. With thigh 0.4, shin 0.4 and heavy 0 it is 0.07 + 0.4 + 0.4 + 0.1 =
    // 0.97.
    float HipHeight() const { return 0.07f + d_.thigh + d_.shin + AnkleHeight(); }
    // Also the height of the foot mesh below its joint, so FootMesh and HipHeight stay in step.
    // heavy 1 gives 0.13.
    float AnkleHeight() const { return 0.1f + d_.heavy * 0.03f; }

    int Add(const std::string& name, int parent, const Vec3& offset, Role role, PartMesh mesh,
            const Matrix& orient = MatrixIdentity()) {
        Joint j;
        j.name = name;
        j.parent = parent;
        j.offset = offset;
        j.role = role;
        j.orient = orient;
        j.mesh = std::move(mesh);
        return s_.Add(std::move(j));
    }

    // upper is only passed on: points on the arms, head and back give true, the waist and feet
    // false.
    void Point(int index, const std::string& part, bool upper) { out_->weaponPoints.push_back({index, part, upper}); }

    // --- torso ----------------------------------------------------------------------------------------------
    PartMesh WaistMesh() const {
        PartMesh m;
        const float w = d_.waistW, dp = d_.torsoD * 0.78f;
        Put(&m, Block(w, 0.2f, dp, 0.04f, 0.02f, kFrame, kFrame), At(0, 0.0f, 0));
        Put(&m, Box(w * 1.06f, 0.06f, dp * 1.05f, kTrim, kTrim), At(0, 0.1f, 0));
        // Shifted up by 0.08, the column ends 0.08 above the chest joint, so waist and chest
        // overlap.
        Put(&m, Cylinder(10, w * 0.3f, d_.waistH, kFrame, kFrame), AlongY({0, d_.waistH * 0.5f + 0.08f, 0}));
        // Front, side and back skirt plates.
        const float skirt = d_.legs == LegStyle::kSkirted ? 0.34f : 0.18f;
        // The plates are centred 0.3 to 0.35 of their length under the joint, so they hang down
        // with a little overlap on top: at 0.34 the front ones reach from about -0.29 to 0.05.
        for (float side : {-1.0f, 1.0f}) {
            Put(&m, Taper(w * 0.34f, skirt, 0.05f, 0.85f, 1, 0, 0, 0.02f, kSecond, kSecond),
                Place({side * w * 0.2f, -skirt * 0.35f, dp * 0.52f}, 12, 0, 0));
            Put(&m, Box(0.05f, skirt * 1.1f, dp * 0.8f, kMain, kMain),
                Place({side * (w * 0.5f + 0.03f), -skirt * 0.3f, 0}, 0, 0, side * -10));
        }
        Put(&m, Box(w * 0.7f, skirt, 0.05f, kMain, kMain), Place({0, -skirt * 0.3f, -dp * 0.52f}, -12, 0, 0));
        Put(&m, Box(0.12f, 0.12f, 0.04f, kTrim, kTrim), At(0, 0.02f, dp * 0.56f));
        return m;
    }

    PartMesh ChestMesh() const {
        PartMesh m;
        const float w = d_.torsoW, h = d_.torsoH, dp = d_.torsoD;
        // The cases build upward from the chest joint at y 0 to the shoulders near y h; a style
        // not named falls to the block. What follows the switch is put on each of them.
        switch (d_.chest) {
        case ChestStyle::kVee:
            // Laid along y, the stations are heights and their scales widen the outline on the way
            // up: 0.55 of w at the waist, 0.9 near the middle, 1.12 at the top.
            Put(&m,
                Loft(ChamferOutline(w, dp, 0.06f), {{0.02f, 0.55f, 0.8f}, {h * 0.45f, 0.9f, 1}, {h, 1.12f, 0.9f}},
                     kMain, kMain),
                AlongY({0, 0, 0}));
            // One broad breastplate with a ridge down its middle.
            Put(&m, Taper(w * 0.86f, h * 0.42f, 0.07f, 0.55f, 1, 0, 0, 0.04f, kSecond, kSecond),
                Place({0, h * 0.6f, dp * 0.5f}, 0, 0, 0));
            Put(&m, Box(0.03f, h * 0.4f, 0.04f, kTrim, kTrim), At(0, h * 0.6f, dp * 0.55f));
            break;
        case ChestStyle::kBarrel:
            // The circle has radius 0.5, a width of 1, so the scales are the real width and depth
            // at each height, not factors of w as in the vee.
            Put(&m,
                Loft(CircleOutline(12, 0.5f),
                     {{0.0f, w * 0.7f, dp * 0.85f},
                      {h * 0.35f, w, dp * 1.05f},
                      {h * 0.8f, w * 1.02f, dp},
                      {h, w * 0.75f, dp * 0.75f}},
                     kMain, kFrame, true),
                AlongY({0, 0, 0}));
            Put(&m, Box(w * 0.5f, h * 0.3f, 0.05f, kSecond, kSecond), At(0, h * 0.55f, dp * 0.5f));
            break;
        case ChestStyle::kSlim:
            Put(&m, Block(w * 0.85f, h * 0.55f, dp, 0.05f, 0.03f, kMain, kMain), At(0, h * 0.68f, 0));
            // Three ribs, each narrower than the one above: centred at 0.34, 0.21 and 0.08 of h
            // and 0.12 h tall, which leaves gaps of 0.01 h.
            for (int i = 0; i < 3; ++i)
                Put(&m, Block(w * (0.5f - 0.05f * float(i)), h * 0.12f, dp * 0.8f, 0.02f, 0.01f, kFrame, kFrame),
                    At(0, h * (0.34f - 0.13f * float(i)), 0));
            Put(&m, Box(w * 0.4f, h * 0.3f, 0.04f, kSecond, kSecond), At(0, h * 0.7f, dp * 0.5f));
            break;
        case ChestStyle::kPlated:
            Put(&m, Block(w, h * 0.85f, dp, 0.05f, 0.03f, kFrame, kFrame), At(0, h * 0.5f, 0));
            // Plates from top to bottom at 0.8, 0.55 and 0.3 of h, 0.22 h tall at a step of 0.25
            // h, so the frame block shows between them. The middle one takes the second colour.
            for (int i = 0; i < 3; ++i)
                Put(&m,
                    Block(w * (1.02f - 0.1f * float(i)), h * 0.22f, dp * 1.06f, 0.04f, 0.02f, i == 1 ? kSecond : kMain,
                          kMain),
                    Place({0, h * (0.8f - 0.25f * float(i)), 0.01f}, 6, 0, 0));
            break;
        case ChestStyle::kBlock:
        default:
            Put(&m, Block(w, h * 0.86f, dp, 0.06f, 0.03f, kMain, kMain), At(0, h * 0.53f, 0));
            Put(&m, Block(w * 0.72f, h * 0.4f, 0.07f, 0.03f, 0.01f, kSecond, kSecond), At(0, h * 0.62f, dp * 0.5f));
            break;
        }
        // Intakes under the collar at the chest's upper corners, the collar, and a cockpit hatch low in front.
        for (float side : {-1.0f, 1.0f}) {
            // Each slat steps outward by 0.07 w and back by 0.01, from 0.3 w to 0.44 w off the
            // middle.
            for (int slat = 0; slat < 3; ++slat)
                Put(&m, Box(w * 0.05f, h * 0.16f, 0.04f, kDetail, kDetail),
                    At(side * w * (0.3f + 0.07f * float(slat)), h * 0.78f, dp * 0.5f - 0.01f * float(slat)));
        }
        Put(&m, Box(w * 0.5f, 0.06f, dp * 0.62f, kFrame, kFrame), At(0, h + 0.0f, 0));
        Put(&m, Box(w * 0.16f, h * 0.08f, 0.05f, kTrim, kTrim), At(0, h * 0.9f, dp * 0.46f));
        return m;
    }

    // --- head -----------------------------------------------------------------------------------------------
    PartMesh HeadMesh() const {
        PartMesh m;
        const float s = d_.headSize;
        // The neck runs from 0.01 under the chest's top to 0.03 above the head joint, so it has a
        // little overlap at both ends.
        Put(&m, Cylinder(8, s * 0.25f, d_.neck + 0.04f, kFrame, kFrame), AlongY({0, -d_.neck * 0.5f + 0.01f, 0}));
        // The cases are scaled by s, so headSize sets the head's size; the fixed numbers are thin
        // plates, rods and tips. The face looks along +z.
        switch (d_.head) {
        case HeadStyle::kMonoEye:
            Put(&m, Dome(14, 4, s * 0.55f, s * 0.8f, kMain, kFrame), AlongY({0, s * 0.1f, 0}));
            // On a circle of radius 1 the scales are radii: 0.56 s against the dome's 0.55 s lets
            // the visor band stand out by 0.01 s.
            Put(&m,
                Loft(CircleOutline(14, 1), {{s * 0.22f, s * 0.56f, s * 0.56f}, {s * 0.42f, s * 0.54f, s * 0.54f}},
                     kVisor, kVisor, true),
                AlongY({0, 0, 0}));
            Put(&m, Cylinder(8, s * 0.09f, 0.04f, kEye, kEye), AlongZ({s * 0.14f, s * 0.32f, s * 0.53f}));
            for (float side : {-1.0f, 1.0f})
                Put(&m, Cylinder(6, s * 0.06f, s * 0.5f, kFrame, kFrame),
                    Place({side * s * 0.32f, s * 0.12f, s * 0.3f}, 30, 0, 0));
            // An odd seed adds an antenna on the left side; an even one leaves it out.
            if (d_.seed % 2)
                Put(&m, Taper(0.02f, 0.05f, s * 0.9f, 0.3f, 0.3f, 0, 0, 0, kTrim, kTrim),
                    Place({-s * 0.3f, s * 0.7f, -s * 0.1f}, -60, 0, 0));
            break;
        case HeadStyle::kKnight:
            Put(&m,
                Loft(ChamferOutline(s * 0.8f, s * 0.92f, s * 0.14f),
                     {{0, 0.92f, 0.92f}, {s * 0.62f, 1, 1}, {s * 1.02f, 0.72f, 0.82f}}, kMain, kMain),
                AlongY({0, 0, 0}));
            Put(&m, Box(s * 0.55f, s * 0.06f, 0.03f, kEye, kEye), At(0, s * 0.52f, s * 0.46f));
            Put(&m, Box(s * 0.06f, s * 0.34f, 0.03f, kVisor, kVisor), At(0, s * 0.36f, s * 0.46f));
            Put(&m, Taper(0.04f, s * 0.4f, s * 1.2f, 1, 0.4f, 0, -s * 0.1f, 0, kTrim, kTrim),
                AlongZ({0, s * 1.12f, -s * 0.05f}));
            for (float side : {-1.0f, 1.0f})
                Put(&m, Box(0.04f, s * 0.5f, s * 0.6f, kSecond, kSecond), At(side * s * 0.42f, s * 0.3f, 0.0f));
            break;
        case HeadStyle::kSensor:
            Put(&m, Block(s * 1.5f, s * 0.58f, s * 0.95f, s * 0.12f, s * 0.05f, kMain, kMain), At(0, s * 0.34f, 0));
            for (float side : {-1.0f, 1.0f}) {
                Put(&m, Cylinder(10, s * 0.15f, 0.06f, kFrame, kFrame),
                    AlongZ({side * s * 0.36f, s * 0.36f, s * 0.48f}));
                Put(&m, Cylinder(10, s * 0.1f, 0.08f, kEye, kEye), AlongZ({side * s * 0.36f, s * 0.36f, s * 0.5f}));
                Put(&m, Cylinder(4, 0.008f, s * 1.1f, kMetal, kMetal), AlongY({side * s * 0.6f, s * 1.0f, -s * 0.3f}));
            }
            break;
        case HeadStyle::kHorn:
            Put(&m,
                Loft(ChamferOutline(s * 0.72f, s * 0.72f, s * 0.15f),
                     {{-s * 0.5f, 0.85f, 0.8f}, {s * 0.15f, 1, 1}, {s * 0.52f, 0.55f, 0.45f, 0, -s * 0.12f}}, kMain,
                     kMain),
                AlongZ({0, s * 0.44f, 0}));
            Put(&m, Box(s * 0.58f, s * 0.07f, 0.03f, kEye, kEye), Place({0, s * 0.5f, s * 0.42f}, 0, 0, 0));
            // A pitch of -90 would point +z straight up; -55 sends the horn up and forward, with
            // the 0.004 end as its tip.
            Put(&m, Cone(6, s * 0.09f, 0.004f, s * 1.0f, kTrim, kTrim), Place({0, s * 1.05f, s * 0.3f}, -55, 0, 0));
            break;
        case HeadStyle::kGoggle:
            Put(&m, Block(s * 0.72f, s * 1.1f, s * 0.8f, s * 0.12f, s * 0.05f, kMain, kMain), At(0, s * 0.55f, 0));
            for (float side : {-1.0f, 1.0f})
                Put(&m, Cylinder(10, s * 0.15f, 0.08f, kEye, kFrame), AlongZ({side * s * 0.17f, s * 0.66f, s * 0.42f}));
            Put(&m, Box(s * 0.7f, s * 0.08f, s * 0.1f, kFrame, kFrame), At(0, s * 0.66f, s * 0.4f));
            Put(&m, Cylinder(4, 0.01f, s * 1.0f, kMetal, kMetal), Place({s * 0.25f, s * 1.3f, -s * 0.3f}, -20, 0, 0));
            break;
        case HeadStyle::kCrown:
            Put(&m, Block(s * 0.85f, s * 0.85f, s * 0.9f, s * 0.1f, s * 0.05f, kMain, kMain), At(0, s * 0.45f, 0));
            Put(&m, Box(s * 0.6f, s * 0.36f, 0.04f, kVisor, kVisor), At(0, s * 0.38f, s * 0.46f));
            for (float side : {-1.0f, 1.0f})
                Put(&m, Box(s * 0.14f, s * 0.05f, 0.03f, kEye, kEye), At(side * s * 0.14f, s * 0.44f, s * 0.49f));
            // Spikes at -60, -30, 0, 30 and 60 degrees round the front of the head; the middle one
            // (i 2, a 0) is the tallest. Each leans outward by half its angle, 30 degrees at the
            // ends.
            for (int i = 0; i < 5; ++i) {
                const float a = -60 + 30 * float(i);
                Put(&m, Cone(5, s * 0.07f, 0.004f, s * (i == 2 ? 0.7f : 0.45f), kTrim, kTrim),
                    Place({s * 0.36f * std::sin(a * kPi / 180), s * 1.0f, s * 0.3f * std::cos(a * kPi / 180)}, -90, 0,
                          -a * 0.5f));
            }
            break;
        case HeadStyle::kNinja:
            Put(&m,
                Loft(ChamferOutline(s * 0.7f, s * 0.85f, s * 0.15f),
                     {{-s * 0.45f, 0.9f, 0.9f}, {s * 0.1f, 1, 1}, {s * 0.55f, 0.25f, 0.45f, 0, -s * 0.18f}}, kMain,
                     kMain),
                AlongZ({0, s * 0.45f, 0}));
            Put(&m, Box(s * 0.5f, s * 0.05f, 0.03f, kEye, kEye), Place({0, s * 0.56f, s * 0.35f}, 0, 0, 0));
            Put(&m, Box(s * 0.78f, s * 0.12f, s * 0.9f, kTrim, kTrim), At(0, s * 0.72f, -0.01f));
            for (float side : {-1.0f, 1.0f})
                Put(&m, Taper(s * 0.16f, 0.015f, s * 1.6f, 0.5f, 1, 0, 0, 0, kTrim, kTrim),
                    Place({side * s * 0.15f, s * 0.5f, -s * 1.05f}, -25, side * 12, 0));
            break;
        case HeadStyle::kDome:
            Put(&m, Dome(16, 5, s * 0.58f, s * 0.62f, kMain, kFrame), AlongY({0, s * 0.2f, 0}));
            Put(&m,
                Loft(CircleOutline(16, 1), {{0.0f, s * 0.58f, s * 0.58f}, {s * 0.22f, s * 0.6f, s * 0.6f}}, kVisor,
                     kFrame, true),
                AlongY({0, 0, 0}));
            for (int i = -1; i <= 1; ++i)
                Put(&m, Box(s * 0.1f, s * 0.07f, 0.03f, kEye, kEye), At(float(i) * s * 0.2f, s * 0.12f, s * 0.58f));
            break;
        case HeadStyle::kFin:
        default:
            Put(&m, Block(s * 0.82f, s * 0.88f, s * 0.95f, s * 0.14f, s * 0.06f, kMain, kMain), At(0, s * 0.5f, 0));
            Put(&m, Taper(s * 0.52f, s * 0.34f, 0.05f, 0.7f, 1, 0, 0, 0.02f, kSecond, kSecond),
                Place({0, s * 0.24f, s * 0.46f}, 90, 0, 0));
            Put(&m, Box(s * 0.56f, s * 0.1f, 0.03f, kEye, kEye), At(0, s * 0.52f, s * 0.48f));
            for (float side : {-1.0f, 1.0f}) {
                Put(&m, Taper(0.05f, 0.02f, s * 0.85f, 0.25f, 1, 0, 0, 0, kTrim, kTrim),
                    Place({side * s * 0.2f, s * 1.0f, s * 0.44f}, -90, 0, side * -38));
                Put(&m, Cylinder(8, s * 0.12f, 0.05f, kFrame, kFrame), AlongX({side * s * 0.44f, s * 0.46f, 0}));
            }
            Put(&m, Box(s * 0.14f, s * 0.16f, s * 0.06f, kTrim, kTrim), At(0, s * 0.84f, s * 0.45f));
            break;
        }
        return m;
    }

    // --- arms -----------------------------------------------------------------------------------------------
    PartMesh PadMesh() const {
        // Built for the right shoulder, with +x outward; Arms mirrors it for the left. All styles
        // scale with the arm's thickness.
        PartMesh m;
        const float t = d_.armThick;
        switch (d_.shoulder) {
        case ShoulderStyle::kRound:
            Put(&m, Dome(12, 4, t * 1.35f, t * 1.1f, kMain, kFrame), AlongX({t * 0.1f, 0.02f, 0}));
            Put(&m, Cylinder(12, t * 1.38f, 0.03f, kTrim, kTrim, true), AlongX({t * 0.1f, 0.02f, 0}));
            break;
        case ShoulderStyle::kSpike:
            Put(&m, Block(t * 1.9f, t * 1.5f, t * 2.3f, 0.04f, 0.02f, kMain, kMain), At(t * 0.5f, t * 0.35f, 0));
            for (int i = -1; i <= 1; ++i)
                Put(&m, Cone(5, t * 0.22f, 0.003f, t * 1.3f, kTrim, kTrim),
                    Place({t * 0.65f, t * 1.45f, float(i) * t * 0.65f}, -90, 0, -20));
            break;
        case ShoulderStyle::kLayered:
            // The plates step outward and down like scales, at y 0.7, 0.2 and -0.3 of t, and tilt
            // further each time: 12, 20, 28 degrees.
            for (int i = 0; i < 3; ++i)
                Put(&m,
                    Block(t * 2.0f, t * 0.45f, t * (2.4f - 0.25f * float(i)), 0.03f, 0.01f,
                          i == 0 ? kMain : (i == 1 ? kSecond : kMain), kMain),
                    Place({t * (0.45f + 0.18f * float(i)), t * (0.7f - 0.5f * float(i)), 0}, 0, 0, -12 - 8 * float(i)));
            break;
        case ShoulderStyle::kSmall:
            Put(&m, Block(t * 1.3f, t * 1.1f, t * 1.5f, 0.03f, 0.015f, kMain, kMain), At(t * 0.3f, t * 0.2f, 0));
            break;
        case ShoulderStyle::kCannonMount:
            Put(&m, Block(t * 1.8f, t * 1.3f, t * 2.2f, 0.04f, 0.02f, kMain, kMain), At(t * 0.45f, t * 0.25f, 0));
            Put(&m, Block(t * 1.2f, t * 0.8f, t * 1.6f, 0.02f, 0.01f, kMetal, kMetal), At(t * 0.45f, t * 1.25f, 0));
            // Two by two: i % 2 picks the column, i / 2 the row. At 0.81 t they stand just ahead
            // of the metal block, whose front is at 0.8 t.
            for (int i = 0; i < 4; ++i)
                Put(&m, Box(t * 0.25f, t * 0.22f, 0.02f, kNozzle, kNozzle),
                    At(t * (0.2f + 0.5f * float(i % 2)), t * (1.1f + 0.32f * float(i / 2)), t * 0.81f));
            break;
        case ShoulderStyle::kBlock:
        default:
            Put(&m, Block(t * 1.9f, t * 1.5f, t * 2.4f, 0.05f, 0.02f, kMain, kMain), At(t * 0.5f, t * 0.35f, 0));
            Put(&m, Box(0.02f, t * 0.4f, t * 2.0f, kTrim, kTrim), At(t * 1.47f, t * 0.35f, 0));
            break;
        }
        return m;
    }

    PartMesh UpperArmMesh() const {
        PartMesh m;
        const float t = d_.armThick, l = d_.upperArm;
        Put(&m, Cylinder(10, t * 0.55f, t * 1.05f, kFrame, kFrame), AlongX({0, 0, 0}));
        Put(&m, Block(t * 1.05f, l * 0.78f, t * 1.1f, t * 0.18f, 0.02f, kMain, kMain), AlongY({0, -l * 0.52f, 0}));
        Put(&m, Box(t * 1.12f, 0.03f, t * 1.15f, kTrim, kTrim), At(0, -l * 0.3f, 0));
        return m;
    }

    PartMesh ForeArmMesh(bool left) const {
        PartMesh m;
        const float t = d_.armThick, l = d_.foreArm;
        Put(&m, Cylinder(10, t * 0.45f, t * 0.95f, kFrame, kFrame), AlongX({0, 0, 0}));
        // The flare at the wrist, 1.1 at heavy 0 and 1.4 at heavy 1. The trim band uses it too, so
        // it grows with the armour.
        const float grow = 1.1f + d_.heavy * 0.3f;
        Put(&m,
            Loft(ChamferOutline(t * 1.1f, t * 1.15f, t * 0.22f), {{-l * 0.92f, grow, grow}, {-t * 0.35f, 0.85f, 0.85f}},
                 kMain, kMain),
            AlongY({0, 0, 0}));
        Put(&m, Box(t * 1.3f * grow, 0.035f, t * 1.3f * grow, kTrim, kTrim), At(0, -l * 0.8f, 0));
        // Left out on the left arm, where the shield node sits on that outer side.
        if (!left)
            Put(&m, Box(0.02f, l * 0.4f, t * 0.5f, kDetail, kDetail), At(t * 0.6f * grow, -l * 0.5f, 0));
        return m;
    }

    PartMesh HandMesh(bool withHilt) const {
        PartMesh m;
        const float t = d_.armThick;
        Put(&m, Block(t * 0.8f, t * 0.95f, t * 0.9f, 0.02f, 0.01f, kFrame, kFrame), At(0, -t * 0.48f, 0.0f));
        Put(&m, Box(t * 0.85f, t * 0.3f, t * 0.5f, kMetal, kMetal), At(0, -t * 0.75f, t * 0.25f));
        // The hilt passes through the fist along z at 0.55 t below the wrist, the height where
        // Arms puts SaberPoint.x on the left hand.
        if (withHilt)
            Put(&m, Cylinder(8, 0.024f, 0.2f, kMetal, kFrame), AlongZ({0, -t * 0.55f, 0.0f}));
        return m;
    }

    // The hand weapon along the hand's -y (the arm's length), its top toward +z.
    PartMesh GunMesh(float* muzzle) const {
        PartMesh m;
        const float t = d_.armThick;
        // Each case also sets *muzzle, the y of the weapon's front end in hand axes, from which
        // Arms places Muzzle.x. It has to follow the geometry: the rifle's barrel is 0.24 long
        // about -0.54 and ends at -0.66. Change both together.
        switch (d_.gun) {
        case GunStyle::kBazooka:
            Put(&m, Cylinder(12, 0.07f, 0.78f, kMetal, kFrame), AlongY({0, -0.16f, 0.11f}));
            Put(&m, Cylinder(12, 0.085f, 0.12f, kMain, kMain), AlongY({0, -0.5f, 0.11f}));
            Put(&m, Box(0.04f, 0.14f, 0.08f, kEye, kEye), At(0.07f, -0.1f, 0.18f));
            *muzzle = -0.56f;
            break;
        case GunStyle::kGatling:
            Put(&m, Block(0.12f, 0.26f, 0.14f, 0.03f, 0.01f, kMetal, kMetal), At(0, -0.12f, 0.1f));
            for (int i = 0; i < 6; ++i) {
                const float a = float(i) * kPi / 3;
                Put(&m, Cylinder(6, 0.014f, 0.42f, kFrame, kMetal),
                    AlongY({0.035f * std::cos(a), -0.44f, 0.1f + 0.035f * std::sin(a)}));
            }
            Put(&m, Cylinder(10, 0.07f, 0.1f, kSecond, kSecond), AlongX({0.08f, -0.12f, 0.06f}));
            *muzzle = -0.66f;
            break;
        case GunStyle::kLong:
            Put(&m, Block(0.06f, 0.5f, 0.1f, 0.02f, 0.01f, kMetal, kMetal), At(0, -0.16f, 0.08f));
            Put(&m, Cylinder(8, 0.022f, 0.6f, kFrame, kMetal), AlongY({0, -0.7f, 0.09f}));
            Put(&m, Cylinder(8, 0.035f, 0.2f, kEye, kFrame), AlongY({0, -0.1f, 0.17f}));
            *muzzle = -1.0f;
            break;
        case GunStyle::kPistol:
            Put(&m, Block(0.05f, 0.24f, 0.08f, 0.015f, 0.01f, kMetal, kMetal), At(0, -0.12f, 0.07f));
            Put(&m, Cylinder(8, 0.018f, 0.08f, kFrame, kFrame), AlongY({0, -0.27f, 0.08f}));
            *muzzle = -0.3f;
            break;
        case GunStyle::kLance:
            Put(&m, Cone(10, 0.09f, 0.006f, 0.95f, kMetal, kTrim), AlongY({0, -0.5f, 0.06f}));
            Put(&m, Cylinder(12, 0.13f, 0.03f, kTrim, kTrim), AlongY({0, -0.02f, 0.06f}));
            Put(&m, Cylinder(8, 0.03f, 0.25f, kFrame, kFrame), AlongY({0, 0.1f, 0.06f}));
            *muzzle = -0.98f;
            break;
        case GunStyle::kClaw:
            // Three claws 6 degrees apart, placed by the arm's thickness so that they start at the
            // end of the hand.
            for (int i = -1; i <= 1; ++i)
                Put(&m, Taper(0.025f, 0.05f, 0.32f, 0.2f, 0.4f, 0, 0, 0, kBlade, kBlade),
                    Place({float(i) * 0.035f, -t * 0.9f - 0.14f, 0.03f}, -90, 0, float(i) * 6));
            *muzzle = -t * 0.9f;
            break;
        case GunStyle::kStaff:
            Put(&m, Cylinder(8, 0.02f, 1.2f, kMetal, kMetal), AlongY({0, -0.05f, 0.02f}));
            Put(&m, Dome(10, 3, 0.075f, 0.075f, kEye, kEye), Place({0, -0.65f, 0.02f}, 90, 0, 0));
            Put(&m, Dome(10, 3, 0.075f, 0.075f, kEye, kEye), Place({0, -0.65f, 0.02f}, -90, 0, 0));
            Put(&m, Cylinder(12, 0.1f, 0.02f, kTrim, kTrim), AlongY({0, -0.65f, 0.02f}));
            *muzzle = -0.74f;
            break;
        case GunStyle::kArmCannon:
            Put(&m, Cylinder(12, 0.085f, 0.62f, kMetal, kFrame), AlongY({0, 0.12f, 0.12f}));
            Put(&m, Cylinder(12, 0.1f, 0.1f, kSecond, kSecond), AlongY({0, -0.16f, 0.12f}));
            *muzzle = -0.22f;
            break;
        case GunStyle::kRifle:
        default:
            Put(&m, Block(0.07f, 0.46f, 0.11f, 0.02f, 0.01f, kMetal, kMetal), At(0, -0.19f, 0.08f));
            Put(&m, Cylinder(8, 0.026f, 0.24f, kFrame, kMetal), AlongY({0, -0.54f, 0.09f}));
            Put(&m, Box(0.04f, 0.14f, 0.04f, kEye, kEye), At(0, -0.16f, 0.155f));
            Put(&m, Box(0.05f, 0.09f, 0.07f, kFrame, kFrame), At(0, -0.2f, 0.0f));
            Put(&m, Box(0.05f, 0.16f, 0.06f, kMetal, kMetal), At(0, 0.1f, 0.07f));
            *muzzle = -0.66f;
            break;
        }
        return m;
    }

    // A blade along +z from the fist.
    PartMesh SwordMesh(float* length) const {
        PartMesh m;
        // In every style the blade starts just ahead of the hilt, whose end is at 0.11, and its
        // tip lies at z = reach, so the drawn blade reaches as far as the design says.
        const float reach = d_.melee.reach;
        *length = reach;
        Put(&m, Cylinder(8, 0.026f, 0.22f, kFrame, kFrame), AlongZ({0, -0.06f, 0}));
        switch (d_.melee.style) {
        case SwordStyle::kGreat:
            Put(&m, Box(0.26f, 0.06f, 0.06f, kTrim, kTrim), At(0, -0.06f, 0.13f));
            Put(&m,
                Loft(HexOutline(0.03f, 0.2f), {{0.15f, 1, 1}, {reach * 0.9f, 1, 0.9f}, {reach, 0.3f, 0.1f}}, kMetal,
                     kMetal),
                Place({0, -0.06f, 0}, 0, 0, 90));
            Put(&m, Box(0.035f, 0.03f, reach * 0.6f, kTrim, kTrim), At(0, -0.06f, reach * 0.45f));
            break;
        case SwordStyle::kKatana:
            Put(&m, Cylinder(8, 0.05f, 0.02f, kTrim, kTrim), AlongZ({0, -0.06f, 0.12f}));
            // The y offsets of 0.01 and 0.02 at the last two stations bend the blade up toward its
            // tip.
            Put(&m,
                Loft(TrapezoidOutline(0.012f, 0.004f, 0.05f),
                     {{0.13f, 1, 1}, {reach * 0.9f, 1, 1, 0, 0.01f}, {reach, 0.2f, 0.3f, 0, 0.02f}}, kMetal, kMetal),
                At(0, -0.06f, 0));
            break;
        case SwordStyle::kBeam:
        default:
            Put(&m,
                Loft(HexOutline(0.05f, 0.05f), {{0.12f, 1, 1}, {reach * 0.95f, 1, 1}, {reach, 0.2f, 0.2f}}, kBlade,
                     kBlade),
                At(0, -0.06f, 0));
            break;
        }
        return m;
    }

    PartMesh ShieldMesh() const {
        // A plate in the yz plane facing -x, around the joint.
        PartMesh m;
        // Heavier designs carry larger shields, 1.25 times at heavy 1; the small style keeps its
        // fixed size.
        const float s = 1.0f + d_.heavy * 0.25f;
        // Lofted styles are drawn flat with the thickness along z and then yawed by -90, which
        // turns +z to -x; the block styles are drawn thin in x and need no turn.
        switch (d_.shield) {
        case ShieldStyle::kKite:
            Put(&m, Loft(HexOutline(0.44f * s, 0.76f * s), {{-0.02f, 1, 1}, {0.02f, 0.96f, 0.97f}}, kMain, kSecond),
                Place({0, -0.2f, 0.02f}, 0, -90, 90));
            Put(&m, Box(0.05f, 0.52f * s, 0.05f, kTrim, kTrim), At(-0.03f, -0.2f, 0.02f));
            Put(&m, Box(0.05f, 0.05f, 0.3f * s, kTrim, kTrim), At(-0.03f, -0.06f, 0.02f));
            break;
        case ShieldStyle::kRect:
            Put(&m, Block(0.04f, 0.6f * s, 0.34f * s, 0.01f, 0.01f, kSecond, kMain), At(0, -0.2f, 0.02f));
            Put(&m, Box(0.05f, 0.5f * s, 0.05f, kTrim, kTrim), At(-0.01f, -0.2f, 0.1f));
            break;
        case ShieldStyle::kSmall:
            Put(&m, Block(0.035f, 0.3f, 0.2f, 0.01f, 0.01f, kSecond, kMain), At(0, -0.15f, 0.02f));
            break;
        case ShieldStyle::kTower:
            Put(&m,
                Loft(ChamferOutline(0.4f * s, 0.95f * s, 0.08f), {{-0.025f, 1, 1}, {0.025f, 0.95f, 0.97f}}, kMain,
                     kSecond),
                Place({0, -0.25f, 0.02f}, 0, -90, 0));
            Put(&m, Box(0.05f, 0.8f * s, 0.04f, kTrim, kTrim), At(-0.03f, -0.25f, 0.02f));
            break;
        case ShieldStyle::kRound:
        default:
            Put(&m, Loft(CircleOutline(16, 0.27f * s), {{-0.02f, 1, 1}, {0.02f, 0.95f, 0.95f}}, kMain, kSecond, true),
                Place({0, -0.16f, 0.02f}, 0, -90, 0));
            Put(&m, Dome(10, 2, 0.07f, 0.04f, kTrim, kTrim), Place({-0.02f, -0.16f, 0.02f}, 0, -90, 0));
            break;
        }
        return m;
    }

    void Arms() {
        const float t = d_.armThick;
        // The shoulder joint stands half the torso's width plus 0.6 of the arm's thickness off the
        // middle: torsoW 0.5 and armThick 0.15 give 0.25 + 0.09 = 0.34.
        const float sx = d_.torsoW * 0.5f + t * 0.6f, sy = d_.torsoH * 0.8f;
        // Arm nodes carry x forward and z to the left, so the game's arm aim (about the node's z) swings them up
        // toward a target ahead.
        const Matrix armAxes = MatrixRotationY(-kPi / 2);
        // Pads share the joint position of the upper arms but hang from the chest with their own
        // roles, so they can be posed apart from the arm. They keep robot axes; the arm chain gets
        // armAxes.
        Add("ShoulderR.x", chest_, {sx, sy, 0}, Role::kPadR, PadMesh());
        Add("ShoulderL.x", chest_, {-sx, sy, 0}, Role::kPadL, Mirrored(PadMesh()));
        const int armR = Add("ArmR1.x", chest_, {sx, sy, 0}, Role::kShoulderR, UpperArmMesh(), armAxes);
        const int armL = Add("ArmL1.x", chest_, {-sx, sy, 0}, Role::kShoulderL, Mirrored(UpperArmMesh()), armAxes);
        out_->attackArm[0] = "ArmR1.x";
        out_->attackArm[1] = "ArmL1.x";
        // Offsets are given in robot axes whatever the node's own axes are, so the elbow is simply
        // upperArm straight down.
        const int foreR = Add("ArmR2.x", armR, {0, -d_.upperArm, 0}, Role::kElbowR, ForeArmMesh(false), armAxes);
        const int foreL =
            Add("ArmL2.x", armL, {0, -d_.upperArm, 0}, Role::kElbowL, Mirrored(ForeArmMesh(true)), armAxes);
        // Says whether the left hand holds the blade: without sword mode beam, dagger, axe and the
        // other held styles go left, while fist and claw use the right hand. In sword mode it is
        // false, as the sword goes into the right hand.
        const bool leftBlade =
            !d_.swordMode && d_.melee.style != SwordStyle::kFist && d_.melee.style != SwordStyle::kClaw;
        out_->bladeInLeftHand = leftBlade;
        const int handR = Add("HandR.x", foreR, {0, -d_.foreArm, 0}, Role::kWristR, HandMesh(false), armAxes);
        const int handL = Add("HandL.x", foreL, {0, -d_.foreArm, 0}, Role::kWristL,
                              Mirrored(HandMesh(leftBlade && d_.melee.style == SwordStyle::kBeam)), armAxes);
        // Gun, with its muzzle along the barrel.
        float muzzle = -0.6f;
        // GunMesh has to run first because it fills muzzle, the y at which Muzzle.x is placed
        // below.
        PartMesh gun = GunMesh(&muzzle);
        const int gunNode = Add("Gun.x", handR, {0, 0, 0}, Role::kFixed, gun);
        out_->gunParts.push_back("Gun.x");
        PartMesh muzzleMesh;
        Put(&muzzleMesh, Cylinder(8, 0.03f, 0.04f, kFrame, kNozzle), AlongY({0, 0, 0}));
        // The depth of the barrel's axis in the gun mesh, such as 0.09 for the rifle and 0.12 for
        // the arm cannon; the claw has no barrel.
        const float muzzleZ = d_.gun == GunStyle::kClaw ? 0.0f : (d_.gun == GunStyle::kArmCannon ? 0.12f : 0.09f);
        // Shots leave along the node's z, here straight down the arm (-y), with the top toward +z.
        Add("Muzzle.x", gunNode, {0, muzzle, muzzleZ}, Role::kFixed, muzzleMesh, Orient({0, -1, 0}, {0, 0, 1}));
        Point(kWpMuzzle, "Muzzle.x", true);
        // The melee blade: a sword in the right hand (sword mode), else the left hand holds it.
        PartMesh bladeRoot;
        Put(&bladeRoot, Cylinder(6, 0.02f, 0.03f, kMetal, kMetal), AlongZ({0, 0, 0}));
        // Exactly one of the three branches runs, and each adds a SaberPoint.x node and its
        // kWpBlade point, so a blade point exists for every design.
        if (d_.swordMode) {
            float reach = 1;
            const int sword = Add("Saber.x", handR, {0, 0, 0}, Role::kFixed, SwordMesh(&reach));
            out_->swordParts.push_back("Saber.x");
            // The blade's root: on the hilt's line at y -0.06 and just past its end at z 0.11.
            Add("SaberPoint.x", sword, {0, -0.06f, 0.12f}, Role::kFixed, bladeRoot);
            Point(kWpBlade, "SaberPoint.x", true);
            Point(kWpSword, "SaberPoint.x", true);
            // Only the solid blades can be thrown; a beam sword adds no throw point here.
            if (d_.melee.style == SwordStyle::kKatana || d_.melee.style == SwordStyle::kGreat)
                Point(kWpThrow, "Saber.x", true);
        } else if (leftBlade) {
            Add("SaberPoint.x", handL, {0, -d_.armThick * 0.55f, 0.1f}, Role::kFixed, bladeRoot);
            Point(kWpBlade, "SaberPoint.x", true);
            if (d_.melee.style == SwordStyle::kAxe) {
                PartMesh axe;
                Put(&axe, Cylinder(6, 0.02f, 0.55f, kFrame, kFrame), AlongZ({0, -0.06f, 0.16f}));
                Put(&axe, Taper(0.03f, 0.26f, 0.2f, 1, 1.4f, 0, 0.04f, 0.01f, kBlade, kBlade),
                    Place({0, 0.04f, 0.36f}, 0, 90, 0));
                Add("Axe.x", handL, {0, 0, 0}, Role::kFixed, axe);
            } else if (d_.melee.style == SwordStyle::kDagger) {
                PartMesh dagger;
                Put(&dagger,
                    Loft(TrapezoidOutline(0.02f, 0.005f, 0.06f), {{0.06f, 1, 1}, {0.42f, 1, 1}, {0.5f, 0.2f, 0.2f}},
                         kMetal, kMetal),
                    At(0, -d_.armThick * 0.55f, 0));
                Add("Dagger.x", handL, {0, 0, 0}, Role::kFixed, dagger);
            }
        } else {
            // Fists and claws strike with the right hand itself.
            Add("SaberPoint.x", handR, {0, -d_.armThick * 0.9f, 0.0f}, Role::kFixed, bladeRoot,
                Orient({0, -1, 0}, {0, 0, 1}));
            Point(kWpBlade, "SaberPoint.x", true);
        }
        // Placed outside the forearm, just past 0.62 t from its axis and a little above its
        // middle. The node's z is turned to -x, away from the body.
        Add("Shield_point.x", foreL, {-(t * 0.62f + 0.02f), -d_.foreArm * 0.45f, 0}, Role::kFixed, ShieldMesh(),
            MatrixRotationY(-kPi / 2));
        Point(kWpShield, "Shield_point.x", true);
        // Throws leave the left hand along the arm, as shots leave the gun.
        PartMesh palm;
        Put(&palm, Cylinder(6, 0.02f, 0.02f, kFrame, kFrame), AlongY({0, 0, 0}));
        Add("HandPointL.x", handL, {0, -t * 0.9f, 0}, Role::kFixed, palm, Orient({0, -1, 0}, {0, 0, 1}));
        Point(kWpHandL, "HandPointL.x", true);
    }

    // --- back -----------------------------------------------------------------------------------------------
    void AddBurner(const std::string& name, int parent, const Vec3& at, const Vec3& exhaust, float size, bool upper) {
        // The flame leaves along the node's -z.
        PartMesh mesh = Nozzle(size * 0.5f, exhaust);
        // Orient takes the opposite direction because the node's z must point against the exhaust;
        // the mesh itself is drawn along the exhaust in robot axes.
        Add(name, parent, at, Role::kFixed, mesh, Orient(-exhaust));
        // The full size goes into the record, while the bell is drawn at half of it.
        out_->burners.push_back({name, size, upper});
    }

    void AddLauncher(const std::string& name, int parent, const Vec3& at, const Vec3& dir, int point) {
        PartMesh m;
        Put(&m, Cylinder(8, 0.035f, 0.05f, kFrame, kNozzle), Toward(dir, {0, 0, 0}));
        Add(name, parent, at, Role::kFixed, m, Orient(dir));
        Point(point, name, true);
    }

    void Back() {
        const float w = d_.torsoW, h = d_.torsoH, k = d_.backSize;
        PartMesh pack;
        // The pack is 0.16 deep about z -0.08, so its front lies flat on the chest's back face at
        // -torsoD / 2.
        Put(&pack, Block(w * 0.72f * k, h * 0.66f * k, 0.16f, 0.04f, 0.02f, kSecond, kSecond), At(0, 0, -0.08f));
        const int back = Add("Back.x", chest_, {0, h * 0.55f, -d_.torsoD * 0.5f}, Role::kBack, std::move(pack));
        // A reference into the skeleton for the styles that build their gear onto the pack. They
        // finish with it before adding burners; keep that order, since adding nodes may move the
        // stored joints.
        Joint& packJoint = s_.At(back);
        const Vec3 down = Normalize(Vec3{0, -0.85f, -0.5f});
        // Tells the rack code after the switch whether the style has brought launchers of its own.
        bool launchers = false;
        switch (d_.back) {
        case BackStyle::kWings:
            for (float side : {1.0f, -1.0f}) {
                // Three feathers fanned out from a root block, longest on top.
                PartMesh wing;
                Put(&wing, Block(0.1f, 0.14f, 0.16f, 0.02f, 0.01f, kFrame, kFrame), At(0, 0, 0));
                // One direction per feather: steeply up, mostly outward, and slightly down; side
                // mirrors x. They need no unit length, as Normalize follows.
                const Vec3 dirs[3] = {
                    {side * 0.55f, 0.8f, -0.25f}, {side * 0.85f, 0.35f, -0.3f}, {side * 0.9f, -0.1f, -0.3f}};
                const float lengths[3] = {0.95f, 0.8f, 0.6f};
                for (int f = 0; f < 3; ++f) {
                    const Vec3 dir = Normalize(dirs[f]);
                    // Feather 0, the longest, takes the main colour. Passing -z as up turns the
                    // flat of each feather to the back, and starting 0.04 out keeps its root in
                    // the block.
                    Put(&wing,
                        Loft(TrapezoidOutline(0.16f * k, 0.02f, 0.022f),
                             {{0, 0.6f, 1}, {0.15f * k, 1, 1}, {lengths[f] * k, 0.5f, 1}}, f == 0 ? kMain : kSecond,
                             kTrim),
                        Toward(dir, dir * 0.04f, {0, 0, -1}));
                    // A strip 0.7 of the feather's length about 0.45, so it covers from 0.1 to 0.8
                    // of it, shifted 0.015 toward the back.
                    Put(&wing, Box(0.02f, 0.03f, lengths[f] * 0.7f * k, kTrim, kTrim),
                        Toward(dir, dir * (lengths[f] * 0.45f * k) + Vec3{0, 0, -0.015f}, {0, 0, -1}));
                }
                const std::string name = side > 0 ? "WingR.x" : "WingL.x";
                Add(name, back, {side * 0.12f, 0.1f, -0.14f}, side > 0 ? Role::kWingR : Role::kWingL, wing);
                Point(side > 0 ? kWpWingR : kWpWingL, name, true);
            }
            AddBurner("BurnerB1.x", back, {0.09f, -0.16f, -0.16f}, down, 0.35f, true);
            AddBurner("BurnerB2.x", back, {-0.09f, -0.16f, -0.16f}, down, 0.35f, true);
            break;
        case BackStyle::kPods:
            for (float side : {1.0f, -1.0f}) {
                PartMesh pod;
                Put(&pod, Block(0.2f * k, 0.18f * k, 0.3f * k, 0.03f, 0.02f, kMain, kMain), At(0, 0.02f, 0.04f));
                for (int i = 0; i < 4; ++i)
                    Put(&pod, Box(0.05f, 0.05f, 0.02f, kNozzle, kNozzle),
                        At(-0.045f + 0.09f * float(i % 2), -0.02f + 0.08f * float(i / 2), 0.19f * k + 0.0f));
                const std::string name = side > 0 ? "PodR.x" : "PodL.x";
                const int pn = Add(name, back, {side * (w * 0.42f), h * 0.38f, 0.02f}, Role::kPod, pod);
                // Hung from the pod, so the launch point follows it when the pod moves. The
                // direction rises 0.35 for 1 forward, about 19 degrees.
                AddLauncher(side > 0 ? "LauncherR.x" : "LauncherL.x", pn, {0, 0.02f, 0.2f * k},
                            Normalize(Vec3{0, 0.35f, 1}), side > 0 ? kWpLaunchR : kWpLaunchL);
            }
            launchers = true;
            AddBurner("BurnerB1.x", back, {0.1f, -0.18f, -0.15f}, down, 0.3f, true);
            AddBurner("BurnerB2.x", back, {-0.1f, -0.18f, -0.15f}, down, 0.3f, true);
            break;
        case BackStyle::kCannon: {
            for (float side : {1.0f, -1.0f}) {
                // The right side comes first, so an even seed leaves the loop with one cannon on
                // the right and an odd one gets both.
                if (side < 0 && d_.seed % 2 == 0)
                    break;
                PartMesh cannon;
                Put(&cannon, Block(0.16f, 0.16f, 0.3f, 0.03f, 0.02f, kMain, kMain), At(0, 0.05f, -0.02f));
                // The barrel is 0.95 k long about 0.4 k and ends at 0.875 k; the launcher sits
                // just beyond at 0.88 k.
                Put(&cannon, Cylinder(10, 0.055f * k, 0.95f * k, kMetal, kFrame), AlongZ({0, 0.12f, 0.4f * k}));
                Put(&cannon, Cylinder(10, 0.07f * k, 0.12f, kSecond, kSecond), AlongZ({0, 0.12f, 0.8f * k}));
                const std::string name = side > 0 ? "CannonR.x" : "CannonL.x";
                const int cn = Add(name, back, {side * w * 0.34f, h * 0.34f, 0}, Role::kPod, cannon);
                AddLauncher(side > 0 ? "LauncherR.x" : "LauncherL.x", cn, {0, 0.12f, 0.88f * k}, {0, 0, 1},
                            side > 0 ? kWpLaunchR : kWpLaunchL);
            }
            // True only when the left cannon was built. Otherwise the left launch point still has
            // to exist, so a launcher is put straight on the pack.
            launchers = s_.Find("LauncherL.x") >= 0;
            AddBurner("BurnerB1.x", back, {0.1f, -0.18f, -0.15f}, down, 0.3f, true);
            AddBurner("BurnerB2.x", back, {-0.1f, -0.18f, -0.15f}, down, 0.3f, true);
            if (!launchers) {
                AddLauncher("LauncherL.x", back, {-0.14f, h * 0.3f, -0.05f}, Normalize(Vec3{0, 0.7f, 0.7f}),
                            kWpLaunchL);
                launchers = true;
            }
            break;
        }
        case BackStyle::kBoosters:
            for (float side : {1.0f, -1.0f}) {
                // Boosters and their fins go into the pack's own mesh, so they have no node and
                // can't move apart from it.
                Put(&packJoint.mesh, Cone(10, 0.12f * k, 0.08f * k, 0.6f * k, kMain, kFrame),
                    AlongY({side * 0.19f * k, -0.02f, -0.22f}));
                Put(&packJoint.mesh, Taper(0.02f, 0.18f, 0.3f, 1, 0.3f, 0, 0.06f, 0, kTrim, kTrim),
                    Place({side * 0.3f * k, 0.05f, -0.22f}, 90, 0, 0));
            }
            AddBurner("BurnerB1.x", back, {0.19f * k, -0.34f * k, -0.22f}, down, 0.5f, true);
            AddBurner("BurnerB2.x", back, {-0.19f * k, -0.34f * k, -0.22f}, down, 0.5f, true);
            break;
        case BackStyle::kFins:
            for (int i = 0; i < 4; ++i) {
                // i chooses the fin: even is right, odd left; 0 and 1 are the steep pair, 2 and 3
                // the low one.
                const float side = i % 2 ? -1.0f : 1.0f;
                const float tilt = i < 2 ? 0.9f : 0.35f;
                const Vec3 dir = Normalize(Vec3{side * 0.6f, tilt, -0.35f});
                PartMesh fin;
                Put(&fin,
                    Loft(TrapezoidOutline(0.1f, 0.05f, 0.025f), {{0, 1, 1}, {0.5f * k, 1, 1}, {0.62f * k, 0.2f, 1}},
                         kMain, kTrim),
                    Toward(dir, {0, 0, 0}, {0, 0, 1}));
                Put(&fin, Box(0.03f, 0.03f, 0.1f, kEye, kEye), Toward(dir, dir * (0.45f * k), {0, 0, 1}));
                const std::string name = std::string("Fin") + char('1' + i) + ".x";
                // A fin flies off along its own z.
                Add(name, back, {side * 0.1f, 0.08f - 0.1f * float(i / 2), -0.12f}, Role::kFixed, fin, Orient(dir));
                // Only the upper pair can be thrown, right as kWpThrow and left as kWpThrow2.
                if (i < 2)
                    Point(i == 0 ? kWpThrow : kWpThrow2, name, true);
            }
            AddBurner("BurnerB1.x", back, {0.1f, -0.18f, -0.15f}, down, 0.32f, true);
            AddBurner("BurnerB2.x", back, {-0.1f, -0.18f, -0.15f}, down, 0.32f, true);
            break;
        case BackStyle::kHalo: {
            PartMesh halo;
            // Twelve bars 30 degrees apart on a ring of radius 0.36 k. The extra 90 degrees of
            // roll set each bar along the ring: at a 0 it stands upright at the right edge.
            for (int i = 0; i < 12; ++i) {
                const float a = float(i) * kPi / 6;
                Put(&halo, Box(0.13f, 0.03f, 0.03f, kBlade, kBlade),
                    Place({0.36f * k * std::cos(a), 0.36f * k * std::sin(a), 0}, 0, 0, a * 180 / kPi + 90));
            }
            Put(&halo, Cylinder(8, 0.06f, 0.06f, kTrim, kTrim), AlongZ({0, 0, 0.02f}));
            Add("Halo.x", back, {0, 0.12f, -0.22f}, Role::kFixed, halo);
            AddBurner("BurnerB1.x", back, {0.1f, -0.16f, -0.12f}, down, 0.28f, true);
            AddBurner("BurnerB2.x", back, {-0.1f, -0.16f, -0.12f}, down, 0.28f, true);
            break;
        }
        case BackStyle::kTank:
            Put(&packJoint.mesh, Cylinder(12, 0.11f * k, w * 0.9f, kSecond, kFrame, true), AlongX({0, 0.06f, -0.22f}));
            AddBurner("BurnerB1.x", back, {0.16f, -0.16f, -0.2f}, down, 0.38f, true);
            AddBurner("BurnerB2.x", back, {-0.16f, -0.16f, -0.2f}, down, 0.38f, true);
            break;
        case BackStyle::kTwin:
        default:
            for (float side : {1.0f, -1.0f})
                Put(&packJoint.mesh, Cylinder(10, 0.065f * k, 0.34f * k, kMain, kFrame),
                    Place({side * 0.12f * k, -0.04f, -0.2f}, -70, 0, 0));
            AddBurner("BurnerB1.x", back, {0.12f * k, -0.22f, -0.22f}, down, 0.35f, true);
            AddBurner("BurnerB2.x", back, {-0.12f * k, -0.22f, -0.22f}, down, 0.35f, true);
            break;
        }
        // Styles other than pods and cannons get a pair of small racks, so whatever the back
        // style, both kWpLaunchR and kWpLaunchL end up with a node.
        if (!launchers && s_.Find("LauncherR.x") < 0) {
            PartMesh rack;
            Put(&rack, Block(0.12f, 0.1f, 0.14f, 0.02f, 0.01f, kMetal, kMetal), At(0, 0, 0));
            for (float side : {1.0f, -1.0f}) {
                const int r = Add(side > 0 ? "RackR.x" : "RackL.x", back, {side * w * 0.26f, h * 0.32f, -0.02f},
                                  Role::kPod, rack);
                AddLauncher(side > 0 ? "LauncherR.x" : "LauncherL.x", r, {0, 0.03f, 0.07f},
                            Normalize(Vec3{0, 0.6f, 0.8f}), side > 0 ? kWpLaunchR : kWpLaunchL);
            }
        }
        if (d_.melee.style == SwordStyle::kDagger) {
            // A great shuriken rides on the back, ready to be thrown.
            PartMesh star;
            // Row vectors take the left factor first: the blade is set 0.1 out along x, then swung
            // round z by 0, 90, 180 and 270 degrees.
            for (int i = 0; i < 4; ++i)
                Put(&star, Taper(0.09f, 0.02f, 0.2f, 0.1f, 0.5f, 0, 0, 0, kMetal, kMetal),
                    Place({0.1f, 0, 0}, 0, 90, 0) * MatrixRotationZ(float(i) * kPi / 2));
            Put(&star, Cylinder(8, 0.05f, 0.03f, kTrim, kTrim), AlongZ({0, 0, 0}));
            Add("Shuriken.x", back, {0, 0.02f, -0.2f}, Role::kFixed, star);
            // With the fins style kWpThrow is already in the list, and BuiltRobot::Point returns
            // the earlier entry, so the upper right fin wins over the shuriken.
            Point(kWpThrow, "Shuriken.x", true);
        }
        // The head gun.
        PartMesh vulcan;
        Put(&vulcan, Cylinder(6, 0.015f, 0.05f, kMetal, kFrame), AlongZ({0, 0, 0}));
        Add("HeadGun.x", head_, {d_.headSize * 0.28f, d_.headSize * 0.62f, d_.headSize * 0.4f}, Role::kFixed, vulcan);
        // kWpChest is served by the gun on the head, so it turns with the head and not just with
        // the chest.
        Point(kWpChest, "HeadGun.x", true);
        Point(kWpHead, "Head.x", true);
    }

    // --- legs -----------------------------------------------------------------------------------------------
    PartMesh ThighMesh() const {
        PartMesh m;
        const float t = d_.legThick, l = d_.thigh;
        Put(&m, Cylinder(10, t * 0.5f, t * 1.1f, kFrame, kFrame), AlongX({0, 0, 0}));
        Put(&m, Cylinder(8, t * 0.38f, l, kFrame, kFrame), AlongY({0, -l * 0.5f, 0}));
        // Armour thickens with heavy, 1.3 times at 1; the joint and the inner column keep their
        // size.
        const float bulk = 1.0f + d_.heavy * 0.3f;
        Put(&m, Block(t * 1.1f * bulk, l * 0.72f, t * 1.2f * bulk, t * 0.2f, 0.02f, kMain, kMain),
            AlongY({0, -l * 0.48f, 0.01f}));
        if (d_.legs == LegStyle::kSkirted)
            Put(&m, Taper(t * 1.7f, l * 0.9f, 0.05f, 1.2f, 1, 0, 0, 0.03f, kMain, kMain),
                Place({0, -l * 0.35f, t * 0.75f}, 8, 0, 0));
        return m;
    }

    PartMesh ShinMesh() const {
        PartMesh m;
        const float t = d_.legThick, l = d_.shin;
        Put(&m, Cylinder(10, t * 0.45f, t * 0.95f, kFrame, kFrame), AlongX({0, 0, 0}));
        // Scale of the armour at the knee and at the ankle. Slim legs taper downward (0.8 to
        // 0.75), heavy ones flare (1.15 to 1.45), and the other styles take 0.95 to 1.2.
        float top = 0.95f, bottom = 1.2f;
        if (d_.legs == LegStyle::kSlim)
            top = 0.8f, bottom = 0.75f;
        if (d_.legs == LegStyle::kHeavy)
            top = 1.15f, bottom = 1.45f;
        Put(&m,
            Loft(ChamferOutline(t * 1.2f, t * 1.35f, t * 0.25f),
                 {{-l * 0.95f, bottom, bottom, 0, -0.01f}, {-l * 0.3f, 1.05f, 1.05f}, {-0.04f, top, top}}, kMain,
                 kMain),
            AlongY({0, 0, 0}));
        Put(&m, Taper(t * 0.8f, t * 0.7f, 0.06f, 0.7f, 1, 0, 0, 0.02f, kTrim, kTrim),
            Place({0, 0.0f, t * 0.55f}, -10, 0, 0));
        // Half the outline's depth is 1.35 t / 2 = 0.675 t, so 0.68 t times bottom keeps the plate
        // at the front of the armour when the leg style changes the flare.
        Put(&m, Box(t * 0.5f, l * 0.25f, 0.03f, kDetail, kDetail), At(0, -l * 0.45f, t * 0.68f * bottom));
        if (d_.legs == LegStyle::kHeavy)
            for (float side : {-1.0f, 1.0f})
                Put(&m, Block(0.05f, l * 0.5f, t * 1.3f, 0.01f, 0.01f, kSecond, kSecond),
                    At(side * t * 0.85f, -l * 0.55f, 0));
        return m;
    }

    PartMesh FootMesh() const {
        PartMesh m;
        const float w = d_.footW, l = d_.footLen, a = AnkleHeight();
        Put(&m, Cylinder(8, d_.legThick * 0.35f, d_.legThick * 0.7f, kFrame, kFrame), AlongX({0, 0, 0}));
        const float toe = d_.legs == LegStyle::kSlim ? 0.25f : 0.6f;
        // Stations run from heel to toe, and the last two are lowered and flattened, so the upper
        // side slopes down to the toe; slim legs get a narrower one, 0.25 against 0.6.
        Put(&m,
            Loft(ChamferOutline(w, a * 0.95f, 0.02f),
                 {{-l * 0.35f, 0.9f, 0.9f},
                  {l * 0.1f, 1, 1},
                  {l * 0.45f, 0.9f, 0.7f, 0, -a * 0.12f},
                  {l * 0.65f, toe, 0.35f, 0, -a * 0.28f}},
                 kSecond, kSecond),
            AlongZ({0, -a * 0.5f, 0.03f}));
        // The sole is 0.12 a thick about -0.94 a, so its underside is at exactly -a, which is y 0
        // when the legs hang straight. HipHeight depends on that.
        Put(&m, Box(w * 1.04f, a * 0.12f, l * 0.9f, kFrame, kFrame), At(0, -a * 0.94f, l * 0.1f));
        return m;
    }

    void Legs() {
        // The hips hang 0.07 below the waist joint; HipHeight adds the same 0.07, so change both
        // or the feet leave the ground.
        const float y = -0.07f;
        for (float side : {1.0f, -1.0f}) {
            const bool right = side > 0;
            PartMesh thigh = ThighMesh(), shin = ShinMesh(), foot = FootMesh();
            if (!right) {
                thigh = Mirrored(thigh);
                shin = Mirrored(shin);
                foot = Mirrored(foot);
            }
            const int t = Add(right ? "LegR1.x" : "LegL1.x", waist_, {side * d_.legGap, y, 0},
                              right ? Role::kHipR : Role::kHipL, thigh);
            const int s =
                Add(right ? "LegR2.x" : "LegL2.x", t, {0, -d_.thigh, 0}, right ? Role::kKneeR : Role::kKneeL, shin);
            Add(right ? "FootR.x" : "FootL.x", s, {0, -d_.shin, 0}, right ? Role::kAnkleR : Role::kAnkleL, foot);
            // The calf burner is a child of the shin, so it swings with the knee, and it passes
            // false for upper, unlike the burners on the back.
            AddBurner(right ? "BurnerLR.x" : "BurnerLL.x", s, {side * 0.02f, -d_.shin * 0.35f, -d_.legThick * 0.72f},
                      Normalize(Vec3{0, -0.75f, -0.65f}), 0.18f, false);
        }
    }

    void Points() {
        out_->weaponPoints.push_back({kWpWaist, "Body_d.x", false});
        out_->weaponPoints.push_back({kWpFootR, "FootR.x", false});
        out_->weaponPoints.push_back({kWpFootL, "FootL.x", false});
        out_->etcPoints = {{0, "FootR.x", false}, {1, "FootL.x", false}, {2, "Body_d.x", false}};
    }

    const RobotDesign& d_;
    BuiltRobot* out_;
    Skeleton& s_;
    // Node indices, meaningful once Build has added the nodes; until then they are 0, the
    // palette's index.
    int waist_ = 0, chest_ = 0, head_ = 0;
};

} // namespace

bool BuiltRobot::HasPoint(int index) const {
    return Point(index) != nullptr;
}

// Returns the first entry with this index, so the order of adding settles duplicates, or null when
// there is none. The pointer leads into weaponPoints and holds only until that list changes or the
// robot goes.
const NamedPoint* BuiltRobot::Point(int index) const {
    for (const NamedPoint& p : weaponPoints) {
        if (p.index == index)
            return &p;
    }
    return nullptr;
}

// The builder works straight on out through references and is gone at the end of its statement,
// before out is returned.
BuiltRobot BuildRobot(const RobotDesign& design) {
    BuiltRobot out;
    Builder(design, &out).Build();
    return out;
}

// Turns a mesh from robot axes into the node's own axes for its file. The transpose is the inverse
// only for a pure rotation, so an orient with scale or shear would distort the mesh.
PartMesh NodeMesh(const Joint& joint) {
    PartMesh out;
    out.Append(joint.mesh, MatrixTranspose(joint.orient));
    return out;
}

} // namespace robots
