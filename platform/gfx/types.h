// Value types of the drawing device: states and their values, colours, light, material, vertex layouts.
// Numeric values follow the ones the game stores in its data (text formats, blend modes), so they pass through.
#pragma once

#include "platform/math/types.h"

#include <cstdint>
#include <cstring>

namespace plat::gfx {

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

enum class LightType : uint32_t { kPoint = 1, kSpot = 2, kDirectional = 3 };

// Only directional lights are drawn; the other fields are kept for callers that fill them.
struct Light {
    LightType type = LightType::kDirectional;
    ColorValue diffuse, specular, ambient;
    math::Vec3 position, direction;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

// Vertex layout bits; a vertex holds the present parts in this order.
enum Fvf : uint32_t {
    kFvfXyz = 0x002,
    kFvfXyzrhw = 0x004, // pre-transformed: pixel x, y, depth z, reciprocal w
    kFvfNormal = 0x010,
    kFvfDiffuse = 0x040, // ARGB colour
    kFvfSpecular = 0x080,
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
};

// Size in bytes of one vertex of the layout.
int FvfStride(uint32_t fvf);

enum class PrimitiveType { kPointList = 1, kLineList, kLineStrip, kTriangleList, kTriangleStrip, kTriangleFan };

enum class RenderState {
    kZEnable,
    kZWriteEnable,
    kZFunc,
    kAlphaBlendEnable,
    kSrcBlend,
    kDestBlend,
    kBlendOp,
    kCullMode,
    kLighting,
    kSpecularEnable,
    kNormalizeNormals,
    kShadeMode,
    kFogEnable,
    kFogColor,
    kFogStart, // float bits
    kFogEnd,   // float bits
    kFogVertexMode,
    kFogTableMode,
    kRangeFogEnable,
    kStencilEnable,
    kStencilFunc,
    kStencilRef,
    kStencilMask,
    kStencilWriteMask,
    kStencilFail,
    kStencilZFail,
    kStencilPass,
    kAlphaTestEnable,
    kAlphaRef,
    kAlphaFunc,
    kAmbient,
    kColorVertex,
    kColorWriteEnable,
    kCount
};

enum Blend : uint32_t {
    kBlendZero = 1,
    kBlendOne,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestAlpha,
    kBlendInvDestAlpha,
    kBlendDestColor,
    kBlendInvDestColor,
};

enum BlendOp : uint32_t { kBlendOpAdd = 1, kBlendOpSubtract, kBlendOpRevSubtract, kBlendOpMin, kBlendOpMax };

// Faces whose screen winding matches are removed; clockwise faces are the front ones.
enum Cull : uint32_t { kCullNone = 1, kCullCw, kCullCcw };

enum Compare : uint32_t {
    kCmpNever = 1,
    kCmpLess,
    kCmpEqual,
    kCmpLessEqual,
    kCmpGreater,
    kCmpNotEqual,
    kCmpGreaterEqual,
    kCmpAlways,
};

enum StencilOp : uint32_t {
    kStencilKeep = 1,
    kStencilZero,
    kStencilReplace,
    kStencilIncrSat,
    kStencilDecrSat,
    kStencilInvert,
    kStencilIncr,
    kStencilDecr,
};

enum FogMode : uint32_t { kFogNone = 0, kFogExp, kFogExp2, kFogLinear };
enum ShadeMode : uint32_t { kShadeFlat = 1, kShadeGouraud = 2 };

constexpr int kMaxStages = 2;

enum class StageState { kColorOp, kColorArg1, kColorArg2, kAlphaOp, kAlphaArg1, kAlphaArg2, kTransformFlags, kCount };

enum TextureOp : uint32_t {
    kOpDisable = 1,
    kOpSelectArg1,
    kOpSelectArg2,
    kOpModulate,
    kOpModulate2x,
    kOpModulate4x,
    kOpAdd,
};

enum TextureArg : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2 };

// Texture-coordinate transform: off, or the stage's coordinates times its texture matrix.
enum TextureTransform : uint32_t { kTexTransformOff = 0, kTexTransformCount2 = 2 };

constexpr int kMaxSamplers = 4;

enum class SamplerState { kMinFilter, kMagFilter, kMipFilter, kAddressU, kAddressV, kAddressW, kMipLodBias, kCount };

enum Filter : uint32_t { kFilterNone = 0, kFilterPoint, kFilterLinear, kFilterAnisotropic };
enum Address : uint32_t { kAddressWrap = 1, kAddressMirror, kAddressClamp, kAddressBorder };

inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Each component clamped to 0..1, scaled by 255 and rounded half up (1.5 gives 255, -0.2 gives 0, 0.5 gives 128).
uint32_t ArgbFromFloats(float r, float g, float b, float a);

} // namespace plat::gfx
