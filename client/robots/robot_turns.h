// Turning one direction toward another by a limited angle, as the dashes, the guard and the recovery move steer
// their movement and their bodies.
#pragma once

#include "platform/math/types.h"

// The vector turned about the unit axis by the angle (degrees; positive turns by the right-hand rule).
plat::math::Vec3 RotateAbout(const plat::math::Vec3& v, const plat::math::Vec3& axis, float degrees);

// The unit vector a turned toward the unit vector b about a x b by their angle, at most maxDegrees (a negative
// limit turns nothing), then normalised. When the two are parallel or opposite (c = a . b outside -1..1
// exclusive) or the axis has no length, a comes back unchanged and *turned (when given) is false.
plat::math::Vec3 TurnVectorToward(const plat::math::Vec3& a, const plat::math::Vec3& b, float maxDegrees,
                                  bool* turned = nullptr);

// The third and first rows of a matrix: the forward and right axes of what it places.
plat::math::Vec3 ForwardAxis(const plat::math::Matrix& m);
plat::math::Vec3 RightAxis(const plat::math::Matrix& m);
