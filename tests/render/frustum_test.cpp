// View frustum construction and its sphere, point and box tests.
#include "client/engine/render/frustum.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

using namespace plat::math;

namespace {

// Camera at the origin looking along +z: 90 degrees, square, near 1, far 10.
class FrustumTest : public ::testing::Test {
protected:
    void SetUp() override { frustum.Build(90, 1, 1, 10, Matrix{}); }
    Frustum frustum;
};

} // namespace

TEST_F(FrustumTest, BuildGivesOutwardUnitNormals) {
    const float h = 0.70710677f;
    const Vec3 want[] = {{0, h, -h}, {0, -h, -h}, {-h, 0, -h}, {h, 0, -h}};
    for (int i = 0; i < Frustum::kSideCount; ++i) {
        EXPECT_NEAR(frustum.normals[i].x, want[i].x, 1e-6f) << i;
        EXPECT_NEAR(frustum.normals[i].y, want[i].y, 1e-6f) << i;
        EXPECT_NEAR(frustum.normals[i].z, want[i].z, 1e-6f) << i;
    }
    EXPECT_EQ(frustum.nearDistance, 1.0f);
    EXPECT_EQ(frustum.farDistance, 10.0f);
}

TEST_F(FrustumTest, OutcodeBitsPerSide) {
    const struct {
        Vec3 p;
        uint32_t code;
    } cases[] = {
        {{0, 0, 5}, 0},           {{0, 0, 0.5f}, kOutNear},
        {{0, 0, 11}, kOutFar},    {{0, 6, 5}, kOutTop},
        {{0, -6, 5}, kOutBottom}, {{-6, 0, 5}, kOutLeft},
        {{6, 0, 5}, kOutRight},   {{20, 20, 12}, kOutFar | kOutRight | kOutTop},
        {{4.9f, -4.9f, 5}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frustum.Outcode(c.p.x, c.p.y, c.p.z), c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
    // Straight behind the camera: beyond the near plane (and, through the apex, every side).
    EXPECT_TRUE(frustum.Outcode(0, 0, -1) & kOutNear);
}

TEST_F(FrustumTest, TestBoxInsideOutsideAndPartly) {
    EXPECT_EQ(frustum.TestBox({-1, -1, 4}, {1, 1, 6}), 1);
    EXPECT_EQ(frustum.TestBox({-1, -1, -6}, {1, 1, -2}), -1); // wholly behind: every corner has 16
    EXPECT_EQ(frustum.TestBox({20, -1, 4}, {22, 1, 6}), -1);  // all beyond the right plane
    EXPECT_EQ(frustum.TestBox({-1, -1, 8}, {1, 1, 12}), 0);   // across the far plane
    // Enclosing the whole volume: no plane has every corner, so it counts as partly inside.
    EXPECT_EQ(frustum.TestBox({-50, -50, -50}, {50, 50, 50}), 0);
}

TEST_F(FrustumTest, TestSphereRejectsOnlyBeyondOnePlane) {
    EXPECT_EQ(frustum.TestSphere(0, 0, 5, 0.1f), 1);
    EXPECT_EQ(frustum.TestSphere(0, 0, 0, 0.5f), 0);  // ends before near
    EXPECT_EQ(frustum.TestSphere(0, 0, 0, 1.0f), 1);  // reaches near
    EXPECT_EQ(frustum.TestSphere(0, 0, 11.5f, 1), 0); // beyond far
    EXPECT_EQ(frustum.TestSphere(8, 0, 5, 2.0f), 0);  // 3/sqrt2 = 2.12 beyond the right plane
    EXPECT_EQ(frustum.TestSphere(8, 0, 5, 2.2f), 1);
    // Conservative at the edges: outside both top and right by less than the radius each.
    EXPECT_EQ(frustum.TestSphere(6, 6, 5, 0.8f), 1);
}

TEST(Frustum, SphereOnApexPassesWithZeroNear) {
    Frustum f;
    f.Build(60, 1.5f, 0, 40, MatrixRotationY(1.0f) * MatrixTranslation(3, 4, 5));
    for (float r : {0.0f, 0.01f, 1.0f, 100.0f})
        EXPECT_EQ(f.TestSphere(3, 4, 5, r), 1) << r;
}

TEST(Frustum, FollowsTheCameraMatrix) {
    Frustum f;
    // Turned a quarter about Y (looking along +x) and placed at (5, 0, 0).
    f.Build(90, 1, 1, 10, MatrixRotationY(kPi / 2) * MatrixTranslation(5, 0, 0));
    EXPECT_EQ(f.Outcode(10, 0, 0), 0u);
    EXPECT_EQ(f.Outcode(4, 0, 0) & kOutNear, kOutNear);
    EXPECT_EQ(f.Outcode(10, 0, -8), kOutRight); // the camera's right is world -z
    EXPECT_EQ(f.Outcode(10, 0, 8), kOutLeft);
    EXPECT_EQ(f.TestSphere(10, 0, 0, 0.5f), 1);
    EXPECT_EQ(f.TestSphere(0, 0, 0, 0.5f), 0);
}
