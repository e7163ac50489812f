// The selection scene on the device: the preview drawn once or, with the glow, twice; the glow of highlights only,
// of a whole reflecting robot, of nothing for a dull one; the five targets across a lost device; and pictures of
// the robot ring with its glowing preview, the pilot ring and the stage choice.
#include "select_fixture.h"

#include "client/engine/app/game_texts.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

#include <SDL2/SDL_events.h>

namespace selecttest {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kLitSpin = 170.0f;

bool EnsureDevice() {
    static std::unique_ptr<plat::window::Window> window;
    static const bool up = [] {
        window = plat::window::Window::Create("select test", 0, 0, kWidth, kHeight, 0);
        GraphicsManager& gm = GetGraphicsManager();
        if (!window || gm.Init(window.get(), kWidth, kHeight, false) != 1)
            return false;
        gm.LoadEffect((GameDir() + "/data/HLSL.fx").c_str());
        gm.CreateFont(1, texts::kFontFace, 24);
        gm.CreateFont(2, texts::kFontFace, 48);
        return true;
    }();
    return up;
}

// Reads the back buffer at the end of the sprite pass, before Present.
class CaptureTask : public Task {
public:
    void Draw2D() override { frame = GetGraphicsManager().device->ReadBackBuffer(); }
    std::vector<uint32_t> frame;
};

template <class T> T* FindTask(CharaSelectScene* s) {
    for (Task* t = s->tasks.First(); !s->tasks.IsEnd(t); t = t->next)
        if (T* found = dynamic_cast<T*>(t))
            return found;
    return nullptr;
}

int Bright(const std::vector<uint32_t>& px, int threshold = 40) {
    int n = 0;
    for (uint32_t p : px) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        n += std::max({r, g, b}) > threshold ? 1 : 0;
    }
    return n;
}

void Key(SDL_Scancode code, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    plat::window::FeedEvent(e);
}

class DrawnSelect : public SelectTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureDevice()) << "no OpenGL 4.5 device";
        SelectTest::SetUp();
        plat::window::ResetEventPump();
        App& app = GetApp();
        app.width = kWidth;
        app.height = kHeight;
        app.scaleX = float(kWidth) / 1024;
        app.scaleY = float(kHeight) / 768;
        GraphicsManager& gm = GetGraphicsManager();
        gm.SetDefaultStates();
        gm.SetFog(1.0f, 150.0f, 0xFFC2D6F0u);
        gm.RestoreDefaultTarget();
    }
    void TearDown() override {
        SelectTest::TearDown();
        plat::window::ResetEventPump();
    }

    std::vector<FixtureRobot> Robots() const override {
        std::vector<FixtureRobot> robots(4);
        robots[0] = {"robo/R0",
                     RobotBoxes(0.2f, 0.4f, 0.9f, 0.9f),
                     SelectRecordText("Blue Knight", {"Beam Rifle", "Beam Saber", "Head Vulcan", "Shield", "Missiles"},
                                      "0,0\r\n"),
                     true,
                     true,
                     0xFF3060C0};
        robots[1] = {"robo/R1",
                     RobotBoxes(0.9f, 0.35f, 0.2f, 0.0f),
                     SelectRecordText("Dull Red", {"Cannon", "", "", "", ""}, "0,0\r\n"),
                     true,
                     true,
                     0xFFC04030};
        robots[2] = {"robo/R2",
                     RobotBoxes(0.8f, 0.8f, 0.85f, 0.6f),
                     SelectRecordText("Mirror", {"Reflector", "", "", "", ""}, "1,0.6\r\n"),
                     true,
                     true,
                     0xFF909098};
        robots[3] = {"robo/R3",
                     RobotBoxes(0.3f, 0.8f, 0.3f, 0.9f),
                     SelectRecordText("Hidden", {"", "", "", "", ""}, "2,0\r\n"),
                     true,
                     true,
                     0xFF30A030};
        return robots;
    }

    // Frames through the scene's own frame walk, keys from the event pump.
    void Render(int frames) {
        for (int i = 0; i < frames && scene; ++i) {
            FakeNow() += 16;
            if (scene->Render() == kTaskSceneSwitched && GetApp().scene != scene)
                scene = nullptr;
        }
    }
    void PressKey(SDL_Scancode code) {
        Key(code, true);
        Render(1);
        Key(code, false);
        Render(1);
    }
    // Shows robot i at rest, without the rings (the starting state draws no screen).
    void ShowOnly(int robot) {
        Render(kFadeFrames);
        scene->state = kSelectStarting;
        scene->robotIndex = robot;
        scene->previewModel.Release();
        scene->LoadPreview(robot);
        ASSERT_NE(scene->previewModel.root, nullptr);
        // The camera on the light's side, where the armour catches the highlights.
        scene->spinAngle = kLitSpin;
    }
    std::vector<uint32_t> GlowPicture() {
        std::vector<uint32_t> px(size_t(kWidth) * kHeight);
        plat::gfx::GpuTexture* gpu = scene->targets[0].GetGpuTexture();
        EXPECT_NE(gpu, nullptr);
        if (gpu)
            gpu->Read(px.data());
        return px;
    }
    void Save(const std::vector<uint32_t>& px, const char* name) {
        const std::string path = BuildDir() + "/" + name;
        EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kWidth, kHeight, px.data()));
    }
    CaptureTask* AddCapture() {
        auto* capture = scene->tasks.CreateOf<CaptureTask>(kListTailKey - 1);
        return capture;
    }
};

TEST_F(DrawnSelect, GlowDrawsThePreviewASecondTimeAndFourBlurPasses) {
    Open();
    ShowOnly(0);
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    Render(1); // camera, view and projection of this frame
    auto draws = [&](Task* t) {
        const uint64_t before = device->DrawCount();
        t->Draw3D();
        return int(device->DrawCount() - before);
    };
    Task* model = FindTask<CharaSelectModelTask>(scene);
    Task* target = FindTask<CharaSelectGlowTargetTask>(scene);
    Task* glow = FindTask<CharaSelectGlowModelTask>(scene);
    Task* bloom = FindTask<CharaSelectBloomTask>(scene);
    ASSERT_TRUE(device->BeginScene());
    GetApp().hdr = 0;
    const int preview = draws(model);
    EXPECT_GT(preview, 0);
    EXPECT_EQ(draws(target) + draws(glow) + draws(bloom), 0);
    EXPECT_EQ(device->GetRenderTarget(), device->BackBuffer()); // no target touched

    GetApp().hdr = 1;
    EXPECT_EQ(draws(model), preview);
    EXPECT_EQ(draws(target), 0);
    EXPECT_EQ(device->GetRenderTarget(), scene->targets[0].GetGpuTexture());
    // The glow draws the preview again, its blacked-out subsets joined into fewer calls.
    const int glowDraws = draws(glow);
    EXPECT_GT(glowDraws, 0);
    EXPECT_LE(glowDraws, preview);
    EXPECT_EQ(draws(bloom), 4 + 1); // four blur passes and the composite
    EXPECT_EQ(device->GetRenderTarget(), device->BackBuffer());

    // Technique 2 draws neither the preview nor its glow; the blur still runs.
    scene->robotIndex = 3;
    EXPECT_EQ(draws(model), 0);
    EXPECT_EQ(draws(glow), 0);
    EXPECT_EQ(draws(bloom), 5);
    device->EndScene();
}

struct MaterialCase {
    int materials;
    bool glows;
};

TEST_F(DrawnSelect, PreviewWithMoreThanAHundredMaterialsDrawsWithoutGlow) {
    Open();
    ShowOnly(0);
    Render(1);
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    const MaterialCase cases[] = {{100, true}, {101, false}};
    for (const MaterialCase& c : cases) {
        std::vector<Box> boxes;
        for (int i = 0; i < c.materials; ++i) {
            const float x = -1.0f + 0.02f * float(i);
            boxes.push_back({x, -0.5f, -0.1f, x + 0.015f, 0.5f, 0.1f, 0.5f, 0.5f, 0.5f, 0.9f});
        }
        FixtureRobot many{"robo/Many" + std::to_string(c.materials), boxes, "", false, true, 0};
        WriteRobot(dir_.path(), many, 0);
        scene->previewModel.Release();
        ASSERT_TRUE(scene->previewModel.LoadFile((dir_ / many.folder + "/robo.hod").c_str(), 0, kDataFileKey,
                                                 &GetGraphicsManager().textureManager));
        const std::vector<plat::gfx::Material> own = scene->previewModel.root->mesh->materials;
        ASSERT_EQ(own.size(), size_t(c.materials));
        GetApp().hdr = 1;
        ASSERT_TRUE(device->BeginScene());
        uint64_t before = device->DrawCount();
        FindTask<CharaSelectModelTask>(scene)->Draw3D();
        // Subsets whose materials are alike may join into one call.
        EXPECT_GT(int(device->DrawCount() - before), 0);
        EXPECT_LE(int(device->DrawCount() - before), c.materials);
        FindTask<CharaSelectGlowTargetTask>(scene)->Draw3D();
        before = device->DrawCount();
        FindTask<CharaSelectGlowModelTask>(scene)->Draw3D();
        const int glowDraws = int(device->DrawCount() - before);
        if (c.glows)
            EXPECT_GT(glowDraws, 0) << c.materials; // the blacked-out subsets may join
        else
            EXPECT_EQ(glowDraws, 0) << c.materials;
        GetGraphicsManager().RestoreDefaultTarget();
        device->EndScene();
        // The model's own materials are back, untouched.
        const std::vector<plat::gfx::Material>& after = scene->previewModel.root->mesh->materials;
        ASSERT_EQ(after.size(), own.size());
        EXPECT_EQ(std::memcmp(after.data(), own.data(), own.size() * sizeof own[0]), 0);
    }
    EXPECT_LE(scene->glowMaterials.capacity(), size_t(kSelectGlowMaterials));
}

TEST_F(DrawnSelect, HighlightsGlowADullRobotNotAndAReflectingOneWhole) {
    Open();
    ShowOnly(0);
    GetApp().hdr = 0;
    Render(1);
    CaptureTask* capture = AddCapture();
    Render(1);
    const int silhouette = Bright(capture->frame, 10);
    ASSERT_GT(silhouette, 2000);

    GetApp().hdr = 1;
    struct Case {
        int robot;
        int minimum, maximum; // glowing pixels as a share of the robot's silhouette, in percent
        bool grey;            // only the grey specular colour: none of the robot's own colour
    };
    const Case cases[] = {{0, 1, 200, true}, {1, 0, 0, true}, {2, 70, 200, false}};
    for (const Case& c : cases) {
        scene->robotIndex = c.robot;
        scene->previewModel.Release();
        scene->LoadPreview(c.robot);
        scene->spinAngle = kLitSpin;
        Render(1);
        const std::vector<uint32_t> glowPx = GlowPicture();
        if (c.robot == 0)
            Save(glowPx, "select_glow.png");
        const int glowing = Bright(glowPx);
        EXPECT_GE(glowing * 100, silhouette * c.minimum) << c.robot;
        EXPECT_LE(glowing * 100, silhouette * c.maximum) << c.robot;
        int tinted = 0;
        for (uint32_t p : glowPx) {
            const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
            tinted += std::abs(r - b) > 24 ? 1 : 0;
        }
        if (c.grey) {
            EXPECT_EQ(tinted, 0) << c.robot;
        }
    }
}

TEST_F(DrawnSelect, GlowTargetsComeBackAfterADeviceReset) {
    Open();
    GraphicsManager& gm = GetGraphicsManager();
    EXPECT_EQ(gm.lostCallbacks[0], &CharaSelectScene::OnDeviceLost);
    EXPECT_EQ(gm.resetCallbacks[0], &CharaSelectScene::OnDeviceReset);
    EXPECT_EQ(scene->targets[0].info.width, uint32_t(kWidth));
    EXPECT_EQ(scene->targets[0].info.height, uint32_t(kHeight));
    for (int i = 1; i < kSelectTargets; ++i)
        EXPECT_EQ(scene->targets[i].info.width, 128u);

    ShowOnly(0);
    GetApp().hdr = 1;
    gm.device->TestLoseDevice();
    scene->FrameStep();
    EXPECT_EQ(gm.deviceLost, 1);
    scene->FrameStep(); // still lost: no frame
    EXPECT_EQ(gm.deviceLost, 1);
    gm.device->TestMakeResettable();
    scene->FrameStep();
    ASSERT_EQ(gm.deviceLost, 0);
    for (int i = 0; i < kSelectTargets; ++i) {
        EXPECT_TRUE(scene->targets[i].HasImage()) << i;
        EXPECT_EQ(scene->targets[i].info.width, i == 0 ? uint32_t(kWidth) : 128u) << i;
    }
    // The glow works again on the new targets.
    Render(1);
    EXPECT_GT(Bright(GlowPicture()), 100);

    CharaSelectScene::OnDeviceLost();
    for (const Texture& t : scene->targets)
        EXPECT_FALSE(t.HasImage());
    CharaSelectScene::OnDeviceReset();
    EXPECT_TRUE(scene->targets[4].HasImage());
    // Leaving the scene takes its slots out of the tables.
    delete scene;
    GetApp().scene = nullptr;
    scene = nullptr;
    EXPECT_EQ(gm.lostCallbacks[0], nullptr);
    EXPECT_EQ(gm.resetCallbacks[0], nullptr);
}

TEST_F(DrawnSelect, PicturesOfTheRobotRingThePilotRingAndTheStageChoice) {
    GetApp().hdr = 1;
    Open();
    CaptureTask* capture = AddCapture();
    // The fade-in, then the ring turning from the last robot to robot 0, and the robot turning a while.
    Render(kFadeFrames + 120);
    ASSERT_EQ(scene->state, kSelectRobotRing);
    const std::vector<uint32_t> robots = capture->frame;
    Save(robots, "select_robots.png");
    // The chosen robot's picture is lit in the middle of the ring, its neighbours dimmed.
    auto at = [](const std::vector<uint32_t>& px, float lx, float ly) {
        return px[size_t(int(ly * kHeight / 768) * kWidth + int(lx * kWidth / 1024))];
    };
    const uint32_t centre = at(robots, 352 + 100, 508 + 100);
    const uint32_t right = at(robots, 672 + 100, 508 + 100);
    EXPECT_GT(centre & 0xFF, 0x80u);        // blue robot 0, full
    EXPECT_GT((right >> 16) & 0xFF, 0x30u); // red robot 1, dimmed
    EXPECT_LT((right >> 16) & 0xFF, 0x60u);
    EXPECT_GT(Bright(robots), kWidth * kHeight / 8);

    PressKey(SDL_SCANCODE_RETURN);
    ASSERT_EQ(scene->state, kSelectPilotRing);
    Render(30);
    Save(capture->frame, "select_pilots.png");

    PressKey(SDL_SCANCODE_RETURN);
    ASSERT_EQ(scene->state, kSelectStage);
    Render(2);
    const std::vector<uint32_t> stage = capture->frame;
    Save(stage, "select_stage.png");
    // The stage picture fills (192, 144)-(832, 624) of the layout; the cover darkens the rest.
    EXPECT_GT(Bright(std::vector<uint32_t>{at(stage, 512, 384)}, 30), 0);
    EXPECT_LT(Bright(std::vector<uint32_t>{at(stage, 100, 700)}, 90), 1);

    // The start: the screens go at once, the robot stays while the screen darkens.
    PressKey(SDL_SCANCODE_RETURN);
    ASSERT_EQ(scene->state, kSelectStarting);
    Render(20);
    Save(capture->frame, "select_start_fade.png");
}

} // namespace
} // namespace selecttest
