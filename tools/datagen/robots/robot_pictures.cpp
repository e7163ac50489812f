// Drawing the robot's pictures with the software renderer.
#include "tools/datagen/robots/robot_pictures.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "tools/datagen/robots/robot_poses.h"
#include "tools/datagen/robots/robot_raster.h"
#include "tools/datagen/scrambled_file.h"
#include "tools/datagen/x_writer.h"

#include <algorithm>

namespace robots {

using namespace plat::math;

namespace {

Colour Darker(const Colour& c, float f) {
    return {c.r * f, c.g * f, c.b * f};
}

// The parts left out of the picture (the weapon the robot does not start with) and everything under them.
std::vector<bool> Shown(const RobotDesign& d, const BuiltRobot& body) {
    // The list to hide is that of the other mode: a robot that starts with its sword loses its gun
    // parts.
    const std::vector<std::string>& hidden = d.startsInSword ? body.gunParts : body.swordParts;
    const std::vector<Joint>& joints = body.skeleton.Joints();
    std::vector<bool> cut(joints.size(), false), shown(joints.size(), true);
    for (size_t i = 0; i < joints.size(); ++i) {
        const bool named = std::find(hidden.begin(), hidden.end(), joints[i].name) != hidden.end();
        // A cut passes down through the parent's entry, so one pass is enough only while parents
        // stand before their children in the joint list.
        cut[i] = named || (joints[i].parent >= 0 && cut[size_t(joints[i].parent)]);
        // A palette joint is hidden without being cut, so joints under it can still show.
        shown[i] = !cut[i] && joints[i].role != Role::kPalette;
    }
    return shown;
}

void DrawRobot(Canvas* canvas, const RobotDesign& d, const BuiltRobot& body, const Pose& pose) {
    const std::vector<Matrix> world = body.skeleton.WorldMatrices(pose);
    const std::vector<bool> shown = Shown(d, body);
    const ColourSetDef colours = ColourSets(d)[0];
    const std::vector<Joint>& joints = body.skeleton.Joints();
    // The joints, their world matrices and the shown flags share one index.
    for (size_t i = 0; i < joints.size(); ++i) {
        if (shown[i])
            canvas->Draw(NodeMesh(joints[i]), world[i], colours);
    }
}

bool Save(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels) {
    const std::vector<uint8_t> png = datagen::PngBytes(w, h, pixels);
    return datagen::WriteScrambledFile(path, png.data(), png.size());
}

// A full-length picture: the robot in its aiming stance, seen from the front and a little to its right.
std::vector<uint32_t> Portrait(const RobotDesign& d, const BuiltRobot& body, int w, int h) {
    Canvas canvas(w, h);
    canvas.Background(Darker(d.second, 0.55f), Darker(d.main, 0.25f));
    Poser poser(d, body);
    poser.SetLeftBlade(body.bladeInLeftHand);
    // Aiming past the viewer's right, the body three quarters toward the viewer.
    Pose pose = d.startsInSword ? poser.Swordify(poser.Idle(0)) : poser.Aim(0, 0);
    // The head turns back further than the waist turns away, -12 against +18, which leaves it 6
    // degrees to the other side.
    pose.waist.y -= 12;
    pose.head.y += 18;
    const Vec3 eye = {1.75f, 1.5f, 3.1f}, at = {0.1f, 1.02f, 0};
    // The field of view is in radians, about 41 degrees. Both portrait sizes are 4:3, so they
    // frame the robot alike.
    canvas.SetCamera(MatrixLookAtLH(eye, at, {0, 1, 0}), MatrixPerspectiveFovLH(0.72f, float(w) / float(h), 0.1f, 50));
    canvas.SetLight({0.7f, 0.8f, 0.9f});
    DrawRobot(&canvas, d, body, pose);
    canvas.Outline();
    // The band fills the bottom seventh: at a height of 240 it starts at row 206. It comes after
    // the outline pass, so it is not outlined itself.
    canvas.Band(0, h - h / 7, w, h, Darker(d.trim, 0.5f), 0.55f);
    return canvas.Pixels();
}

// The head and shoulders, close.
std::vector<uint32_t> Face(const RobotDesign& d, const BuiltRobot& body, int w, int h, float distance) {
    Canvas canvas(w, h);
    canvas.Background(Darker(d.trim, 0.45f), Darker(d.second, 0.3f));
    Poser poser(d, body);
    const Pose pose = poser.Idle(0);
    const std::vector<Matrix> world = body.skeleton.WorldMatrices(pose);
    // Row 3 of the world matrix holds the joint's position, and the added height moves the target
    // up into the head. The index is used unchecked, so the skeleton must have a joint named
    // Head.x.
    const Vec3 head = RowVec3(world[size_t(body.skeleton.Find("Head.x"))], 3) + Vec3{0, d.headSize * 0.45f, 0};
    // All three offsets scale with distance, so a smaller one moves the camera closer along the
    // same line of sight.
    const Vec3 eye = head + Vec3{distance * 0.35f, distance * 0.12f, distance};
    // Only a picture more than twice as wide as high looks to one side of the head: 256 x 64
    // shifts by 0.11, 48 x 40 not at all.
    canvas.SetCamera(MatrixLookAtLH(eye, head + Vec3{w > 2 * h ? -0.15f * distance : 0.0f, 0, 0}, {0, 1, 0}),
                     MatrixPerspectiveFovLH(0.5f, float(w) / float(h), 0.05f, 20));
    canvas.SetLight({0.5f, 0.6f, 0.9f});
    DrawRobot(&canvas, d, body, pose);
    canvas.Outline();
    return canvas.Pixels();
}

} // namespace

bool WriteRobotPictures(const RobotDesign& d, const BuiltRobot& body, const std::string& dir) {
    // The file names are appended directly, so dir must end in a separator. In the lines below,
    // Save stands before && ok, so a failed picture does not stop the later ones, yet the result
    // is still false.
    bool ok = Save(dir + "select.png", 320, 240, Portrait(d, body, 320, 240));
    ok = Save(dir + "Select2.png", 1024, 768, Portrait(d, body, 1024, 768)) && ok;
    ok = Save(dir + "face.png", 256, 64, Face(d, body, 256, 64, 0.75f)) && ok;
    ok = Save(dir + "face2.png", 48, 40, Face(d, body, 48, 40, 0.55f)) && ok;
    return ok;
}

} // namespace robots
