// Shadow-map camera: frustum corners, bounds, the light's up vector, the warp and the whole fit.
#include "client/engine/render/shadow_camera.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include "math/math_test_util.h"

#include <cmath>

using namespace plat::math;

namespace {

using mathtest::ExpectMatrix;
using mathtest::ExpectVec3;

bool IsFinite(const Matrix& m) {
    for (const auto& row : m.m) {
        for (float v : row) {
            if (!std::isfinite(v))
                return false;
        }
    }
    return true;
}

// Every corner through world x light view x projection: inside the unit box, and the box is filled
// (each face touched by some corner).
void ExpectCornersFillUnitBox(const ShadowCamera& c, const PointList& corners) {
    const Matrix lvp = c.lightView * c.projection;
    PointList clip = corners;
    PointListTransform(&clip, lvp);
    Vec3 max, min;
    PointListBounds(clip, &max, &min);
    ExpectVec3(min, {-1, -1, 0}, 1e-4f);
    ExpectVec3(max, {1, 1, 1}, 1e-4f);
}

} // namespace

TEST(ShadowCamera, FrustumCornersInViewSpaceOrder) {
    PointList points = {{9, 9, 9}};
    PointListFromFrustum(&points, Matrix{}, kPi / 2, 1, 1, 10);
    const Vec3 want[] = {{1, 1, 1},    {-1, 1, 1},    {-1, -1, 1},    {1, -1, 1},
                         {10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}, {10, -10, 10}};
    ASSERT_EQ(points.size(), 8u);
    for (int i = 0; i < 8; ++i)
        ExpectVec3(points[i], want[i]);
}

TEST(ShadowCamera, FrustumCornersGoToWorldSpaceByInverseView) {
    // A camera at (0, 0, -5) looking along +z, with aspect 2.
    const Matrix view = MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    PointList points;
    PointListFromFrustum(&points, view, kPi / 2, 2, 1, 10);
    ASSERT_EQ(points.size(), 8u);
    ExpectVec3(points[0], {2, 1, -4});
    ExpectVec3(points[6], {-20, -10, 5});

    PointList untouched = {{1, 2, 3}};
    PointListFromFrustum(&untouched, MatrixScaling(0, 1, 1), 1, 1, 1, 2);
    EXPECT_TRUE(untouched.empty());
}

TEST(ShadowCamera, TransformDividesAndBoundsSkipEmptyList) {
    PointList points = {{1, 1, 2}, {-2, 0, 4}};
    PointListTransform(&points, MatrixPerspectiveFovLH(kPi / 2, 1, 1, 3));
    ExpectVec3(points[0], {0.5f, 0.5f, 0.75f});
    Vec3 max, min;
    PointListBounds(points, &max, &min);
    ExpectVec3(max, {0.5f, 0.5f, 1.125f});
    ExpectVec3(min, {-0.5f, 0, 0.75f});

    Vec3 keepMax = {7, 7, 7}, keepMin = {8, 8, 8};
    PointListBounds(PointList{}, &keepMax, &keepMin);
    ExpectVec3(keepMax, {7, 7, 7}, 0);
    ExpectVec3(keepMin, {8, 8, 8}, 0);
}

TEST(ShadowCamera, LightUpVectorIsViewPartPerpendicularToLight) {
    Vec3 up;
    LightUpVector(&up, Normalize(Vec3{0, -1, 1}), {0, -1, 0});
    ExpectVec3(up, {0, 0, 1});

    const Vec3 l = Normalize(Vec3{0.3f, -0.7f, 0.5f});
    const Vec3 v = Normalize(Vec3{0.2f, -0.1f, 1});
    LightUpVector(&up, v, l);
    EXPECT_NEAR(Length(up), 1, 1e-6f);
    EXPECT_NEAR(Dot(up, l), 0, 1e-6f);
    EXPECT_GT(Dot(up, v), 0);
    EXPECT_NEAR(Dot(Cross(v, l), up), 0, 1e-6f); // in the plane of V and L
}

TEST(ShadowCamera, LightUpVectorWhenViewIsParallelToLight) {
    const Vec3 lights[] = {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, Normalize(Vec3{0.3f, -0.7f, 0.5f})};
    for (const Vec3& l : lights) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 up = {NAN, NAN, NAN};
            LightUpVector(&up, l * sign, l);
            EXPECT_NEAR(Length(up), 1, 1e-6f);
            EXPECT_NEAR(Dot(up, l), 0, 1e-6f);
        }
    }
}

TEST(ShadowCamera, OrthoFromBoxMapsCornersToUnitBox) {
    Matrix m;
    ShadowOrthoFromBox(&m, {4, 3, 10}, {-2, 1, 2});
    ExpectVec3(TransformCoord({-2, 1, 2}, m), {-1, -1, 0});
    ExpectVec3(TransformCoord({4, 3, 10}, m), {1, 1, 1});
    EXPECT_NEAR(m.m[0][0], 2.0f / 6, 1e-6f);
    EXPECT_NEAR(m.m[3][2], -0.25f, 1e-6f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
}

TEST(ShadowCamera, WarpDistancesFromNearestPointAndDepth) {
    float n = 0;
    const Matrix w = ShadowWarpMatrix(2, 10, &n);
    EXPECT_NEAR(n, 3, 1e-6f);
    EXPECT_NEAR(w.m[1][1], 1.3f, 1e-6f);
    EXPECT_NEAR(w.m[3][1], -3.9f, 1e-5f);
    EXPECT_EQ(w.m[1][3], 1.0f);
    EXPECT_EQ(w.m[3][3], 0.0f);
    EXPECT_EQ(w.m[0][0], 1.0f);
    EXPECT_EQ(w.m[2][2], 1.0f);
    // Nearest point at or behind the eye: n is a quarter of the depth.
    ShadowWarpMatrix(-1, 8, &n);
    EXPECT_NEAR(n, 2, 1e-6f);
    ShadowWarpMatrix(0, 8, &n);
    EXPECT_NEAR(n, 2, 1e-6f);
}

TEST(ShadowCamera, BuildForLightStraightDownMatchesHandValues) {
    // Camera at the origin looking along +z (fov 90, square, near 1, far 10), light straight down.
    // Light space: x = world x, y = world z, depth = -world y; y0 = 1, d = 9, so n = 1.9, f = 10.9.
    ShadowCamera c;
    c.lightDirection = {0, -1, 0};
    c.viewDirection = {0, 0, 1};
    c.position = {0, 0, 0};
    PointList corners;
    PointListFromFrustum(&corners, Matrix{}, kPi / 2, 1, 1, 10);
    ASSERT_EQ(BuildShadowMatrix(&c, corners), 1);

    Matrix lightView;
    lightView.m[1][1] = 0;
    lightView.m[1][2] = -1;
    lightView.m[2][1] = 1;
    lightView.m[2][2] = 0;
    lightView.m[3][1] = 0.9f; // the warp's shift: -(y0 - n)
    ExpectMatrix(c.lightView, lightView);

    const float half = 10 / 10.9f; // widest warped x and depth: the far corners
    Matrix projection;
    projection.m[0][0] = 1 / half;
    projection.m[1][1] = 2 * 10.9f / 9 - 1;
    projection.m[1][2] = 0.5f;
    projection.m[1][3] = 1;
    projection.m[2][2] = 0.5f / half;
    projection.m[3][1] = -2 * 1.9f * 10.9f / 9;
    projection.m[3][3] = 0;
    ExpectMatrix(c.projection, projection, 1e-4f);
    ExpectCornersFillUnitBox(c, corners);
}

TEST(ShadowCamera, BuildForTheBattleLightFitsTheViewVolume) {
    // The battle's light and a chase camera: 60 degrees, 4:3, near 0.1, far 40.
    const Vec3 eye = {3, 4, -6};
    const Matrix view = MatrixLookAtLH(eye, {5, 3, 4}, {0, 1, 0});
    ShadowCamera c;
    c.lightDirection = Normalize(Vec3{0.3f, -0.7f, 0.5f});
    c.viewDirection = Normalize(Vec3{2, -1, 10});
    c.position = eye;
    PointList corners;
    PointListFromFrustum(&corners, view, 60 * kDegToRad, 4.0f / 3, 0.1f, 40);
    ASSERT_EQ(BuildShadowMatrix(&c, corners), 1);
    ExpectCornersFillUnitBox(c, corners);
    // The light looks along L from the camera position.
    ExpectVec3({c.lightView.m[0][2], c.lightView.m[1][2], c.lightView.m[2][2]}, c.lightDirection);
    // The caller's points are not changed.
    PointList again;
    PointListFromFrustum(&again, view, 60 * kDegToRad, 4.0f / 3, 0.1f, 40);
    for (size_t i = 0; i < corners.size(); ++i)
        ExpectVec3(corners[i], again[i], 0);
}

TEST(ShadowCamera, BuildWithViewAlongTheLightStaysFinite) {
    const Vec3 l = Normalize(Vec3{0.3f, -0.7f, 0.5f});
    const Vec3 eye = {0, 10, 0};
    ShadowCamera c;
    c.lightDirection = l;
    c.viewDirection = l;
    c.position = eye;
    PointList corners;
    PointListFromFrustum(&corners, MatrixLookAtLH(eye, eye + l, {0, 1, 0}), 60 * kDegToRad, 4.0f / 3, 0.1f, 40);
    ASSERT_EQ(BuildShadowMatrix(&c, corners), 1);
    EXPECT_TRUE(IsFinite(c.lightView));
    EXPECT_TRUE(IsFinite(c.projection));
    ExpectCornersFillUnitBox(c, corners);
}

TEST(ShadowCamera, BuildWithNoPointsLeavesMatricesAlone) {
    ShadowCamera c;
    c.projection = MatrixTranslation(1, 2, 3);
    c.lightDirection = {0, -1, 0};
    c.viewDirection = {0, 0, 1};
    EXPECT_EQ(BuildShadowMatrix(&c, PointList{}), 0);
    ExpectMatrix(c.projection, MatrixTranslation(1, 2, 3), 0);
    ExpectMatrix(c.lightView, Matrix{}, 0);
}
