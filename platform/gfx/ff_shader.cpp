// Sources of the fixed-function emulation: vertex lighting (one directional light, the material, vertex colour
// replacing the material diffuse), range-based linear vertex fog, two texture stages, alpha test.
#include "platform/gfx/ff_shader.h"

namespace plat::gfx {

namespace {

// Everything here is switched by macros that FfShaderSources puts in front, so this text does not
// compile alone. Pretransformed positions are pixels: with a viewport at 0 and 800 wide, x = 400
// gives ndc 0. Multiplying by w = 1 / aPos.w cancels the later perspective divide but keeps
// interpolation perspective-correct; an aPos.w of 0 counts as 1. Lit vertices without a normal
// keep n at zero, so only emissive and ambient light remain. Fog from 10 to 30 at distance 15
// gives vFog = 0.75, where 1 means no fog; equal start and end make a hard step instead of
// dividing by zero.
const char* const kVertexBody = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex0;
layout(location = 5) in vec2 aTex1;
#if INSTANCED
layout(location = 6) in vec4 aWorld0;
layout(location = 7) in vec4 aWorld1;
layout(location = 8) in vec4 aWorld2;
layout(location = 9) in vec4 aWorld3;
#endif

uniform mat4 uWorld;
uniform mat4 uWorldViewProj;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uEye;
uniform vec4 uViewZ; // the view matrix's z column: camera-space depth of a world point
uniform vec4 uViewport; // x, y, width, height of the target area in pixels
uniform vec3 uLightDir; // toward the light
uniform vec4 uLightDiffuse, uLightAmbient, uLightSpecular;
uniform int uLightOn;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform vec2 uFogRange; // start, end
uniform mat4 uTexMatrix0, uTexMatrix1;

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
out float vFog;

void main() {
#if PRETRANSFORMED
    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = vec2((aPos.x - uViewport.x) / uViewport.z * 2.0 - 1.0, 1.0 - (aPos.y - uViewport.y) / uViewport.w * 2.0);
    gl_Position = vec4(ndc * w, aPos.z * w, w);
    vec3 worldPos = vec3(0.0);
#else
    vec4 p = vec4(aPos.xyz, 1.0);
#if INSTANCED
    // The rows of the instance's world matrix: p x world.
    vec4 placed = p.x * aWorld0 + p.y * aWorld1 + p.z * aWorld2 + aWorld3;
    gl_Position = uViewProj * placed;
    vec3 worldPos = placed.xyz;
#else
    gl_Position = uWorldViewProj * p;
    vec3 worldPos = (uWorld * p).xyz;
#endif
#endif

#if HAS_DIFFUSE && COLOR_VERTEX
    vec4 matDiffuse = aDiffuse;
#else
    vec4 matDiffuse = uMatDiffuse;
#endif
#if HAS_SPECULAR && COLOR_VERTEX
    vec4 matSpecular = aSpecular;
#else
    vec4 matSpecular = uMatSpecular;
#endif

#if LIGHTING && !PRETRANSFORMED
    vec3 n = vec3(0.0);
#if HAS_NORMAL
#if INSTANCED
    mat3 rows = mat3(aWorld0.xyz, aWorld1.xyz, aWorld2.xyz);
    n = normalize(inverse(transpose(rows)) * aNormal);
#else
    n = normalize(uNormalMatrix * aNormal);
#endif
#endif
    vec3 colour = uMatEmissive.rgb + uGlobalAmbient.rgb * uMatAmbient.rgb;
    vec3 shine = vec3(0.0);
    if (uLightOn != 0) {
        float nl = max(dot(n, uLightDir), 0.0);
        colour += uLightAmbient.rgb * uMatAmbient.rgb + uLightDiffuse.rgb * matDiffuse.rgb * nl;
#if SPECULAR_ON
        if (nl > 0.0 && uMatPower > 0.0) {
            vec3 h = normalize(normalize(uEye - worldPos) + uLightDir);
            shine = uLightSpecular.rgb * matSpecular.rgb * pow(max(dot(n, h), 0.0), uMatPower);
        }
#endif
    }
    vDiffuse = clamp(vec4(colour, matDiffuse.a), 0.0, 1.0);
    vSpecular = vec4(clamp(shine, 0.0, 1.0), 0.0);
#else
#if HAS_DIFFUSE
    vDiffuse = aDiffuse;
#else
    vDiffuse = vec4(1.0);
#endif
#if HAS_SPECULAR && SPECULAR_ON
    vSpecular = aSpecular;
#else
    vSpecular = vec4(0.0);
#endif
#endif

    vec2 t0 = aTex0;
#if HAS_TEX1
    vec2 t1 = aTex1;
#else
    vec2 t1 = aTex0;
#endif
#if TEX_TRANSFORM0
    t0 = (uTexMatrix0 * vec4(t0, 1.0, 1.0)).xy;
#endif
#if TEX_TRANSFORM1
    t1 = (uTexMatrix1 * vec4(t1, 1.0, 1.0)).xy;
#endif
    vTex0 = t0;
    vTex1 = t1;

#if FOG
#if RANGE_FOG
    float d = length(worldPos - uEye);
#else
    float d = dot(vec4(worldPos, 1.0), uViewZ);
#endif
    float range = uFogRange.y - uFogRange.x;
    vFog = range != 0.0 ? clamp((uFogRange.y - d) / range, 0.0, 1.0) : (d < uFogRange.x ? 1.0 : 0.0);
#else
    vFog = 1.0;
#endif
}
)";

const char* const kFragmentBody = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
in float vFog;

uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform float uAlphaRef;
uniform vec4 uFogColor;

out vec4 fragColour;

vec4 Arg(int a, vec4 diffuse, vec4 current, vec4 tex) {
    return a == 0 ? diffuse : (a == 1 ? current : tex);
}

vec4 Op(int op, vec4 a1, vec4 a2) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return min(a1 * a2 * 2.0, 1.0);
    if (op == 6) return min(a1 * a2 * 4.0, 1.0);
    if (op == 7) return min(a1 + a2, 1.0);
    return a1;
}

bool AlphaPasses(int func, float a, float ref) {
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}

void main() {
    vec4 current = vDiffuse;
#if S0_BOUND
    vec4 t0 = texture(uTex0, vTex0);
#else
    vec4 t0 = vec4(1.0);
#endif
#if S0_COLOR_OP != 1
    {
        vec4 c = Op(S0_COLOR_OP, Arg(S0_COLOR_ARG1, vDiffuse, current, t0), Arg(S0_COLOR_ARG2, vDiffuse, current, t0));
        float a = current.a;
#if S0_ALPHA_OP != 1
        a = Op(S0_ALPHA_OP, Arg(S0_ALPHA_ARG1, vDiffuse, current, t0), Arg(S0_ALPHA_ARG2, vDiffuse, current, t0)).a;
#endif
        current = vec4(c.rgb, a);
    }
#if S1_COLOR_OP != 1
    {
#if S1_BOUND
        vec4 t1 = texture(uTex1, vTex1);
#else
        vec4 t1 = vec4(1.0);
#endif
        vec4 c = Op(S1_COLOR_OP, Arg(S1_COLOR_ARG1, vDiffuse, current, t1), Arg(S1_COLOR_ARG2, vDiffuse, current, t1));
        float a = current.a;
#if S1_ALPHA_OP != 1
        a = Op(S1_ALPHA_OP, Arg(S1_ALPHA_ARG1, vDiffuse, current, t1), Arg(S1_ALPHA_ARG2, vDiffuse, current, t1)).a;
#endif
        current = vec4(c.rgb, a);
    }
#endif
#endif
    current.rgb = min(current.rgb + vSpecular.rgb, 1.0);
#if ALPHA_FUNC
    // The reference is a byte; compare in bytes as the hardware does.
    if (!AlphaPasses(ALPHA_FUNC, floor(current.a * 255.0 + 0.5), uAlphaRef)) discard;
#endif
#if FOG
    current.rgb = mix(uFogColor.rgb, current.rgb, vFog);
#endif
    fragColour = current;
}
)";

// Writes the value in decimal so that the shader can use it both in #if tests and as an int
// argument; a bool flag becomes 0 or 1.
void Define(std::string& s, const char* name, uint32_t value) {
    s += "#define ";
    s += name;
    s += ' ';
    s += std::to_string(value);
    // A directive runs to the end of its line, so without this the next #define would become part
    // of this one's value.
    s += '\n';
}

} // namespace

// Flags and alphaFunc fill bits 0 to 15, then each stage takes 16 more, so two stages use 48 of
// the 64 bits. A new field that changes the sources has to be added here too, or two different
// shaders would share one packed value.
uint64_t FfKey::Pack() const {
    uint64_t k = 0;
    int bit = 0;
    auto put = [&](uint64_t v, int bits) {
        // The mask keeps an oversized value out of its neighbours' bits, but shortens it: 9 in a
        // 3-bit field is stored as 1.
        k |= (v & ((1ull << bits) - 1)) << bit;
        // Positions come only from the order and widths of the put calls, so changing either moves
        // every later field.
        bit += bits;
    };
    put(pretransformed, 1);
    put(hasNormal, 1);
    put(hasDiffuse, 1);
    put(hasSpecular, 1);
    put(hasTex0, 1);
    put(hasTex1, 1);
    put(lighting, 1);
    put(specularOn, 1);
    put(colorVertex, 1);
    put(fog, 1);
    put(rangeFog, 1);
    put(instanced, 1);
    // Four bits are needed for values above 7: in three, 8 would become 0, which leaves the alpha
    // test out.
    put(alphaFunc, 4);
    // Stage 0 starts at bit 16 and stage 1 at bit 32; a colorOp of 4 in stage 0 adds 4 << 16, or
    // 0x40000.
    for (const Stage& s : stage) {
        put(s.colorOp, 3);
        // Two bits are enough, as Arg tells apart only 0, 1 and anything else, which means the
        // texture.
        put(s.colorArg1, 2);
        put(s.colorArg2, 2);
        put(s.alphaOp, 3);
        put(s.alphaArg1, 2);
        put(s.alphaArg2, 2);
        put(s.bound, 1);
        put(s.texTransform, 1);
    }
    return k;
}

// Both shaders get the same definitions, so they agree on fog and the stage setup. Both pointers
// must be valid; the old contents are replaced.
void FfShaderSources(const FfKey& key, std::string* vertex, std::string* fragment) {
    // GLSL wants #version before any other directive, so the definitions follow it and the bodies
    // come last.
    std::string defs = "#version 450 core\n";
    // Flags that are 0 are defined as well, because desktop GLSL does not treat an unknown name in
    // #if as 0.
    Define(defs, "PRETRANSFORMED", key.pretransformed);
    Define(defs, "HAS_NORMAL", key.hasNormal);
    Define(defs, "HAS_DIFFUSE", key.hasDiffuse);
    Define(defs, "HAS_SPECULAR", key.hasSpecular);
    Define(defs, "HAS_TEX1", key.hasTex1);
    Define(defs, "LIGHTING", key.lighting);
    Define(defs, "SPECULAR_ON", key.specularOn);
    Define(defs, "COLOR_VERTEX", key.colorVertex);
    Define(defs, "FOG", key.fog);
    Define(defs, "RANGE_FOG", key.rangeFog);
    Define(defs, "INSTANCED", key.instanced);
    Define(defs, "ALPHA_FUNC", key.alphaFunc);
    // Each row must list its names in the same order as values below, since the two are matched by
    // index alone.
    const char* names[2][8] = {
        {"S0_COLOR_OP", "S0_COLOR_ARG1", "S0_COLOR_ARG2", "S0_ALPHA_OP", "S0_ALPHA_ARG1", "S0_ALPHA_ARG2", "S0_BOUND",
         "TEX_TRANSFORM0"},
        {"S1_COLOR_OP", "S1_COLOR_ARG1", "S1_COLOR_ARG2", "S1_ALPHA_OP", "S1_ALPHA_ARG1", "S1_ALPHA_ARG2", "S1_BOUND",
         "TEX_TRANSFORM1"},
    };
    for (int i = 0; i < 2; ++i) {
        const FfKey::Stage& s = key.stage[i];
        // For example, colorOp 4 in stage 1 comes out as "#define S1_COLOR_OP 4".
        const uint32_t values[8] = {s.colorOp,   s.colorArg1, s.colorArg2, s.alphaOp,
                                    s.alphaArg1, s.alphaArg2, s.bound,     s.texTransform};
        for (int j = 0; j < 8; ++j)
            Define(defs, names[i][j], values[j]);
    }
    *vertex = defs + kVertexBody;
    *fragment = defs + kFragmentBody;
}

} // namespace plat::gfx
