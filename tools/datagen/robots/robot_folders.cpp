// Writes the fourteen robot folders: part meshes and palette, hit meshes, the animation file, the settings
// script, the weapon meshes and the front end's pictures and record.
#include "platform/math/matrix.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/robots/robot_ani_file.h"
#include "tools/datagen/robots/robot_motions.h"
#include "tools/datagen/robots/robot_pictures.h"
#include "tools/datagen/robots/robot_script.h"
#include "tools/datagen/scrambled_file.h"

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <thread>
#include <vector>

namespace robots {

using plat::math::MatrixTranslation;

namespace {

bool WriteX(const std::string& path, const datagen::XMesh& mesh, bool text) {
    if (text) {
        const std::string bytes = datagen::XText(mesh);
        return datagen::WriteScrambledFile(path, bytes);
    }
    const std::vector<uint8_t> bytes = datagen::XBinary(mesh);
    return datagen::WriteScrambledFile(path, bytes.data(), bytes.size());
}

// Closed boxes around the lower body (in the waist node's frame) and the upper body (in the chest node's frame).
void HitMeshes(const RobotDesign& d, const BuiltRobot& body, PartMesh* lower, PartMesh* upper) {
    const Vec3 waist = body.skeleton.Joints()[size_t(body.skeleton.Find("Body_d.x"))].offset;
    const float legW = d.legGap + d.legThick * 0.9f;
    lower->Append(Box(legW * 2, waist.y + 0.12f, std::max(d.footLen, d.torsoD) * 1.1f, kMain, kMain),
                  MatrixTranslation(0, (0.12f - waist.y) * 0.5f, 0.02f));
    const float armSpan = d.torsoW * 0.5f + d.armThick * 1.6f;
    upper->Append(Box(armSpan * 2, d.torsoH * 1.05f, d.torsoD * 1.2f, kMain, kMain),
                  MatrixTranslation(0, d.torsoH * 0.5f, 0));
    upper->Append(Box(d.headSize * 1.1f, d.headSize * 1.1f, d.headSize * 1.1f, kMain, kMain),
                  MatrixTranslation(0, d.torsoH + d.neck + d.headSize * 0.5f, 0));
}

std::vector<std::string> HiddenAtRest(const RobotDesign& d, const BuiltRobot& body) {
    // The selection's preview shows what the robot starts a battle with.
    return d.startsInSword ? body.gunParts : body.swordParts;
}

bool WriteFolder(const RobotDesign& d, const std::string& gameDir) {
    const std::string folder = "robo/" + d.folder;
    const std::string dir = gameDir + "/" + folder + "/";
    const std::string gameFolder = "robo\\" + d.folder + "\\";
    const BuiltRobot body = BuildRobot(d);
    bool ok = true;
    // Parts: binary X files in their node's axes; the palette as text, naming its pictures.
    for (const Joint& j : body.skeleton.Joints()) {
        if (j.role == Role::kPalette)
            continue;
        ok = WriteX(dir + j.name, NodeMesh(j).ToX(kSlotCount), false) && ok;
    }
    ok = WriteX(dir + "palette.x", PaletteMesh(d, gameFolder), true) && ok;
    for (int s = 0; s < int(kSlotCount); ++s) {
        const std::vector<uint8_t> png = datagen::PngBytes(kSlotPictureSize, kSlotPictureSize, SlotPicture(s, d.seed));
        ok = datagen::WriteScrambledFile(PicturePath(dir, s), png.data(), png.size()) && ok;
    }
    PartMesh lower, upper;
    HitMeshes(d, body, &lower, &upper);
    ok = WriteX(dir + "hit.x", lower.ToX(1), false) && ok;
    ok = WriteX(dir + "hitUp.x", upper.ToX(1), false) && ok;
    std::vector<ExtraMesh> extras;
    for (size_t i = 0; i < d.extras.size(); ++i) {
        extras.push_back(BuildExtra(d.extras[i], d, body, int(i)));
        ok = WriteX(dir + extras.back().file, extras.back().mesh, false) && ok;
    }
    // The preview model and the animation file share the part meshes.
    std::vector<uint8_t> hod;
    AppendHodModel(&hod, body.skeleton.Describe(HiddenAtRest(d, body)));
    ok = datagen::WriteFileIfChanged(dir + "robo.hod", hod.data(), hod.size()) && ok;
    const std::vector<Clip> clips = RobotMotions(d, body);
    const std::vector<uint8_t> ani = AnimationFileBytes(body.skeleton, body.skeleton.Describe({}), clips);
    ok = datagen::WriteFileIfChanged(dir + "Script.ani", ani.data(), ani.size()) && ok;
    ok = datagen::WriteScrambledFile(dir + "Script.spt", SettingsScript(d, body, extras, gameFolder)) && ok;
    ok = datagen::WriteFileIfChanged(dir + "charaselect.sdt", SelectRecord(d)) && ok;
    ok = WriteRobotPictures(d, body, dir) && ok;
    if (!ok)
        std::fprintf(stderr, "datagen: robot folder %s was not written completely\n", folder.c_str());
    return ok;
}

// The folders are independent: a few workers write them side by side.
constexpr unsigned kWorkers = 6;

bool WriteRobots(const std::string& gameDir) {
    const std::vector<RobotDesign>& designs = RobotDesigns();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < designs.size(); i = next++) {
                if (!WriteFolder(designs[i], gameDir))
                    ok = false;
            }
        });
    }
    for (std::thread& t : workers)
        t.join();
    return ok;
}

const datagen::DataWriter reg("robots", WriteRobots);

} // namespace

} // namespace robots
