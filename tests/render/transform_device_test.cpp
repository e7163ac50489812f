// The matrices that transforms and the camera hand to the device, the sprite and the graphics manager,
// checked on a real offscreen device.
#include "client/engine/render/camera.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/mesh_instance.h"
#include "client/engine/render/transform.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include "math/math_test_util.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace plat::math;
using plat::gfx::TransformType;

namespace {

using mathtest::ExpectMatrix;

// Hands transforms and camera views to a real 64x64 device and reads back what the device, the
// sprite and the graphics manager then hold. The whole suite shares one window and one global
// manager, so the manager's own view, projection and effect carry over between tests. SetUp resets
// just the device's world and view matrices, to a scaling by 9 that a test can recognise as
// untouched. The closing test stands outside the fixture because it needs the manager released.
class TransformDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window = plat::window::Window::Create("transform test", 0, 0, 64, 64, 0);
        // Without a window Init is skipped, and the device check in SetUp reports the problem.
        if (window)
            GetGraphicsManager().Init(window.get(), 64, 64, false);
    }
    static void TearDownTestSuite() {
        // The manager was initialised with a raw pointer to the window, so it is released while
        // the window still exists.
        GetGraphicsManager().Release();
        window.reset();
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can dereference
        // the device through Device().
        ASSERT_TRUE(GetGraphicsManager().device) << "no offscreen OpenGL device";
        // A recognisable matrix, so a call that writes nothing shows.
        for (TransformType t : {TransformType::kWorld, TransformType::kView})
            Device().SetTransform(t, MatrixScaling(9, 9, 9));
    }
    static plat::gfx::Device& Device() { return *GetGraphicsManager().device; }
    static const Matrix& DeviceWorld() { return Device().GetTransform(TransformType::kWorld); }

    static std::unique_ptr<plat::window::Window> window;
};

std::unique_ptr<plat::window::Window> TransformDeviceTest::window;

// Vectors are rows, so this scales, then turns, then moves, and the position row stays exactly (1,
// 2, 3). Mixing all three makes a swapped multiplication order visible.
Matrix Placed() {
    return MatrixScaling(2, 2, 2) * MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
}

} // namespace

TEST_F(TransformDeviceTest, SetWorldAndSetWorldScaledWriteTheWorldTransform) {
    Transform t;
    t.world = Placed();
    t.SetWorld();
    ExpectMatrix(DeviceWorld(), Placed(), 0);
    t.SetWorldScaled(1, 3, 1);
    // The extra scale is multiplied on the left and so acts along the object's own axes: the y
    // axis grows from length 2 to 6 while the position stays (1, 2, 3).
    ExpectMatrix(DeviceWorld(), MatrixScaling(1, 3, 1) * Placed());
    ExpectMatrix(t.world, Placed(), 0);
}

TEST_F(TransformDeviceTest, SetSpriteTransformWritesTheSprite) {
    Transform t;
    t.world = Placed();
    t.SetSpriteTransform();
    ExpectMatrix(GetGraphicsManager().sprite->GetTransform(), Placed(), 0);
}

TEST_F(TransformDeviceTest, SetEffectWorldStagesWorldViewAndProjection) {
    GraphicsManager& gm = GetGraphicsManager();
    // Without GAME_DIR the effect is looked for below the current directory.
    const std::string effectFile =
        std::string(std::getenv("GAME_DIR") ? std::getenv("GAME_DIR") : ".") + "/data/HLSL.fx";
    ASSERT_EQ(gm.LoadEffect(effectFile.c_str()), 1);
    gm.view = MatrixRotationX(0.4f) * MatrixTranslation(0, 0, 7);
    gm.projection = MatrixPerspectiveFovLH(1.0f, 1.5f, 0.1f, 100.0f);
    Transform t;
    t.world = Placed();
    t.SetEffectWorld();
    ExpectMatrix(gm.effectWV, Placed() * gm.view);
    ExpectMatrix(gm.effectWVP, Placed() * gm.view * gm.projection);
    const std::vector<float> w = gm.effect->GetFloats(gm.paramW);
    const std::vector<float> wvp = gm.effect->GetFloats(gm.paramWVP);
    ASSERT_EQ(w.size(), 16u);
    ASSERT_EQ(wvp.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        // The 16 floats lie row by row: i = 13 is row 3, column 1, the y position 2.
        EXPECT_FLOAT_EQ(w[i], Placed().m[i / 4][i % 4]) << i;
        EXPECT_NEAR(wvp[i], gm.effectWVP.m[i / 4][i % 4], 1e-5f) << i;
    }
    // The device's world transform is the effect path's business only.
    ExpectMatrix(DeviceWorld(), MatrixScaling(9, 9, 9), 0);
}

TEST_F(TransformDeviceTest, BillboardKeepsPositionAndTakesCameraAxes) {
    Transform t;
    t.world = Placed();
    const Matrix camera = MatrixRotationX(0.3f) * MatrixRotationY(1.2f) * MatrixTranslation(50, 60, 70);
    t.SetWorldBillboard(camera);
    // The camera's world matrix is used as it is, not inverted. Only its position (50, 60, 70)
    // gives way to (1, 2, 3), and the object's scale of 2 is lost with its old axes.
    Matrix want = camera;
    SetRowVec3(want, 3, RowVec3(Placed(), 3));
    ExpectMatrix(DeviceWorld(), want, 0);
    ExpectMatrix(t.world, Placed(), 0);
}

TEST_F(TransformDeviceTest, SetWorldFacingOrientsACopyAwayFromTheTarget) {
    Transform t;
    t.SetTranslation(0, 0, 0);
    t.Scale(3, 3, 3);
    const Matrix before = t.world;
    t.SetWorldFacing(MatrixTranslation(-4, 0, 0), {0, 1, 0});
    const Matrix& w = DeviceWorld();
    EXPECT_NEAR(w.m[2][0], 1, 1e-6f); // forward points away from the target at -x
    EXPECT_NEAR(w.m[1][1], 1, 1e-6f);
    // Right is up x forward: (0, 1, 0) x (1, 0, 0) = (0, 0, -1). The unit lengths show that the
    // scale of 3 is not carried over.
    EXPECT_NEAR(w.m[0][2], -1, 1e-6f);
    ExpectMatrix(t.world, before, 0);
}

TEST_F(TransformDeviceTest, CameraSetViewInvertsWorldIntoDeviceAndManager) {
    Camera camera;
    camera.SetTranslation(0, 0, -5);
    camera.LookAt({0, 0, 0}, {0, 1, 0});
    camera.SetView();
    // From z = -5 the origin lies straight along +z, so the camera has no turn and its inverse is
    // a plain move by +5.
    ExpectMatrix(camera.view, MatrixTranslation(0, 0, 5));
    ExpectMatrix(Device().GetTransform(TransformType::kView), camera.view, 0);
    ExpectMatrix(GetGraphicsManager().view, camera.view, 0);
    // The device's world transform is not touched by the camera.
    ExpectMatrix(DeviceWorld(), MatrixScaling(9, 9, 9), 0);

    // Through the Transform interface the camera's second operation sets the view too.
    Transform& asTransform = camera;
    camera.world = MatrixRotationY(0.7f) * MatrixTranslation(1, 2, 3);
    // The call goes through a base reference, so it must dispatch to the camera's override, which
    // writes the view and leaves the device's world alone.
    asTransform.SetWorld();
    ExpectMatrix(camera.world * camera.view, Matrix{});
    ExpectMatrix(GetGraphicsManager().view, camera.view, 0);
    ExpectMatrix(DeviceWorld(), MatrixScaling(9, 9, 9), 0);
}

TEST_F(TransformDeviceTest, CameraKeepsLastViewWhenWorldIsSingular) {
    Camera camera;
    camera.SetTranslation(1, 1, 1);
    camera.SetView();
    // A zero scale has no inverse, so the second SetView must keep the view from the first, the
    // move by (-1, -1, -1).
    camera.world = MatrixScaling(0, 0, 0);
    camera.SetView();
    ExpectMatrix(camera.view, MatrixTranslation(-1, -1, -1));
    ExpectMatrix(GetGraphicsManager().view, MatrixTranslation(-1, -1, -1));
}

TEST_F(TransformDeviceTest, MeshInstanceWithoutMeshDrawsNothing) {
    MeshInstance instance;
    EXPECT_EQ(instance.mesh, nullptr);
    instance.Draw();
    instance.DrawEffect();
    ExpectMatrix(DeviceWorld(), MatrixScaling(9, 9, 9), 0);
}

// Releasing here as well makes the test independent of whether the fixture's suite ran before it.
// Each hand-over has to accept a missing device or sprite, while SetView must still fill both the
// camera's view and the manager's.
TEST(TransformWithoutDevice, HandOversDoNothingButTheViewIsStillKept) {
    GraphicsManager& gm = GetGraphicsManager();
    gm.Release();
    ASSERT_EQ(gm.device, nullptr);
    ASSERT_EQ(gm.sprite, nullptr);
    Transform t;
    t.world = Placed();
    t.SetWorld();
    t.SetWorldScaled(2, 2, 2);
    t.SetSpriteTransform();
    t.SetEffectWorld();
    t.SetWorldBillboard(Matrix{});
    t.SetWorldFacing(MatrixTranslation(1, 0, 0), {0, 1, 0});
    Camera camera;
    camera.SetTranslation(0, 0, -5);
    camera.SetView();
    ExpectMatrix(camera.view, MatrixTranslation(0, 0, 5));
    ExpectMatrix(gm.view, camera.view, 0);
}
