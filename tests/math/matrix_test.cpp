// Matrix construction, product order, inverse, look-at and projections.
#include "math_test_util.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

using namespace plat::math;
using mathtest::ExpectMatrix;
using mathtest::ExpectVec3;
using mathtest::Rows;

namespace {

// Checks matrices against values worked out by hand, mostly by comparing whole matrices or by
// sending a point through them. The convention under test is row vectors: a point multiplies from
// the left, rows 0 to 2 are the images of the x, y and z axes, and row 3 holds the translation.
// The rotation table pairs each single-axis builder with its axis, so one loop checks both the
// builder and the general axis form.
struct RotationCase {
    const char* name;
    Matrix (*rotate)(float);
    Vec3 axis;
    // Rows 0-2 after a quarter turn.
    Vec3 row0, row1, row2;
};

// Each row is where one axis lands: about Z, x goes to +y and y to -x, giving (0, 1, 0) and (-1,
// 0, 0).
const RotationCase kQuarterTurns[] = {
    {"X", MatrixRotationX, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"Y", MatrixRotationY, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {"Z", MatrixRotationZ, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
};

} // namespace

TEST(Matrix, QuarterTurnRowsAboutEachAxis) {
    for (const RotationCase& c : kQuarterTurns) {
        SCOPED_TRACE(c.name);
        const Matrix m = c.rotate(kPi / 2);
        ExpectVec3(RowVec3(m, 0), c.row0);
        ExpectVec3(RowVec3(m, 1), c.row1);
        ExpectVec3(RowVec3(m, 2), c.row2);
        ExpectVec3(RowVec3(m, 3), {0, 0, 0});
        // The axis form agrees, and an axis of any length works.
        ExpectMatrix(MatrixRotationAxis(c.axis * 3.0f, kPi / 2), m);
    }
}

TEST(Matrix, RotationAxisOfZeroAxisIsIdentity) {
    ExpectMatrix(MatrixRotationAxis({0, 0, 0}, 1.0f), Matrix{});
}

TEST(Matrix, ProductAppliesLeftOperandFirst) {
    const Matrix turnThenMove = MatrixRotationY(kPi / 2) * MatrixTranslation(10, 0, 0);
    const Matrix moveThenTurn = MatrixTranslation(10, 0, 0) * MatrixRotationY(kPi / 2);
    // Turning first takes (0, 0, 1) to (1, 0, 0), and the move then gives x = 11. In the other
    // order the point is (10, 0, 1) when it turns, so its x of 10 ends up as z = -10.
    ExpectVec3(TransformCoord({0, 0, 1}, turnThenMove), {11, 0, 0});
    ExpectVec3(TransformCoord({0, 0, 1}, moveThenTurn), {1, 0, -10});
}

TEST(Matrix, InverseRoundTripsToIdentity) {
    const Matrix cases[] = {
        MatrixRotationAxis({1, 2, 3}, 0.7f) * MatrixTranslation(4, -5, 6),
        MatrixScaling(2, 0.5f, 4) * MatrixRotationX(1.1f) * MatrixTranslation(-3, 8, 1),
        MatrixPerspectiveFovLH(1.0f, 1.333f, 0.1f, 40.0f),
        Rows({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 5}),
    };
    for (const Matrix& m : cases) {
        Matrix inv;
        ASSERT_TRUE(MatrixInverse(&inv, m));
        ExpectMatrix(m * inv, Matrix{}, 1e-5f);
        ExpectMatrix(inv * m, Matrix{}, 1e-5f);
    }
    // Hand value: the inverse of a translation negates it, of a scaling divides.
    Matrix inv;
    ASSERT_TRUE(MatrixInverse(&inv, MatrixScaling(2, 4, 8) * MatrixTranslation(1, 2, 3)));
    // The last row is the negated move divided by the scale: -1/2, -2/4 and -3/8.
    ExpectMatrix(inv, Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1}));
}

TEST(Matrix, InverseOfSingularMatrixFailsAndLeavesOutputAlone) {
    // A flattened axis, a row that is twice another, all zeros, and a NaN entry, which must also
    // be refused instead of spreading into the result.
    const Matrix singulars[] = {
        MatrixScaling(1, 0, 1),
        Rows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}),
        Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Rows({NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
    };
    for (const Matrix& m : singulars) {
        Matrix out = MatrixTranslation(7, 7, 7);
        EXPECT_FALSE(MatrixInverse(&out, m));
        // Tolerance 0 demands that not one element was written before the failure was noticed.
        ExpectMatrix(out, MatrixTranslation(7, 7, 7), 0);
    }
}

TEST(Matrix, LookAtViewMatrixPutsTargetOnPositiveZ) {
    // Eye at (0, 0, -5) looking at the origin: the view is a plain translation by +5 in z.
    ExpectMatrix(MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}), MatrixTranslation(0, 0, 5));
    // Eye at (3, 0, 0) looking toward -x: the view's right (x) is world +z, its forward (z) world -x.
    const Matrix v = MatrixLookAtLH({3, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ExpectMatrix(v, Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1}));
    ExpectVec3(TransformCoord({0, 0, 0}, v), {0, 0, 3});
    ExpectVec3(TransformCoord({0, 0, 1}, v), {1, 0, 3});
}

TEST(Matrix, PerspectiveAndOrthographicHandValues) {
    // With a 90 degree height the y scale is 1 and x is 1 / aspect = 0.5. Depth uses 11 / (11 - 1)
    // = 1.1, and -1 * 1.1 in the last row.
    ExpectMatrix(MatrixPerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 11.0f),
                 Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}));
    ExpectMatrix(MatrixOrthoLH(4, 2, 1, 3), Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.5f, 1}));
    // Top 0 and bottom 768 make y run downward as in pixels, so pixel (0, 0) lands at the upper
    // left, (-1, 1).
    const Matrix off = MatrixOrthoOffCenterLH(0, 1024, 768, 0, 0, 1);
    ExpectVec3(TransformCoord({0, 0, 0}, off), {-1, 1, 0});
    ExpectVec3(TransformCoord({1024, 768, 1}, off), {1, -1, 1});
}

TEST(Matrix, TransposeAndDeterminant) {
    const Matrix m = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(MatrixTranspose(m).m[0][3], 13.0f);
    EXPECT_EQ(MatrixTranspose(m).m[3][0], 4.0f);
    EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixScaling(2, 3, 4)), 24.0f);
    EXPECT_NEAR(MatrixDeterminant(MatrixRotationAxis({1, 1, 0}, 0.3f)), 1.0f, 1e-6f);
}
