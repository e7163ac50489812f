// Ray-triangle test, planes and the bounds of point arrays.
#include "math_test_util.h"
#include "platform/math/geometry.h"
#include "platform/math/plane.h"
#include "platform/math/vector.h"

#include <vector>

using namespace plat::math;
using mathtest::ExpectVec3;

namespace {

// Triangle in the plane z = 2 with its right angle at the origin's projection.
const Vec3 kP0 = {0, 0, 2};
// The legs run 4 along x and 4 along y, so u is x / 4 and v is y / 4 at the hit point.
const Vec3 kP1 = {4, 0, 2};
const Vec3 kP2 = {0, 4, 2};

} // namespace

// The result t counts lengths of dir, which need not be a unit vector. The slanted ray meets the
// plane at (1, 1, 2) after one dir, so u and v are 0.25. The vertex case shows that the border
// belongs to the triangle.
TEST(RayTriangle, HitsFromBothSidesWithDistanceAndBarycentrics) {
    const struct {
        const char* name;
        Vec3 origin, dir;
        float u, v, t;
    } hits[] = {
        {"front", {1, 2, 0}, {0, 0, 1}, 0.25f, 0.5f, 2},
        {"back", {1, 2, 5}, {0, 0, -1}, 0.25f, 0.5f, 3},
        {"direction length 2 halves the distance", {1, 2, 0}, {0, 0, 2}, 0.25f, 0.5f, 1},
        {"slanted", {0, 0, 0}, {1, 1, 2}, 0.25f, 0.25f, 1},
        {"on a vertex", {4, 0, 0}, {0, 0, 1}, 1, 0, 2},
    };
    for (const auto& c : hits) {
        SCOPED_TRACE(c.name);
        float u = -1, v = -1, t = -1;
        ASSERT_TRUE(IntersectTriangle(kP0, kP1, kP2, c.origin, c.dir, &u, &v, &t));
        EXPECT_NEAR(u, c.u, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
        // The barycentrics name the hit point.
        ExpectVec3(kP0 + (kP1 - kP0) * u + (kP2 - kP0) * v, c.origin + c.dir * t);
    }
    // Winding does not matter either.
    EXPECT_TRUE(IntersectTriangle(kP0, kP2, kP1, {1, 2, 0}, {0, 0, 1}, nullptr, nullptr, nullptr));
}

// The ray at (3, 3) has u = v = 0.75, whose sum 1.5 is above 1; the one at x = -0.1 has a negative
// u. A parallel ray and a zero direction have no single crossing point.
TEST(RayTriangle, MissesLeaveOutputsAlone) {
    const struct {
        const char* name;
        Vec3 origin, dir;
    } misses[] = {
        {"parallel in the plane", {-1, 1, 2}, {1, 0, 0}}, {"parallel above", {1, 1, 3}, {1, 0, 0}},
        {"behind the origin", {1, 1, 3}, {0, 0, 1}},      {"outside the hypotenuse", {3, 3, 0}, {0, 0, 1}},
        {"outside an edge", {-0.1f, 1, 0}, {0, 0, 1}},    {"zero direction", {1, 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : misses) {
        SCOPED_TRACE(c.name);
        // Preset to 9, so a value stored before the ray is rejected would show.
        float u = 9, v = 9, t = 9;
        EXPECT_FALSE(IntersectTriangle(kP0, kP1, kP2, c.origin, c.dir, &u, &v, &t));
        EXPECT_EQ(u, 9.0f);
        EXPECT_EQ(v, 9.0f);
        EXPECT_EQ(t, 9.0f);
    }
}

TEST(Bounds, BoxAndSphereOfStridedPoints) {
    struct Vertex {
        Vec3 position;
        float extra[2];
    };
    // The large extra values would spoil the box if the stride were ignored and they were read as
    // positions.
    const std::vector<Vertex> vertices = {{{-2, 1, 2}, {100, 100}}, {{4, 1, 2}, {-100, 0}}, {{1, -1, 2}, {0, 0}},
                                          {{1, 3, 2}, {0, 0}},      {{1, 1, 0}, {0, 0}},    {{1, 1, 4}, {0, 0}}};
    Vec3 min, max;
    ASSERT_TRUE(ComputeBoundingBox(vertices.data(), vertices.size(), sizeof(Vertex), &min, &max));
    ExpectVec3(min, {-2, -1, 0});
    ExpectVec3(max, {4, 3, 4});

    Vec3 centre;
    float radius = 0;
    ASSERT_TRUE(ComputeBoundingSphere(vertices.data(), vertices.size(), sizeof(Vertex), &centre, &radius));
    // The x values sum to 6 over six points, the y values to 6 and the z values to 12, which gives
    // (1, 1, 2).
    ExpectVec3(centre, {1, 1, 2});
    EXPECT_NEAR(radius, 3.0f, 1e-6f); // the two x extremes lie 3 from the mean, the others 2
    for (const Vertex& p : vertices)
        EXPECT_LE(Length(p.position - centre), radius + 1e-6f);
}

// The pointer is valid in both calls, so the count of 0 alone makes them fail.
TEST(Bounds, EmptyArrayFailsAndLeavesOutputsAlone) {
    Vec3 min = {7, 7, 7}, max = {8, 8, 8}, centre = {9, 9, 9};
    float radius = 5;
    const Vec3 one = {1, 1, 1};
    EXPECT_FALSE(ComputeBoundingBox(&one, 0, sizeof(Vec3), &min, &max));
    EXPECT_FALSE(ComputeBoundingSphere(&one, 0, sizeof(Vec3), &centre, &radius));
    ExpectVec3(min, {7, 7, 7});
    ExpectVec3(centre, {9, 9, 9});
    EXPECT_EQ(radius, 5.0f);
    // A single point is a zero box and a zero sphere.
    ASSERT_TRUE(ComputeBoundingSphere(&one, 1, sizeof(Vec3), &centre, &radius));
    ExpectVec3(centre, one);
    EXPECT_EQ(radius, 0.0f);
}

TEST(Plane, FromPointsGivesSignedDistances) {
    // The normal is (second - first) x (third - first) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    // Swapping the last two points would flip both signs below.
    const Plane p = PlaneFromPoints({0, 2, 0}, {0, 2, 1}, {1, 2, 0});
    EXPECT_NEAR(PlaneDotCoord(p, {5, 5, 5}), 3.0f, 1e-6f);
    EXPECT_NEAR(PlaneDotCoord(p, {0, 0, 0}), -2.0f, 1e-6f);
    EXPECT_NEAR(PlaneDotNormal(p, {0, 1, 0}), 1.0f, 1e-6f);
    // All four values are divided by the normal's length 2, d included, so the plane stays in the
    // same place.
    const Plane n = PlaneNormalize({0, 0, 2, 4});
    EXPECT_NEAR(n.c, 1.0f, 1e-6f);
    EXPECT_NEAR(n.d, 2.0f, 1e-6f);
    // A normal of length zero gives zeros and no division by zero.
    const Plane z = PlaneNormalize({0, 0, 0, 1});
    EXPECT_EQ(z.d, 0.0f);
}
