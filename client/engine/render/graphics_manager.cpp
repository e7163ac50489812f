// Device creation, default states, light, fog, fonts, the effect and its handles, the lost-device recovery,
// and the small 2D and projection helpers the scenes use.
#include "client/engine/render/graphics_manager.h"

#include "platform/math/matrix.h"
#include "platform/os/message_box.h"

#include "platform/gfx/draw2d.h"
#include "platform/os/text.h"
#include "platform/window/window.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using plat::gfx::RenderState;
using plat::gfx::SamplerState;
using plat::gfx::StageState;

// Multiplies channel by channel, alpha included, without clamping: {1, 0.5, 0, 1} times {0.5, 0.5,
// 1, 1} gives {0.5, 0.25, 0, 1}.
plat::gfx::ColorValue Times(const plat::gfx::ColorValue& a, const plat::gfx::ColorValue& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

plat::math::Vec4 Vec(const plat::gfx::ColorValue& c) {
    return {c.r, c.g, c.b, c.a};
}

// The face every slot starts with (half-width space between the two words).
const char* const kDefaultFace = "ＭＳ Ｐゴシック";
constexpr int kDefaultFontHeight = 12;

} // namespace

// The manager is constructed on the first call and destroyed at program exit, where its destructor
// releases whatever is still held.
GraphicsManager& GetGraphicsManager() {
    static GraphicsManager manager;
    return manager;
}

// This also works after an explicit Release: with no device the textures are skipped, and
// resetting empty pointers does nothing.
GraphicsManager::~GraphicsManager() {
    Release();
}

void GraphicsManager::Message(const char* textCp932, const char* captionCp932) {
    plat::os::ShowMessageBox(textCp932, captionCp932);
}

// Brings up the device, sprite and fonts only. Default states, light, fog and the effect have
// their own calls, which need the device made here.
int GraphicsManager::Init(plat::window::Window* window, int width, int height, bool fullScreen) {
    if (!window)
        return 0;
    window_ = window;
    presentParameters.windowed = !fullScreen;
    // Full screen at 1280 x 720 records 1280 x 720, while a window records 0 x 0 whatever size was
    // asked for.
    presentParameters.width = fullScreen ? width : 0;
    presentParameters.height = fullScreen ? height : 0;
    window->SetClientSize(width, height);
    device = plat::gfx::Device::Create(*window, fullScreen);
    if (!device) {
        Message(plat::os::Utf8ToCp932("Direct3Dの初期化に失敗。").c_str(),
                plat::os::Utf8ToCp932("Direct3D初期化").c_str());
        return 0;
    }
    sprite = std::make_unique<plat::gfx::Sprite>(*device);
    // The converted name is kept in a local because CreateFont receives a pointer into it on each
    // pass of the loop.
    const std::string face = plat::os::Utf8ToCp932(kDefaultFace);
    for (int i = 0; i < kFontSlots; ++i)
        CreateFont(i, face.c_str(), kDefaultFontHeight);
    // RestoreDefaultTarget hands these saved surfaces back to the device, so they have to be
    // captured before the first switch to a render texture.
    SaveDefaultTarget();
    released_ = false;
    deviceLost = 0;
    return 1;
}

// Textures go first, while the device still exists. The font descriptions, the light and the
// callback tables are left as they are.
void GraphicsManager::Release() {
    if (device)
        textureManager.ReleaseAll();
    // These are plain pointers fetched from the device, so they are only cleared here, never
    // deleted.
    savedBackBuffer = nullptr;
    savedDepth = nullptr;
    effect.reset();
    // The sprite and fonts hold the device's objects: they go before it.
    sprite.reset();
    for (auto& f : fonts)
        f.reset();
    device.reset();
}

// The old effect is dropped before loading, so a failure cannot leave it in use. Without a device
// the effect stays null, and the SetEffect methods then only fill their staging members.
int GraphicsManager::LoadEffect(const char* fileName) {
    effect.reset();
    effectPasses = 0;
    if (!device)
        return 0;
    std::string log;
    effect = plat::gfx::Effect::Load(*device, fileName ? fileName : "", &log);
    int loaded = 1;
    if (!effect) {
        // Drawing goes on through the fixed-function path; the problem is told once.
        if (!effectErrorShown_) {
            // Nothing resets this flag, so later failed loads stay silent for the rest of the
            // manager's life, even with a different file name.
            effectErrorShown_ = true;
            const std::string text = std::string(fileName ? fileName : "") + "\n" + log;
            Message(text.c_str(), "HLSL.fx");
        }
        effect = plat::gfx::Effect::CreateEmpty(*device);
        loaded = 0;
    }
    // The order fixes the indices: techniques[0] is Basic, 1 is Reflection and 2 is Toon. Handles
    // belong to one effect object, so they are fetched again after every load.
    const char* const techniqueNames[kEffectTechniques] = {"Basic", "Reflection", "Toon"};
    for (int i = 0; i < kEffectTechniques; ++i)
        techniques[i] = effect->GetTechniqueByName(techniqueNames[i]);
    paramW = effect->GetParameterByName("mW");
    paramP = effect->GetParameterByName("mP");
    paramWVP = effect->GetParameterByName("mWVP");
    paramWV = effect->GetParameterByName("mWV");
    paramLightDir = effect->GetParameterByName("LightDir");
    paramAmbient = effect->GetParameterByName("Ambient");
    paramDiffuse = effect->GetParameterByName("Diffuse");
    paramSpecular = effect->GetParameterByName("Specular");
    paramPower = effect->GetParameterByName("Power");
    paramMeshTex = effect->GetParameterByName("MeshTex");
    paramReflection = effect->GetParameterByName("Reflection");
    paramEnvTex = effect->GetParameterByName("EnvTex");
    return loaded;
}

// CheckDevice runs this after a successful reset, because a Direct3D reset puts the device's
// states back to their defaults. Light and fog are not part of it; SetDirectionalLight and SetFog
// set those.
void GraphicsManager::SetDefaultStates() {
    if (!device)
        return;
    plat::gfx::Device& d = *device;
    d.SetRenderState(RenderState::kZEnable, 1);
    d.SetRenderState(RenderState::kZWriteEnable, 1);
    d.SetRenderState(RenderState::kStencilEnable, 1);
    d.SetRenderState(RenderState::kAlphaBlendEnable, 1);
    // The result is source times alpha plus destination times one minus alpha: at alpha 0.25 the
    // new pixel counts for a quarter and the old one for three quarters.
    d.SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    d.SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    // A world matrix with scaling changes the length of normals, which would alter the lighting;
    // the device brings them back to unit length.
    d.SetRenderState(RenderState::kNormalizeNormals, 1);
    d.SetRenderState(RenderState::kShadeMode, plat::gfx::kShadeGouraud);
    d.SetRenderState(RenderState::kCullMode, plat::gfx::kCullCcw);
    // Lighting stays off until SetDirectionalLight turns it on, so until then colours come from
    // the vertices.
    d.SetRenderState(RenderState::kLighting, 0);
    // Stage 0 multiplies texture by vertex colour, for alpha as well, so a white opaque vertex
    // leaves the texture unchanged. Stage 1 multiplies its own texture onto that result.
    d.SetTextureStageState(0, StageState::kColorOp, plat::gfx::kOpModulate);
    d.SetTextureStageState(0, StageState::kColorArg1, plat::gfx::kArgTexture);
    d.SetTextureStageState(0, StageState::kColorArg2, plat::gfx::kArgDiffuse);
    d.SetTextureStageState(0, StageState::kAlphaOp, plat::gfx::kOpModulate);
    d.SetTextureStageState(0, StageState::kAlphaArg1, plat::gfx::kArgTexture);
    d.SetTextureStageState(0, StageState::kAlphaArg2, plat::gfx::kArgDiffuse);
    d.SetTextureStageState(1, StageState::kColorOp, plat::gfx::kOpModulate);
    d.SetTextureStageState(1, StageState::kColorArg1, plat::gfx::kArgTexture);
    d.SetTextureStageState(1, StageState::kColorArg2, plat::gfx::kArgCurrent);
    for (int s = 0; s < 2; ++s) {
        d.SetSamplerState(s, SamplerState::kMinFilter, plat::gfx::kFilterLinear);
        d.SetSamplerState(s, SamplerState::kMagFilter, plat::gfx::kFilterLinear);
        d.SetSamplerState(s, SamplerState::kMipFilter, plat::gfx::kFilterLinear);
    }
    d.SetSamplerState(0, SamplerState::kAddressU, plat::gfx::kAddressWrap);
    d.SetSamplerState(0, SamplerState::kAddressV, plat::gfx::kAddressWrap);
    d.SetSamplerStateF(0, SamplerState::kMipLodBias, 0.0f);
}

void GraphicsManager::CreateFont(int slot, const char* faceCp932, int height) {
    if (slot < 0 || slot >= kFontSlots || !device)
        return;
    fonts[slot].reset();
    // The description is stored apart from the font so that CreateAllFonts can rebuild the slot
    // after a device reset has destroyed the font itself.
    fontDescs[slot] = plat::gfx::FontDesc{faceCp932 ? faceCp932 : "", height};
    fonts[slot] = plat::gfx::Font::Create(*device, fontDescs[slot]);
}

// Rebuilds the fonts from their stored descriptions and skips slots with an empty face. It
// dereferences the device unchecked, so it may only be called while one exists.
void GraphicsManager::CreateAllFonts() {
    for (int i = 0; i < kFontSlots; ++i)
        if (!fontDescs[i].faceCp932.empty())
            fonts[i] = plat::gfx::Font::Create(*device, fontDescs[i]);
}

// The light is stored before the device check, since SetEffectMaterial reads it too. There is one
// stored light, so the effect follows the latest call whatever its index.
void GraphicsManager::SetDirectionalLight(int index, const plat::math::Vec3& direction,
                                          const plat::gfx::ColorValue& diffuse, const plat::gfx::ColorValue& ambient,
                                          const plat::gfx::ColorValue& specular) {
    light = plat::gfx::Light();
    light.type = plat::gfx::LightType::kDirectional;
    light.diffuse = diffuse;
    light.ambient = ambient;
    light.specular = specular;
    // The direction is scaled to unit length: {0, -3, 4} has length 5 and becomes {0, -0.6, 0.8}.
    // A zero vector is kept as it is to avoid dividing by zero.
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    light.direction = len > 0 ? plat::math::Vec3{direction.x / len, direction.y / len, direction.z / len} : direction;
    if (!device)
        return;
    device->SetLight(index, light);
    device->LightEnable(index, true);
    device->SetRenderState(RenderState::kLighting, 1);
    device->SetRenderState(RenderState::kSpecularEnable, 1);
}

// Fog grows linearly with distance: with start 10 and end 50, a vertex at 30 is half fogged.
void GraphicsManager::SetFog(float start, float end, uint32_t argb) {
    if (!device)
        return;
    device->SetRenderState(RenderState::kFogColor, argb);
    device->SetRenderStateF(RenderState::kFogStart, start);
    device->SetRenderStateF(RenderState::kFogEnd, end);
    device->SetRenderState(RenderState::kFogVertexMode, plat::gfx::kFogLinear);
    // Range fog works only with vertex fog, so table fog is switched off. Measuring true distance
    // instead of depth keeps an object's fog steady while the camera turns.
    device->SetRenderState(RenderState::kFogTableMode, plat::gfx::kFogNone);
    device->SetRenderState(RenderState::kRangeFogEnable, 1);
    device->SetRenderState(RenderState::kFogEnable, 1);
}

// Vectors are rows, so the product reads left to right: world, view, projection. The view and
// projection members must hold the frame's values before this call.
void GraphicsManager::SetEffectMatrices(const plat::math::Matrix& world) {
    effectWV = plat::math::MatrixMultiply(world, view);
    effectWVP = plat::math::MatrixMultiply(effectWV, projection);
    if (!effect)
        return;
    effect->SetMatrix(paramW, world);
    effect->SetMatrix(paramP, projection);
    effect->SetMatrix(paramWV, effectWV);
    effect->SetMatrix(paramWVP, effectWVP);
}

// Combines the material with the light stored by SetDirectionalLight, so a change of light reaches
// the effect only when the material is set again.
void GraphicsManager::SetEffectMaterial(const plat::gfx::Material& material) {
    effectDiffuse = Times(light.diffuse, material.diffuse);
    const plat::gfx::ColorValue a = Times(light.ambient, material.ambient);
    // Emission is added after the ambient product, so it shows without any light: light 0.5 times
    // material 0.4 plus emissive 0.1 gives 0.3. The sum is not clamped.
    effectAmbient = {a.r + material.emissive.r, a.g + material.emissive.g, a.b + material.emissive.b,
                     a.a + material.emissive.a};
    effectSpecular = Times(light.specular, material.specular);
    if (!effect)
        return;
    effect->SetVector(paramDiffuse, Vec(effectDiffuse));
    effect->SetVector(paramAmbient, Vec(effectAmbient));
    effect->SetVector(paramSpecular, Vec(effectSpecular));
    effect->SetFloat(paramPower, material.power);
}

// Having no device also answers 0, so that result alone does not prove there is something to draw
// with.
int GraphicsManager::CheckDevice() {
    if (!device)
        return 0;
    switch (device->TestCooperativeLevel()) {
    case plat::gfx::CooperativeLevel::kOk:
        return 0;
    // A lost device cannot be reset yet; the next call asks again. Only kNotReset goes on to the
    // recovery below.
    case plat::gfx::CooperativeLevel::kLost:
        return 1;
    case plat::gfx::CooperativeLevel::kNotReset:
        break;
    }
    // The callbacks run first, while the sprite and fonts still exist. Direct3D refuses a reset
    // while resources in its default pool are alive, so their holders must let go here.
    if (!released_) {
        for (DeviceCallback cb : lostCallbacks)
            if (cb)
                cb();
        sprite.reset();
        for (auto& f : fonts)
            f.reset();
        savedBackBuffer = nullptr;
        savedDepth = nullptr;
        released_ = true;
    }
    // Any failed reset keeps the frames suspended: the sprite and fonts are gone until a reset succeeds.
    if (device->Reset() != plat::gfx::ResetResult::kOk)
        return 1;
    // The reset callbacks come last, so they find the sprite, fonts, default states and saved
    // target in place and can build on them.
    sprite = std::make_unique<plat::gfx::Sprite>(*device);
    CreateAllFonts();
    SetDefaultStates();
    SaveDefaultTarget();
    released_ = false;
    for (DeviceCallback cb : resetCallbacks)
        if (cb)
            cb();
    return 0;
}

void GraphicsManager::SaveDefaultTarget() {
    savedBackBuffer = device ? device->BackBuffer() : nullptr;
    savedDepth = device ? device->BackBufferDepth() : nullptr;
}

// Counterpart of SetRenderTexture: puts back both the colour target and its depth surface.
void GraphicsManager::RestoreDefaultTarget() {
    if (!device)
        return;
    device->SetRenderTarget(savedBackBuffer);
    device->SetDepthSurface(savedDepth);
}

// A null texture, or one not made as a render target, leaves both the current target and the depth
// surface unchanged.
void GraphicsManager::SetRenderTexture(plat::gfx::GpuTexture* texture, plat::gfx::DepthSurface* depth) {
    if (!device || !texture || !texture->IsRenderTarget())
        return;
    device->SetRenderTarget(texture);
    device->SetDepthSurface(depth);
}

// Adds the source, weighted by alpha, to what is there: 0.4 at alpha 0.5 over 0.5 gives 0.7. It
// stays in force until the destination factor is set again; pictures already batched need
// FlushSprite first.
void GraphicsManager::SetAdditiveBlend() {
    if (!device)
        return;
    device->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    device->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendOne);
}

// The world transform, the empty texture stage and the vertex format stay set afterwards, so later
// draws must set their own.
void GraphicsManager::DrawLine2D(float x1, float y1, float x2, float y2, uint32_t argb,
                                 const plat::math::Matrix& world) {
    if (!device)
        return;
    const plat::gfx::ScreenVertex v[2] = {{x1, y1, 0, 1, argb, 0, 0}, {x2, y2, 0, 1, argb, 0, 0}};
    device->SetTransform(plat::gfx::TransformType::kWorld, world);
    device->SetTexture(0, nullptr);
    device->SetFvf(plat::gfx::kScreenVertexFvf);
    device->DrawUp(plat::gfx::PrimitiveType::kLineList, 1, v, sizeof(plat::gfx::ScreenVertex));
}

void GraphicsManager::DrawRect(float x, float y, float width, float height, uint32_t argb) {
    if (!device)
        return;
    // With the depth test and writes off, the rectangle covers whatever is there and leaves the
    // depth buffer alone. Both states end at 1, whatever they were before.
    device->SetRenderState(RenderState::kZEnable, 0);
    device->SetRenderState(RenderState::kZWriteEnable, 0);
    plat::gfx::DrawScreenQuad(*device, nullptr, x, y, width, height, argb);
    device->SetRenderState(RenderState::kZEnable, 1);
    device->SetRenderState(RenderState::kZWriteEnable, 1);
}

plat::math::Vec3* GraphicsManager::WorldToScreen(plat::math::Vec3* out, const plat::math::Matrix& world,
                                                 const plat::math::Matrix& viewMatrix,
                                                 const plat::math::Matrix& projectionMatrix) const {
    const plat::math::Matrix m =
        plat::math::MatrixMultiply(plat::math::MatrixMultiply(world, viewMatrix), projectionMatrix);
    // Row 3 is the object's origin in clip space, because {0, 0, 0, 1} times the matrix picks out
    // that row.
    const float* c = m.Row(3);
    const int w2 = (device ? device->BackBufferWidth() : 0) / 2;
    const int h2 = (device ? device->BackBufferHeight() : 0) / 2;
    // On an 800 x 600 back buffer, c = {2, 1, _, 4} gives x = 1.5 * 400 = 600 and y = 300 - 300 *
    // 0.25 = 225. The y axis is flipped because screen rows count downward.
    out->x = (c[0] / c[3] + 1.0f) * static_cast<float>(w2);
    out->y = static_cast<float>(h2) - static_cast<float>(h2) * (c[1] / c[3]);
    // This is the undivided w, not a 0 to 1 depth; under a perspective projection it is the
    // distance along the view axis, and negative behind the camera.
    out->z = c[3];
    return out;
}
