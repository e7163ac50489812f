// STAND-IN for the graphics manager's calls that the renderer issue brings (effect file, default states, fog,
// fonts, the sprite pass's sampler). Each does nothing yet; the merge replaces these calls with GraphicsManager's own.
#pragma once

#include <cstdint>

class GraphicsManager;

void StandinLoadEffect(GraphicsManager& gm, const char* path);
void StandinReleaseEffect(GraphicsManager& gm);
void StandinSetDefaultStates(GraphicsManager& gm);
void StandinSetFog(GraphicsManager& gm, float start, float end, uint32_t colour);
void StandinCreateFont(GraphicsManager& gm, int slot, const char* faceCp932, int height);
// Sampler 0 with point minification and magnification and no mipmap filtering, for the sprite pass.
void StandinSetSpritePointSampling(GraphicsManager& gm);
