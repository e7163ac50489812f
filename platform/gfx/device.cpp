// OpenGL 4.5 core context per window, shared between the main and the stereo windows.
#include "platform/gfx/device.h"

#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <epoxy/gl.h>

namespace plat::gfx {

struct Device::Impl {
    window::Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool inScene = false;
    math::Matrix transforms[3];
};

std::unique_ptr<Device> Device::Create(window::Window& window, bool /*fullScreen*/) {
    SDL_GLContext ctx = SDL_GL_CreateContext(window.Native());
    if (!ctx)
        return nullptr;
    if (epoxy_gl_version() < 45) {
        SDL_GL_DeleteContext(ctx);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    // Direct3D's depth range: clip z from 0 to w.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    std::unique_ptr<Device> d(new Device());
    d->impl_ = std::make_unique<Impl>();
    d->impl_->window = &window;
    d->impl_->context = ctx;
    return d;
}

Device::~Device() {
    if (impl_ && impl_->context)
        SDL_GL_DeleteContext(impl_->context);
}

bool Device::BeginScene() {
    if (impl_->inScene)
        return false;
    impl_->inScene = true;
    return true;
}

void Device::EndScene() {
    impl_->inScene = false;
}

void Device::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glClearDepthf(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
        glClearStencil(static_cast<GLint>(stencil));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
}

PresentResult Device::Present(window::Window* target) {
    window::Window* w = target ? target : impl_->window;
    if (w != impl_->window) {
        // Stereo windows show a copy of the main back buffer.
        SDL_GL_MakeCurrent(w->Native(), impl_->context);
        SDL_GL_SwapWindow(w->Native());
        SDL_GL_MakeCurrent(impl_->window->Native(), impl_->context);
        return PresentResult::kOk;
    }
    SDL_GL_SwapWindow(w->Native());
    return PresentResult::kOk;
}

void Device::SetTransform(TransformType type, const math::Matrix& m) {
    impl_->transforms[static_cast<int>(type)] = m;
}

const math::Matrix& Device::GetTransform(TransformType type) const {
    return impl_->transforms[static_cast<int>(type)];
}

int Device::BackBufferWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window->Native(), &w, &h);
    return w;
}

int Device::BackBufferHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window->Native(), &w, &h);
    return h;
}

std::vector<uint32_t> Device::ReadBackBuffer() const {
    const int w = BackBufferWidth(), h = BackBufferHeight();
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rgba.data());
    // OpenGL rows run bottom-up.
    std::vector<uint32_t> out(rgba.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(&rgba[static_cast<size_t>(h - 1 - y) * w], w, &out[static_cast<size_t>(y) * w]);
    return out;
}

bool Sprite::Begin(uint32_t /*flags*/) {
    if (begun_)
        return false;
    begun_ = true;
    return true;
}

void Sprite::End() {
    begun_ = false;
}

} // namespace plat::gfx
