// Owner of the drawing device, the sprite, the fonts, the light, the effect and the device-lost recovery.
#pragma once

#include "client/engine/texture_manager.h"
#include "platform/gfx/device.h"
#include "platform/math/types.h"

#include <cstdint>
#include <memory>

namespace plat::window {
class Window;
}

constexpr int kDeviceCallbackSlots = 10;

using DeviceCallback = void (*)();

class GraphicsManager {
public:
    GraphicsManager() = default;
    ~GraphicsManager();

    int Init(plat::window::Window* window, int width, int height, bool fullScreen);
    void Release();
    // 1 while the device is still lost (the caller skips its frame), 0 when usable again.
    int CheckDevice();
    void SetEffectMatrices(const plat::math::Matrix& world);

    plat::math::Matrix effectWV;
    plat::math::Matrix effectWVP;
    plat::math::Matrix identity;

    std::unique_ptr<plat::gfx::Device> device;
    std::unique_ptr<plat::gfx::Sprite> sprite;

    plat::math::Matrix projection;
    plat::math::Matrix view;

    int deviceLost = 0;
    DeviceCallback lostCallbacks[kDeviceCallbackSlots] = {};
    DeviceCallback resetCallbacks[kDeviceCallbackSlots] = {};

    TextureManager textureManager;

private:
    plat::window::Window* window_ = nullptr;
};

GraphicsManager& GetGraphicsManager();
