// The light's view and projection for the shadow texture: the camera's view volume seen along the light,
// warped by a perspective along light-space y (more texels near the viewer) and fitted into the unit cube.
#pragma once

#include "platform/math/types.h"

#include <vector>

using PointList = std::vector<plat::math::Vec3>;

struct ShadowCamera {
    plat::math::Matrix projection;   // warp x orthographic fit
    plat::math::Matrix lightView;    // light look-at x the warp's translation
    plat::math::Vec3 lightDirection; // L, unit length
    plat::math::Vec3 viewDirection;  // V, unit length: the camera's forward axis
    plat::math::Vec3 position;       // the camera position, used as the light's eye
};

// The 8 corners of the view volume in world space (near four, then far four). fov in radians. A singular
// view matrix leaves the list empty.
void PointListFromFrustum(PointList* points, const plat::math::Matrix& view, float fov, float aspect, float zNear,
                          float zFar);
// Every point as a position, with the homogeneous divide.
void PointListTransform(PointList* points, const plat::math::Matrix& m);
// Nothing is written for an empty list.
void PointListBounds(const PointList& points, plat::math::Vec3* max, plat::math::Vec3* min);
// The part of V perpendicular to L, unit length; when V is parallel to L any unit vector perpendicular to L.
void LightUpVector(plat::math::Vec3* out, const plat::math::Vec3& v, const plat::math::Vec3& l);
// Maps the box onto x, y in -1..1 and z in 0..1.
void ShadowOrthoFromBox(plat::math::Matrix* out, const plat::math::Vec3& max, const plat::math::Vec3& min);
// The perspective along light-space y for points whose nearest y is y0 and whose depth is d; *warpNear gets
// the distance n the nearest point is moved to.
plat::math::Matrix ShadowWarpMatrix(float y0, float depth, float* warpNear);
// Fills c's projection and light view from L, V and P; 0 (matrices unchanged) for an empty point list.
int BuildShadowMatrix(ShadowCamera* c, const PointList& points);
