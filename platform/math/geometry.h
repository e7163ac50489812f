// Ray-triangle test and the bounding box and sphere of a point array.
#pragma once

#include "platform/math/types.h"

#include <cstddef>

namespace plat::math {

// The ray origin + t * dir against triangle p0 p1 p2, seen from either side. On a hit (t >= 0) writes the
// distance t in units of dir's length and the barycentrics: the hit point is p0 + u (p1 - p0) + v (p2 - p0).
// A ray parallel to the triangle's plane misses. The outputs may be null; on a miss they are left alone.
bool IntersectTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& origin, const Vec3& dir, float* u,
                       float* v, float* distance);

// Points are 3 floats at the start of each element of `stride` bytes. Both return false for an empty array
// (and leave the outputs alone).
bool ComputeBoundingBox(const void* points, size_t count, size_t stride, Vec3* min, Vec3* max);
// The centre is the mean of the points, the radius the largest distance from it.
bool ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vec3* centre, float* radius);

} // namespace plat::math
