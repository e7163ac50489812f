// The generated robots and the battleship drawn headless with the engine's own model drawing: the fourteen
// standing side by side (build/robots.png), a walk cycle (build/robot_walk.png) and the ship with robots on its
// deck (build/battleship.png).
#include "robot_files.h"

#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace robotdata;
using namespace plat::math;
using plat::gfx::RenderState;
using plat::gfx::TransformType;

namespace {

constexpr uint32_t kSky = 0xFF2A3440u;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * w + x]; }
    bool Drawn(int x, int y) const { return (At(x, y) & 0xFFFFFF) != (kSky & 0xFFFFFF); }
};

// A robot or ship model loaded from its folder's animation file, as the robot loader reads it.
struct LoadedModel {
    Model model;
    AniFile ani;
    std::vector<uint8_t> bytes;

    bool Load(const std::string& folder) {
        bytes = ReadFileBytes(GameDir() + "/" + folder + "/Script.ani");
        ani = ParseAniFile(bytes);
        if (!ani.error.empty())
            return false;
        HodMemorySource hod(bytes.data() + ani.hodOffset, ani.hodSize);
        HodReadOptions options;
        options.folder = folder.c_str();
        if (!model.ReadHod(hod, 0, kDataFileKey, &GetGraphicsManager().textureManager, options))
            return false;
        model.BuildNodeArray();
        for (int a = 0; a < 200; ++a) {
            const AniAnimation& anim = ani.animations[size_t(a)];
            if (anim.keyCount == 0 || !model.AllocateAnimation(a, anim.keyCount))
                continue;
            HodMemorySource keys(bytes.data() + anim.keysOffset, bytes.size() - anim.keysOffset);
            for (int k = 0; k < anim.keyCount; ++k) {
                if (!keys.Read(model.root->Keys(a)[k].header, kModelKeyHeaderBytes) || !model.ReadHodMotion(keys, a, k))
                    return false;
            }
        }
        return true;
    }
    // The parts a unit starts without (the sword of a gun robot, the gun of a sword robot) are hidden.
    void HideUnused(const std::string& folder) {
        const std::vector<uint8_t> spt = Unscrambled(ReadFileBytes(GameDir() + "/" + folder + "/Script.spt"));
        const std::string text(spt.begin(), spt.end());
        const ScriptCheck check = CheckScript(text, true);
        const AniAnimation& stand = ani.animations[0];
        const bool startsInSword =
            !stand.events.empty() && stand.events[0].text.find("ChangeWeapon(SWORD)") != std::string::npos;
        for (const Statement& s : check.statements) {
            if ((s.keyword == "SWORDFILENAME" && !startsInSword) || (s.keyword == "GUNFILENAME" && startsInSword)) {
                if (ModelNode* n = model.FindNode(s.words[0].c_str()))
                    n->SetHidden(1);
            }
        }
    }
    ModelNode* Node(const char* name) const { return model.FindNode(name); }
    Vec3 At(const char* name) const { return RowVec3(Node(name)->world, 3); }
    Vec3 Axis(const char* name, int row) const { return Normalize(RowVec3(Node(name)->world, row)); }
    // The lowest point of a node's mesh box in the world.
    float Lowest(const char* name) const {
        const ModelNode* n = Node(name);
        float low = 1e9f;
        for (int c = 0; c < 8; ++c) {
            const Vec3 corner = {c & 1 ? n->mesh->boxMax.x : n->mesh->boxMin.x,
                                 c & 2 ? n->mesh->boxMax.y : n->mesh->boxMin.y,
                                 c & 4 ? n->mesh->boxMax.z : n->mesh->boxMin.z};
            low = std::min(low, TransformCoord(corner, n->world).y);
        }
        return low;
    }
    int Keys(int animation) const { return ani.animations[size_t(animation)].keyCount; }
    void Pose(int animation, float frame, const Matrix& world) {
        model.PlayAnimation(animation, 0, 0, 0, 1, frame, 0);
        model.AdvanceAnimation(1);
        model.world = world;
        model.UpdatePose();
    }
    ~LoadedModel() { model.Release(); }
};

class RobotRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = plat::window::Window::Create("robot render test", 0, 0, kW, kH, 0);
        if (window)
            GetGraphicsManager().Init(window.get(), kW, kH, false);
    }
    static void TearDownTestSuite() {
        GetGraphicsManager().Release();
        window.reset();
    }
    void SetUp() override { ASSERT_TRUE(GetGraphicsManager().device) << "no offscreen OpenGL device"; }

    void Begin(const Matrix& view, float fov) {
        const int w = kW, h = kH;
        GraphicsManager& gm = GetGraphicsManager();
        plat::gfx::Device* d = gm.device.get();
        view_ = view;
        projection_ = MatrixPerspectiveFovLH(fov, float(w) / float(h), 0.1f, 500);
        d->SetTransform(TransformType::kView, view_);
        d->SetTransform(TransformType::kProjection, projection_);
        gm.SetDefaultStates();
        d->SetRenderState(RenderState::kLighting, 1);
        d->SetRenderState(RenderState::kAlphaBlendEnable, 0);
        gm.SetDirectionalLight(0, Normalize(Vec3{0.35f, -0.7f, 0.6f}), {0.9f, 0.9f, 0.9f, 1}, {0.45f, 0.45f, 0.5f, 1},
                               {0.6f, 0.6f, 0.6f, 1});
        d->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kSky, 1, 0);
        ASSERT_TRUE(d->BeginScene());
    }
    Picture End() {
        plat::gfx::Device* d = GetGraphicsManager().device.get();
        d->EndScene();
        Picture p;
        p.pixels = d->ReadBackBuffer();
        p.w = kW;
        p.h = kH;
        return p;
    }
    void Project(const Vec3& world, int w, int h, int* x, int* y) const {
        const Vec3 c = TransformCoord(TransformCoord(world, view_), projection_);
        *x = int((c.x + 1) / 2 * float(w));
        *y = int((1 - c.y) / 2 * float(h));
    }
    static void Save(const Picture& p, const char* name) {
        const char* dir = std::getenv("BUILD_DIR");
        std::vector<uint8_t> rgb;
        for (uint32_t argb : p.pixels)
            rgb.insert(rgb.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
        const std::string path = std::string(dir ? dir : ".") + "/" + name;
        stbi_write_png(path.c_str(), p.w, p.h, 3, rgb.data(), p.w * 3);
    }

    static constexpr int kW = 1400;
    static constexpr int kH = 700;
    static inline std::unique_ptr<plat::window::Window> window;
    Matrix view_, projection_;
};

// Robot i stands in row i / 7 (the first row on a shelf above the second), column i % 7 from the left.
Vec3 Spot(int i) {
    constexpr float spacing = 1.7f;
    return {(float(i % 7) - 3.0f) * spacing, i < 7 ? 2.9f : 0.0f, 0};
}

TEST_F(RobotRender, TheFourteenStandSideBySideEachATallFigureOfItsOwn) {
    constexpr int w = kW, h = kH;
    Begin(MatrixLookAtLH({0, 2.7f, -16}, {0, 2.55f, 0}, {0, 1, 0}), 0.39f);
    std::vector<std::unique_ptr<LoadedModel>> robots;
    for (int i = 0; i < 14; ++i) {
        auto r = std::make_unique<LoadedModel>();
        ASSERT_TRUE(r->Load(kRobotFolders[i])) << kRobotFolders[i];
        r->HideUnused(kRobotFolders[i]);
        // Animation 0, key 0, facing the viewer (who stands at -z) and turned a little to the side.
        const Vec3 at = Spot(i);
        r->Pose(0, 0, MatrixRotationY(ToRadians(200)) * MatrixTranslation(at.x, at.y, at.z));
        robots.push_back(std::move(r));
    }
    for (const auto& r : robots)
        r->model.Draw();
    const Picture p = End();
    Save(p, "robots.png");
    // Each robot fills its own column: taller than wide, standing on the ground line, apart from its neighbours.
    std::vector<uint32_t> signature;
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(kRobotFolders[i]);
        int cx = 0, ground = 0, headX = 0, headY = 0;
        Project(Spot(i), w, h, &cx, &ground);
        Project(Spot(i) + Vec3{0, 2.6f, 0}, w, h, &headX, &headY);
        const int half = int(w / 7 / 2) - 4;
        int top = h, bottom = 0, left = w, right = 0, count = 0;
        uint64_t r = 0, g = 0, b = 0;
        for (int y = std::max(0, headY); y <= std::min(h - 1, ground + 4); ++y) {
            for (int x = std::max(0, cx - half); x < std::min(w, cx + half); ++x) {
                if (!p.Drawn(x, y))
                    continue;
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
                ++count;
                r += (p.At(x, y) >> 16) & 0xFF, g += (p.At(x, y) >> 8) & 0xFF, b += p.At(x, y) & 0xFF;
            }
        }
        ASSERT_GT(count, 1500) << "the robot is drawn";
        EXPECT_GT(bottom - top, right - left) << "a standing figure";
        EXPECT_NEAR(bottom, ground, 8) << "its feet on the ground";
        EXPECT_GT(ground - top, (ground - headY) / 2) << "about a robot's height";
        signature.push_back(uint32_t(r / count) << 16 | uint32_t(g / count) << 8 | uint32_t(b / count));
    }
    std::sort(signature.begin(), signature.end());
    EXPECT_EQ(std::unique(signature.begin(), signature.end()) - signature.begin(), 14) << "each its own colours";
}

TEST_F(RobotRender, AWalkCycleSwingsTheLegsInTurnAndTheArmsAgainstThem) {
    Begin(MatrixLookAtLH({0, 1.6f, -19}, {0, 1.0f, 0}, {0, 1, 0}), 0.42f);
    LoadedModel r;
    ASSERT_TRUE(r.Load(kRobotFolders[0]));
    r.HideUnused(kRobotFolders[0]);
    const int keys = r.ani.animations[1].keyCount;
    ASSERT_GE(keys, 5);
    constexpr int frames = 8;
    float stride[frames] = {}, armSwing[frames] = {};
    for (int f = 0; f < frames; ++f) {
        const float frame = float(keys - 1) * float(f) / float(frames);
        // Seen from the robot's right side (its gun side), walking to the right of the picture, frames in a row.
        r.Pose(1, frame, MatrixRotationY(ToRadians(90)) * MatrixTranslation((float(f) - 3.5f) * 1.9f, 0, 0));
        r.model.Draw();
        const Vec3 right = RowVec3(r.model.FindNode("FootR.x")->world, 3),
                   left = RowVec3(r.model.FindNode("FootL.x")->world, 3);
        const Vec3 handL = RowVec3(r.model.FindNode("HandL.x")->world, 3);
        const Vec3 hip = RowVec3(r.model.FindNode("Body_d.x")->world, 3);
        // Forward is +x after the turn.
        stride[f] = right.x - left.x;
        armSwing[f] = handL.x - hip.x;
    }
    Save(End(), "robot_walk.png");
    // The right foot leads in the first half of the cycle and trails in the second, by a real stride.
    EXPECT_GT(stride[0], 0.4f);
    EXPECT_LT(stride[4], -0.4f);
    // The left arm swings forward with the right foot and back with the left one.
    EXPECT_GT(armSwing[0], armSwing[4] + 0.1f);
}

// The key poses of the states read as what they are: every robot stands on its feet, crouches before a jump,
// raises its shield in front, aims its gun at the target ahead, leans into its dashes and lies on its back when
// knocked down. KD-05's poses are saved as build/robot_poses.png.
TEST_F(RobotRender, KeyPosesOfTheStatesShowTheirActions) {
    Begin(MatrixLookAtLH({0, 2.7f, -22}, {0, 2.5f, 0}, {0, 1, 0}), 0.45f);
    const Vec3 forward = {0, 0, 1};
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(kRobotFolders[i]);
        LoadedModel r;
        ASSERT_TRUE(r.Load(kRobotFolders[i]));
        r.HideUnused(kRobotFolders[i]);
        auto last = [&](int m) { return float(r.Keys(m) - 1); };
        r.Pose(0, 0, MatrixIdentity());
        const float standHip = r.At("Body_d.x").y;
        EXPECT_NEAR(std::min(r.Lowest("FootR.x"), r.Lowest("FootL.x")), 0, 0.03f) << "standing on the ground";
        r.Pose(3, last(3), MatrixIdentity());
        EXPECT_LT(r.At("Body_d.x").y, standHip - 0.12f) << "the jump squat crouches";
        EXPECT_NEAR(std::min(r.Lowest("FootR.x"), r.Lowest("FootL.x")), 0, 0.03f) << "with its feet on the ground";
        r.Pose(19, last(19), MatrixIdentity());
        EXPECT_GT(Dot(r.Axis("Shield_point.x", 2), forward), 0.75f) << "the guard holds the shield facing out front";
        EXPECT_GT(r.At("Shield_point.x").z, r.At("Body.x").z + 0.15f);
        r.Pose(100, 2, MatrixIdentity());
        EXPECT_GT(Dot(r.Axis("Muzzle.x", 2), forward), 0.9f) << "the arm shot aims ahead";
        EXPECT_GT(r.At("Muzzle.x").y, r.At("Body.x").y) << "at shoulder height";
        r.Pose(22, last(22), MatrixIdentity());
        EXPECT_GT(Dot(r.Axis("Body_d.x", 1), forward), 0.5f) << "the boost dash leans forward";
        r.Pose(9, last(9), MatrixIdentity());
        EXPECT_GT(Dot(r.Axis("Body_d.x", 1), {-1, 0, 0}), 0.2f) << "the left step leans left";
        r.Pose(15, last(15), MatrixIdentity());
        EXPECT_LT(std::fabs(Dot(r.Axis("Body.x", 1), {0, 1, 0})), 0.35f) << "knocked down it lies flat";
        EXPECT_LT(r.At("Body_d.x").y, 0.6f);
        // A swing sweeps its blade through a wide arc.
        r.Pose(131, 0, MatrixIdentity());
        const Vec3 windup = r.Axis("SaberPoint.x", 2);
        r.Pose(131, 2, MatrixIdentity());
        EXPECT_LT(Dot(windup, r.Axis("SaberPoint.x", 2)), 0.5f) << "the blade sweeps";
    }
    // The sheet: KD-05 in the poses of sixteen motions, two rows.
    LoadedModel r;
    ASSERT_TRUE(r.Load(kRobotFolders[0]));
    r.HideUnused(kRobotFolders[0]);
    const struct {
        int motion;
        float frame; // -1: the last key
    } sheet[] = {{0, 0},   {1, 1},   {3, -1},  {7, 2},   {8, -1},  {5, 0},  {9, -1},  {22, -1},
                 {19, -1}, {100, 2}, {104, 2}, {131, 0}, {131, 2}, {13, 1}, {15, -1}, {16, 2}};
    for (int k = 0; k < 16; ++k) {
        const float frame = sheet[k].frame < 0 ? float(r.Keys(sheet[k].motion) - 1) : sheet[k].frame;
        const float x = (float(k % 8) - 3.5f) * 2.3f, y = k < 8 ? 2.9f : 0.0f;
        r.Pose(sheet[k].motion, frame, MatrixRotationY(ToRadians(215)) * MatrixTranslation(x, y, 0));
        r.model.Draw();
    }
    Save(End(), "robot_poses.png");
}

TEST_F(RobotRender, TheBattleshipIsAHullWithTurretsAndADeckRobotsStandOn) {
    constexpr int w = kW, h = kH;
    Begin(MatrixLookAtLH({34, 22, 30}, {0, 1, -1}, {0, 1, 0}), 0.7f);
    LoadedModel ship;
    ASSERT_TRUE(ship.Load(kShipFolders[0]));
    ship.Pose(0, 0, MatrixIdentity());
    ship.model.Draw();
    // Two robots on the deck, which lies at height 2 of the hull.
    LoadedModel a, b;
    ASSERT_TRUE(a.Load(kRobotFolders[0]));
    ASSERT_TRUE(b.Load(kRobotFolders[7]));
    a.HideUnused(kRobotFolders[0]);
    b.HideUnused(kRobotFolders[7]);
    a.Pose(0, 0, MatrixRotationY(ToRadians(120)) * MatrixTranslation(1.5f, 2.05f, 2.5f));
    b.Pose(0, 0, MatrixRotationY(ToRadians(60)) * MatrixTranslation(-1.8f, 2.05f, -13.5f));
    a.model.Draw();
    b.model.Draw();
    const Picture p = End();
    Save(p, "battleship.png");
    int drawn = 0;
    for (uint32_t px : p.pixels)
        drawn += (px & 0xFFFFFF) != (kSky & 0xFFFFFF);
    EXPECT_GT(drawn, w * h / 8) << "the ship fills a good part of the picture";
    // Bow and stern both on screen, the bow ahead of the bridge.
    int bx = 0, by = 0, sx = 0, sy = 0;
    Project({0, 2, 22}, w, h, &bx, &by);
    Project({0, 2, -21}, w, h, &sx, &sy);
    EXPECT_TRUE(bx > 0 && bx < w && sx > 0 && sx < w);
    // The turrets' guns and the deck are found where the settings script names them.
    for (const char* node :
         {"body.x", "Turret1.x", "Gun1.x", "Muzzle0.x", "Muzzle13.x", "Launcher15.x", "Engine1.x", "Radar.x"})
        EXPECT_TRUE(ship.model.FindNode(node)) << node;
}

} // namespace
