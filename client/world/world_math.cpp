// Small maths the world objects share.
#include "client/world/world_math.h"

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

using plat::math::Matrix;
using plat::math::Quaternion;
using plat::math::Vec3;

// Helpers without state: one bounds a dot product, the other blends two rotations through
// quaternions.
float ClampedDot(const plat::math::Vec3& a, const plat::math::Vec3& b) {
    const float d = plat::math::Dot(a, b);
    if (d > 1.0f)
        return 1.0f;
    if (d < -1.0f)
        return -1.0f;
    return d;
}

Matrix BlendRotation(const Matrix& from, const Matrix& to, float t, const Vec3& position) {
    const Quaternion a = plat::math::QuaternionRotationMatrix(from);
    const Quaternion b = plat::math::QuaternionRotationMatrix(to);
    // The rebuilt matrix holds rotation alone, so a scale in either input is not carried over, and
    // the position has to be written in afterwards.
    Matrix m = plat::math::MatrixRotationQuaternion(plat::math::QuaternionSlerp(a, b, t));
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}
