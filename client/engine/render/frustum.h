// The camera's view volume as an apex, a forward axis, four outward side normals and the near and far
// distances, with conservative sphere, point and box tests.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

// Outcode bits: which side of the volume a point lies beyond.
enum FrustumOutcode : uint32_t {
    kOutRight = 1,
    kOutTop = 2,
    kOutLeft = 4,
    kOutBottom = 8,
    kOutNear = 16,
    kOutFar = 32,
};

class Frustum {
public:
    enum Side { kTop, kBottom, kLeft, kRight, kSideCount };

    void Build(float fovDegrees, float aspect, float nearDistance, float farDistance, const plat::math::Matrix& camera);
    // 1 possibly visible, 0 outside.
    int32_t TestSphere(float x, float y, float z, float radius) const;
    uint32_t Outcode(float x, float y, float z) const;
    // 1 fully inside, -1 fully outside (all corners beyond one plane), 0 partly inside.
    int32_t TestBox(const plat::math::Vec3& min, const plat::math::Vec3& max) const;

    plat::math::Vec3 apex;
    plat::math::Vec3 forward;
    plat::math::Vec3 normals[kSideCount];
    float nearDistance = 0;
    float farDistance = 0;
};
