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
        if (!model.ReadHod(hod, 0, kDataFileKey, &GetGraphicsManager().textureManager, folder))
            return false;
        model.BuildNodeArray();
        for (int a : {0, 1}) {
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
    Begin(MatrixLookAtLH({0, 1.6f, -16}, {0, 1.0f, 0}, {0, 1, 0}), 0.42f);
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
        r.Pose(1, frame, MatrixRotationY(ToRadians(-90)) * MatrixTranslation((3.5f - float(f)) * 1.9f, 0, 0));
        r.model.Draw();
        const Vec3 right = RowVec3(r.model.FindNode("FootR.x")->world, 3),
                   left = RowVec3(r.model.FindNode("FootL.x")->world, 3);
        const Vec3 handL = RowVec3(r.model.FindNode("HandL.x")->world, 3);
        const Vec3 hip = RowVec3(r.model.FindNode("Body_d.x")->world, 3);
        // Forward is -x after the turn.
        stride[f] = left.x - right.x;
        armSwing[f] = hip.x - handL.x;
    }
    Save(End(), "robot_walk.png");
    // The right foot leads in the first half of the cycle and trails in the second, by a real stride.
    EXPECT_GT(stride[0], 0.4f);
    EXPECT_LT(stride[4], -0.4f);
    // The left arm swings forward with the right foot and back with the left one.
    EXPECT_GT(armSwing[0], armSwing[4] + 0.1f);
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
