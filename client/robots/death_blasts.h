// The explosion a destroyed robot or battleship goes up in: the same fire balls and debris for both, each taking
// its draws in its own order and flinging the pieces its own way.
#pragma once

#include "platform/math/types.h"

class WorldObjectList;

// The order the three draws of a drawn vector are taken in.
enum class DrawOrder { kXYZ, kZYX };

// Three draws, one a component in the given order: component = scale x r + offset.
plat::math::Vec3 DrawnVector(DrawOrder order, const plat::math::Vec3& scale, const plat::math::Vec3& offset);

// Core fire balls around the body, fire balls flung out, then debris blasts trailing fire.
void LaunchDeathBlasts(WorldObjectList& effects, const plat::math::Vec3& body, DrawOrder order,
                       const plat::math::Vec3& fling, const plat::math::Vec3& flingOffset);
