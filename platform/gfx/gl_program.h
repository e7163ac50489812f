// Compiling and linking GLSL programs with their logs; small matrix helpers of the device. Internal to platform/gfx.
#pragma once

#include "platform/math/types.h"

#include <string>

namespace plat::gfx {

// Returns the program name, or 0 with the compiler or linker log appended to *log.
unsigned LinkProgram(const std::string& vertex, const std::string& fragment, std::string* log);

// Row-vector products and inverse; the maths library replaces these later.
math::Matrix MatrixMultiply(const math::Matrix& a, const math::Matrix& b);
// False (and identity) when the matrix is singular.
bool MatrixInverse(const math::Matrix& m, math::Matrix* out);

} // namespace plat::gfx
