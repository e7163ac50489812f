// The sample animated model: a small humanoid of boxes, five nodes deep, with a palette root whose three
// textured materials colour every part, as a HOD file and a motion file of three animations. The meshes and
// pictures are scrambled with the data-file key, as the robots' are.
#include "client/engine/model_hod_writer.h"
#include "platform/math/matrix.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/scrambled_file.h"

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
    int parent;                    // index into the part table, -1 for the palette root
    float x, y, z;                 // joint position in the parent
    float min[3], max[3];          // box around the joint
    int sideMaterial, capMaterial; // palette materials of the four sides and of the two ends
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

std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(v));
    return text;
}

std::string MaterialText(float r, float g, float b, const char* picture) {
    std::string s = " Material {\n  " + Num(r) + ";" + Num(g) + ";" + Num(b) + ";1.000000;;\n  8.000000;\n" +
                    "  0.200000;0.200000;0.200000;;\n  0.000000;0.000000;0.000000;;\n";
    if (picture)
        s += "  TextureFilename { \"" + GameName(picture) + "\"; }\n"; // backslashes stay single in X strings
    return s + " }\n";
}

// A box as 24 vertices (four per side, so each side keeps its own normal), 12 triangles.
std::string BoxMesh(const float* lo, const float* hi, int sideMaterial, int capMaterial, bool palette) {
    struct Side {
        int axis;
        float sign;
    };
    const Side sides[6] = {{0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, -1}, {2, 1}};
    std::string positions, normals, uvs, faces, attributes;
    for (int s = 0; s < 6; ++s) {
        const int a = sides[s].axis, u = (a + 1) % 3, v = (a + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            float p[3];
            p[a] = sides[s].sign < 0 ? lo[a] : hi[a];
            p[u] = (corner == 1 || corner == 2) ? hi[u] : lo[u];
            p[v] = corner >= 2 ? hi[v] : lo[v];
            positions += " " + Num(p[0]) + ";" + Num(p[1]) + ";" + Num(p[2]) + ";,\n";
            float n[3] = {0, 0, 0};
            n[a] = sides[s].sign;
            normals += " " + Num(n[0]) + ";" + Num(n[1]) + ";" + Num(n[2]) + ";,\n";
            uvs +=
                " " + Num((corner == 1 || corner == 2) ? 1.0f : 0.0f) + ";" + Num(corner >= 2 ? 1.0f : 0.0f) + ";,\n";
        }
        const int b = 4 * s;
        // Wound clockwise seen from outside (the device culls counter-clockwise faces).
        const bool flip = sides[s].sign < 0;
        const std::string t1 = flip ? std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 1)
                                    : std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2);
        const std::string t2 = flip ? std::to_string(b) + "," + std::to_string(b + 3) + "," + std::to_string(b + 2)
                                    : std::to_string(b) + "," + std::to_string(b + 2) + "," + std::to_string(b + 3);
        faces += " 3;" + t1 + ";,\n 3;" + t2 + ";,\n";
        const int material = a == 1 ? capMaterial : sideMaterial;
        attributes += std::to_string(material) + "," + std::to_string(material) + (s == 5 ? ";\n" : ",\n");
    }
    auto close = [](std::string list) {
        list[list.size() - 2] = ';'; // the last element ends the list
        return list;
    };
    std::string x = "xof 0303txt 0032\nMesh part {\n 24;\n" + close(positions) + " 12;\n" + close(faces);
    x += " MeshNormals {\n 24;\n" + close(normals) + " 12;\n" + close(faces) + " }\n";
    x += " MeshTextureCoords {\n 24;\n" + close(uvs) + " }\n";
    x += " MeshMaterialList {\n 3;\n 12;\n" + attributes;
    for (int m = 0; m < kMaterials; ++m) {
        const Palette& p = kPalette[m];
        x += palette ? MaterialText(p.r, p.g, p.b, p.picture) : MaterialText(1, 1, 1, nullptr);
    }
    return x + " }\n}\n";
}

// A 24-bit bottom-up BMP of a two-tone checker.
std::vector<uint8_t> Picture(int index) {
    const uint32_t rowBytes = kPictureSize * 3, pixelBytes = rowBytes * kPictureSize, fileBytes = 54 + pixelBytes;
    std::vector<uint8_t> b(fileBytes, 0);
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    u32(2, fileBytes);
    u32(10, 54);
    u32(14, 40);
    u32(18, kPictureSize);
    u32(22, kPictureSize);
    b[26] = 1;
    b[28] = 24;
    u32(34, pixelBytes);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const bool dark = ((x / 4) + (y / 4) + index) % 2 != 0;
            const uint8_t v = dark ? 190 : 255;
            uint8_t* px = &b[54 + size_t(y) * rowBytes + size_t(x) * 3];
            px[0] = v;
            px[1] = v;
            px[2] = v;
        }
    }
    return b;
}

Matrix Bind(int part) {
    return plat::math::MatrixTranslation(kParts[part].x, kParts[part].y, kParts[part].z);
}

HodNodeSpec Spec(int part) {
    HodNodeSpec spec;
    spec.partFlag = part == 0 ? 0 : 1;
    spec.meshName = GameName(std::string(kParts[part].name) + ".x");
    spec.local = Bind(part);
    for (int child = 0; child < kPartCount; ++child) {
        if (kParts[child].parent == part)
            spec.children.push_back(Spec(child));
    }
    return spec;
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
        const std::string x = part == 0 ? BoxMesh(kParts[0].min, tiny, 0, 0, true)
                                        : BoxMesh(p.min, p.max, p.sideMaterial, p.capMaterial, false);
        ok = datagen::WriteScrambledFile(dir + p.name + ".x", x) && ok;
    }
    for (int m = 0; m < kMaterials; ++m) {
        const std::vector<uint8_t> bmp = Picture(m);
        ok = datagen::WriteScrambledFile(dir + kPalette[m].picture, bmp.data(), bmp.size()) && ok;
    }
    std::vector<uint8_t> hod;
    AppendHodModel(&hod, Spec(0));
    ok = datagen::WriteFileIfChanged(dir + "humanoid.hod", hod.data(), hod.size()) && ok;
    const std::vector<uint8_t> motion = MotionFile();
    ok = datagen::WriteFileIfChanged(dir + "humanoid.mot", motion.data(), motion.size()) && ok;
    if (!ok)
        std::fprintf(stderr, "datagen: the sample model could not be written\n");
    return ok;
}

const datagen::DataWriter reg("sample_model", WriteSampleModel);

} // namespace
