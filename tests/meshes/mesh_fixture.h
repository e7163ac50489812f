// The process's graphics manager brought up once on a hidden window for the mesh tests that draw or need the
// device's textures.
#pragma once

#include "client/engine/render/graphics_manager.h"

namespace meshtest {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// True when the device is up (made on the first call).
bool EnsureGraphics();

} // namespace meshtest
