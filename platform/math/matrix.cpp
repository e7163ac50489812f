// Matrix construction, product and inverse.
#include "platform/math/matrix.h"

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

#include <cfloat>
#include <cmath>

namespace plat::math {

// Builds and combines 4 x 4 matrices as plain functions without shared state. The builders start
// from a default Matrix, which is the identity, and overwrite just the elements that differ, so an
// element they don't mention is 0 or, on the diagonal, 1. Translation sits in row 3 and the axes
// of a rotation in rows 0 to 2, which fixes the signs of the sines. Determinant and inverse share
// one set of 2 x 2 minors.
Matrix MatrixIdentity() {
    return Matrix{};
}

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a meets column j of b, so a's translation is carried through b: moving by
            // (1, 0, 0) and then scaling by 2 leaves (2, 0, 0, 1) in row 3.
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m.m[j][i];
    }
    return r;
}

namespace {

// The 2 x 2 minors of the lower and upper row pairs, shared by the determinant and the inverse.
struct Minors {
    // Taken from rows 0 and 1; the indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13
    // and 23.
    float s[6];
    // Taken from rows 2 and 3, with the same order of column pairs.
    float c[6];
};

Minors ComputeMinors(const Matrix& m) {
    const float(*a)[4] = m.m;
    Minors r;
    r.s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    r.s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    r.s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    r.s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    r.s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    r.s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    r.c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    r.c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    r.c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    r.c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    r.c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    r.c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    return r;
}

float DeterminantFromMinors(const Minors& n) {
    // Laplace expansion along the top two rows: each s is paired with the c of the two other
    // columns, so the indices add up to 5. For the identity just s[0] and c[5] are 1, which gives
    // 1.
    return n.s[0] * n.c[5] - n.s[1] * n.c[4] + n.s[2] * n.c[3] + n.s[3] * n.c[2] - n.s[4] * n.c[1] + n.s[5] * n.c[0];
}

} // namespace

float MatrixDeterminant(const Matrix& m) {
    return DeterminantFromMinors(ComputeMinors(m));
}

bool MatrixInverse(Matrix* out, const Matrix& m) {
    const Minors n = ComputeMinors(m);
    // The limit tested below is absolute: a uniform scale of 1e-13 has a determinant near 1e-39
    // and is refused as singular.
    const float det = DeterminantFromMinors(n);
    // Also refuses NaN and determinants so small that 1/det overflows.
    if (!(std::fabs(det) >= FLT_MIN))
        return false;
    const float inv = 1.0f / det;
    if (!std::isfinite(inv))
        return false;
    const float(*a)[4] = m.m;
    const float* s = n.s;
    const float* c = n.c;
    // The adjugate times 1/det. It is gathered in a local because a still points into m, so out
    // may be the address of m itself. Columns 0 and 1 use the minors c, columns 2 and 3 the minors
    // s.
    Matrix r;
    r.m[0][0] = (a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * inv;
    r.m[0][1] = (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * inv;
    r.m[0][2] = (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * inv;
    r.m[0][3] = (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * inv;
    r.m[1][0] = (-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * inv;
    r.m[1][1] = (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * inv;
    r.m[1][2] = (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * inv;
    r.m[1][3] = (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * inv;
    r.m[2][0] = (a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * inv;
    r.m[2][1] = (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * inv;
    r.m[2][2] = (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * inv;
    r.m[2][3] = (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * inv;
    r.m[3][0] = (-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * inv;
    r.m[3][1] = (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * inv;
    r.m[3][2] = (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * inv;
    r.m[3][3] = (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * inv;
    *out = r;
    return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float sx, float sy, float sz) {
    Matrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix MatrixRotationX(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix r;
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationY(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix r;
    r.m[0][0] = c;
    // The minus stands above the diagonal here, unlike in the X and Z rotations, because a
    // positive angle takes z toward x: at 90 degrees row 2 becomes (1, 0, 0).
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationZ(float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Matrix r;
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix MatrixRotationAxis(const Vec3& axis, float radians) {
    const Vec3 v = Normalize(axis);
    // Normalize returns zero for a zero axis. Going on would put the bare cosine on the diagonal
    // and shrink the space instead of leaving it as it is.
    if (LengthSq(v) == 0)
        return Matrix{};
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0f - c;
    Matrix r;
    // Rodrigues' formula laid out for row vectors. For the axis (0, 0, 1) it reduces to the
    // elements of MatrixRotationZ.
    r.m[0][0] = t * v.x * v.x + c;
    r.m[0][1] = t * v.x * v.y + s * v.z;
    r.m[0][2] = t * v.x * v.z - s * v.y;
    r.m[1][0] = t * v.x * v.y - s * v.z;
    r.m[1][1] = t * v.y * v.y + c;
    r.m[1][2] = t * v.y * v.z + s * v.x;
    r.m[2][0] = t * v.x * v.z + s * v.y;
    r.m[2][1] = t * v.y * v.z - s * v.x;
    r.m[2][2] = t * v.z * v.z + c;
    return r;
}

Matrix MatrixRotationQuaternion(const Quaternion& q) {
    // The formula assumes a unit quaternion and does not normalise. A half turn about z, (0, 0, 1,
    // 0), gives the diagonal -1, -1, 1.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix r;
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + wz);
    r.m[0][2] = 2.0f * (xz - wy);
    r.m[1][0] = 2.0f * (xy - wz);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + wx);
    r.m[2][0] = 2.0f * (xz + wy);
    r.m[2][1] = 2.0f * (yz - wx);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    const Vec3 z = Normalize(at - eye);
    // When up is zero or parallel to the line of sight, the cross product vanishes, and x and y
    // both become zero, so the matrix is singular.
    const Vec3 x = Normalize(Cross(up, z));
    // z and x are perpendicular unit vectors, so y needs no normalising.
    const Vec3 y = Cross(z, x);
    Matrix r;
    // A view matrix is the inverse of the eye's placement, so the axes go into columns, and row 3
    // moves the eye to the origin. With the eye at (0, 0, -5) looking at the origin, m[3][2] is 5
    // and the origin lands at depth 5.
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    r.m[3][0] = -Dot(x, eye);
    r.m[3][1] = -Dot(y, eye);
    r.m[3][2] = -Dot(z, eye);
    return r;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    Matrix r;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    // Copies the view-space z into w, so that the later division by w makes distant things
    // smaller.
    r.m[2][3] = 1.0f;
    // Together with m[2][2] this maps zNear to 0 and zFar to 1 after the division: for 1 and 100,
    // z = 100 gives (10000 - 100) / 99 = 100, divided by w = 100. The two distances must differ.
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    // The default matrix has a 1 here, which would add to w.
    r.m[3][3] = 0.0f;
    return r;
}

Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    Matrix r;
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = 1.0f / (zFar - zNear);
    // w stays 1, so depth is linear: with zNear 1 and zFar 101, z = 1 gives 0 and z = 101 gives 1.
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix r;
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (zFar - zNear);
    // Shifts the middle of the range to 0: left 0 and right 800 give scale 1/400 and offset -1, so
    // 0 maps to -1 and 800 to 1. Passing bottom 600 and top 0 flips y, as suits coordinates that
    // grow downward.
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

} // namespace plat::math
