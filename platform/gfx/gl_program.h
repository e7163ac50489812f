// Compiling and linking GLSL programs with their logs; small matrix helpers of the device. Internal to platform/gfx.
#pragma once

#include "platform/math/types.h"

#include <string>

namespace plat::gfx {

// Returns the program name, or 0 with the compiler or linker log appended to *log.
unsigned LinkProgram(const std::string& vertex, const std::string& fragment, std::string* log);

} // namespace plat::gfx
