// Plane construction and point tests.
#include "platform/math/plane.h"

#include "platform/math/vector.h"

#include <cmath>

namespace plat::math {

// Builds planes from a normal and a point, with d chosen so that the point itself evaluates to 0,
// and evaluates points and directions against them.
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
    return {normal.x, normal.y, normal.z, -Dot(point, normal)};
}

Plane PlaneFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    return PlaneFromPointNormal(p0, Normalize(Cross(p1 - p0, p2 - p0)));
}

float PlaneDotCoord(const Plane& p, const Vec3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

float PlaneDotNormal(const Plane& p, const Vec3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z;
}

Plane PlaneNormalize(const Plane& p) {
    const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (!(len > 0))
        return {0, 0, 0, 0};
    // d is divided as well, or the plane would move: (0, 0, 2, -4) becomes (0, 0, 1, -2), still z
    // = 2.
    return {p.a / len, p.b / len, p.c / len, p.d / len};
}

} // namespace plat::math
