// Transform matrix operations: moves, turns, axes and facing (pure, no device).
#include "client/engine/render/transform.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include "math/math_test_util.h"

#include <cmath>

using namespace plat::math;

namespace {

using mathtest::ExpectMatrix;
using mathtest::ExpectVec3;

// Checks the arithmetic that Transform applies to its world matrix, mostly against values worked
// out by hand. Rows 0 to 2 are the right, up and forward axes and row 3 is the position. Turns and
// scales are multiplied on the right, in world space, so they also move the position and the order
// of calls matters. The axis and turn-toward operations change the axes and leave the position in
// place. A tolerance of 0 marks the cases where the matrix must come out exactly equal.
Vec3 Forward(const Transform& t) {
    return RowVec3(t.world, 2);
}

// Both inputs are normalised, so their lengths don't matter, but neither may be zero. The result
// has no sign, which is why the limited turn also checks the side it turned to.
float AngleDegrees(const Vec3& a, const Vec3& b) {
    return std::acos(Dot(Normalize(a), Normalize(b))) * kRadToDeg;
}

} // namespace

TEST(Transform, StartsAsIdentity) {
    ExpectMatrix(Transform().world, Matrix{}, 0);
    ExpectMatrix(TrackedTransform().previous, Matrix{}, 0);
}

TEST(Transform, SetTranslationResetsRotationWhileTranslateXYZKeepsIt) {
    Transform t;
    t.RotateY(30);
    // SetTranslation replaces the whole matrix, so the 30 degree turn is gone.
    t.SetTranslation(1, 2, 3);
    ExpectMatrix(t.world, MatrixTranslation(1, 2, 3), 0);

    Transform u;
    u.RotateY(30);
    u.TranslateXYZ(1, 2, 3);
    // The step is added along the world axes in spite of the turn: (1, 2, 3) + (1, 0, 0) = (2, 2,
    // 3).
    u.TranslateXYZ(1, 0, 0);
    ExpectMatrix(u.world, MatrixRotationY(30 * kDegToRad) * MatrixTranslation(2, 2, 3));
}

TEST(Transform, MoveLocalAfterQuarterTurnMovesAlongWorldX) {
    Transform t;
    t.SetTranslation(5, 0, 5);
    t.RotateY(90); // about the world origin: the position turns too
    ExpectVec3(t.Position(), {5, 0, -5});
    // After the quarter turn the local z axis is world +x, so x goes from 5 to 6.
    t.MoveLocal(0, 0, 1);
    ExpectVec3(t.Position(), {6, 0, -5});
    t.MoveLocal(0, 2, 0);
    ExpectVec3(t.Position(), {6, 2, -5});
    ExpectVec3(Forward(t), {1, 0, 0});
}

TEST(Transform, RotateXTurnsAboutWorldXThroughOrigin) {
    Transform t;
    t.SetTranslation(0, 0, 2);
    t.RotateX(90);
    // The turn carries +z to -y, so (0, 0, 2) ends at (0, -2, 0).
    ExpectVec3(t.Position(), {0, -2, 0});
    ExpectVec3(Forward(t), {0, -1, 0});
    ExpectVec3(RowVec3(t.world, 1), {0, 0, 1});
}

TEST(Transform, SetRotationYResetsPositionAndScaleScalesTranslation) {
    Transform t;
    t.SetTranslation(4, 5, 6);
    t.SetRotationY(90);
    ExpectMatrix(t.world, MatrixRotationY(kPi / 2));
    ExpectVec3(t.Position(), {0, 0, 0});

    Transform s;
    s.SetTranslation(1, 2, 3);
    // The scale is applied after the move and multiplies the position too: (1 * 2, 2 * 3, 3 * 4) =
    // (2, 6, 12).
    s.Scale(2, 3, 4);
    ExpectMatrix(s.world, MatrixScaling(2, 3, 4) * MatrixTranslation(2, 6, 12));
}

TEST(Transform, SetAxesBuildsOrthonormalRowsAndKeepsPosition) {
    Transform t;
    t.SetTranslation(7, 8, 9);
    // The direction has length 3 and is normalised. Right is up x forward, (0, 1, 0) x (0, 0, -1)
    // = (-1, 0, 0).
    t.SetAxes({0, 0, -3}, {0, 1, 0});
    ExpectVec3(RowVec3(t.world, 0), {-1, 0, 0});
    ExpectVec3(RowVec3(t.world, 1), {0, 1, 0});
    ExpectVec3(RowVec3(t.world, 2), {0, 0, -1});
    ExpectVec3(t.Position(), {7, 8, 9});

    // Up not perpendicular to the direction: the up row is made perpendicular.
    t.SetAxes({1, 0, 1}, {0, 1, 1});
    const Vec3 r = RowVec3(t.world, 0), v = RowVec3(t.world, 1), f = RowVec3(t.world, 2);
    EXPECT_NEAR(Dot(r, v), 0, 1e-6f);
    EXPECT_NEAR(Dot(v, f), 0, 1e-6f);
    EXPECT_NEAR(Length(v), 1, 1e-6f);
    ExpectVec3(Cross(v, f), r); // left-handed: right = up x forward
}

TEST(Transform, SetAxesWithUpAlongDirectionFallsBackToUnitX) {
    Transform t;
    // Up and direction are parallel, so their cross product is zero and gives no right axis. Unit
    // x stands in for it.
    t.SetAxes({0, 5, 0}, {0, 1, 0});
    ExpectVec3(RowVec3(t.world, 0), {1, 0, 0});
    ExpectVec3(RowVec3(t.world, 1), {0, 0, -1}); // forward x right
    ExpectVec3(RowVec3(t.world, 2), {0, 1, 0});

    // A zero direction leaves forward zero and the up row's y set to 1.
    t.SetAxes({0, 0, 0}, {0, 1, 0});
    ExpectVec3(RowVec3(t.world, 0), {1, 0, 0});
    ExpectVec3(RowVec3(t.world, 1), {0, 1, 0});
    // With a zero forward row the matrix is no longer a rotation and has no inverse.
    ExpectVec3(RowVec3(t.world, 2), {0, 0, 0});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    Transform t;
    t.SetTranslation(1, 0, 1);
    t.LookAt({4, 0, 5}, {0, 1, 0});
    // The offset to the target is (3, 0, 4) with length 5, hence (0.6, 0, 0.8).
    ExpectVec3(Forward(t), {0.6f, 0, 0.8f});
    ExpectVec3(RowVec3(t.world, 0), {0.8f, 0, -0.6f});
    ExpectVec3(RowVec3(t.world, 1), {0, 1, 0});
    ExpectVec3(t.Position(), {1, 0, 1});
}

TEST(Transform, TurnTowardAlignsForwardAboutOwnPosition) {
    Transform t;
    t.SetTranslation(3, 4, 5);
    // The argument is a direction, not a point, so the position (3, 4, 5) plays no part in the
    // heading.
    t.TurnToward({1, 1, 0});
    ExpectVec3(Forward(t), Normalize(Vec3{1, 1, 0}));
    ExpectVec3(t.Position(), {3, 4, 5});
    EXPECT_NEAR(Dot(RowVec3(t.world, 0), Forward(t)), 0, 1e-6f);
}

TEST(Transform, TurnTowardOppositeTurnsHalfAboutWorldY) {
    Transform t;
    t.RotateX(20); // forward tilted, so a half turn about Y differs from any other half turn
    t.TranslateXYZ(1, 2, 3);
    const Matrix before = t.world;
    // Opposite directions have a zero cross product and so no turning axis; world y is used
    // instead.
    t.TurnToward(-Forward(t));
    Matrix want = before;
    // Clearing the position before the turn and restoring it afterwards makes this a turn about
    // the object's own position.
    SetRowVec3(want, 3, {0, 0, 0});
    want = want * MatrixRotationY(kPi);
    SetRowVec3(want, 3, {1, 2, 3});
    ExpectMatrix(t.world, want);
}

TEST(Transform, TurnTowardLeavesSameOrZeroDirectionAlone) {
    Transform t;
    t.RotateY(33);
    const Matrix before = t.world;
    // The length 5 must not matter: the same heading has to leave the matrix exactly as it was.
    t.TurnToward(Forward(t) * 5.0f);
    ExpectMatrix(t.world, before, 0);
    t.TurnToward({0, 0, 0});
    ExpectMatrix(t.world, before, 0);
}

TEST(Transform, TurnTowardLimitedCapsTheAngle) {
    Transform t;
    t.SetTranslation(2, 0, 2);
    t.TurnTowardLimited({1, 0, 1}, 10); // 45 degrees away
    // Of the 45 degrees, 10 are turned and 35 remain, which the second call finishes under its
    // limit of 90.
    EXPECT_NEAR(AngleDegrees(Forward(t), {0, 0, 1}), 10, 1e-3f);
    EXPECT_NEAR(AngleDegrees(Forward(t), {1, 0, 1}), 35, 1e-3f);
    EXPECT_GT(Forward(t).x, 0); // toward the target, not away
    ExpectVec3(t.Position(), {2, 0, 2});

    // Within the limit it turns the whole way.
    t.TurnTowardLimited({1, 0, 1}, 90);
    ExpectVec3(Forward(t), Normalize(Vec3{1, 0, 1}));
}

TEST(Transform, TurnTowardLimitedLeavesOppositeDirectionsAlone) {
    Transform t;
    t.RotateX(20);
    const Matrix before = t.world;
    // Unlike TurnToward, the limited turn has no fallback axis for an opposite direction and does
    // nothing.
    t.TurnTowardLimited(-Forward(t), 30);
    ExpectMatrix(t.world, before, 0);
    t.TurnTowardLimited(Forward(t), 30);
    ExpectMatrix(t.world, before, 0);
}

TEST(Transform, FacePointFacesAwayHorizontally) {
    Transform t;
    t.SetTranslation(0, 0, 0);
    // Position minus point is (0, -3, 4); dropping the height leaves (0, 0, 4), which normalises
    // to (0, 0, 1).
    t.FacePoint({0, 3, -4}, {0, 1, 0}); // the point is behind and above
    ExpectVec3(RowVec3(t.world, 1), {0, 1, 0});
    ExpectVec3(RowVec3(t.world, 2), {0, 0, 1}); // the horizontal part of position - point
    ExpectVec3(RowVec3(t.world, 0), {1, 0, 0});
    ExpectVec3(t.Position(), {0, 0, 0});
}
