// Planes a x + b y + c z + d = 0: construction and signed distances.
#pragma once

#include "platform/math/types.h"

namespace plat::math {

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
// Normal (p1 - p0) x (p2 - p0), normalised; a degenerate triangle gives a zero normal.
Plane PlaneFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2);
// a x + b y + c z + d: the signed distance when the normal has unit length.
float PlaneDotCoord(const Plane& p, const Vec3& v);
float PlaneDotNormal(const Plane& p, const Vec3& v);
// Scales the plane so that its normal has unit length; a zero normal stays zero.
Plane PlaneNormalize(const Plane& p);

} // namespace plat::math
