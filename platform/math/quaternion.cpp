// Quaternion construction, conversion from matrices and spherical interpolation.
#include "platform/math/quaternion.h"

#include "platform/math/vector.h"

#include <cmath>

namespace plat::math {

namespace {
// Below this angle between the two (1 - cos), slerp's sine ratio loses precision: interpolate linearly.
constexpr float kSlerpLinearThreshold = 1e-4f;
} // namespace

Quaternion QuaternionIdentity() {
    return Quaternion{};
}

float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float Length(const Quaternion& q) {
    return std::sqrt(Dot(q, q));
}

Quaternion QuaternionNormalize(const Quaternion& q) {
    const float len = Length(q);
    // The negated test also catches a NaN length, which then gives zeros.
    if (!(len > 0))
        return {0, 0, 0, 0};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quaternion QuaternionRotationAxis(const Vec3& axis, float radians) {
    const Vec3 v = Normalize(axis);
    // Half the angle goes in because a quaternion acts twice on a vector: 90 degrees about z gives
    // (0, 0, 0.7071, 0.7071). A zero axis leaves just the cosine in w.
    const float s = std::sin(radians * 0.5f);
    return {v.x * s, v.y * s, v.z * s, std::cos(radians * 0.5f)};
}

Quaternion QuaternionRotationMatrix(const Matrix& mat) {
    const float(*m)[4] = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // Each branch takes the root for a component that is not close to zero and gets the others by
    // dividing by s, four times that component. The identity has trace 3, so s is 4 and w is 1; a
    // half turn about x has trace -1 and takes the x branch, where w would be a division by zero.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[0][2] + m[2][0]) / s;
        q.w = (m[1][2] - m[2][1]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q.y = 0.25f * s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.z = (m[1][2] + m[2][1]) / s;
        q.w = (m[2][0] - m[0][2]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q.z = 0.25f * s;
        q.x = (m[0][2] + m[2][0]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.w = (m[0][1] - m[1][0]) / s;
    }
    return q;
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    // Hamilton product b * a: with row vectors the first rotation stands on the right.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float c = Dot(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation; flipping the sign of b's weight picks the shorter arc.
    if (c < 0) {
        c = -c;
        sign = -1.0f;
    }
    // These linear weights stand when the two nearly coincide. That also keeps a dot product
    // rounded above 1 away from acos, which would return NaN.
    float s0 = 1.0f - t;
    float s1 = t;
    if (1.0f - c > kSlerpLinearThreshold) {
        const float omega = std::acos(c);
        const float sinOmega = std::sin(omega);
        // Sine weights keep the angular speed constant; unit inputs 90 degrees apart get 0.7071
        // each at t = 0.5.
        s0 = std::sin((1.0f - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    }
    s1 *= sign;
    // The result is not renormalised, so the linear case can come out slightly shorter than unit
    // length.
    return {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

} // namespace plat::math
