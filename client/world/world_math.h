// Small maths the world objects share.
#pragma once

#include "platform/math/types.h"

// The dot product clamped to [-1, 1], safe to take the arc cosine of.
float ClampedDot(const plat::math::Vec3& a, const plat::math::Vec3& b);
