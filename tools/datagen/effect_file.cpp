// Writes "data/HLSL.fx", the effect file of the renderer: every technique and parameter the game sets by name.
#include "tools/datagen/data_writer.h"

namespace {

// Holds the renderer's whole effect text and writes it to one file through a registered writer.
// The text runs from parameters and samplers over shader blocks to techniques, each of which pairs
// a vertex with a fragment shader. MeshVS serves all the techniques that draw lit meshes, ShadowVS
// fills the shadow map and ScreenVS places bloom quads given in pixels. The ShadowMap technique
// has to be drawn before ShadowMapScene, which reads its depths through ShadowTex. The game finds
// techniques and parameters by name, so changing a name here means changing it there.
const char* const kEffect =
    R"FX(// Effect file of the renderer: lit textured, reflection, toon, shadow map, shadowed scene, bloom, specular only.
// Matrices are row-vector matrices uploaded unchanged, so a shader computes M * v for the product v x M.

parameter float4x4 mW
parameter float4x4 mP
parameter float4x4 mWVP
parameter float4x4 mWV
parameter float3 LightDir = 0.3 -0.7 0.5
parameter float4 Ambient = 0.2 0.2 0.2 1
parameter float4 Diffuse = 1 1 1 1
parameter float4 Specular = 0 0 0 0
parameter float Power = 16
parameter texture MeshTex
parameter float Reflection = 0
parameter texturecube EnvTex
parameter float4 Eyepos = 0 0 0 0
parameter float4x4 mLightWVP
parameter float4x4 mLightWVPB
parameter int SHADOW_TEX_SIZE = 1024
parameter float ShadowTexel = 0.0009765625
parameter float Margin = 0.001
parameter texture ShadowTex
// Fog factor = vFog.x + vFog.y x distance; the default leaves everything unfogged.
parameter float4 vFog = 1 0 0 0
parameter float4 SampleOffset[3]
parameter float SampleWeight[3] = 0.3333 0.3333 0.3333
parameter texture InputTex

sampler MeshTex linear linear linear wrap wrap
sampler EnvTex linear linear linear clamp clamp
sampler ShadowTex point point none clamp clamp
sampler InputTex linear linear none clamp clamp

shader MeshVS vertex
<<<
out vec3 vNormal;
out vec3 vWorld;
out vec2 vTex;
out float vFogFactor;
out vec4 vShadowUv;
out vec4 vLightClip;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = mWVP * p;
    vWorld = (mW * p).xyz;
    vNormal = (mW * vec4(inNormal, 0.0)).xyz;
    vTex = inTex0;
    vFogFactor = clamp(vFog.x + vFog.y * length((mWV * p).xyz), 0.0, 1.0);
    vShadowUv = mLightWVPB * p;
    vLightClip = mLightWVP * p;
}
>>>

shader ShadowVS vertex
<<<
out vec2 vDepth;
void main() {
    vec4 p = mLightWVP * vec4(inPosition.xyz, 1.0);
    gl_Position = p;
    vDepth = p.zw;
}
>>>

shader ScreenVS vertex
<<<
out vec2 vTex;
void main() {
    vec2 ndc = vec2((inPosition.x - fxViewport.x) / fxViewport.z * 2.0 - 1.0,
                    1.0 - (inPosition.y - fxViewport.y) / fxViewport.w * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vTex = inTex0;
}
>>>

shader Lighting common
<<<
vec3 ToLight() {
    return -normalize(LightDir);
}
// Blinn-Phong highlight toward the eye, only on faces the light reaches.
float Highlight(vec3 n, vec3 l, vec3 world) {
    if (dot(n, l) <= 0.0)
        return 0.0;
    vec3 h = normalize(normalize(Eyepos.xyz - world) + l);
    return pow(max(dot(n, h), 0.0), max(Power, 1.0));
}
vec3 Fogged(vec3 c, float factor) {
    return fxFogOn != 0 ? mix(fxFogColor.rgb, c, factor) : c;
}
>>>

shader BasicFS fragment
<<<
in vec3 vNormal;
in vec3 vWorld;
in vec2 vTex;
in float vFogFactor;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal), l = ToLight();
    vec4 tex = texture(MeshTex, vTex);
    vec3 c = tex.rgb * (Diffuse.rgb * max(dot(n, l), 0.0) + Ambient.rgb) + Specular.rgb * Highlight(n, l, vWorld);
    fragColour = fxAlphaTest(vec4(min(Fogged(c, vFogFactor), 1.0), tex.a * Diffuse.a));
}
>>>

shader ReflectionFS fragment
<<<
in vec3 vNormal;
in vec3 vWorld;
in vec2 vTex;
in float vFogFactor;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal), l = ToLight();
    vec3 v = normalize(Eyepos.xyz - vWorld);
    vec4 tex = texture(MeshTex, vTex);
    vec3 env = texture(EnvTex, reflect(-v, n)).rgb;
    vec3 c = tex.rgb * (Diffuse.rgb * max(dot(n, l), 0.0) + Ambient.rgb) + Specular.rgb * Highlight(n, l, vWorld) +
             env * Reflection;
    fragColour = fxAlphaTest(vec4(min(Fogged(c, vFogFactor), 1.0), tex.a * Diffuse.a));
}
>>>

shader ToonFS fragment
<<<
in vec3 vNormal;
in vec3 vWorld;
in vec2 vTex;
in float vFogFactor;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal), l = ToLight();
    float nl = max(dot(n, l), 0.0);
    float band = nl > 0.6 ? 1.0 : (nl > 0.2 ? 0.6 : 0.3);
    float rim = dot(n, normalize(Eyepos.xyz - vWorld)) < 0.25 ? 0.4 : 1.0;
    vec4 tex = texture(MeshTex, vTex);
    vec3 c = (tex.rgb * (Diffuse.rgb * band + Ambient.rgb) + Specular.rgb * step(0.5, Highlight(n, l, vWorld))) * rim;
    fragColour = fxAlphaTest(vec4(min(Fogged(c, vFogFactor), 1.0), tex.a * Diffuse.a));
}
>>>

shader ShadowFS fragment
<<<
in vec2 vDepth;
out vec4 fragColour;
void main() {
    float z = vDepth.x / vDepth.y;
    fragColour = vec4(z, z, z, 1.0);
}
>>>

shader ShadowSceneFS fragment
<<<
in vec3 vNormal;
in vec3 vWorld;
in vec2 vTex;
in float vFogFactor;
in vec4 vShadowUv;
in vec4 vLightClip;
out vec4 fragColour;
float Lit(vec2 uv, float depth) {
    return depth - Margin <= texture(ShadowTex, uv).r ? 1.0 : 0.0;
}
void main() {
    vec3 n = normalize(vNormal), l = ToLight();
    // Four shadow-map taps blended by the position inside the texel.
    vec2 uv = vShadowUv.xy / vShadowUv.w;
    float depth = vLightClip.z / vLightClip.w;
    float lit = 1.0;
    if (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0 && depth <= 1.0) {
        vec2 f = fract(uv * float(SHADOW_TEX_SIZE));
        float a = Lit(uv, depth), b = Lit(uv + vec2(ShadowTexel, 0.0), depth);
        float c = Lit(uv + vec2(0.0, ShadowTexel), depth), d = Lit(uv + vec2(ShadowTexel), depth);
        lit = mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
    }
    vec4 tex = texture(MeshTex, vTex);
    vec3 col = tex.rgb * (Diffuse.rgb * max(dot(n, l), 0.0) * mix(0.4, 1.0, lit) + Ambient.rgb) +
               Specular.rgb * Highlight(n, l, vWorld) * lit;
    fragColour = fxAlphaTest(vec4(min(Fogged(col, vFogFactor), 1.0), tex.a * Diffuse.a));
}
>>>

shader BloomFS fragment
<<<
in vec2 vTex;
out vec4 fragColour;
void main() {
    // The offsets are measured from a pixel's corner, where the game's sample positions lie; ours lie at the
    // pixel's centre, half a pixel on, which four passes would add up to a visible drift of the glow.
    vec2 corner = vTex - 0.5 / fxViewport.zw;
    vec3 c = vec3(0.0);
    for (int k = 0; k < 3; ++k)
        c += texture(InputTex, corner + SampleOffset[k].xy).rgb * SampleWeight[k];
    fragColour = vec4(c, 1.0);
}
>>>

shader SpecularOnlyFS fragment
<<<
in vec3 vNormal;
in vec3 vWorld;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    fragColour = vec4(min(Specular.rgb * Highlight(n, ToLight(), vWorld), 1.0), 1.0);
}
>>>

technique Basic
pass P0
vertex MeshVS
fragment BasicFS

technique Reflection
pass P0
vertex MeshVS
fragment ReflectionFS

technique Toon
pass P0
vertex MeshVS
fragment ToonFS

technique ShadowMap
pass P0
vertex ShadowVS
fragment ShadowFS
state AlphaBlendEnable false
state AlphaTestEnable false
state ZEnable true
state ZWriteEnable true
state CullMode none

technique ShadowMapScene
pass P0
vertex MeshVS
fragment ShadowSceneFS

technique Bloom
pass P0
vertex ScreenVS
fragment BloomFS
state ZEnable false
state ZWriteEnable false
state CullMode none

technique SpecluarOnly
pass P0
vertex MeshVS
fragment SpecularOnlyFS
)FX";

// Has the signature of datagen::WriterFn, so it can be registered as it is. The result of the file
// write is passed on unchanged, so a failure reaches the generator as false.
bool WriteEffect(const std::string& gameDir) {
    // An unchanged text leaves the file and its time stamp alone, so running the generator again
    // does not make the effect look new. The string is built from a plain pointer and ends at the
    // first zero character, so the text must hold none. The path adds its own slash: a gameDir of
    // "out" gives "out/data/HLSL.fx".
    return datagen::WriteFileIfChanged(gameDir + "/data/HLSL.fx", std::string(kEffect));
}

// Constructed at program start, which is what makes the writer known without a call from
// elsewhere. The name "effect" sets its place among the writers, which run in name order.
datagen::DataWriter reg("effect", WriteEffect);

} // namespace
