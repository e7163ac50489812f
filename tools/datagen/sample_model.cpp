// The sample animated model: a small humanoid of boxes, five nodes deep, with a palette root whose three
// textured materials colour every part, as a HOD file and a motion file of three animations. The meshes and
// pictures are scrambled with the data-file key, as the robots' are.
#include "client/engine/assets/model_hod_writer.h"
#include "platform/math/matrix.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/scrambled_file.h"
#include "tools/datagen/x_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using plat::math::Matrix;

constexpr char kDir[] = "data/humanoid/";
constexpr char kGameDir[] = "data\\humanoid\\"; // names inside the data are written as the game writes them
constexpr int kPictureSize = 16;

struct Part {
    const char* name;
    int parent;                         // index into the part table, -1 for the palette root
    float x, y, z;                      // joint position in the parent
    float min[3], max[3];               // box around the joint
    uint32_t sideMaterial, capMaterial; // palette materials of the four sides and of the two ends
};

// Depth-first order, which is also the order of the motion entries.
const Part kParts[] = {
    {"palette", -1, 0, 0, 0, {0, 0, 0}, {0, 0, 0}, 0, 0},
    {"hips", 0, 0, 1.0f, 0, {-0.2f, -0.1f, -0.12f}, {0.2f, 0.1f, 0.12f}, 1, 2},
    {"torso", 1, 0, 0.1f, 0, {-0.25f, 0, -0.14f}, {0.25f, 0.6f, 0.14f}, 1, 2},
    {"head", 2, 0, 0.62f, 0, {-0.14f, 0, -0.14f}, {0.14f, 0.3f, 0.14f}, 0, 0},
    {"arm_l", 2, -0.34f, 0.55f, 0, {-0.06f, -0.35f, -0.06f}, {0.06f, 0.05f, 0.06f}, 1, 2},
    {"forearm_l", 4, 0, -0.35f, 0, {-0.05f, -0.35f, -0.05f}, {0.05f, 0, 0.05f}, 0, 2},
    {"arm_r", 2, 0.34f, 0.55f, 0, {-0.06f, -0.35f, -0.06f}, {0.06f, 0.05f, 0.06f}, 1, 2},
    {"forearm_r", 6, 0, -0.35f, 0, {-0.05f, -0.35f, -0.05f}, {0.05f, 0, 0.05f}, 0, 2},
    {"thigh_l", 1, -0.11f, -0.05f, 0, {-0.08f, -0.45f, -0.08f}, {0.08f, 0, 0.08f}, 1, 2},
    {"shin_l", 8, 0, -0.45f, 0, {-0.07f, -0.45f, -0.07f}, {0.07f, 0, 0.07f}, 2, 2},
    {"thigh_r", 1, 0.11f, -0.05f, 0, {-0.08f, -0.45f, -0.08f}, {0.08f, 0, 0.08f}, 1, 2},
    {"shin_r", 10, 0, -0.45f, 0, {-0.07f, -0.45f, -0.07f}, {0.07f, 0, 0.07f}, 2, 2},
};
constexpr int kPartCount = int(sizeof(kParts) / sizeof(kParts[0]));

struct Palette {
    const char* picture;
    float r, g, b;
};
const Palette kPalette[] = {
    {"skin.bmp", 0.95f, 0.8f, 0.65f}, {"cloth.bmp", 0.2f, 0.35f, 0.8f}, {"metal.bmp", 0.6f, 0.6f, 0.62f}};
constexpr int kMaterials = 3;

std::string GameName(const std::string& file) {
    return std::string(kGameDir) + file;
}

datagen::XMaterial PaletteMaterial(int m) {
    const Palette& p = kPalette[m];
    return {p.r, p.g, p.b, 1, 8, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, GameName(p.picture)};
}

// Parts name no pictures: they are drawn with the palette's materials.
datagen::XMaterial PlainMaterial() {
    return {1, 1, 1, 1, 8, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, ""};
}

// One side of a box seen from outside: axis a, its sign, the two other axes u and v.
void AddSide(datagen::XMesh* mesh, const float* lo, const float* hi, int a, float sign, uint32_t material) {
    // (u, v) = (a + 1, a + 2) is right-handed about +a; the minus side swaps them so every side stays clockwise.
    const int u = sign > 0 ? (a + 2) % 3 : (a + 1) % 3, v = sign > 0 ? (a + 1) % 3 : (a + 2) % 3;
    const uint32_t base = uint32_t(mesh->vertices.size());
    const int corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& c : corners) {
        float p[3], n[3] = {0, 0, 0};
        p[a] = sign > 0 ? hi[a] : lo[a];
        p[u] = c[0] ? hi[u] : lo[u];
        p[v] = c[1] ? hi[v] : lo[v];
        n[a] = sign;
        mesh->vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2], float(c[0]), float(1 - c[1])});
    }
    mesh->triangles.insert(mesh->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    mesh->faceMaterials.insert(mesh->faceMaterials.end(), {material, material});
}

// A box of 24 vertices (each side keeps its own normal) with the palette's three material slots.
datagen::XMesh Box(const float* lo, const float* hi, uint32_t sideMaterial, uint32_t capMaterial, bool palette) {
    datagen::XMesh mesh;
    for (int a = 0; a < 3; ++a) {
        for (float sign : {-1.0f, 1.0f})
            AddSide(&mesh, lo, hi, a, sign, a == 1 ? capMaterial : sideMaterial);
    }
    for (int m = 0; m < kMaterials; ++m)
        mesh.materials.push_back(palette ? PaletteMaterial(m) : PlainMaterial());
    return mesh;
}

// A two-tone checker.
std::vector<uint8_t> Picture(int index) {
    std::vector<uint32_t> argb;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const bool dark = ((x / 4) + (y / 4) + index) % 2 != 0;
            argb.push_back(dark ? 0xFFBEBEBEu : 0xFFFFFFFFu);
        }
    }
    return datagen::BmpBytes(kPictureSize, kPictureSize, argb);
}

Matrix Bind(int part) {
    return plat::math::MatrixTranslation(kParts[part].x, kParts[part].y, kParts[part].z);
}

HodNodeDesc Describe(int part) {
    HodNodeDesc desc;
    desc.partFlag = part == 0 ? 0 : 1;
    desc.meshName = GameName(std::string(kParts[part].name) + ".x");
    desc.local = Bind(part);
    for (int child = 0; child < kPartCount; ++child) {
        if (kParts[child].parent == part)
            desc.children.push_back(Describe(child));
    }
    return desc;
}

// Joint angles (radians) of one key: turn about x for the limbs of the walk, about z for the waving arm.
struct Pose {
    float swing = 0; // thighs and arms, opposite sides opposite ways
    float knee = 0;  // both shins
    float raise = 0; // right upper arm about z
    float wave = 0;  // right forearm about z
    float bob = 0;   // hips height offset
};

Matrix PartPose(int part, const Pose& pose) {
    const std::string name = kParts[part].name;
    Matrix rotation;
    if (name == "thigh_l" || name == "arm_r")
        rotation = plat::math::MatrixRotationX(pose.swing);
    if (name == "thigh_r" || name == "arm_l")
        rotation = plat::math::MatrixRotationX(-pose.swing);
    if (name == "shin_l" || name == "shin_r")
        rotation = plat::math::MatrixRotationX(pose.knee);
    if (name == "arm_r" && pose.raise != 0)
        rotation = plat::math::MatrixRotationZ(pose.raise);
    if (name == "forearm_r" && pose.wave != 0)
        rotation = plat::math::MatrixRotationZ(pose.wave);
    Matrix m = rotation * Bind(part);
    if (name == "hips")
        m.m[3][1] += pose.bob;
    return m;
}

struct Animation {
    int32_t index;
    int32_t loop;
    std::vector<Pose> keys;
};

std::vector<Animation> Animations() {
    std::vector<Animation> list;
    list.push_back({0, 1, {Pose{}, Pose{}}});
    Animation walk{1, 1, {}};
    for (int k = 0; k <= 8; ++k) {
        const float phase = float(k) / 8 * 6.2831853f;
        Pose p;
        p.swing = 0.5f * std::sin(phase);
        p.knee = 0.4f * (1 - std::cos(phase));
        p.bob = 0.03f * std::cos(2 * phase);
        walk.keys.push_back(p);
    }
    list.push_back(walk);
    Animation wave{2, 0, {}};
    for (int k = 0; k <= 4; ++k) {
        Pose p;
        p.raise = 2.6f * float(k) / 4;
        p.wave = k % 2 ? 0.6f : -0.2f;
        wave.keys.push_back(p);
    }
    list.push_back(wave);
    return list;
}

void AppendInt32(std::vector<uint8_t>* out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// Animation count; per animation its index, loop flag and key count, then per key a 30-byte key header and
// one HOD motion record.
std::vector<uint8_t> MotionFile() {
    std::vector<uint8_t> out;
    const std::vector<Animation> animations = Animations();
    AppendInt32(&out, int32_t(animations.size()));
    for (const Animation& a : animations) {
        AppendInt32(&out, a.index);
        AppendInt32(&out, a.loop);
        AppendInt32(&out, int32_t(a.keys.size()));
        for (const Pose& pose : a.keys) {
            out.insert(out.end(), 30, 0);
            std::vector<Matrix> poses;
            for (int part = 0; part < kPartCount; ++part)
                poses.push_back(PartPose(part, pose));
            AppendHodMotion(&out, poses);
        }
    }
    return out;
}

bool WriteSampleModel(const std::string& gameDir) {
    const std::string dir = gameDir + "/" + kDir;
    bool ok = true;
    for (int part = 0; part < kPartCount; ++part) {
        const Part& p = kParts[part];
        const float tiny[3] = {0.01f, 0.01f, 0.01f};
        // The palette is a text file, the parts binary ones.
        if (part == 0) {
            const std::string x = datagen::XText(Box(kParts[0].min, tiny, 0, 0, true));
            ok = datagen::WriteScrambledFile(dir + p.name + ".x", x) && ok;
        } else {
            const std::vector<uint8_t> x = datagen::XBinary(Box(p.min, p.max, p.sideMaterial, p.capMaterial, false));
            ok = datagen::WriteScrambledFile(dir + p.name + ".x", x.data(), x.size()) && ok;
        }
    }
    for (int m = 0; m < kMaterials; ++m) {
        const std::vector<uint8_t> bmp = Picture(m);
        ok = datagen::WriteScrambledFile(dir + kPalette[m].picture, bmp.data(), bmp.size()) && ok;
    }
    std::vector<uint8_t> hod;
    AppendHodModel(&hod, Describe(0));
    ok = datagen::WriteFileIfChanged(dir + "humanoid.hod", hod.data(), hod.size()) && ok;
    const std::vector<uint8_t> motion = MotionFile();
    ok = datagen::WriteFileIfChanged(dir + "humanoid.mot", motion.data(), motion.size()) && ok;
    if (!ok)
        std::fprintf(stderr, "datagen: the sample model could not be written\n");
    return ok;
}

const datagen::DataWriter reg("sample_model", WriteSampleModel);

} // namespace
