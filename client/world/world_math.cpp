// Small maths the world objects share.
#include "client/world/world_math.h"

#include "platform/math/vector.h"

float ClampedDot(const plat::math::Vec3& a, const plat::math::Vec3& b) {
    const float d = plat::math::Dot(a, b);
    if (d > 1.0f)
        return 1.0f;
    if (d < -1.0f)
        return -1.0f;
    return d;
}
