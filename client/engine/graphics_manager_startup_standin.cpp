// STAND-IN: see graphics_manager_startup_standin.h. Nothing to set up until the renderer has effects, states,
// fog, fonts and sampler states.
#include "client/engine/graphics_manager_startup_standin.h"

void StandinLoadEffect(GraphicsManager&, const char*) {}
void StandinReleaseEffect(GraphicsManager&) {}
void StandinSetDefaultStates(GraphicsManager&) {}
void StandinSetFog(GraphicsManager&, float, float, uint32_t) {}
void StandinCreateFont(GraphicsManager&, int, const char*, int) {}
void StandinSetSpritePointSampling(GraphicsManager&) {}
