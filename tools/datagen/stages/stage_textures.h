// The stage pictures drawn by code: ground, facades, roofs, nature, water, skies and hangar surfaces.
// Damage (0 to 1) adds soot, cracks and broken windows for the ruined city.
#pragma once

#include "tools/datagen/stages/stage_image.h"

#include <cstdint>

namespace datagen::stages {

constexpr int kTex = 256;

// 4 x 4 units of road; the centre line runs along the picture's height (alongHeight) or its width.
Image RoadTexture(bool alongHeight, float damage);
// An intersection: plain asphalt with zebra crossings on all four sides.
Image CrossingTexture(float damage);
Image SidewalkTexture(float damage);
Image ConcreteTexture(Rgb tint, float damage);
Image GrassTexture(Rgb tint, float dryness);
Image PlazaTexture();
Image GravelTexture(Rgb tint);
Image CurbTexture();
// Facades: one repeat is `columns` windows across and `floors` floors up.
Image GlassFacade(Rgb glass, float damage, uint32_t seed);
Image OfficeFacade(Rgb concrete, float damage, uint32_t seed);
Image BrickFacade(Rgb brick, float damage, uint32_t seed);
Image ShopFront(Rgb sign, uint32_t seed);
Image WarehouseWall(Rgb paint, float damage);
Image RoofTexture(Rgb tint, float damage);
Image LeavesTexture(Rgb tint);
Image BarkTexture();
Image RubbleTexture(float scorch);
Image WaterTexture(Rgb deep, Rgb light);
Image RiverBedTexture();
Image QuayTexture();
// 512 x 256: zenith at the top, the horizon three quarters down, haze below.
Image SkyTexture(Rgb zenith, Rgb horizon, Rgb cloud, float cloudCover, uint32_t seed);
// Black with glowing lines: drawn additively on the stage's boundary.
Image BarrierTexture(Rgb glow);
Image HangarFloor();
Image HangarMarkings();
Image HangarWall();
Image HangarCeiling();
Image ContainerTexture(Rgb paint, uint32_t seed);
Image MetalTexture(Rgb tint);
Image HazardTexture();
Image DirtTexture(Rgb tint, uint32_t seed);
Image RockTexture(Rgb tint);
Image CraterTexture();

} // namespace datagen::stages
