// Ray-triangle intersection (edge and determinant form) and point-array bounds.
#include "platform/math/geometry.h"

#include "platform/math/vector.h"

#include <cmath>
#include <cstring>

namespace plat::math {

namespace {

// The ray counts as parallel when the sine of its angle to the plane is below this.
constexpr float kParallelSine = 1e-6f;

// Copies the floats out bytewise, so the array needs no particular alignment or type; with a
// stride of 20, point 2 is read from byte 40.
Vec3 PointAt(const void* points, size_t i, size_t stride) {
    Vec3 p;
    std::memcpy(&p, static_cast<const unsigned char*>(points) + i * stride, sizeof p);
    return p;
}

} // namespace

bool IntersectTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& origin, const Vec3& dir, float* u,
                       float* v, float* distance) {
    // Solves origin + t dir = p0 + u e1 + v e2 by Cramer's rule, rejecting as early as it can.
    // With p0 (0,0,0), p1 (1,0,0), p2 (0,1,0), origin (0.25,0.25,-1) and dir (0,0,1), det is -1
    // and the results are u 0.25, v 0.25, t 1.
    const Vec3 e1 = p1 - p0;
    const Vec3 e2 = p2 - p0;
    const Vec3 pv = Cross(dir, e2);
    const float det = Dot(e1, pv);
    // det is |dir| |e1 x e2| times the sine: compare scale-free, without square roots.
    const float scale = LengthSq(dir) * LengthSq(Cross(e1, e2));
    // Squaring accepts both signs of det, hence both faces. The negated comparison also turns away
    // NaN and zero-area triangles, where both sides are 0.
    if (!(det * det > kParallelSine * kParallelSine * scale))
        return false;
    const float inv = 1.0f / det;
    const Vec3 tv = origin - p0;
    const float bu = Dot(tv, pv) * inv;
    if (bu < 0 || bu > 1)
        return false;
    const Vec3 qv = Cross(tv, e1);
    const float bv = Dot(dir, qv) * inv;
    if (bv < 0 || bu + bv > 1)
        return false;
    const float t = Dot(e2, qv) * inv;
    if (t < 0)
        return false;
    if (u)
        *u = bu;
    if (v)
        *v = bv;
    if (distance)
        *distance = t;
    return true;
}

bool ComputeBoundingBox(const void* points, size_t count, size_t stride, Vec3* min, Vec3* max) {
    if (!points || count == 0)
        return false;
    // Starting from the first point, not from zero, keeps the origin out of the box; a single
    // point gives min equal to max.
    Vec3 lo = PointAt(points, 0, stride);
    Vec3 hi = lo;
    for (size_t i = 1; i < count; ++i) {
        const Vec3 p = PointAt(points, i, stride);
        lo = Minimize(lo, p);
        hi = Maximize(hi, p);
    }
    *min = lo;
    *max = hi;
    return true;
}

bool ComputeBoundingSphere(const void* points, size_t count, size_t stride, Vec3* centre, float* radius) {
    if (!points || count == 0)
        return false;
    Vec3 sum;
    for (size_t i = 0; i < count; ++i)
        sum += PointAt(points, i, stride);
    const Vec3 c = sum / static_cast<float>(count);
    // The distances need the finished mean, hence a second pass. Points at x = 0, 0 and 3 give
    // centre 1 and radius 2, so the sphere encloses them but is not the smallest.
    float r2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const float d2 = LengthSq(PointAt(points, i, stride) - c);
        if (d2 > r2)
            r2 = d2;
    }
    *centre = c;
    *radius = std::sqrt(r2);
    return true;
}

} // namespace plat::math
