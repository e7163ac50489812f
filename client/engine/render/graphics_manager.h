// Owner of the drawing device, the sprite, the ten fonts, the light, the effect with its handles, the saved
// default target and the device-lost recovery with its callback tables.
#pragma once

#include "client/engine/assets/texture_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/font.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>
#include <memory>

namespace plat::window {
class Window;
}

constexpr int kDeviceCallbackSlots = 10;
constexpr int kFontSlots = 10;
constexpr int kEffectTechniques = 3;

using DeviceCallback = void (*)();

class GraphicsManager {
public:
    GraphicsManager() = default;
    ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    // 1 when the device, sprite and fonts are up; 0 (with a message when the device cannot be made).
    int Init(plat::window::Window* window, int width, int height, bool fullScreen);
    void Release();
    // 1 when the effect was loaded; otherwise an empty effect stands in (every operation does nothing).
    int LoadEffect(const char* fileName);
    void SetDefaultStates();
    // Slot 0-9; the face is CP932.
    void CreateFont(int slot, const char* faceCp932, int height);
    void SetDirectionalLight(int index, const plat::math::Vec3& direction, const plat::gfx::ColorValue& diffuse,
                             const plat::gfx::ColorValue& ambient, const plat::gfx::ColorValue& specular);
    void SetFog(float start, float end, uint32_t argb);
    void SetEffectMatrices(const plat::math::Matrix& world);
    void SetEffectMaterial(const plat::gfx::Material& material);
    // 1 while the device is still lost (the caller skips its frame), 0 when usable again.
    int CheckDevice();
    void RestoreDefaultTarget();
    void SetRenderTexture(plat::gfx::GpuTexture* texture, plat::gfx::DepthSurface* depth);
    void SetAdditiveBlend();
    void DrawLine2D(float x1, float y1, float x2, float y2, uint32_t argb, const plat::math::Matrix& world);
    void DrawRect(float x, float y, float width, float height, uint32_t argb);
    plat::math::Vec3* WorldToScreen(plat::math::Vec3* out, const plat::math::Matrix& world,
                                    const plat::math::Matrix& view, const plat::math::Matrix& projection) const;

    // Staging for the effect.
    plat::math::Matrix effectWV;
    plat::math::Matrix effectWVP;
    plat::gfx::ColorValue effectDiffuse, effectAmbient, effectSpecular;
    plat::math::Matrix identity;

    std::unique_ptr<plat::gfx::Device> device;
    struct PresentParameters {
        int width = 0, height = 0; // 0 x 0 in a window: the client area
        bool windowed = true;
    } presentParameters;
    std::unique_ptr<plat::gfx::Sprite> sprite;
    std::unique_ptr<plat::gfx::Font> fonts[kFontSlots];
    plat::gfx::FontDesc fontDescs[kFontSlots];
    plat::gfx::Light light;

    std::unique_ptr<plat::gfx::Effect> effect;
    int techniques[kEffectTechniques] = {plat::gfx::kNoHandle, plat::gfx::kNoHandle, plat::gfx::kNoHandle};
    // Pass count of the effect's last Begin, for the mesh drawing.
    int effectPasses = 0;

    plat::math::Matrix projection;
    plat::math::Matrix view;

    plat::gfx::GpuTexture* savedBackBuffer = nullptr;
    plat::gfx::DepthSurface* savedDepth = nullptr;

    int deviceLost = 0;
    DeviceCallback lostCallbacks[kDeviceCallbackSlots] = {};
    DeviceCallback resetCallbacks[kDeviceCallbackSlots] = {};

    TextureManager textureManager;

    int paramW = plat::gfx::kNoHandle, paramP = plat::gfx::kNoHandle, paramWVP = plat::gfx::kNoHandle,
        paramWV = plat::gfx::kNoHandle, paramLightDir = plat::gfx::kNoHandle, paramAmbient = plat::gfx::kNoHandle,
        paramDiffuse = plat::gfx::kNoHandle, paramSpecular = plat::gfx::kNoHandle, paramPower = plat::gfx::kNoHandle,
        paramMeshTex = plat::gfx::kNoHandle, paramReflection = plat::gfx::kNoHandle, paramEnvTex = plat::gfx::kNoHandle;

private:
    void Message(const char* textCp932, const char* captionCp932);
    void SaveDefaultTarget();
    void CreateAllFonts();

    plat::window::Window* window_ = nullptr;
    // Set once the lost callbacks ran and the sprite and fonts went: a failed reset does not repeat them.
    bool released_ = false;
    bool effectErrorShown_ = false;
};

GraphicsManager& GetGraphicsManager();
