// Small maths the world objects share.
#pragma once

#include "platform/math/types.h"

// The dot product clamped to [-1, 1], safe to take the arc cosine of.
float ClampedDot(const plat::math::Vec3& a, const plat::math::Vec3& b);
// The rotation of `from` turned toward that of `to` by t (0 to 1, spherically), placed at the position.
plat::math::Matrix BlendRotation(const plat::math::Matrix& from, const plat::math::Matrix& to, float t,
                                 const plat::math::Vec3& position);
