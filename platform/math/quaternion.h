// Unit quaternions for rotations: building from an axis or a matrix, products, and slerp.
#pragma once

#include "platform/math/types.h"

namespace plat::math {

Quaternion QuaternionIdentity();
float Dot(const Quaternion& a, const Quaternion& b);
float Length(const Quaternion& q);
// A zero quaternion stays zero.
Quaternion QuaternionNormalize(const Quaternion& q);
Quaternion QuaternionRotationAxis(const Vec3& axis, float radians);
// The rotation part of a matrix (trace method); scale in the matrix is not removed.
Quaternion QuaternionRotationMatrix(const Matrix& m);
// The rotation a followed by the rotation b, as with matrices a x b.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
// Along the shorter arc; linear when the two are nearly equal.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

} // namespace plat::math
