// STAND-IN for the graphics manager's start-up calls that the renderer issue brings (effect file, default
// states, fog, fonts). Each does nothing yet; the merge replaces these calls with GraphicsManager's own.
#pragma once

#include <cstdint>

class GraphicsManager;

void StandinLoadEffect(GraphicsManager& gm, const char* path);
void StandinReleaseEffect(GraphicsManager& gm);
void StandinSetDefaultStates(GraphicsManager& gm);
void StandinSetFog(GraphicsManager& gm, float start, float end, uint32_t colour);
void StandinCreateFont(GraphicsManager& gm, int slot, const char* faceCp932, int height);
