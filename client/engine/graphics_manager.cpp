// Device creation, release and lost-device recovery.
#include "client/engine/graphics_manager.h"

GraphicsManager& GetGraphicsManager() {
    static GraphicsManager manager;
    return manager;
}

GraphicsManager::~GraphicsManager() {
    Release();
}

int GraphicsManager::Init(plat::window::Window* window, int /*width*/, int /*height*/, bool fullScreen) {
    if (!window)
        return 0;
    window_ = window;
    device = plat::gfx::Device::Create(*window, fullScreen);
    if (!device)
        return 0;
    // The sprite is built on the device, so it comes second here and goes first in Release.
    sprite = std::make_unique<plat::gfx::Sprite>(*device);
    deviceLost = 0;
    return 1;
}

void GraphicsManager::Release() {
    // Once the device is gone, a repeated call, such as the destructor's after an explicit
    // Release, skips this and takes no second reference from textures still held.
    if (device)
        textureManager.ReleaseAll();
    sprite.reset();
    device.reset();
}

int GraphicsManager::CheckDevice() {
    return 0;
}

void GraphicsManager::SetEffectMatrices(const plat::math::Matrix& /*world*/) {}
