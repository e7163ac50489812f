// Pieces every stage has: the sky dome, the water surface and the whole-map collision mesh with its boundary.
#pragma once

#include "tools/datagen/stages/stage_builder.h"

namespace datagen::stages {

// A dome of radius 1 seen from inside: the picture's top at the zenith, three quarters down at the horizon,
// reaching 30 degrees below it.
XMesh SkyDome(const XMaterial& material);
// One cell of water surface at height 0, the picture repeating every 10 units.
XMesh WaterSurface(const XMaterial& material);
// Walls facing into the square [lo, hi] of world x and z, `height` tall, and a floor at floorY below the map,
// in the frame of the map's centre. The floor is black: the mesh is also drawn added over the scene.
XMesh BoundaryMesh(const XMaterial& material, float lo, float hi, float height, float floorY);
// The flat collision quad of a whole cell at height y.
XMesh GroundHit(float y);

} // namespace datagen::stages
