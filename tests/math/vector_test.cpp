// Vector operations and point/direction transforms.
#include "math_test_util.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

using namespace plat::math;
using mathtest::ExpectVec3;

// Checks the vector helpers on inputs with short hand answers, then the two ways of sending a
// vector through a matrix. TransformCoord treats it as a point, adding the translation and
// dividing by w, while TransformNormal treats it as a direction and uses the rotation part alone.
TEST(Vector, NormaliseOfZeroStaysZeroWithoutNaN) {
    const Vec3 n = Normalize(Vec3{0, 0, 0});
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);
    ExpectVec3(Normalize(Vec3{3, 0, 4}), {0.6f, 0, 0.8f});
    // Squaring 1e-20 gives 1e-40, below the normal float range, so a length taken from plain float
    // squares would lose its precision.
    EXPECT_NEAR(Length(Normalize(Vec3{1e-20f, 1e-20f, 0})), 1.0f, 1e-5f);
}

TEST(Vector, CrossIsLeftHandedAxisOrderAndDotLengthLerp) {
    ExpectVec3(Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectVec3(Cross({0, 1, 0}, {0, 0, 1}), {1, 0, 0});
    ExpectVec3(Cross({0, 0, 1}, {1, 0, 0}), {0, 1, 0});
    ExpectVec3(Cross({2, 3, 4}, {5, 6, 7}), {-3, 6, -3});
    EXPECT_FLOAT_EQ(Dot(Vec3{1, 2, 3}, Vec3{4, -5, 6}), 12.0f);
    EXPECT_FLOAT_EQ(Length(Vec3{2, 3, 6}), 7.0f);
    ExpectVec3(Lerp({0, 10, -2}, {4, 20, 2}, 0.25f), {1, 12.5f, -1});
}

TEST(Vector, TransformCoordDividesByW) {
    // A projection puts w = view depth: (1, 1, 2) at 90 degrees lands on x = y = 0.5 after the divide.
    const Matrix proj = MatrixPerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 3.0f);
    const Vec4 h = Vec3Transform(Vec3{1, 1, 2}, proj);
    EXPECT_NEAR(h.w, 2.0f, 1e-6f);
    const Vec3 p = TransformCoord({1, 1, 2}, proj);
    // Depth scale is 3 / (3 - 1) = 1.5, so z becomes 2 * 1.5 - 1.5 = 1.5, and dividing by w = 2
    // gives 0.75.
    ExpectVec3(p, {0.5f, 0.5f, 0.75f});
    // Near and far depths map to 0 and 1.
    EXPECT_NEAR(TransformCoord({0, 0, 1}, proj).z, 0.0f, 1e-6f);
    EXPECT_NEAR(TransformCoord({0, 0, 3}, proj).z, 1.0f, 1e-6f);
}

TEST(Vector, TransformNormalIgnoresTranslation) {
    const Matrix m = MatrixRotationY(kPi / 2) * MatrixTranslation(5, 6, 7);
    ExpectVec3(TransformNormal({0, 0, 1}, m), {1, 0, 0});
    ExpectVec3(TransformCoord({0, 0, 1}, m), {6, 6, 7});
}

TEST(Vector, DegreeConversionUsesTheGameConstants) {
    // Compared exactly, so a constant with different rounding fails here.
    EXPECT_EQ(ToRadians(1.0f), 0.017453292f);
    EXPECT_EQ(ToDegrees(1.0f), 57.295776f);
    EXPECT_NEAR(ToRadians(180.0f), kPi, 1e-6f);
}
