// Limited turns of one direction toward another.
#include "client/robots/robot_turns.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using plat::math::Vec3;

// Rotates a direction by a matrix built about an axis and builds the limited turn on that; the two
// axis getters read directions out of a matrix's rows.
Vec3 RotateAbout(const Vec3& v, const Vec3& axis, float degrees) {
    return plat::math::TransformNormal(v, plat::math::MatrixRotationAxis(axis, plat::math::ToRadians(degrees)));
}

Vec3 TurnVectorToward(const Vec3& a, const Vec3& b, float maxDegrees, bool* turned) {
    if (turned)
        *turned = false;
    const float c = plat::math::Dot(a, b);
    // The negated test also sends a NaN dot product back as an unchanged a.
    if (!(c > -1 && c < 1))
        return a;
    const Vec3 axis = plat::math::Normalize(plat::math::Cross(a, b));
    if (plat::math::LengthSq(axis) == 0)
        return a;
    // For vectors 90 degrees apart a limit of 5 turns 5; a limit of -3 turns 0 but still sets
    // *turned.
    const float angle = std::min(plat::math::ToDegrees(std::acos(c)), std::max(maxDegrees, 0.0f));
    if (turned)
        *turned = true;
    return plat::math::Normalize(RotateAbout(a, axis, angle));
}

Vec3 ForwardAxis(const plat::math::Matrix& m) {
    return plat::math::RowVec3(m, 2);
}

Vec3 RightAxis(const plat::math::Matrix& m) {
    return plat::math::RowVec3(m, 0);
}
