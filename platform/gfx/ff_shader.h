// The fixed-function emulation shader: one GLSL source specialised by a 64-bit key of the state combination,
// so each variant holds only the work its states need. Internal to platform/gfx.
#pragma once

#include <cstdint>
#include <string>

namespace plat::gfx {

struct FfKey {
    bool pretransformed = false;
    bool hasNormal = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    bool hasTex0 = false;
    bool hasTex1 = false;
    bool lighting = false;
    bool specularOn = false;
    bool colorVertex = true;
    bool fog = false;
    bool rangeFog = false;
    // World matrices per instance (attributes 6 to 9, one row each) instead of the world transform.
    bool instanced = false;
    uint32_t alphaFunc = 0; // 0 = alpha test off
    struct Stage {
        uint32_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
        uint32_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
        bool bound = false;
        bool texTransform = false;
    } stage[2];

    uint64_t Pack() const;
};

// Vertex and fragment sources of the variant.
void FfShaderSources(const FfKey& key, std::string* vertex, std::string* fragment);

} // namespace plat::gfx
