// The sample humanoid drawn headless at two times of its waving animation: the pictures differ where the
// waving arm was and went, and agree on the head, which does not move. Every draw variant shows the model.
#include "client/engine/render/graphics_manager.h"
#include "client/engine/assets/mesh.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/window.h"
#include "sample_model.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace modeltest;
using namespace plat::math;
using plat::gfx::RenderState;
using plat::gfx::TransformType;

namespace {

constexpr int kW = 200;
constexpr int kH = 150;
// Opaque black. ModelNear masks the alpha byte away, while the tests compare whole words with this
// value, so an untouched pixel has to read back with alpha 0xFF as well.
constexpr uint32_t kBackground = 0xFF000000u;

// A shift of 16 picks red, 8 green and 0 blue: for 0xFF204060 they give 0x20, 0x40 and 0x60.
int Channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

struct Picture {
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * kW + x]; }
    // Something other than the background within two pixels of the point.
    bool ModelNear(int x, int y) const {
        // The 5 x 5 block is read without a bounds check, so the point must lie at least two
        // pixels inside the picture; Project asserts exactly that margin. A pure black model pixel
        // counts as background here.
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                if ((At(x + dx, y + dy) & 0xFFFFFF) != 0)
                    return true;
            }
        }
        return false;
    }
};

class ModelRender : public ::testing::Test {
protected:
    // One window and one device serve the whole suite. Only the model is loaded afresh for each
    // test, so device state carries over between tests unless SetUp sets it again.
    static void SetUpTestSuite() {
        window = plat::window::Window::Create("model render test", 0, 0, kW, kH, 0);
        if (window)
            GetGraphicsManager().Init(window.get(), kW, kH, false);
    }
    static void TearDownTestSuite() {
        // The graphics manager was initialised with a raw pointer to the window, so it is released
        // while the window still exists.
        GetGraphicsManager().Release();
        window.reset();
    }
    void SetUp() override {
        GraphicsManager& gm = GetGraphicsManager();
        ASSERT_TRUE(gm.device) << "no offscreen OpenGL device";
        ASSERT_EQ(model.LoadFile(kSampleHod, 0, kDataFileKey, &gm.textureManager), 1);
        ASSERT_TRUE(LoadSampleMotions(&model));
        // The camera stands 3 units in front of the figure at height 1.1 and looks along +z. With
        // a 45 degree vertical field it sees 3 * tan(22.5) = 1.24 units up and down at the figure,
        // so heights from about -0.14 to 2.34.
        view = MatrixLookAtLH({0, 1.1f, -3}, {0, 1.1f, 0}, {0, 1, 0});
        projection = MatrixPerspectiveFovLH(0.785398f, float(kW) / kH, 0.1f, 50);
        gm.device->SetTransform(TransformType::kView, view);
        gm.device->SetTransform(TransformType::kProjection, projection);
        gm.device->SetRenderState(RenderState::kLighting, 0);
        gm.device->SetRenderState(RenderState::kZEnable, 1);
    }
    void TearDown() override { model.Release(); }

    // The draw method comes in as a member pointer, so the variants share the same clear, scene
    // and read-back. Colour and depth are both cleared, otherwise an earlier picture would hide or
    // fake the new one.
    Picture Render(void (Model::*draw)() = &Model::Draw) {
        plat::gfx::Device* device = GetGraphicsManager().device.get();
        device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kBackground, 1, 0);
        EXPECT_TRUE(device->BeginScene());
        (model.*draw)();
        device->EndScene();
        return {device->ReadBackBuffer()};
    }
    // Screen pixel of a point given in a node's own space.
    void Project(const char* node, const Vec3& point, int* x, int* y) {
        // The node's world matrix is used as it stands, so UpdatePose or UpdateWorld must have run
        // after the last change. The method returns void because gtest's ASSERT macros need that.
        const ModelNode* n = model.FindNode(node);
        ASSERT_TRUE(n) << node;
        // TransformCoord divides by w, leaving -1 to 1 across the screen. The centre (0, 0)
        // becomes pixel (100, 75), and y is flipped because picture rows count downwards: p.y = 1
        // is row 0.
        const Vec3 p = TransformCoord(TransformCoord(TransformCoord(point, n->world), view), projection);
        *x = int((p.x + 1) / 2 * kW);
        *y = int((1 - p.y) / 2 * kH);
        ASSERT_TRUE(*x >= 2 && *x < kW - 2 && *y >= 2 && *y < kH - 2) << node << " is off screen";
    }
    static void Save(const Picture& picture, const char* name) {
        // The pictures are for looking at after a run and no test reads them back. Without
        // BUILD_DIR they land in the working directory.
        const char* dir = std::getenv("BUILD_DIR");
        std::vector<uint8_t> rgb;
        for (uint32_t argb : picture.pixels)
            rgb.insert(rgb.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
        const std::string path = std::string(dir ? dir : ".") + "/" + name;
        stbi_write_png(path.c_str(), kW, kH, 3, rgb.data(), kW * 3);
    }

    static inline std::unique_ptr<plat::window::Window> window;
    Model model;
    Matrix view, projection;
};

constexpr char kForearm[] = "data\\humanoid\\forearm_r.x";
constexpr char kHead[] = "data\\humanoid\\head.x";
// These points are in the node's own space: the forearm's lies below its origin and the head's
// above, so they follow the node when its world matrix turns.
const Vec3 kForearmMiddle = {0, -0.2f, 0};
const Vec3 kHeadMiddle = {0, 0.15f, 0};

TEST_F(ModelRender, WavingArmMovesBetweenTwoTimesAndTheHeadStays) {
    model.PlayAnimation(kWave, 0, 0, 1, 1, 0, 0);
    model.AdvanceAnimation(1); // the track becomes active at frame 0: the arm hangs down
    model.UpdatePose();
    const Picture down = Render();
    int downX, downY, headX, headY;
    // The screen positions are taken now because the next UpdatePose overwrites the world matrices
    // they come from. The picture is unaffected, as it holds its own pixels.
    Project(kForearm, kForearmMiddle, &downX, &downY);
    Project(kHead, kHeadMiddle, &headX, &headY);

    // The first step above only started the track at frame 0, so four more steps of 1 bring it to
    // frame 4.
    for (int i = 0; i < 4; ++i)
        model.AdvanceAnimation(1);
    ASSERT_FLOAT_EQ(model.tracks[model.currentTrack].frame, 4);
    model.UpdatePose();
    const Picture up = Render();
    int upX, upY;
    Project(kForearm, kForearmMiddle, &upX, &upY);
    Save(down, "model_wave_down.png");
    Save(up, "model_wave_up.png");

    // Rows count downwards, so a smaller y is higher on the screen.
    EXPECT_LT(upY, downY - 20) << "the raised forearm is well above the hanging one";
    EXPECT_TRUE(down.ModelNear(downX, downY));
    // Each arm position is checked in both pictures: the arm covers it in one and bare background
    // shows in the other. That rules out a second arm left behind or an arm drawn in both places.
    EXPECT_NE(down.At(downX, downY), up.At(downX, downY));
    EXPECT_EQ(up.At(downX, downY), kBackground);
    EXPECT_TRUE(up.ModelNear(upX, upY));
    EXPECT_NE(down.At(upX, upY), up.At(upX, upY));
    EXPECT_EQ(down.At(upX, upY), kBackground);
    EXPECT_TRUE(down.ModelNear(headX, headY));
    EXPECT_EQ(down.At(headX, headY), up.At(headX, headY));
    // The texture is the palette root's: checker pixels of two brightnesses on the head.
    int headPixels = 0, different = 0;
    // The first counter takes every pixel of the first picture that is not background, the second
    // every pixel that changed between the two. The limits are low against 30000 pixels and only
    // rule out a nearly empty or nearly unchanged picture.
    for (int i = 0; i < kW * kH; ++i) {
        if (down.pixels[i] != kBackground)
            ++headPixels;
        if (down.pixels[i] != up.pixels[i])
            ++different;
    }
    EXPECT_GT(headPixels, 500);
    EXPECT_GT(different, 50);
}

TEST_F(ModelRender, HiddenNodesAreNotDrawnButTheirChildrenAre) {
    // No animation is playing, so the world matrices are built from the local ones as loaded;
    // Project and the draw both need them.
    model.UpdateWorld();
    int x, y, armX, armY;
    Project(kHead, kHeadMiddle, &x, &y);
    Project(kForearm, kForearmMiddle, &armX, &armY);
    // SetHidden marks the torso and everything below it, then the head's own flag is cleared
    // directly. The head shows only if the draw walks on through hidden parents, while the forearm
    // keeps its mark and stays away.
    model.FindNode("data\\humanoid\\torso.x")->SetHidden(1);
    model.FindNode(kHead)->hidden = 0;
    const Picture picture = Render();
    EXPECT_TRUE(picture.ModelNear(x, y));
    EXPECT_FALSE(picture.ModelNear(armX, armY));
}

TEST_F(ModelRender, EveryDrawVariantShowsTheParts) {
    model.UpdateWorld();
    int x, y;
    Project(kHead, kHeadMiddle, &x, &y);
    const Picture textured = Render(&Model::Draw);
    const Picture untextured = Render(&Model::DrawUntextured);
    EXPECT_TRUE(textured.ModelNear(x, y));
    EXPECT_TRUE(untextured.ModelNear(x, y));
    // Without a progressive mesh nothing is drawn; with one, it is.
    EXPECT_FALSE(Render(&Model::DrawProgressive).ModelNear(x, y));
    ModelNode* head = model.FindNode(kHead);
    // Only the head is given a progressive mesh, a copy of its ordinary one, so the same draw that
    // left this spot empty must now fill it.
    head->mesh->progressiveMesh = head->mesh->mesh->Clone();
    EXPECT_TRUE(Render(&Model::DrawProgressive).ModelNear(x, y));
}

TEST_F(ModelRender, PartsWearThePalettesMaterials) {
    GetGraphicsManager().SetDirectionalLight(0, {0, 0, 1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1});
    model.UpdateWorld();
    int headX, headY, torsoX, torsoY;
    Project(kHead, kHeadMiddle, &headX, &headY);
    Project("data\\humanoid\\torso.x", {0, 0.3f, 0}, &torsoX, &torsoY);
    const Picture picture = Render();
    Save(picture, "model_lit.png");
    GetGraphicsManager().device->SetRenderState(RenderState::kLighting, 0);
    // The parts' own materials are white; the palette makes the head skin-coloured and the torso cloth-blue.
    const uint32_t head = picture.At(headX, headY), torso = picture.At(torsoX, torsoY);
    // Red must lead blue by more than 20 on the head, and blue must lead red by more than 40 on
    // the torso. White materials under white light would give equal channels and fail both.
    EXPECT_GT(Channel(head, 16), Channel(head, 0) + 20);
    EXPECT_GT(Channel(torso, 0), Channel(torso, 16) + 40);
}

TEST_F(ModelRender, EffectDrawShowsTheModelInsideTheCallersBegin) {
    GraphicsManager& gm = GetGraphicsManager();
    const char* dir = std::getenv("GAME_DIR");
    ASSERT_EQ(gm.LoadEffect((std::string(dir ? dir : ".") + "/data/HLSL.fx").c_str()), 1);
    gm.effect->SetTechnique(gm.techniques[0]);
    gm.view = view;
    gm.projection = projection;
    // A white light from the camera, so that the lit colours show.
    gm.SetDirectionalLight(0, {0, 0, 1}, {1, 1, 1, 1}, {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 1});
    model.UpdateWorld();
    int x, y;
    Project(kHead, kHeadMiddle, &x, &y);
    plat::gfx::Device* device = gm.device.get();
    device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kBackground, 1, 0);
    // Render is not used here because the effect's Begin and End have to enclose the model's draw
    // inside the scene.
    ASSERT_TRUE(device->BeginScene());
    gm.effect->Begin();
    model.DrawEffect();
    gm.effect->End();
    device->EndScene();
    const Picture picture{device->ReadBackBuffer()};
    EXPECT_TRUE(picture.ModelNear(x, y));
}

TEST_F(ModelRender, SingleNodeDrawsWithAnotherNodesMaterials) {
    model.UpdateWorld();
    ModelNode* head = model.FindNode(kHead);
    int x, y;
    Project(kHead, kHeadMiddle, &x, &y);
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kBackground, 1, 0);
    ASSERT_TRUE(device->BeginScene());
    // The head is drawn directly and not through a walk over the tree, so the test puts its world
    // matrix on the device first. The root is passed because it carries the palette.
    device->SetTransform(TransformType::kWorld, head->world);
    head->DrawWithMaterialsOf(model.root);
    device->EndScene();
    Picture picture{device->ReadBackBuffer()};
    EXPECT_TRUE(picture.ModelNear(x, y));
    // Its own materials carry no pictures and the part has no progressive mesh: nothing for that variant.
    device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kBackground, 1, 0);
    ASSERT_TRUE(device->BeginScene());
    head->DrawProgressiveWithMaterialsOf(model.root);
    device->EndScene();
    picture = {device->ReadBackBuffer()};
    EXPECT_FALSE(picture.ModelNear(x, y));
}

} // namespace
