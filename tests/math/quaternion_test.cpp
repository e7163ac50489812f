// Quaternion conversion, products and slerp.
#include "math_test_util.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

#include <cmath>

using namespace plat::math;
using mathtest::ExpectMatrix;
using mathtest::ExpectVec3;

namespace {

void ExpectSameRotation(const Quaternion& got, const Quaternion& want, float tol = 1e-5f) {
    // q and -q are the same rotation.
    const float s = Dot(got, want) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(got.x * s, want.x, tol);
    EXPECT_NEAR(got.y * s, want.y, tol);
    EXPECT_NEAR(got.z * s, want.z, tol);
    EXPECT_NEAR(got.w * s, want.w, tol);
}

} // namespace

TEST(Quaternion, MatrixRoundTripCoversEveryTraceBranch) {
    // Small angles take the positive-trace branch, half turns about each axis the three others.
    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {
        {{0, 1, 0}, 0.5f}, {{1, 2, 3}, 1.2f}, {{1, 0, 0}, kPi},  {{0, 1, 0}, kPi},
        {{0, 0, 1}, kPi},  {{1, 1, 0}, 3.0f}, {{0, 1, 1}, 3.0f}, {{1, 0, 1}, 2.9f},
    };
    for (const auto& c : cases) {
        const Quaternion q = QuaternionRotationAxis(c.axis, c.angle);
        const Matrix m = MatrixRotationQuaternion(q);
        ExpectMatrix(m, MatrixRotationAxis(c.axis, c.angle), 1e-5f);
        ExpectSameRotation(QuaternionRotationMatrix(m), q);
    }
}

TEST(Quaternion, FromMatrixHandValue) {
    // A quarter turn about Y is (0, sin 45, 0, cos 45).
    const Quaternion q = QuaternionRotationMatrix(MatrixRotationY(kPi / 2));
    ExpectSameRotation(q, {0, std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    // The matrix's translation does not leak into the rotation.
    ExpectSameRotation(QuaternionRotationMatrix(MatrixRotationY(kPi / 2) * MatrixTranslation(5, 6, 7)), q);
}

TEST(Quaternion, MultiplyComposesLikeMatrices) {
    const Quaternion a = QuaternionRotationAxis({1, 0, 0}, 0.4f);
    const Quaternion b = QuaternionRotationAxis({0, 1, 1}, 1.3f);
    ExpectMatrix(MatrixRotationQuaternion(QuaternionMultiply(a, b)),
                 MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b), 1e-5f);
}

TEST(Quaternion, SlerpFollowsTheShortestArc) {
    const Quaternion from = QuaternionIdentity();
    const Quaternion to = QuaternionRotationAxis({0, 1, 0}, kPi / 2);
    ExpectSameRotation(QuaternionSlerp(from, to, 0.5f), QuaternionRotationAxis({0, 1, 0}, kPi / 4));
    ExpectSameRotation(QuaternionSlerp(from, to, 0.0f), from);
    ExpectSameRotation(QuaternionSlerp(from, to, 1.0f), to);
    // The same rotation written as -q still takes the short way, not the 270-degree one.
    const Quaternion negated = {-to.x, -to.y, -to.z, -to.w};
    ExpectSameRotation(QuaternionSlerp(from, negated, 0.5f), QuaternionRotationAxis({0, 1, 0}, kPi / 4));
    // Unit length is kept along the arc.
    EXPECT_NEAR(Length(QuaternionSlerp(from, to, 0.3f)), 1.0f, 1e-6f);
    // From 170 degrees to -170 degrees about Y is 20 degrees through 180, not 340 through 0.
    const Quaternion p = QuaternionRotationAxis({0, 1, 0}, 170 * kDegToRad);
    const Quaternion n = QuaternionRotationAxis({0, 1, 0}, -170 * kDegToRad);
    const Vec3 mid = TransformNormal({0, 0, 1}, MatrixRotationQuaternion(QuaternionSlerp(p, n, 0.5f)));
    ExpectVec3(mid, {0, 0, -1}, 1e-5f);
}

TEST(Quaternion, SlerpOfNearlyEqualRotationsIsLinearAndFinite) {
    const Quaternion a = QuaternionRotationAxis({0, 0, 1}, 1.0f);
    const Quaternion b = QuaternionRotationAxis({0, 0, 1}, 1.0f + 1e-6f);
    const Quaternion r = QuaternionSlerp(a, b, 0.5f);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w));
    ExpectSameRotation(r, a, 1e-5f);
    const Quaternion same = QuaternionSlerp(a, a, 0.7f);
    ExpectSameRotation(same, a, 1e-6f);
}

TEST(Quaternion, NormaliseOfZeroStaysZero) {
    const Quaternion z = QuaternionNormalize({0, 0, 0, 0});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.w, 0.0f);
    EXPECT_NEAR(Length(QuaternionNormalize({1, 2, 3, 4})), 1.0f, 1e-6f);
}
