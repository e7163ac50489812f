// View-volume construction and visibility tests.
#include "client/engine/render/frustum.h"

#include "platform/math/vector.h"

#include <cmath>

using namespace plat::math;

// Builds a view volume from the camera's matrix and tests spheres, points and boxes against it.
// Build has to run first, since the tests read the apex, axis, normals and distances it stores.
// The four side planes pass through the apex and their normals point outward, so a positive dot
// product means outside.
void Frustum::Build(float fovDegrees, float aspect, float nearD, float farD, const Matrix& camera) {
    apex = RowVec3(camera, 3);
    forward = RowVec3(camera, 2);
    const Vec3 right = RowVec3(camera, 0);
    const Vec3 up = RowVec3(camera, 1);
    // Half the height of the far plane: 90 degrees and farD 100 give 100.
    const float h = farD * std::tan(fovDegrees / 2 * kDegToRad);
    const float w = h * aspect;
    const Vec3 ahead = forward * farD;
    const Vec3 lt = ahead - right * w + up * h;
    const Vec3 lb = ahead - right * w - up * h;
    const Vec3 rt = ahead + right * w + up * h;
    const Vec3 rb = ahead + right * w - up * h;
    normals[kTop] = Normalize(Cross(lt, rt));
    normals[kBottom] = Normalize(Cross(rb, lb));
    normals[kLeft] = Normalize(Cross(lb, lt));
    normals[kRight] = Normalize(Cross(rt, rb));
    nearDistance = nearD;
    farDistance = farD;
}

int32_t Frustum::TestSphere(float x, float y, float z, float radius) const {
    const Vec3 d = Vec3{x, y, z} - apex;
    const float e = Dot(d, forward);
    if (e < nearDistance - radius || e > farDistance + radius)
        return 0;
    for (const Vec3& n : normals) {
        // A sphere is rejected only when wholly beyond one plane, so one just outside an edge can
        // still pass.
        if (Dot(d, n) > radius)
            return 0;
    }
    return 1;
}

uint32_t Frustum::Outcode(float x, float y, float z) const {
    const Vec3 d = Vec3{x, y, z} - apex;
    const float e = Dot(d, forward);
    uint32_t code = 0;
    if (e < nearDistance)
        code |= kOutNear;
    if (e > farDistance)
        code |= kOutFar;
    if (Dot(d, normals[kTop]) > 0)
        code |= kOutTop;
    if (Dot(d, normals[kBottom]) > 0)
        code |= kOutBottom;
    if (Dot(d, normals[kLeft]) > 0)
        code |= kOutLeft;
    if (Dot(d, normals[kRight]) > 0)
        code |= kOutRight;
    return code;
}

int32_t Frustum::TestBox(const Vec3& min, const Vec3& max) const {
    uint32_t any = 0;
    uint32_t all = ~0u;
    for (int i = 0; i < 8; ++i) {
        const uint32_t code = Outcode((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        any |= code;
        all &= code;
    }
    // The volume is convex, so eight corners inside mean the whole box is inside.
    if (any == 0)
        return 1;
    // A bit shared by all corners puts the box beyond one plane; 0 means undecided, usually a box
    // that crosses the boundary.
    return all != 0 ? -1 : 0;
}
