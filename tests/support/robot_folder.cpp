// The robot-like fixture folder: rounded parts of a humanoid, a palette of textured materials, hit meshes, a
// settings script and an animation file, written with the client's data-file key where the client reads
// scrambled files.
#include "tests/support/robot_folder.h"

#include "client/engine/assets/model_hod_writer.h"
#include "client/engine/files/scramble.h"
#include "platform/math/matrix.h"
#include "tools/datagen/robots/script_ani_writer.h"
#include "tools/datagen/x_writer.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace testsupport {

namespace {

using plat::math::Matrix;

// Writes a complete robot folder from one table of parts. WriteRobotFolder turns each row into a
// tube mesh, adds the palette with its pictures, two hit meshes and the settings script, and
// scrambles them all; the animation file alone is written as it is. Describe and Poses read the
// same table, so the node tree and the matrices of each key agree in order. All content is
// computed from the table, constants and the spec, so equal specs give equal input to the writers.
struct Part {
    const char* name;
    int parent;           // index into the table, -1 for the palette root
    float x, y, z;        // joint in the parent
    float radius, length; // the part hangs down from its joint (up for the body and head)
    bool up;
};

// Depth-first order, which is also the order of the motion entries.
const Part kParts[] = {
    {"palette.x", -1, 0, 0, 0, 0, 0, false},
    {"Body_d.x", 0, 0, 1.9f, 0, 0.35f, 0.4f, false},
    {"Body.x", 1, 0, 0.1f, 0, 0.45f, 0.8f, true},
    {"Head.x", 2, 0, 0.85f, 0, 0.22f, 0.35f, true},
    {"Shoulder_L.x", 2, -0.6f, 0.7f, 0, 0.2f, 0.2f, false},
    {"ArmU_L.x", 4, 0, -0.2f, 0, 0.14f, 0.5f, false},
    {"ArmD_L.x", 5, 0, -0.5f, 0, 0.12f, 0.5f, false},
    {"Hand_L.x", 6, 0, -0.5f, 0, 0.1f, 0.15f, false},
    {"Shoulder_R.x", 2, 0.6f, 0.7f, 0, 0.2f, 0.2f, false},
    {"ArmU_R.x", 8, 0, -0.2f, 0, 0.14f, 0.5f, false},
    {"ArmD_R.x", 9, 0, -0.5f, 0, 0.12f, 0.5f, false},
    {"Hand_R.x", 10, 0, -0.5f, 0, 0.1f, 0.15f, false},
    {"Gun_R.x", 11, 0, -0.1f, 0.1f, 0.08f, 0.6f, false},
    {"Backpack.x", 2, 0, 0.4f, -0.35f, 0.25f, 0.5f, true},
    {"Leg_UL.x", 1, -0.22f, -0.1f, 0, 0.16f, 0.8f, false},
    {"Leg_DL.x", 14, 0, -0.8f, 0, 0.14f, 0.8f, false},
    {"Foot_L.x", 15, 0, -0.8f, 0, 0.12f, 0.2f, false},
    {"Leg_UR.x", 1, 0.22f, -0.1f, 0, 0.16f, 0.8f, false},
    {"Leg_DR.x", 17, 0, -0.8f, 0, 0.14f, 0.8f, false},
    {"Foot_R.x", 18, 0, -0.8f, 0, 0.12f, 0.2f, false},
};
// 20 rows: the palette and nineteen parts. Parents are row numbers, so a row put in the middle
// shifts the parents of the rows after it, and also the body's row 2 that Poses tests for. A
// parent must stand before its children.
constexpr int kPartCount = int(sizeof(kParts) / sizeof(kParts[0]));
constexpr int kPaletteEntries = 4;
constexpr int kPictureSize = 16;
constexpr float kPi = 3.14159265f;

bool WriteBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

// Takes the bytes by value because ScrambleBytes changes them in place; the caller's data stays
// plain.
bool WriteScrambled(const std::string& path, std::vector<uint8_t> bytes) {
    ScrambleBytes(bytes.data(), bytes.size(), kDataFileKey);
    return WriteBytes(path, bytes.data(), bytes.size());
}

datagen::XMaterial Plain() {
    return {1, 1, 1, 1, 8, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, ""};
}

// A closed tube round the y axis from y0 to y1: sides in rings, flat ends; sides take material 0, ends 1.
datagen::XMesh Tube(float radius, float y0, float y1, int segments, int rings) {
    // With 16 segments and 8 rings this gives 9 x 16 side vertices and 2 x 17 for the ends, 178 in
    // all, and 256 + 32 = 288 triangles. rings must be at least 1, since the height of a row is
    // divided by it, and fewer than 3 segments enclose no volume.
    datagen::XMesh mesh;
    for (int i = 0; i <= rings; ++i) {
        const float y = y0 + (y1 - y0) * float(i) / float(rings);
        for (int j = 0; j < segments; ++j) {
            const float t = 2 * kPi * float(j) / float(segments);
            const float c = std::cos(t), s = std::sin(t);
            mesh.vertices.push_back(
                {radius * c, y, radius * s, c, 0, s, float(j) / float(segments), float(i) / float(rings)});
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            // a and b are neighbours on one ring, c and d the vertices above them. The remainder
            // closes the tube: with 16 segments, i = 0 and j = 15 give a = 15, b = 0, c = 31 and d
            // = 16.
            const uint32_t a = uint32_t(i * segments + j), b = uint32_t(i * segments + (j + 1) % segments);
            const uint32_t c = a + uint32_t(segments), d = b + uint32_t(segments);
            mesh.triangles.insert(mesh.triangles.end(), {a, c, d, a, d, b});
            mesh.faceMaterials.insert(mesh.faceMaterials.end(), {0, 0});
        }
    }
    // The ends get vertices of their own because their normals point along y, while those of the
    // sides point outwards from the axis.
    for (int end = 0; end < 2; ++end) {
        const float y = end ? y1 : y0, ny = end ? 1.0f : -1.0f;
        const uint32_t centre = uint32_t(mesh.vertices.size());
        mesh.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
        for (int j = 0; j < segments; ++j) {
            const float t = 2 * kPi * float(j) / float(segments);
            mesh.vertices.push_back({radius * std::cos(t), y, radius * std::sin(t), 0, ny, 0, 0, 0});
        }
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = centre + 1 + uint32_t(j), b = centre + 1 + uint32_t((j + 1) % segments);
            // The two ends face opposite ways, so the corner order is swapped for the upper one;
            // that keeps the winding in step with the normal ny.
            if (end)
                mesh.triangles.insert(mesh.triangles.end(), {centre, b, a});
            else
                mesh.triangles.insert(mesh.triangles.end(), {centre, a, b});
            mesh.faceMaterials.push_back(1);
        }
    }
    mesh.materials = {Plain(), Plain()};
    return mesh;
}

datagen::XMesh Palette() {
    datagen::XMesh mesh = Tube(0.01f, 0, 0.01f, 3, 1);
    // The tube is only a tiny carrier for the materials. Its two plain ones are replaced by the
    // textured ones, whose picture names must match the files WriteRobotFolder writes.
    mesh.materials.clear();
    for (int m = 0; m < kPaletteEntries; ++m) {
        const float shade = 0.4f + 0.15f * float(m);
        mesh.materials.push_back(
            {shade, shade, 1 - shade, 1, 8, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, "pal" + std::to_string(m) + ".png"});
    }
    // Tube's face indices know only materials 0 and 1, so they are dealt out anew. The 12
    // triangles of this tube give each of the four materials three.
    for (size_t f = 0; f < mesh.faceMaterials.size(); ++f)
        mesh.faceMaterials[f] = uint32_t(f % kPaletteEntries);
    return mesh;
}

// A checkerboard of 4 x 4 pixel squares. The index only shifts its parity: picture 0 starts white
// at the corner, picture 1 grey, and 2 looks like 0 again.
std::vector<uint8_t> Picture(int index) {
    std::vector<uint32_t> argb;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x)
            argb.push_back(((x / 4 + y / 4 + index) % 2) ? 0xFFA0A0A0u : 0xFFFFFFFFu);
    }
    return datagen::PngBytes(kPictureSize, kPictureSize, argb);
}

std::vector<uint8_t> MeshBytes(const datagen::XMesh& mesh, bool binary) {
    if (binary)
        return datagen::XBinary(mesh);
    const std::string text = datagen::XText(mesh);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Finds children by scanning the whole table, so they come in row order: node 1 gets rows 2, 14
// and 17. Walking the finished tree depth-first therefore meets the rows as 0, 1, 2 and so on, the
// order in which Poses lists its matrices.
HodNodeDesc Describe(int part) {
    HodNodeDesc desc;
    desc.partFlag = part == 0 ? 0 : 1;
    desc.meshName = kParts[part].name;
    desc.local = plat::math::MatrixTranslation(kParts[part].x, kParts[part].y, kParts[part].z);
    for (int child = 0; child < kPartCount; ++child) {
        if (kParts[child].parent == part)
            desc.children.push_back(Describe(child));
    }
    return desc;
}

// Key k of animation a: every joint swings about x by its own phase, the body turns a little about y.
std::vector<Matrix> Poses(int a, int k, int keys) {
    std::vector<Matrix> poses;
    // The last key stops one step short of a full turn, so a looped motion does not show the first
    // pose twice. Key 3 of 12 is a quarter turn.
    const float phase = 2 * kPi * float(k) / float(keys);
    for (int part = 0; part < kPartCount; ++part) {
        const Part& p = kParts[part];
        // The swing stays within 0.3 radians, about 17 degrees, either way.
        const float swing = 0.3f * std::sin(phase + 0.7f * float(part) + 0.1f * float(a));
        const Matrix turn = part == 2 ? plat::math::MatrixRotationY(swing) : plat::math::MatrixRotationX(swing);
        // Uses the same joint offset as the node's local matrix in Describe; a changed offset in
        // the table reaches both.
        poses.push_back(part == 0 ? Matrix() : turn * plat::math::MatrixTranslation(p.x, p.y, p.z));
    }
    return poses;
}

std::vector<datagen::AniEvent> Events(int a) {
    const std::vector<datagen::AniEvent> all = {
        {0, 0.2f, "AnimeLoop=1;GvEnable=1\r\nvF_Multi=0.95"},
        {8, 0.2f, "Move=(0,0,0.12)\r\nSnd(3,DOWN)\r\nLockBodyDownTarget(30,30)"},
        {12, 0.25f, "ATTACK(30,100,0.5) BURNER2(0,UP) Voice(Attack,BOTH)\r\n' a note\r\nAttackFlag=2"},
        {6, 0.2f, "WeaponAttack(3,1,@5,200,BOTH) AttackDelay(0,12) LockArm1Target(45,60)"},
        {20, 0.3f, "Force=(0,0.02,0) BURNER(1) BURNER(2) ShotTurnAng=4.5;GoScriptIndex=-1"},
    };
    // Takes the first two to five events: animation 0 gets two, animation 7 gets 2 + 3 = 5. The
    // remainder keeps the end within the list.
    return std::vector<datagen::AniEvent>(all.begin(), all.begin() + 2 + a % 4);
}

} // namespace

const std::vector<std::string>& RobotFolderNodeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Part& p : kParts)
            v.push_back(p.name);
        return v;
    }();
    return names;
}

// Lists 20 meshes, 4 pictures and 4 further files, 28 in all. The last names are repeated by hand
// in WriteRobotFolder, so a file added there must be added here too.
std::vector<std::string> RobotFolderFiles() {
    std::vector<std::string> files = RobotFolderNodeNames();
    for (int m = 0; m < kPaletteEntries; ++m)
        files.push_back("pal" + std::to_string(m) + ".png");
    files.insert(files.end(), {"hit.x", "hitUp.x", "Script.spt", "Script.ani"});
    return files;
}

// The part names in these lines must be names from kParts; renaming a row there means changing
// them here.
std::string RobotFolderSettingsScript() {
    return "' a robot for the tests\r\n"
           "Name=Test Frame RX-7\r\n"
           "HP=1000\r\nScore=300\r\nRestBody=3\r\nLockDist=90\r\nGenerator=1200\r\nEnergy=900\r\n"
           "@5=2.5\r\n"
           "SubLockDist(0,120)\r\n"
           "COLORSET(0,0,1,0.9,0.2,0.2)\r\nCOLORSET(0,1,1,0.8,0.8,0.8)\r\nCOLORSET(1,0,1,0.2,0.3,0.9)\r\n"
           "Shader(0,1,0.5,0,0,0,0,0,0,0,0,1)\r\n"
           "GUNFILENAME(0,Gun_R.x)\r\nATTACKARMSET(0,ArmU_R.x)\r\nATTACKARMSET(1,ArmU_L.x)\r\n"
           "WEAPONPOINT(0,Gun_R.x,UP)\r\nWEAPONPOINT(1,Backpack.x,UP)\r\nETCPOINT(0,Foot_L.x,DOWN)\r\n"
           "BURNERSET(0,Backpack.x,0.3,UP)\r\nBURNERSET(1,Foot_L.x,0.1,DOWN)\r\nBURNERSET(2,Foot_R.x,0.1,DOWN)\r\n"
           "AISetting(2,35.5)\r\nAIWeaponSetting(0,5,60,40,100)\r\n";
}

bool WriteRobotFolder(const std::string& folder, const RobotFolderSpec& spec) {
    std::error_code ec;
    // The error is not looked at here: without a folder the writes below fail and make the result
    // false.
    std::filesystem::create_directories(folder, ec);
    const std::string dir = folder + "/";
    bool ok = WriteScrambled(dir + kParts[0].name, MeshBytes(Palette(), spec.binaryMeshes));
    for (int part = 1; part < kPartCount; ++part) {
        const Part& p = kParts[part];
        const datagen::XMesh mesh =
            Tube(p.radius, p.up ? 0 : -p.length, p.up ? p.length : 0, spec.segments, spec.rings);
        // The write stands before && ok, so the remaining files are still written after one has
        // failed.
        ok = WriteScrambled(dir + p.name, MeshBytes(mesh, spec.binaryMeshes)) && ok;
    }
    for (int m = 0; m < kPaletteEntries; ++m)
        ok = WriteScrambled(dir + "pal" + std::to_string(m) + ".png", Picture(m)) && ok;
    // The hit meshes ignore the segments and rings of the spec: each has 2 x 12 x 5 = 120
    // triangles. They meet at height 1.9, where the Body_d.x joint sits.
    ok = WriteScrambled(dir + "hit.x", MeshBytes(Tube(0.5f, 0, 1.9f, 12, 4), spec.binaryMeshes)) && ok;
    ok = WriteScrambled(dir + "hitUp.x", MeshBytes(Tube(0.5f, 1.9f, 3.3f, 12, 4), spec.binaryMeshes)) && ok;
    const std::string settings = RobotFolderSettingsScript();
    ok = WriteScrambled(dir + "Script.spt", std::vector<uint8_t>(settings.begin(), settings.end())) && ok;

    std::vector<datagen::AniAnimation> animations(datagen::kAniAnimations);
    // Keyed animations spread over the 200, as a robot's motions are.
    for (int i = 0; i < spec.keyedAnimations && i < datagen::kAniAnimations; ++i) {
        // 7 and 200 share no factor, so no block is picked twice: i = 1 gives 7, 28 gives 196 and
        // 29 wraps to 3. Blocks not picked keep no keys or events.
        const int a = (i * 7) % datagen::kAniAnimations;
        datagen::AniAnimation& anim = animations[size_t(a)];
        anim.name = "motion " + std::to_string(a);
        for (int k = 0; k < spec.keysPerAnimation; ++k) {
            datagen::AniKey key;
            key.header[0] = uint8_t(k);
            key.poses = Poses(a, k, spec.keysPerAnimation);
            anim.keys.push_back(key);
        }
        anim.events = Events(a);
    }
    const std::vector<uint8_t> ani = datagen::ScriptAniBytes(Describe(0), animations);
    ok = WriteBytes(dir + "Script.ani", ani.data(), ani.size()) && ok;
    return ok;
}

} // namespace testsupport
