// 4 x 4 matrices in the row-vector, left-handed convention: p x M, and A x B applies A first.
#pragma once

#include "platform/math/types.h"

namespace plat::math {

struct Quaternion;

Matrix MatrixIdentity();
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b) {
    return MatrixMultiply(a, b);
}
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// False for a singular matrix, and *out is left alone.
bool MatrixInverse(Matrix* out, const Matrix& m);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float sx, float sy, float sz);
// Angles in radians; positive turns y toward z (X), z toward x (Y), x toward y (Z).
Matrix MatrixRotationX(float radians);
Matrix MatrixRotationY(float radians);
Matrix MatrixRotationZ(float radians);
// The axis need not be unit length; a zero axis gives the identity's rotation part.
Matrix MatrixRotationAxis(const Vec3& axis, float radians);
Matrix MatrixRotationQuaternion(const Quaternion& q);

// View matrix of an eye at `eye` looking at `at`.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// Projection onto x, y in -1..1 and depth 0..1; fovY in radians.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);
Matrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);

} // namespace plat::math
